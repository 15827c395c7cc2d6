/*
 * Checks the sizes, counts and indices of a voxelized mesh view against each other, so that code
 * indexing its arrays can rely on them. The checks build on one another: axis sizes first, then
 * their product, then array lengths against that product, and last a walk over the metadata
 * indices. The first failing check fills OutError and returns false; on success OutError is left
 * as it was.
 */
#include "VoxelizedMeshes/VoxelVoxelizedMeshDataValidation.h"

namespace
{
	// Byte offsets into the grid and the value arrays are formed in 32 bits by the kernels.
	constexpr int64 MaxElements = int64(1) << 29;
}

bool ValidateVoxelizedMeshData(const FVoxelVoxelizedMeshDataView& Data, const bool bForTricubic, FString& OutError)
{
	const VoxelKernels::int3 Size = Data.Size;
	const int32 MinSize = bForTricubic ? 4 : 3;
	// Zero and negative sizes end here too, so the product below has positive factors only and can
	// overflow in one direction.
	if (Size.X < MinSize || Size.Y < MinSize || Size.Z < MinSize)
	{
		OutError = FString::Printf(TEXT("Voxelized mesh size (%d, %d, %d) is below %d samples on an axis"), Size.X, Size.Y, Size.Z, MinSize);
		return false;
	}
	// This matters for long, thin grids that stay far below the sample limit: 2051 x 4 x 4 is
	// refused for tricubic sampling and passes this check otherwise.
	if (bForTricubic && (Size.X > 2050 || Size.Y > 2050 || Size.Z > 2050))
	{
		OutError = FString::Printf(TEXT("Voxelized mesh size (%d, %d, %d) is above 2050 samples on an axis, too large for tricubic sampling"),
			Size.X, Size.Y, Size.Z);
		return false;
	}
	// Each size fits in int32, their product not always in int64: saturate it.
	int64 NumSamples = 0;
	// The second product runs only if the first fitted. Three sizes of 2147483647 fit after two
	// factors (about 4.6e18) and overflow at the third.
	if (__builtin_mul_overflow(int64(Size.X), int64(Size.Y), &NumSamples) || __builtin_mul_overflow(NumSamples, int64(Size.Z), &NumSamples))
	{
		NumSamples = MAX_int64;
	}
	// The limit itself is refused: 1024 x 1024 x 512 is exactly 536870912 samples and fails, 1024
	// x 1024 x 511 passes.
	if (NumSamples >= MaxElements)
	{
		OutError = FString::Printf(TEXT("Voxelized mesh size (%d, %d, %d) has %lld samples, the limit is %lld"), Size.X, Size.Y, Size.Z,
			(long long)NumSamples, (long long)(MaxElements - 1));
		return false;
	}
	if (Data.VoxelSize <= 0)
	{
		OutError = FString::Printf(TEXT("Voxelized mesh voxel size %d is not positive"), Data.VoxelSize);
		return false;
	}
	if (int64(Data.Distances.Num()) != NumSamples)
	{
		OutError = FString::Printf(TEXT("Voxelized mesh has %d distances for %lld samples"), Data.Distances.Num(), (long long)NumSamples);
		return false;
	}
	// Metadata is optional. Without indices there must be no channels either, and
	// NumMetadataEntries is not looked at.
	if (Data.MetadataIndices.Num() == 0)
	{
		if (Data.ChannelValueCounts.Num() != 0)
		{
			OutError = FString::Printf(TEXT("Voxelized mesh has %d metadata channels but no metadata indices"), Data.ChannelValueCounts.Num());
			return false;
		}
		return true;
	}
	if (int64(Data.MetadataIndices.Num()) != NumSamples)
	{
		OutError = FString::Printf(TEXT("Voxelized mesh has %d metadata indices for %lld samples"), Data.MetadataIndices.Num(), (long long)NumSamples);
		return false;
	}
	if (Data.NumMetadataEntries <= 0 || Data.NumMetadataEntries >= MaxElements)
	{
		OutError = FString::Printf(TEXT("Voxelized mesh metadata entry count %d is out of range"), Data.NumMetadataEntries);
		return false;
	}
	for (int32 Channel = 0; Channel < Data.ChannelValueCounts.Num(); Channel++)
	{
		if (Data.ChannelValueCounts[Channel] != Data.NumMetadataEntries)
		{
			OutError = FString::Printf(TEXT("Voxelized mesh metadata channel %d has %d values for %d metadata entries"), Channel,
				Data.ChannelValueCounts[Channel], Data.NumMetadataEntries);
			return false;
		}
	}
	// The only check whose cost grows with the grid, so it comes after the cheap ones.
	for (int32 Sample = 0; Sample < Data.MetadataIndices.Num(); Sample++)
	{
		const int32 Index = Data.MetadataIndices[Sample];
		if (Index < 0 || Index >= Data.NumMetadataEntries)
		{
			OutError = FString::Printf(TEXT("Voxelized mesh metadata index %d of sample %d is outside [0, %d)"), Index, Sample, Data.NumMetadataEntries);
			return false;
		}
	}
	return true;
}
