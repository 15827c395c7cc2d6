#pragma once

// What the height and volume chunk-tree iterators share: the floor and ceiling of W double lanes as int32
// (NaN and out-of-range values give -2^31), the fraction above the floor, and the chunk lookup cache of one
// slot per lane. Included only by kernel sources; everything lives in the target's namespace.

#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace ChunkTreeIteration
{
	template <int32 RoundingMode>
	VOXEL_LANE_INLINE FDoubleV RoundDoubles(const FDoubleV Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return {(FDoubleH)_mm_round_pd((__m128d)Value.Lo, RoundingMode | _MM_FROUND_NO_EXC), (FDoubleH)_mm_round_pd((__m128d)Value.Hi, RoundingMode | _MM_FROUND_NO_EXC)};
#else
		return {(FDoubleH)_mm256_round_pd((__m256d)Value.Lo, RoundingMode | _MM_FROUND_NO_EXC), (FDoubleH)_mm256_round_pd((__m256d)Value.Hi, RoundingMode | _MM_FROUND_NO_EXC)};
#endif
	}

	// Truncation of doubles that are already whole; NaN and values outside int32 give -2^31 (cvttpd2dq).
	VOXEL_LANE_INLINE FIntV TruncToInt(const FDoubleV Value)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		return (FIntV)_mm_unpacklo_epi64(_mm_cvttpd_epi32((__m128d)Value.Lo), _mm_cvttpd_epi32((__m128d)Value.Hi));
#else
		return (FIntV)_mm256_set_m128i(_mm256_cvttpd_epi32((__m256d)Value.Hi), _mm256_cvttpd_epi32((__m256d)Value.Lo));
#endif
	}

	// One local coordinate split for a blended read: its cell, the cell of its ceiling, and the fraction
	// local - cell (the int32 cell, so -2^31 for NaN), rounded to float.
	struct FAxis
	{
		FIntV Floor;
		FIntV Ceil;
		FFloatV Alpha;
	};

	VOXEL_LANE_INLINE FAxis SplitAxis(const FDoubleV Local)
	{
		FAxis Axis;
		Axis.Floor = TruncToInt(RoundDoubles<_MM_FROUND_TO_NEG_INF>(Local));
		Axis.Ceil = TruncToInt(RoundDoubles<_MM_FROUND_TO_POS_INF>(Local));
		Axis.Alpha = ToFloat(Local - ToDouble(Axis.Floor));
		return Axis;
	}

	// Lanes where A and B differ, as Bit; 0 elsewhere.
	VOXEL_LANE_INLINE FIntV BitIfDifferent(const FIntV A, const FIntV B, const int32 Bit)
	{
		return ~CompareEqual(A, B) & Bit;
	}

	// X + Y * StrideY (+ Z * StrideZ) with 32-bit wrapping.
	VOXEL_LANE_INLINE FIntV WrappingIndex(const FIntV X, const uint32 RowOffset)
	{
		return (FIntV)((FUIntV)X + RowOffset);
	}

	// The last W chunk keys that missed, with their answers (null included). A miss fills the next slot round
	// robin, a hit changes nothing, so a key is looked up again exactly when it is not among the last W misses.
	// 0x7FFFFFFF is never a chunk key component, so it marks an empty slot. The keys are held one lane per
	// slot, so that one compare per axis tests every slot.
	template <int32 NumDims>
	struct TChunkCache
	{
		FIntV Keys[NumDims];
		const void* Chunks[W];
		int32 NextSlot = 0;
		// The slot of the last key resolved: neighbouring points mostly ask for the same chunk again. Keys are
		// unique among the slots, so trying it first finds the same slot the full compare would.
		int32 LastSlot = 0;

		VOXEL_LANE_MEMBER TChunkCache()
		{
			for (int32 Dim = 0; Dim < NumDims; Dim++)
			{
				Keys[Dim] = FIntV{} + 0x7FFFFFFF;
			}
			for (int32 Slot = 0; Slot < W; Slot++)
			{
				Chunks[Slot] = nullptr;
			}
		}

		template <typename FFindChunk>
		VOXEL_LANE_MEMBER const void* Resolve(const int32 (&Key)[NumDims], FFindChunk&& FindChunk)
		{
			bool bLast = true;
			for (int32 Dim = 0; Dim < NumDims; Dim++)
			{
				bLast &= Keys[Dim][LastSlot] == Key[Dim];
			}
			if (bLast)
			{
				return Chunks[LastSlot];
			}
			FIntV Match = CompareEqual(Keys[0], Key[0]);
			for (int32 Dim = 1; Dim < NumDims; Dim++)
			{
				Match &= CompareEqual(Keys[Dim], Key[Dim]);
			}
			if (const uint32 Slots = MoveMask(Match))
			{
				LastSlot = __builtin_ctz(Slots);
				return Chunks[LastSlot];
			}
			const void* Chunk = FindChunk(Key);
			for (int32 Dim = 0; Dim < NumDims; Dim++)
			{
				Keys[Dim][NextSlot] = Key[Dim];
			}
			Chunks[NextSlot] = Chunk;
			LastSlot = NextSlot;
			NextSlot = (NextSlot + 1) % W;
			return Chunk;
		}
	};
}
}
