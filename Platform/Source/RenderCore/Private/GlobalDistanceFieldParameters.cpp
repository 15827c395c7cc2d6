/*
 * Samples a distance field held as a dense voxel grid on the CPU. SetGlobalDistanceFieldParameters
 * carries the first texture of the scene data into the parameters, and SampleGlobalDistanceField
 * reads distance and gradient from it through the volume's trilinear Sample.
 */
#include "GlobalDistanceFieldParameters.h"

FGlobalDistanceFieldVolume::FGlobalDistanceFieldVolume(const FVector3f& InMin, const float InVoxelSize, const FIntVector& InSize, const float Fill)
	: Min(InMin)
	, VoxelSize(InVoxelSize > 0.f ? InVoxelSize : 1.f)
	, Size(FMath::Max(InSize.X, 1), FMath::Max(InSize.Y, 1), FMath::Max(InSize.Z, 1))
{
	// Sizes are at least 1 here, so there is always a voxel to read. The product is taken in 64
	// bits to keep large grids from overflowing.
	Distances.Init(Fill, int64(Size.X) * Size.Y * Size.Z);
}

float FGlobalDistanceFieldVolume::Sample(const FVector3f& Position) const
{
	const FVector3f Local = (Position - Min) * (1.f / VoxelSize);
	int32 Base[3];
	float Frac[3];
	const float Coordinates[3] = {Local.X, Local.Y, Local.Z};
	const int32 Sizes[3] = {Size.X, Size.Y, Size.Z};
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		// NaN clamps to the first voxel.
		const float Clamped = FMath::Clamp(Coordinates[Axis] == Coordinates[Axis] ? Coordinates[Axis] : 0.f, 0.f, float(Sizes[Axis] - 1));
		// Base stops one short of the last voxel so that a neighbour exists. With 4 voxels,
		// coordinate 3 gives Base 2 and Frac 1, which reads voxel 3 at full weight.
		Base[Axis] = FMath::Min(int32(Clamped), FMath::Max(Sizes[Axis] - 2, 0));
		Frac[Axis] = Sizes[Axis] > 1 ? Clamped - float(Base[Axis]) : 0.f;
	}
	auto Read = [&](const int32 X, const int32 Y, const int32 Z)
	{
		const int32 VX = FMath::Min(Base[0] + X, Size.X - 1);
		const int32 VY = FMath::Min(Base[1] + Y, Size.Y - 1);
		const int32 VZ = FMath::Min(Base[2] + Z, Size.Z - 1);
		// X varies fastest, then Y, then Z.
		return Distances[(int64(VZ) * Size.Y + VY) * Size.X + VX];
	};
	float Result = 0.f;
	for (int32 Corner = 0; Corner < 8; ++Corner)
	{
		const int32 X = Corner & 1, Y = (Corner >> 1) & 1, Z = Corner >> 2;
		// The eight weights sum to 1, so a constant field samples to that constant.
		const float Weight = (X ? Frac[0] : 1.f - Frac[0]) * (Y ? Frac[1] : 1.f - Frac[1]) * (Z ? Frac[2] : 1.f - Frac[2]);
		Result += Weight * Read(X, Y, Z);
	}
	return Result;
}

FGlobalDistanceFieldParameters2 SetGlobalDistanceFieldParameters(const FGlobalDistanceFieldParameterData& ParameterData)
{
	FGlobalDistanceFieldParameters2 Parameters;
	Parameters.MaxDistance = ParameterData.MaxDistance;
	// Both the count and the first texture are needed; otherwise the two fields keep their
	// defaults.
	if (ParameterData.NumGlobalSDFClipmaps > 0 && ParameterData.Textures[0])
	{
		Parameters.NumGlobalSDFClipmaps = ParameterData.NumGlobalSDFClipmaps;
		Parameters.PageAtlas = ParameterData.Textures[0];
	}
	return Parameters;
}

float SampleGlobalDistanceField(const FGlobalDistanceFieldParameters2& Parameters, const FVector3f& TranslatedWorldPosition, FVector3f& OutGradient)
{
	OutGradient = FVector3f(0.f, 0.f, 1.f);
	const FGlobalDistanceFieldVolume* Volume = Parameters.PageAtlas.Get();
	if (Parameters.NumGlobalSDFClipmaps <= 0 || !Volume)
	{
		return Parameters.MaxDistance;
	}
	const float Step = 0.5f * Volume->VoxelSize;
	// Central differences over one voxel in total: a voxel size of 10 samples 5 either side. The
	// division by that distance is left out because only the direction is kept.
	const FVector3f Gradient(
		Volume->Sample(TranslatedWorldPosition + FVector3f(Step, 0.f, 0.f)) - Volume->Sample(TranslatedWorldPosition - FVector3f(Step, 0.f, 0.f)),
		Volume->Sample(TranslatedWorldPosition + FVector3f(0.f, Step, 0.f)) - Volume->Sample(TranslatedWorldPosition - FVector3f(0.f, Step, 0.f)),
		Volume->Sample(TranslatedWorldPosition + FVector3f(0.f, 0.f, Step)) - Volume->Sample(TranslatedWorldPosition - FVector3f(0.f, 0.f, Step)));
	// A flat field has no direction, so up is returned.
	OutGradient = Gradient.GetSafeNormal(1e-6f, FVector3f(0.f, 0.f, 1.f));
	return FMath::Min(Volume->Sample(TranslatedWorldPosition), Parameters.MaxDistance);
}
