#pragma once

// Blueprint makers of brushes: each starts from the brush defaults and fills the chosen kind.
//
//     const FVoxelToolBrush Brush = UVoxelToolBrushBlueprintLibrary::MakeCircularBrush(EVoxelFalloffType::Smooth, 0.5f);
//
// Pure functions of their arguments; any thread.

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "Sculpt/VoxelToolBrush.h"
#include "VoxelToolBrushBlueprintLibrary.generated.h"

UCLASS()
class UVoxelToolBrushBlueprintLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintPure, Category = "Voxel|Sculpt|Brush")
	static FVoxelToolBrush MakeCircularBrush(EVoxelFalloffType FalloffType, float FalloffAmount);

	UFUNCTION(BlueprintPure, Category = "Voxel|Sculpt|Brush")
	static FVoxelToolBrush MakeAlphaBrush(
		EVoxelFalloffType FalloffType,
		float FalloffAmount,
		FVector HitNormal,
		FVector StrokeDirection,
		UVoxelTexture* Texture,
		EVoxelTextureChannel TextureChannel,
		bool bAutoRotateMask,
		float FixedRotation,
		bool bUse2DProjection);

	UFUNCTION(BlueprintPure, Category = "Voxel|Sculpt|Brush")
	static FVoxelToolBrush MakePatternBrush(
		EVoxelFalloffType FalloffType,
		float FalloffAmount,
		UVoxelTexture* Texture,
		EVoxelTextureChannel TextureChannel,
		FVector2D Origin,
		float TextureRotation,
		bool bCenterTextureOnOrigin,
		float RepeatSize);
};
