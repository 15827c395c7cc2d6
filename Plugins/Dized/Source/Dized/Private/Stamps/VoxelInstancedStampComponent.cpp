#include "Stamps/VoxelInstancedStampComponent.h"

int32 UVoxelInstancedStampComponent::FindStampIndex(const FVoxelStampRef& StampRef) const
{
	for (int32 Index = 0; Index < Stamps.Num(); ++Index)
	{
		if (Stamps[Index].Holder == StampRef.Holder)
		{
			return Index;
		}
	}
	return -1;
}

TUniquePtr<FActorComponentInstanceData> UVoxelInstancedStampComponent::GetComponentInstanceData() const
{
	return MakeUnique<FVoxelInstancedStampComponentInstanceData>(*this);
}

FVoxelInstancedStampComponentInstanceData::FVoxelInstancedStampComponentInstanceData(const UVoxelInstancedStampComponent& SourceComponent)
	: FActorComponentInstanceData(&SourceComponent)
{
	Stamps.Reserve(SourceComponent.Stamps.Num());
	for (const FVoxelInstancedStampRef& StampRef : SourceComponent.Stamps)
	{
		FVoxelInstancedStampRef Copy;
		static_cast<FVoxelStampRef&>(Copy) = FVoxelStampRef::MakeCopy(StampRef);
		Stamps.Add(MoveTemp(Copy));
	}
}

void FVoxelInstancedStampComponentInstanceData::ApplyToComponent(UActorComponent* Component, const ECacheApplyPhase CacheApplyPhase)
{
	FActorComponentInstanceData::ApplyToComponent(Component, CacheApplyPhase);
	if (CacheApplyPhase != ECacheApplyPhase::PostUserConstructionScript)
	{
		return;
	}
	if (UVoxelInstancedStampComponent* StampComponent = Cast<UVoxelInstancedStampComponent>(Component))
	{
		StampComponent->Stamps = Stamps;
	}
}

void FVoxelInstancedStampComponentInstanceData::AddReferencedObjects(FReferenceCollector& Collector)
{
	FActorComponentInstanceData::AddReferencedObjects(Collector);
	for (const FVoxelInstancedStampRef& StampRef : Stamps)
	{
		StampRef.AddStructReferencedObjects(Collector);
	}
}
