#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Objects/VoxelObjectPtr.h"
#include "Singletons/VoxelSingleton.h"
#include "Tasks/VoxelSpinLock.h"

// The process-wide registry of metadata assets: each asset gets one index for the life of the
// process (its metadata reference), in the order they are first asked for. Any thread.
//
//     const int32 Index = GVoxelMetadataRegistry->FindOrAddMetadata(FVoxelObjectPtr(Metadata));   // -1 for null
class FVoxelMetadataRegistry : public FVoxelSingleton
{
public:
	int32 FindOrAddMetadata(const FVoxelObjectPtr& Metadata);

private:
	FVoxelSpinLock Lock;
	TVoxelHashMap<FVoxelObjectPtr, int32> MetadataToIndex;
};
extern FVoxelMetadataRegistry* GVoxelMetadataRegistry;
