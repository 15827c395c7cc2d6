#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Math/IntVector.h"
#include "Math/Vector.h"
#include "Templates/SharedPointer.h"

// The scene's global distance field as shaders sample it. Nothing renders the scene here, so the
// field is a small CPU volume of distances that a test or a scene fills in; a view's parameter
// data holds it, and shaders get it through FGlobalDistanceFieldParameters2:
//
// 	FGlobalDistanceFieldParameterData Data;
// 	Data.NumGlobalSDFClipmaps = 1;
// 	Data.Textures[0] = Volume;  // slots 1 and 2 must be present too, slot 3 is optional
// 	const FGlobalDistanceFieldParameters2 Parameters = SetGlobalDistanceFieldParameters(Data);
// 	FVector3f Gradient;
// 	const float Distance = SampleGlobalDistanceField(Parameters, TranslatedPosition, Gradient);
//
// Volumes are immutable once shared, so any thread may sample them.
class FGlobalDistanceFieldVolume
{
public:
	// A volume of Size voxels (each at least 1) of VoxelSize, whose first voxel centre is at Min, all at Fill.
	FGlobalDistanceFieldVolume(const FVector3f& InMin, float InVoxelSize, const FIntVector& InSize, float Fill);

	FVector3f Min;
	float VoxelSize = 1.f;
	FIntVector Size = FIntVector(1, 1, 1);
	TArray<float> Distances;

	float& At(const FIntVector& Voxel)
	{
		return Distances[(int64(Voxel.Z) * Size.Y + Voxel.Y) * Size.X + Voxel.X];
	}
	// Trilinear distance at a position, the voxel coordinates clamped into the volume.
	float Sample(const FVector3f& Position) const;
};

// A view's global distance field data: clipmaps and the textures a lookup reads.
struct FGlobalDistanceFieldParameterData
{
	int32 NumGlobalSDFClipmaps = 0;
	float MaxDistance = 1000.f;
	// The page atlas (the distances), the page table, the coverage atlas and the optional mip
	// texture. The CPU volume in slot 0 holds the distances; the others only say whether the view had them.
	TSharedPtr<const FGlobalDistanceFieldVolume> Textures[4];
};

// What a shader binds of the global distance field; with no volume every lookup is MaxDistance away.
struct FGlobalDistanceFieldParameters2
{
	int32 NumGlobalSDFClipmaps = 0;
	float MaxDistance = 1000.f;
	TSharedPtr<const FGlobalDistanceFieldVolume> PageAtlas;
};

// The parameters of the data's field; the neutral ones (no clipmap, no volume) for default data.
FGlobalDistanceFieldParameters2 SetGlobalDistanceFieldParameters(const FGlobalDistanceFieldParameterData& ParameterData);

// The distance at a translated world position and its normalised gradient ((0, 0, 1) where flat or absent).
float SampleGlobalDistanceField(const FGlobalDistanceFieldParameters2& Parameters, const FVector3f& TranslatedWorldPosition, FVector3f& OutGradient);
