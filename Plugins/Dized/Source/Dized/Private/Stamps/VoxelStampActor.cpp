#include "Stamps/VoxelStampActor.h"

#include "Stamps/VoxelStampComponent.h"

AVoxelStampActor::AVoxelStampActor()
{
	StampComponent = CreateDefaultSubobject<UVoxelStampComponent>(TEXT("Stamp"));
	SetRootComponent(StampComponent);
}

FVoxelStampRef AVoxelStampActor::GetStamp() const
{
	return StampComponent->GetStamp();
}

FVoxelStampRef AVoxelStampActor::SetStamp(const FVoxelStampRef& NewStamp)
{
	return StampComponent->SetStamp(NewStamp);
}

void AVoxelStampActor::SetStamp(const FVoxelStamp& NewStamp)
{
	StampComponent->SetStamp(NewStamp);
}

void AVoxelStampActor::UpdateStamp()
{
	StampComponent->UpdateStamp();
}

void AVoxelStampActor::PostLoad()
{
	Super::PostLoad();
	USceneComponent* OldRoot = GetRootComponent();
	if (StampComponent && OldRoot != StampComponent)
	{
		// Older actors had another root: the stamp component takes its place. Roots are placed
		// in world space, so their world transform is their relative one.
		if (OldRoot)
		{
			FRotator Rotation = OldRoot->GetComponentRotation();
			Rotation.Normalize();
			StampComponent->SetWorldTransform(FTransform(Rotation, OldRoot->GetComponentLocation(), OldRoot->GetComponentScale()));
		}
		SetRootComponent(StampComponent);
	}
	if (LabelPrefix.Len() > MaxLabelPrefixLength)
	{
		LabelPrefix = LabelPrefix.Left(MaxLabelPrefixLength);
	}
}
