#pragma once

// The five height modifiers. Every field starts at zero (null object, first enumerator) but the
// brush, which keeps its own defaults. Heights are compared as world heights. The brushed ones
// weigh a sample at distance d by the brush's falloff at d (0 beyond Radius) times its texture
// factor; positions are doubles, heights and weights floats.

#include "CoreMinimal.h"
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "Metadata/VoxelMetadataOverrides.h"
#include "Stamps/Graphs/VoxelSculptGraphWrappers.h"
#include "VoxelHeightModifiers.generated.h"

class UVoxelSurfaceTypeInterface;

// Levels the terrain toward TargetHeight by the brush weight: Additive only raises, Subtractive
// only lowers, Both moves either way; a weight of 1 gives TargetHeight. Void samples stay void.
USTRUCT(BlueprintType)
struct FVoxelFlattenHeightModifier : public FVoxelHeightModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVector2D Center = FVector2D(0, 0);

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Radius = 0.f;

	// Carried and serialized; the brush's falloff shapes the edge.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Falloff = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	EVoxelLevelToolType Type = EVoxelLevelToolType::Additive;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float TargetHeight = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelToolBrush Brush;

	virtual TSharedPtr<FVoxelHeightModifierRuntime> MakeRuntime() const override;
};

// Raises (Add) or lowers (Remove) by Radius / 10 * Strength * brush weight; void stays void.
USTRUCT(BlueprintType)
struct FVoxelSculptHeightModifier : public FVoxelHeightModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVector2D Center = FVector2D(0, 0);

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Radius = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Strength = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	EVoxelSculptMode Mode = EVoxelSculptMode::Add;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelToolBrush Brush;

	virtual TSharedPtr<FVoxelHeightModifierRuntime> MakeRuntime() const override;
};

// Pulls each sample toward the weighted average of its 3x3 neighbourhood (centre 1, neighbours
// Strength, void neighbours counting as 0), by the brush weight. Void samples are never filled.
USTRUCT(BlueprintType)
struct FVoxelSmoothHeightModifier : public FVoxelHeightModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVector2D Center = FVector2D(0, 0);

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Radius = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Strength = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelToolBrush Brush;

	virtual TSharedPtr<FVoxelHeightModifierRuntime> MakeRuntime() const override;
};

// Paints a surface type and metadata values by the brush weight times Strength (at most 1);
// Remove fades only the coverage alphas. Heights are not read; void samples are painted too.
USTRUCT(BlueprintType)
struct FVoxelPaintHeightModifier : public FVoxelHeightModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVector2D Center = FVector2D(0, 0);

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	TObjectPtr<UVoxelSurfaceTypeInterface> SurfaceTypeToPaint;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelMetadataOverrides MetadatasToPaint;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Radius = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Strength = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	EVoxelSculptMode Mode = EVoxelSculptMode::Add;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelToolBrush Brush;

	virtual TSharedPtr<FVoxelHeightModifierRuntime> MakeRuntime() const override;
};

USTRUCT(BlueprintType)
struct FVoxelGraphHeightModifier : public FVoxelHeightModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVector2D Center = FVector2D(0, 0);

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float Radius = 0.f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FVoxelHeightSculptGraphWrapper Graph;

	// Null while the wrapper holds no graph.
	virtual TSharedPtr<FVoxelHeightModifierRuntime> MakeRuntime() const override;
};
