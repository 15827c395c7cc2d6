#pragma once

// Addressing shared by the scalar and the colour texture kernels: the per-call texel factors and wrap form,
// position loads under the constant flags, the integer coordinates of each filter, the wrap onto a repeating
// axis and the 4 x 4 stencil of the bicubic filter with its per-group choice of evaluation order. Every
// wrapped coordinate lies inside the texture whatever the position (NaN and infinities convert to -2^31 and
// wrap like any integer), so texel reads never need a bounds test. Included only by kernel sources.

#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelHeightmapKernelSampling.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace TextureSampling
{
	// Rounds to the nearest integer, ties to even, whatever the rounding mode.
	VOXEL_LANE_INLINE FFloatV RoundHalfToEven(const FFloatV Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return (FFloatV)_mm_round_ps((__m128)Value, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
#else
		return (FFloatV)_mm256_round_ps((__m256)Value, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
#endif
	}

	VOXEL_LANE_INLINE FIntV AllLanes()
	{
		return FIntV{} - 1;
	}

	VOXEL_LANE_INLINE FFloatV QuietNaN()
	{
		return (FFloatV)(FIntV{} + 0x7FC00000);
	}

	// What every texture call fixes before its first position.
	struct FTextureFrame
	{
		int32 SizeX;
		int32 SizeY;
		float FactorX;
		float FactorY;
		// Both sizes are powers of two: every axis wraps by a mask, else every axis by remainders.
		bool bPowerOfTwo;
		bool bConstantX;
		bool bConstantY;
	};

	VOXEL_LANE_INLINE FTextureFrame MakeFrame(const float Scale, const int32 SizeX, const int32 SizeY, const bool& bConstantX, const bool& bConstantY)
	{
		FTextureFrame Frame;
		Frame.SizeX = SizeX;
		Frame.SizeY = SizeY;
		// The factor first, then the product with the position: p * Size / Scale would round differently.
		Frame.FactorX = float(SizeX) / Scale;
		Frame.FactorY = float(SizeY) / Scale;
		Frame.bPowerOfTwo = ((SizeX & (SizeX - 1)) | (SizeY & (SizeY - 1))) == 0;
		Frame.bConstantX = FlagBit(bConstantX);
		Frame.bConstantY = FlagBit(bConstantY);
		return Frame;
	}

	// A size of 0 looks like a power of two to the mask test and divides by zero in the remainder form:
	// such a texture reads no texel at all.
	VOXEL_LANE_INLINE bool IsEmpty(const int32 SizeX, const int32 SizeY)
	{
		return SizeX <= 0 || SizeY <= 0;
	}

	// Texel coordinates of the positions Index to Index + Count - 1; inactive lanes hold coordinate 0.
	VOXEL_LANE_INLINE void LoadCoordinates(const FTextureFrame& Frame, const float* PositionX, const float* PositionY,
		const int32 Index, const int32 Count, FFloatV& OutU, FFloatV& OutV)
	{
		const FFloatV X = Frame.bConstantX ? FFloatV{} + PositionX[0] : LoadLanes<FFloatV>(PositionX + Index, Count);
		const FFloatV Y = Frame.bConstantY ? FFloatV{} + PositionY[0] : LoadLanes<FFloatV>(PositionY + Index, Count);
		OutU = X * Frame.FactorX;
		OutV = Y * Frame.FactorY;
	}

	// The non-negative residue of C modulo Size (Size >= 1).
	VOXEL_LANE_INLINE FIntV Wrap(const FIntV C, const int32 Size, const bool bPowerOfTwo)
	{
		if (bPowerOfTwo)
		{
			return C & (Size - 1);
		}
		return (C % Size + Size) % Size;
	}

	// Floor, fraction and integer cell of a coordinate; NaN, infinities and cells beyond int32 give -2^31.
	VOXEL_LANE_INLINE FIntV FloorCell(const FFloatV Coordinate, FFloatV& OutFraction)
	{
		const FFloatV Floored = Floor(Coordinate);
		OutFraction = Coordinate - Floored;
		return TruncToInt(Floored);
	}

	// The two columns (or rows) of a bilinear blend: the cell and the one after it, both wrapped.
	VOXEL_LANE_INLINE void BilinearTaps(const FIntV Cell, const int32 Size, const bool bPowerOfTwo, FIntV& OutFirst, FIntV& OutSecond)
	{
		if (bPowerOfTwo)
		{
			OutFirst = Cell & (Size - 1);
			// The cell of a float is at most 2^31 - 128: adding 1 cannot overflow.
			OutSecond = (Cell + 1) & (Size - 1);
		}
		else
		{
			OutFirst = Wrap(Cell, Size, false);
			OutSecond = (OutFirst + 1) % Size;
		}
	}

	enum class EFilter
	{
		Nearest,
		Bilinear,
		Bicubic,
	};

	// The texel a nearest sample reads: coordinates rounded half to even, then wrapped.
	VOXEL_LANE_INLINE FIntV NearestTexel(const FTextureFrame& Frame, const FFloatV U, const FFloatV V)
	{
		const FIntV X = Wrap(TruncToInt(RoundHalfToEven(U)), Frame.SizeX, Frame.bPowerOfTwo);
		const FIntV Y = Wrap(TruncToInt(RoundHalfToEven(V)), Frame.SizeY, Frame.bPowerOfTwo);
		return Y * Frame.SizeX + X;
	}

	// The four taps of a bilinear sample (columns X0 and X1 of the rows starting at Row0 and Row1) and the
	// fractions that blend them.
	struct FBilinearCell
	{
		FFloatV FracX;
		FFloatV FracY;
		FIntV X0;
		FIntV X1;
		FIntV Row0;
		FIntV Row1;
	};

	VOXEL_LANE_INLINE FBilinearCell MakeBilinearCell(const FTextureFrame& Frame, const FFloatV U, const FFloatV V)
	{
		FBilinearCell Cell;
		FIntV Y0;
		FIntV Y1;
		BilinearTaps(FloorCell(U, Cell.FracX), Frame.SizeX, Frame.bPowerOfTwo, Cell.X0, Cell.X1);
		BilinearTaps(FloorCell(V, Cell.FracY), Frame.SizeY, Frame.bPowerOfTwo, Y0, Y1);
		Cell.Row0 = Y0 * Frame.SizeX;
		Cell.Row1 = Y1 * Frame.SizeX;
		return Cell;
	}

	// Along X first, then along Y.
	VOXEL_LANE_INLINE FFloatV BlendBilinear(const FBilinearCell& Cell, const FFloatV T00, const FFloatV T10, const FFloatV T01, const FFloatV T11)
	{
		using HeightmapSampling::Lerp;
		return Lerp(Lerp(T00, T10, Cell.FracX), Lerp(T01, T11, Cell.FracX), Cell.FracY);
	}

	// The 4 x 4 stencil of a group of bicubic samples: columns and rows at offsets -1 to +2 of the cell,
	// wrapped, and whether the group takes the interior (weights) order.
	struct FCubicStencil
	{
		FIntV Columns[4];
		FIntV Rows[4];
		FFloatV FracX;
		FFloatV FracY;
		bool bInterior;
	};

	VOXEL_LANE_INLINE void CubicTaps(const FIntV Cell, const int32 Size, const bool bPowerOfTwo, FIntV* OutTaps, FIntV& OutInterior)
	{
		if (bPowerOfTwo)
		{
			const FIntV Masked = Cell & (Size - 1);
			for (int32 Tap = 0; Tap < 4; Tap++)
			{
				OutTaps[Tap] = (Masked + (Tap - 1)) & (Size - 1);
			}
			OutInterior = CompareGreater(Masked, 0) & CompareLess(Masked + 2, Size);
		}
		else
		{
			// Cell - 1 wraps around for the cell -2^31, and the remainders go on from 2^31 - 1.
			const FIntV First = Wrap((FIntV)((FUIntV)Cell - 1u), Size, false);
			for (int32 Tap = 0; Tap < 4; Tap++)
			{
				OutTaps[Tap] = (First + Tap) % Size;
			}
			OutInterior = FIntV{};
		}
	}

	// The interior order is taken only when every active lane's stencil needs no wrap (power-of-two textures
	// only): the two orders round differently, so a group never mixes them.
	VOXEL_LANE_INLINE FCubicStencil MakeCubicStencil(const FTextureFrame& Frame, const FFloatV U, const FFloatV V, const FIntV Active)
	{
		FCubicStencil Stencil;
		FIntV InteriorX;
		FIntV InteriorY;
		CubicTaps(FloorCell(U, Stencil.FracX), Frame.SizeX, Frame.bPowerOfTwo, Stencil.Columns, InteriorX);
		CubicTaps(FloorCell(V, Stencil.FracY), Frame.SizeY, Frame.bPowerOfTwo, Stencil.Rows, InteriorY);
		Stencil.bInterior = Frame.bPowerOfTwo && !AnyBits(~(InteriorX & InteriorY) & Active);
		return Stencil;
	}

	// The Catmull-Rom filter of one channel's 16 taps (Taps[column][row]) in the order the stencil chose:
	// interior groups weigh the columns vertically, then combine them; the others run the coefficient form
	// along each row, then down the four row results.
	VOXEL_LANE_INLINE FFloatV FilterCubic(const FCubicStencil& Stencil, const FFloatV (&Taps)[4][4])
	{
		using namespace HeightmapSampling;
		if (Stencil.bInterior)
		{
			FFloatV WeightsX[4];
			FFloatV WeightsY[4];
			CatmullRomWeights(Stencil.FracX, WeightsX);
			CatmullRomRowWeights(Stencil.FracY, WeightsY);
			FFloatV Columns[4];
			for (int32 Column = 0; Column < 4; Column++)
			{
				Columns[Column] = WeighColumn(Taps[Column], WeightsY);
			}
			return WeighColumns(Columns, WeightsX);
		}
		FFloatV Rows[4];
		for (int32 Row = 0; Row < 4; Row++)
		{
			Rows[Row] = WeightmapCubic(Taps[0][Row], Taps[1][Row], Taps[2][Row], Taps[3][Row], Stencil.FracX);
		}
		return WeightmapCubic(Rows[0], Rows[1], Rows[2], Rows[3], Stencil.FracY);
	}

	// 32-bit texels Index of the lanes whose Mask is set; 0 elsewhere, where nothing is read.
	VOXEL_LANE_INLINE FIntV GatherWords(const uint32* Texels, const FIntV Index, const FIntV Mask)
	{
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		return (FIntV)_mm256_mask_i32gather_epi32(_mm256_setzero_si256(), (const int*)Texels, (__m256i)Index, (__m256i)Mask, 4);
#else
		FIntV Result = {};
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Mask[Lane])
			{
				Result[Lane] = int32(Texels[Index[Lane]]);
			}
		}
		return Result;
#endif
	}

	// Four consecutive 32-bit elements from Index of every lane, transposed: Out[k] holds element Index + k of
	// each lane (bit patterns unchanged). One contiguous load per lane instead of four gathers; every lane reads,
	// so callers use it for whole groups whose runs lie inside the array (interior stencil rows).
	VOXEL_LANE_INLINE void LoadRuns(const void* Data, const FIntV Index, FFloatV (&Out)[4])
	{
		const float* Elements = static_cast<const float*>(Data);
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		__m128 R0 = _mm_loadu_ps(Elements + Index[0]);
		__m128 R1 = _mm_loadu_ps(Elements + Index[1]);
		__m128 R2 = _mm_loadu_ps(Elements + Index[2]);
		__m128 R3 = _mm_loadu_ps(Elements + Index[3]);
		_MM_TRANSPOSE4_PS(R0, R1, R2, R3);
		Out[0] = (FFloatV)R0;
		Out[1] = (FFloatV)R1;
		Out[2] = (FFloatV)R2;
		Out[3] = (FFloatV)R3;
#else
		// Lane i's run in the low half, lane i + 4's in the high half, then a 4 x 4 transpose within each half.
		__m256 R[4];
		for (int32 Lane = 0; Lane < 4; Lane++)
		{
			R[Lane] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(Elements + Index[Lane])), _mm_loadu_ps(Elements + Index[Lane + 4]), 1);
		}
		const __m256 T0 = _mm256_unpacklo_ps(R[0], R[1]);
		const __m256 T1 = _mm256_unpackhi_ps(R[0], R[1]);
		const __m256 T2 = _mm256_unpacklo_ps(R[2], R[3]);
		const __m256 T3 = _mm256_unpackhi_ps(R[2], R[3]);
		Out[0] = (FFloatV)_mm256_shuffle_ps(T0, T2, _MM_SHUFFLE(1, 0, 1, 0));
		Out[1] = (FFloatV)_mm256_shuffle_ps(T0, T2, _MM_SHUFFLE(3, 2, 3, 2));
		Out[2] = (FFloatV)_mm256_shuffle_ps(T1, T3, _MM_SHUFFLE(1, 0, 1, 0));
		Out[3] = (FFloatV)_mm256_shuffle_ps(T1, T3, _MM_SHUFFLE(3, 2, 3, 2));
#endif
	}

	// Texel values as floats: integer texels zero-extended and converted exactly, floats as stored.
	VOXEL_LANE_INLINE FFloatV GatherValues(const float* Texels, const FIntV Index, const FIntV Mask)
	{
		return HeightmapSampling::GatherTexels(Texels, Index, Mask);
	}

	VOXEL_LANE_INLINE FFloatV GatherValues(const uint8* Texels, const FIntV Index, const FIntV Mask)
	{
		return HeightmapSampling::GatherTexels(Texels, Index, Mask);
	}

	VOXEL_LANE_INLINE FFloatV GatherValues(const uint16* Texels, const FIntV Index, const FIntV Mask)
	{
		FIntV Values = {};
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Mask[Lane])
			{
				Values[Lane] = Texels[Index[Lane]];
			}
		}
		return __builtin_convertvector(Values, FFloatV);
	}
}
}
