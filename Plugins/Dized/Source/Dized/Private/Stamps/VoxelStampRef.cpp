#include "Stamps/VoxelStampRef.h"

#include "Utilities/VoxelObjectUtilities.h"

FVoxelStampRef FVoxelStampRef::MakeCopy(const FVoxelStampRef& Other)
{
	FVoxelStampRef Copy;
	if (Other.Holder->Stamp)
	{
		Copy.Holder->Stamp = Other.Holder->Stamp->MakeSharedCopy<FVoxelStamp>();
	}
	return Copy;
}

void FVoxelStampRef::AddStructReferencedObjects(FReferenceCollector& Collector) const
{
	if (FVoxelStamp* Stamp = Holder->Stamp.Get())
	{
		FVoxelUtilities::AddStructReferencedObjects(Collector, Stamp->GetStruct(), Stamp);
	}
}
