#pragma once

#include "CoreMinimal.h"
#include "Stamps/VoxelStamp.h"

class FReferenceCollector;

// The holder a stamp reference shares: the stamp it stands for, or none.
class FVoxelStampRefHolder
{
public:
	TSharedPtr<FVoxelStamp> Stamp;
};

// A handle of a placed stamp: copies share one holder, so an edit through any of them is seen by
// all. Game thread.
//
//     const FVoxelStampRef Copy = FVoxelStampRef::MakeCopy(Ref);   // a new holder, a deep copy of the stamp
struct FVoxelStampRef
{
	TSharedRef<FVoxelStampRefHolder> Holder = MakeShared<FVoxelStampRefHolder>();

	// A new holder with a copy of Other's stamp; a new empty holder when Other has no stamp.
	static FVoxelStampRef MakeCopy(const FVoxelStampRef& Other);

	// The stamp's structure and the objects inside the stamp.
	void AddStructReferencedObjects(FReferenceCollector& Collector) const;

	// Same holder.
	bool operator==(const FVoxelStampRef& Other) const
	{
		return Holder == Other.Holder;
	}
};

// The element of an instanced stamp component's stamps.
struct FVoxelInstancedStampRef : public FVoxelStampRef
{
};
