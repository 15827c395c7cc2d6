#pragma once

// The five height modifiers. Every field starts at zero (null object, first enumerator) but the
// brush, which keeps its own defaults. Heights are compared as world heights.

#include "CoreMinimal.h"
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "Metadata/VoxelMetadataOverrides.h"
#include "Stamps/VoxelSculptGraphWrappers.h"
#include "VoxelHeightModifiers.generated.h"

class UVoxelSurfaceTypeInterface;

// Sets every writable sample within Radius of Center to TargetHeight (void samples included).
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
