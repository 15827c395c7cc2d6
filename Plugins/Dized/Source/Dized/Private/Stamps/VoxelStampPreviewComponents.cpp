/*
 * Provides the components that stand in for a stamp as a preview, without collision. The dummy one
 * takes its bounds from the runtime of the stamp component it is attached to, and tries again
 * later while there is none. The mesh one replaces its materials with a translucent engine
 * material.
 */
#include "Stamps/VoxelStampPreviewComponents.h"

#include "Materials/MaterialInterface.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelStampComponent.h"
#include "Stamps/VoxelStampRuntime.h"
#include "UObject/ConstructorHelpers.h"
#include "Utilities/VoxelThreadUtilities.h"

UVoxelStampDummyPreviewComponent::UVoxelStampDummyPreviewComponent()
{
	SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

FBoxSphereBounds UVoxelStampDummyPreviewComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	const UVoxelStampComponent* Parent = Cast<UVoxelStampComponent>(GetAttachParent());
	if (!Parent)
	{
		return Super::CalcBounds(LocalToWorld);
	}
	const TSharedPtr<const FVoxelStampRuntime> Runtime = FVoxelStampRef::GetRuntime(Parent->GetStamp());
	if (!Runtime)
	{
		// Not flushed yet: ask again once it may be.
		FVoxelUtilities::RunOnGameThreadAfterDelay([WeakThis = MakeWeakObjectPtr(const_cast<UVoxelStampDummyPreviewComponent*>(this)), WeakParent = MakeWeakObjectPtr(Parent)]
		{
			UVoxelStampDummyPreviewComponent* This = WeakThis.Get();
			const UVoxelStampComponent* StampParent = WeakParent.Get();
			// Weak pointers cover either component being destroyed meanwhile. UpdateBounds calls
			// CalcBounds again, so the retry repeats until a runtime exists or the stamp is no
			// longer registered.
			if (This && StampParent && StampParent->GetStamp().IsRegistered())
			{
				This->UpdateBounds();
			}
		}, 0.f);
		return Super::CalcBounds(LocalToWorld);
	}

	FVoxelBox Box = Runtime->bFailed ? FVoxelBox() : Runtime->GetLocalBounds();
	if (Runtime->GetStamp().IsA<FVoxelHeightStamp>())
	{
		// A height stamp's vertical range is made from its horizontal one: a minimum of (-1000,
		// -600) gives -800, within the clamp.
		Box.Min.Z = FMath::Clamp((Box.Min.X + Box.Min.Y) / 2, -MaxHeightPreviewExtent, MaxHeightPreviewExtent);
		Box.Max.Z = FMath::Clamp((Box.Max.X + Box.Max.Y) / 2, -MaxHeightPreviewExtent, MaxHeightPreviewExtent);
	}
	const FVoxelBox Placed = Box.TransformBy(LocalToWorld);
	const FBox WorldBox(Placed.Min, Placed.Max);
	// The radius is the length of the half extent: (300, 400, 0) gives 500.
	return FBoxSphereBounds(WorldBox.GetCenter(), WorldBox.GetExtent(), WorldBox.GetExtent().Size());
}

UVoxelStampMeshPreviewComponent::UVoxelStampMeshPreviewComponent()
{
	SetCollisionEnabled(ECollisionEnabled::NoCollision);
	bDisallowNanite = true;

	// FObjectFinder may only be used inside a constructor.
	static ConstructorHelpers::FObjectFinder<UMaterialInterface> InvisibleMaterial(TEXT("/Engine/Engine_MI_Shaders/Instances/M_Shader_SimpleTranslucent_Invis.M_Shader_SimpleTranslucent_Invis"));
	for (int32 Slot = 0; Slot < NumPreviewMaterialSlots; ++Slot)
	{
		SetMaterial(Slot, InvisibleMaterial.Object);
	}
}
