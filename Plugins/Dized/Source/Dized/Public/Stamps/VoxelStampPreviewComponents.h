#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Components/StaticMeshComponent.h"
#include "VoxelStampPreviewComponents.generated.h"

// Invisible, non-colliding primitives that give a stamp a selectable presence in the scene.
// Content attaches them under a stamp component; nothing in the program makes them.
//
// The dummy preview's bounds follow the stamp of the UVoxelStampComponent it is attached to (a
// height stamp's vertical range, unknown until evaluated, is guessed from its horizontal extent);
// until that stamp has a runtime it has the base bounds and asks again on the game thread.
UCLASS()
class UVoxelStampDummyPreviewComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	UVoxelStampDummyPreviewComponent();

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

	// The guessed vertical range of a height stamp is kept within this.
	static constexpr double MaxHeightPreviewExtent = 10000;
};

// A static mesh drawn with an invisible material on every slot, without Nanite.
UCLASS()
class UVoxelStampMeshPreviewComponent : public UStaticMeshComponent
{
	GENERATED_BODY()

public:
	UVoxelStampMeshPreviewComponent();

	static constexpr int32 NumPreviewMaterialSlots = 32;
};
