#pragma once

// Process-wide map from a component's GUID to its root bulk pointer, used to hand sculpt data
// from one copy of a component to another. Created at start-up and never emptied; any thread.

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "HAL/CriticalSection.h"
#include "Misc/ScopeLock.h"
#include "Serialization/VoxelBulkData.h"

class FVoxelSculptHeightGuidMap
{
public:
	static FVoxelSculptHeightGuidMap& Get();

	void Set(const FGuid& Guid, const FVoxelBulkPtr& Root);
	// Null when the GUID is unknown.
	FVoxelBulkPtr Find(const FGuid& Guid) const;

private:
	mutable FCriticalSection Lock;
	TMap<FGuid, FVoxelBulkPtr> Map;
};
