/*
 * Builds brushes from flat Blueprint parameters, one function per brush type. Each starts from a
 * default brush, selects the type and fills the settings of that type, leaving the others at their
 * defaults. Values are stored unchecked; FVoxelToolBrush::IsValid judges them.
 */
#include "Sculpt/VoxelToolBrushBlueprintLibrary.h"

FVoxelToolBrush UVoxelToolBrushBlueprintLibrary::MakeCircularBrush(const EVoxelFalloffType FalloffType, const float FalloffAmount)
{
	FVoxelToolBrush Brush;
	Brush.BrushType = EVoxelBrushType::Circular;
	// Filled by position: the type first, then the amount.
	Brush.CircularBrushData.Falloff = {FalloffType, FalloffAmount};
	return Brush;
}

FVoxelToolBrush UVoxelToolBrushBlueprintLibrary::MakeAlphaBrush(
	const EVoxelFalloffType FalloffType,
	const float FalloffAmount,
	const FVector HitNormal,
	const FVector StrokeDirection,
	UVoxelTexture* Texture,
	const EVoxelTextureChannel TextureChannel,
	const bool bAutoRotateMask,
	const float FixedRotation,
	const bool bUse2DProjection)
{
	FVoxelToolBrush Brush;
	Brush.BrushType = EVoxelBrushType::Alpha;
	// The other two functions take no directions: a circular brush has no mask to orient, and
	// ComputePlane replaces both for a pattern.
	Brush.HitNormal = HitNormal;
	Brush.StrokeDirection = StrokeDirection;
	FVoxelAlphaBrush& Alpha = Brush.AlphaBrushData;
	Alpha.Falloff = {FalloffType, FalloffAmount};
	Alpha.Texture = Texture;
	Alpha.TextureChannel = TextureChannel;
	Alpha.bAutoRotateMask = bAutoRotateMask;
	Alpha.FixedRotation = FixedRotation;
	Alpha.bUse2DProjection = bUse2DProjection;
	return Brush;
}

FVoxelToolBrush UVoxelToolBrushBlueprintLibrary::MakePatternBrush(
	const EVoxelFalloffType FalloffType,
	const float FalloffAmount,
	UVoxelTexture* Texture,
	const EVoxelTextureChannel TextureChannel,
	const FVector2D Origin,
	const float TextureRotation,
	const bool bCenterTextureOnOrigin,
	const float RepeatSize)
{
	FVoxelToolBrush Brush;
	Brush.BrushType = EVoxelBrushType::Pattern;
	FVoxelPatternBrush& Pattern = Brush.PatternBrushData;
	Pattern.Falloff = {FalloffType, FalloffAmount};
	Pattern.Texture = Texture;
	Pattern.TextureChannel = TextureChannel;
	Pattern.Origin = Origin;
	Pattern.TextureRotation = TextureRotation;
	Pattern.bCenterTextureOnOrigin = bCenterTextureOnOrigin;
	// Must be positive and finite for the brush to pass IsValid.
	Pattern.RepeatSize = RepeatSize;
	return Brush;
}
