#pragma once

// Tools turn a player's pointer over the terrain into sculpt modifiers. A driver (a player
// component, an editor mode) fills the pointer state, then calls the virtual operations in order:
//
//     Tool->World = GetWorld();
//     Tool->CreatePreview();                                   // once
//     Tool->HitLocation = Hit.ImpactPoint;                     // every update
//     Tool->HitNormal = Hit.ImpactNormal;
//     Tool->UpdateTarget();
//     Tool->UpdatePreview();
//     if (bPressed)
//     {
//         SculptActor->ApplyModifier(Tool->MakeModifier(1.f));  // null: nothing to apply
//     }
//
// with OnClickBegin and OnClickEnd around each press. Tools put absolute world positions into
// their modifiers: the world's origin offset is added to every position they take from the pointer.
// Everything here runs on the game thread. A tool without a world spawns no preview and casts no
// rays, but still makes modifiers.

#include "CoreMinimal.h"
#include "Engine/HitResult.h"
#include "Objects/VoxelObjectPtr.h"
#include "Sculpt/VoxelSculptModes.h"
#include "Sculpt/VoxelToolBrush.h"
#include "UObject/Object.h"
#include "VoxelTool.generated.h"

class AActor;
class AStaticMeshActor;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UStaticMesh;
struct FVoxelHeightModifier;
struct FVoxelVolumeModifier;

// The pattern of the rays that average a surface under the pointer.
enum class EVoxelToolAverageShape : uint8
{
	Disc,
	Square,
};

UCLASS(Abstract)
class UVoxelTool : public UObject
{
	GENERATED_BODY()

public:
	// How closely the driver's stroke direction follows the pointer's movement.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config", AdvancedDisplay)
	float AlignToMovementSmoothness = 0.75f;

	// The pointer state, set by the driver before each call.
	TArray<FVoxelObjectPtr> SpawnedActors;
	FVoxelObjectPtr World;
	FVector HitLocation = FVector::ZeroVector;
	FVector HitNormal = FVector(0, 0, 1);
	FVector TraceDirection = FVector(0, 0, -1);
	FVector StrokeDirection = FVector(1, 0, 0);
	FVector RayOrigin = FVector::ZeroVector;
	FVector RayDirection = FVector(0, 0, 1);
	// Set while the player holds the alternative input: sculpting tools remove instead of add.
	bool bAlternativeMode = false;
	FHitResult LastHit;

	UWorld* GetWorld() const override;

	virtual void CreatePreview() {}
	virtual void UpdatePreview() {}
	virtual void OnClickBegin() {}
	virtual void OnClickEnd() {}
	// False when the target was kept (frozen).
	virtual bool UpdateTarget() { return true; }

	// Spawns a transient actor of Class in World at the origin, movable when it is a static mesh
	// actor, and lists it in SpawnedActors. Null without a world.
	AActor* SpawnPreviewActor(UClass* Class);
	// The world's integer origin (origin rebasing); zero without a world.
	FVector GetWorldOriginOffset() const;

	// What CreatePreview spawned and UpdatePreview moves; null before, or when nothing could be
	// spawned.
	AStaticMeshActor* GetPreviewActor() const { return PreviewActor; }
	UMaterialInstanceDynamic* GetPreviewMaterial() const { return PreviewMaterial; }

	static FVoxelToolBrush MakeToolBrush(const FVoxelToolBrushBase& BrushBase, const FVector& HitNormal, const FVector& StrokeDirection);

	// The starts of the rays AverageHits casts: a grid of (2N + 1)^2 points across Direction,
	// N = ceil(sqrt(NumRays / pi)) for the disc (points strictly inside Radius only) or
	// ceil(sqrt(NumRays) / 2) for the square. Empty unless Direction is unit within 0.01 and
	// NumRays is positive.
	static TArray<FVector> GetAverageRayStarts(const FVector& Center, const FVector& Direction, EVoxelToolAverageShape Shape, float Radius, float NumRays);
	// Traces each ray of GetAverageRayStarts over Length along Direction; when any hits, Location
	// becomes the mean impact point and Normal the normalised sum of impact normals. Without a
	// world or a hit both are left as they were.
	static void AverageHits(
		const UWorld* World,
		const FVector& Center,
		const FVector& Direction,
		EVoxelToolAverageShape Shape,
		float Radius,
		float NumRays,
		float Length,
		FVector& Location,
		FVector& Normal);

protected:
	// Every tool previews its edit with one actor, and most with a material of their own.
	UPROPERTY()
	TObjectPtr<AStaticMeshActor> PreviewActor;
	UPROPERTY()
	TObjectPtr<UMaterialInstanceDynamic> PreviewMaterial;

	// Spawns the preview of the brushed tools: a static mesh actor without collision showing Mesh
	// with Material on slot 0. Null when no actor could be spawned.
	AStaticMeshActor* CreateMeshPreview(const TCHAR* MeshPath, UMaterialInterface* Material);
	// Moves PreviewActor to HitLocation with Scale and updates PreviewMaterial for Brush, putting
	// it on slot 0 when it changed. Nothing without a preview actor.
	void UpdateBrushPreview(const FVoxelToolBrushBase& Brush, bool bHeight, float Radius, const FVector& Scale);

	// What a sculpt or paint edit of this tool does: removes while the alternative mode is held.
	EVoxelSculptMode GetSculptMode() const
	{
		return bAlternativeMode ? EVoxelSculptMode::Remove : EVoxelSculptMode::Add;
	}
};

UCLASS(Abstract)
class UVoxelHeightTool : public UVoxelTool
{
	GENERATED_BODY()

public:
	// A new modifier of the current pointer state, or null. The tool keeps no reference to it.
	virtual TSharedPtr<FVoxelHeightModifier> MakeModifier(float StrengthScale) { return nullptr; }
};

UCLASS(Abstract)
class UVoxelVolumeTool : public UVoxelTool
{
	GENERATED_BODY()

public:
	// A new modifier of the current pointer state, or null. The tool keeps no reference to it.
	virtual TSharedPtr<FVoxelVolumeModifier> MakeModifier(float StrengthScale) { return nullptr; }
};

namespace FVoxelToolUtilities
{
	// Where the ray from Origin along Direction meets the plane of points P with Normal . P = W,
	// in front of the origin. False, and OutPoint unchanged, when the ray runs parallel to the
	// plane or away from it: frozen tools then keep their last target.
	bool IntersectRayPlane(const FVector& Origin, const FVector& Direction, const FVector& Normal, double W, FVector& OutPoint);
}
