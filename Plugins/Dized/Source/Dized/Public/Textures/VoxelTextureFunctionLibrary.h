#pragma once

// Voxel textures in graphs: their size, and a sampled colour per 2D position, repeating with the
// texture's scale.

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Textures/VoxelTexture.h"
#include "VoxelTextureFunctionLibrary.generated.h"

UENUM()
enum class EVoxelTextureInterpolation : uint8
{
	NearestNeighbor = 0,
	Bilinear = 1,
	Bicubic = 2,
};

// Voxel textures for graphs: their size, and a colour per 2D position. The texture covers Scale
// units on each axis and repeats with that period; texel (i, j) sits at (i, j) * Scale / Size.
//
//     const FVoxelLinearColorBuffer Colors = Library->SampleTexture(Texture, Positions, 100.f, EVoxelTextureInterpolation::Bilinear, true);
//
// A single-channel texture gives grey colours whose alpha is the value too, with one plane shared
// by the four channels. A reference without payload reports "{0}: Texture is null", a payload
// whose buffer does not hold its sizes "{0}: Texture buffer is invalid", both for the calling
// node, and gives the colour (0, 0, 0, 0). Stateless: any thread.
UCLASS()
class UVoxelTextureFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION()
	FIntPoint GetSize(const FVoxelTextureRef& Texture) const;

	// Whether the reference has a payload; never reports.
	UFUNCTION()
	bool IsValid(const FVoxelTextureRef& Texture) const;

	UFUNCTION()
	FVoxelLinearColorBuffer SampleTexture(
		const FVoxelTextureRef& Texture,
		const FVoxelVector2DBuffer& Position,
		float Scale,
		EVoxelTextureInterpolation Interpolation,
		bool bSRGB) const;
};
