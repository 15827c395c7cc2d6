/*
 * Resamples a chunk's sample grid into bricks of distance-field bytes. The volume kernel
 * interpolates a 3D window of distances trilinearly, while the height kernel interpolates a 2D
 * window of heights and turns the vertical offset into a distance through the surface slope. Both
 * map brick voxels to grid positions with SamplePosition, quantise with FEncoding and merge
 * through LowerBytes, which keeps the smaller byte. A brick must therefore hold initial bytes
 * before the first call, and several calls may add to it. Voxels whose cell leaves the window or
 * touches a NaN sample keep the byte they had.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelMesherDistanceFieldBuilderKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	// Where a distance-field voxel lies on the chunk's sample grid, clamped into [0, GridSize - 0.0001].
	// The same formula for lanes and for the one coordinate a row or layer shares.
	template <typename T>
	VOXEL_LANE_INLINE T SamplePosition(const T Voxel, const float SamplesPerVoxel, const float GridLimit)
	{
		// With SamplesPerVoxel 2, voxel -1 gives -1 and clamps to 0, and voxel 3 gives 7. The
		// upper limit sits just under GridSize, so for a grid of 32 the position stops at 31.9999
		// and its cell is 31.
		return Min(Max(MulAdd(Voxel, T{} + SamplesPerVoxel, T{} + 1.0f), T{}), T{} + GridLimit);
	}

	VOXEL_LANE_INLINE float SamplePosition(const float Voxel, const float SamplesPerVoxel, const float GridLimit)
	{
		const float Position = MulAdd(Voxel, SamplesPerVoxel, 1.0f);
		// A NaN position fails this comparison and becomes 0.
		const float Low = Position > 0.0f ? Position : 0.0f;
		return Low < GridLimit ? Low : GridLimit;
	}

	// A (1 - F) + B F; where the target fuses, the A term enters the sum unrounded.
	VOXEL_LANE_INLINE FFloatV Lerp(const FFloatV A, const FFloatV B, const FFloatV F)
	{
		return MulAdd(A, 1.0f - F, B * F);
	}

	struct FEncoding
	{
		float SampleSize;
		float DistanceBias;
		float VolumeScale;
		float VolumeDistanceRange;
		float VolumeDistanceMin;

		// A world distance as a byte: 0 at VolumeDistanceMin, 255 at Min + Range; NaN stores 0.
		VOXEL_LANE_MEMBER FIntV Encode(const FFloatV Distance) const
		{
			// The distance is counted in samples before the bias and scale apply. With SampleSize
			// 100, bias 0, scale 1, Min -4 and Range 8, a distance of 100 is 1 step, (1 + 4) / 8 =
			// 0.625, and 0.625 * 255 + 0.5 = 159.875 floors to 159.
			const FFloatV Steps = Distance / SampleSize + DistanceBias;
			const FFloatV Encoded = MulAdd(MulAdd(Steps, FFloatV{} + VolumeScale, FFloatV{} - VolumeDistanceMin) / VolumeDistanceRange,
				FFloatV{} + 255.0f, FFloatV{} + 0.5f);
			// The added half and the floor round to nearest. Clamping must precede the conversion
			// so that far distances saturate at 0 or 255 instead of wrapping when cut to a byte.
			return TruncToInt(Min(Max(Floor(Encoded), FFloatV{}), FFloatV{} + 255.0f));
		}
	};

	// Merges one step of encoded bytes into a row by minimum, for lanes set in Write. Lanes from
	// Count on are not touched, because those bytes belong to the next row or lie past the brick.
	VOXEL_LANE_INLINE void LowerBytes(uint8* Row, const FIntV Bytes, const FIntV Write, const int32 Count)
	{
		for (int32 Lane = 0; Lane < Count; Lane++)
		{
			if (Write[Lane] && uint8(Bytes[Lane]) < Row[Lane])
			{
				Row[Lane] = uint8(Bytes[Lane]);
			}
		}
	}

	VOXEL_LANE_INLINE bool IsNaN(const float Value)
	{
		return Value != Value;
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelMesherDistanceFieldBuilder_ComputeVolumeDistanceFields)(
	const int32 BrickX, const int32 BrickY, const int32 BrickZ, const int32 SizeX, const int32 SizeY, const int32 SizeZ,
	const int32 MinX, const int32 MinY, const int32 MinZ, const float SampleSize, const float SamplesPerVoxel, const int32 GridSize,
	const float* Values, const float DistanceBias, const float VolumeScale, const float VolumeDistanceRange, const float VolumeDistanceMin,
	const int32 BrickSize, const int32 UniqueBrickSize, uint8* Brick)
{
	if (BrickSize <= 0)
	{
		return;
	}
	const float GridLimit = float(GridSize) - 0.0001f;
	const FEncoding Encoding{SampleSize, DistanceBias, VolumeScale, VolumeDistanceRange, VolumeDistanceMin};
	// Samples are laid out with X fastest, then Y, then Z, and the brick's bytes follow the same
	// order.
	const int32 StrideZ = SizeX * SizeY;
	for (int32 Z = 0; Z < BrickSize; Z++)
	{
		// Bricks start one voxel before their own range, so neighbours overlap. With BrickSize 8
		// and UniqueBrickSize 7, brick 0 covers voxels -1 to 6 and brick 1 starts at 6.
		const float PZ = SamplePosition(float(BrickZ * UniqueBrickSize - 1 + Z), SamplesPerVoxel, GridLimit);
		const float FloorZ = __builtin_floorf(PZ);
		const int32 CZ = int32(__builtin_floorf(PZ - float(MinZ)));
		// Interpolation reads layers CZ and CZ + 1, so both must exist in the window; otherwise
		// the whole layer of the brick is left as it was.
		if (!(0 <= CZ && CZ + 1 < SizeZ))
		{
			continue;
		}
		const FFloatV FZ = FFloatV{} + (PZ - FloorZ);
		for (int32 Y = 0; Y < BrickSize; Y++)
		{
			const float PY = SamplePosition(float(BrickY * UniqueBrickSize - 1 + Y), SamplesPerVoxel, GridLimit);
			const int32 CY = int32(__builtin_floorf(PY - float(MinY)));
			if (!(0 <= CY && CY + 1 < SizeY))
			{
				continue;
			}
			const FFloatV FY = FFloatV{} + (PY - __builtin_floorf(PY));
			uint8* Row = Brick + BrickSize * (Y + BrickSize * Z);
			ForEachStep(BrickSize, [&](const int32 X, const int32 Count)
			{
				const FIntV LocalX = LaneIndices() + X;
				const FFloatV PX = SamplePosition(__builtin_convertvector(LocalX + (BrickX * UniqueBrickSize - 1), FFloatV), SamplesPerVoxel, GridLimit);
				const FIntV CX = TruncToInt(Floor(PX - float(MinX)));
				// The first term reads as CX >= 0. With the second it demands both X corners, as
				// the checks on CZ and CY do for their axes.
				FIntV Inside = ~CompareGreater(FIntV{}, CX) & CompareLess(CX + 1, SizeX);
				if (Count != W)
				{
					Inside &= ActiveLanes(0, Count);
				}
				if (!AnyBits(Inside))
				{
					return;
				}
				// Eight corners per lane; a NaN corner drops the lane whatever its weight.
				FFloatV Corners[8] = {};
				// Corners are read lane by lane, so a lane outside the window forms no address and
				// its corners stay 0.
				for (int32 Lane = 0; Lane < Count; Lane++)
				{
					if (!Inside[Lane])
					{
						continue;
					}
					const float* Cell = Values + CX[Lane] + SizeX * CY + StrideZ * CZ;
					for (int32 Corner = 0; Corner < 8; Corner++)
					{
						// Bit 0 of Corner steps in X, bit 1 in Y and bit 2 in Z, so corner 5 is
						// one sample on in X and one layer up. The interpolation below relies on
						// this numbering.
						const float Value = Cell[(Corner & 1) + SizeX * ((Corner >> 1) & 1) + StrideZ * (Corner >> 2)];
						Corners[Corner][Lane] = Value;
						if (IsNaN(Value))
						{
							// The lane has to be dropped here, because Encode would turn the NaN
							// into byte 0, which would win the minimum in LowerBytes.
							Inside[Lane] = 0;
						}
					}
				}
				if (!AnyBits(Inside))
				{
					return;
				}
				const FFloatV FX = PX - Floor(PX);
				const FFloatV Y0 = Lerp(Lerp(Corners[0], Corners[1], FX), Lerp(Corners[2], Corners[3], FX), FY);
				const FFloatV Y1 = Lerp(Lerp(Corners[4], Corners[5], FX), Lerp(Corners[6], Corners[7], FX), FY);
				LowerBytes(Row + X, Encoding.Encode(Lerp(Y0, Y1, FZ)), Inside, Count);
			});
		}
	}
}

// Handles a column of NumBricksZ bricks at once. Height and slope depend on X and Y alone, so they
// are computed once per step and reused for each Z of each brick. Bricks must hold NumBricksZ
// pointers to BrickSize cubed bytes each.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelMesherDistanceFieldBuilder_ComputeHeightDistanceFields)(
	const int32 BrickX, const int32 BrickY, const int32 SizeX, const int32 SizeY, const int32 MinX, const int32 MinY,
	const float SampleSize, const float SamplesPerVoxel, const int32 GridSize, const float* Heights, const float DistanceBias,
	const float VolumeScale, const float VolumeDistanceRange, const float VolumeDistanceMin, const int32 NumBricksZ,
	const float OriginZ, const int32 BrickSize, const int32 UniqueBrickSize, uint8** Bricks)
{
	if (BrickSize <= 0 || NumBricksZ <= 0)
	{
		return;
	}
	const float GridLimit = float(GridSize) - 0.0001f;
	const FEncoding Encoding{SampleSize, DistanceBias, VolumeScale, VolumeDistanceRange, VolumeDistanceMin};
	for (int32 Y = 0; Y < BrickSize; Y++)
	{
		const float PY = SamplePosition(float(BrickY * UniqueBrickSize - 1 + Y), SamplesPerVoxel, GridLimit);
		const int32 CY = int32(__builtin_floorf(PY - float(MinY)));
		if (!(0 <= CY && CY + 1 < SizeY))
		{
			continue;
		}
		const FFloatV FY = FFloatV{} + (PY - __builtin_floorf(PY));
		ForEachStep(BrickSize, [&](const int32 X, const int32 Count)
		{
			const FIntV LocalX = LaneIndices() + X;
			const FFloatV PX = SamplePosition(__builtin_convertvector(LocalX + (BrickX * UniqueBrickSize - 1), FFloatV), SamplesPerVoxel, GridLimit);
			const FIntV CX = TruncToInt(Floor(PX - float(MinX)));
			FIntV Inside = ~CompareGreater(FIntV{}, CX) & CompareLess(CX + 1, SizeX);
			if (Count != W)
			{
				Inside &= ActiveLanes(0, Count);
			}
			if (!AnyBits(Inside))
			{
				return;
			}
			FFloatV H00 = {};
			FFloatV H10 = {};
			FFloatV H01 = {};
			FFloatV H11 = {};
			for (int32 Lane = 0; Lane < Count; Lane++)
			{
				if (!Inside[Lane])
				{
					continue;
				}
				const float* Cell = Heights + CX[Lane] + SizeX * CY;
				H00[Lane] = Cell[0];
				H10[Lane] = Cell[1];
				H01[Lane] = Cell[SizeX];
				H11[Lane] = Cell[SizeX + 1];
				if (IsNaN(H00[Lane]) || IsNaN(H10[Lane]) || IsNaN(H01[Lane]) || IsNaN(H11[Lane]))
				{
					Inside[Lane] = 0;
				}
			}
			if (!AnyBits(Inside))
			{
				return;
			}
			const FFloatV FX = PX - Floor(PX);
			const FFloatV OneMinusFX = 1.0f - FX;
			const FFloatV OneMinusFY = 1.0f - FY;
			const FFloatV Height = MulAdd(FY, Lerp(H01, H11, FX), OneMinusFY * Lerp(H00, H10, FX));
			// GX and GY are the slopes of the bilinear patch, as height change per world unit.
			// With both right corners 100 above the left ones and SampleSize 100, GX is 1, GY is 0
			// and InvLength is 0.7071, so a voxel 100 above the surface gets distance 70.71.
			const FFloatV GX = MulAdd(FY, H11 - H01, OneMinusFY * (H10 - H00)) / SampleSize;
			const FFloatV GY = MulAdd(FX, H11 - H10, OneMinusFX * (H01 - H00)) / SampleSize;
			// The distance to the tangent plane: the vertical offset over the slope's length, exactly.
			const FFloatV InvLength = 1.0f / Sqrt(MulAdd(GY, GY, MulAdd(GX, GX, FFloatV{} + 1.0f)));
			for (int32 BrickIndex = 0; BrickIndex < NumBricksZ; BrickIndex++)
			{
				uint8* Brick = Bricks[BrickIndex];
				for (int32 Z = 0; Z < BrickSize; Z++)
				{
					// The brick's index in the array is its Z brick coordinate, so Bricks[0]
					// begins at voxel -1.
					const float PZ = SamplePosition(float(BrickIndex * UniqueBrickSize - 1 + Z), SamplesPerVoxel, GridLimit);
					const float WorldZ = MulAdd(PZ, SampleSize, OriginZ);
					// Positive above the surface and negative below it.
					const FFloatV Distance = ((FFloatV{} + WorldZ) - Height) * InvLength;
					LowerBytes(Brick + X + BrickSize * (Y + BrickSize * Z), Encoding.Encode(Distance), Inside, Count);
				}
			}
		});
	}
}
