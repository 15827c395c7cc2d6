#pragma once

// Heightmap and weightmap sampling shared by the heightmap stamp kernels and the heightmap sampling
// node's kernels: texel gathers, Catmull-Rom weights and sums, the weightmap's cubic, and the weightmap
// sample from a clamped texel coordinate. Lanes whose mask is clear read no texel. Where the target fuses,
// each multiply-add named below rounds once. Included only by kernel sources (after VoxelKernelSimd.h).

#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace HeightmapSampling
{
	// Texel Index of every lane whose Mask is set, as float; 0 elsewhere.
	VOXEL_LANE_INLINE FFloatV GatherTexels(const float* Texels, const FIntV Index, const FIntV Mask)
	{
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		return (FFloatV)_mm256_mask_i32gather_ps(_mm256_setzero_ps(), Texels, (__m256i)Index, (__m256)Mask, 4);
#else
		FFloatV Result = {};
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Mask[Lane])
			{
				Result[Lane] = Texels[Index[Lane]];
			}
		}
		return Result;
#endif
	}

	// Texels Index and Index + 1 of every masked lane: one 32-bit read covers both, so a row's texel
	// pairs never read past the pair's second texel.
	VOXEL_LANE_INLINE void GatherTexelPair(const uint16* Texels, const FIntV Index, const FIntV Mask, FFloatV& OutFirst, FFloatV& OutSecond)
	{
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		const FIntV Pairs = (FIntV)_mm256_mask_i32gather_epi32(_mm256_setzero_si256(), (const int*)Texels, (__m256i)Index, (__m256i)Mask, 2);
#else
		FIntV Pairs = {};
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Mask[Lane])
			{
				int32 Pair;
				__builtin_memcpy(&Pair, Texels + Index[Lane], 4);
				Pairs[Lane] = Pair;
			}
		}
#endif
		OutFirst = __builtin_convertvector(Pairs & 0xFFFF, FFloatV);
		OutSecond = __builtin_convertvector((FIntV)((FUIntV)Pairs >> 16), FFloatV);
	}

	VOXEL_LANE_INLINE void GatherTexelPair(const float* Texels, const FIntV Index, const FIntV Mask, FFloatV& OutFirst, FFloatV& OutSecond)
	{
		OutFirst = GatherTexels(Texels, Index, Mask);
		OutSecond = GatherTexels(Texels, Index + 1, Mask);
	}

	VOXEL_LANE_INLINE FFloatV GatherTexels(const uint8* Texels, const FIntV Index, const FIntV Mask)
	{
		FIntV Bytes = {};
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Mask[Lane])
			{
				Bytes[Lane] = Texels[Index[Lane]];
			}
		}
		return __builtin_convertvector(Bytes, FFloatV);
	}

	// A (1 - F) + B F, the A term fused into the sum.
	VOXEL_LANE_INLINE FFloatV Lerp(const FFloatV A, const FFloatV B, const FFloatV F)
	{
		return MulAdd(A, 1.0f - F, B * F);
	}

	// Catmull-Rom weights of the texels at offsets -1, 0, 1, 2 for the fraction T, in Horner form
	// ((a T + b) T + c) T + d with every step fused.
	VOXEL_LANE_INLINE void CatmullRomWeights(const FFloatV T, FFloatV* Weights)
	{
		Weights[0] = MulAdd(MulAdd(MulAdd(FFloatV{} - 0.5f, T, FFloatV{} + 1.0f), T, FFloatV{} - 0.5f), T, FFloatV{});
		Weights[1] = MulAdd(MulAdd(MulAdd(FFloatV{} + 1.5f, T, FFloatV{} - 2.5f), T, FFloatV{}), T, FFloatV{} + 1.0f);
		Weights[2] = MulAdd(MulAdd(MulAdd(FFloatV{} - 1.5f, T, FFloatV{} + 2.0f), T, FFloatV{} + 0.5f), T, FFloatV{});
		Weights[3] = MulAdd(MulAdd(MulAdd(FFloatV{} + 0.5f, T, FFloatV{} - 0.5f), T, FFloatV{}), T, FFloatV{});
	}

	// The same weights in nested form where only the step after the middle product is fused: in w0 and w2
	// the product by T and the following -0.5 or +0.5, in w1 the last product by T and the +1.
	VOXEL_LANE_INLINE void CatmullRomRowWeights(const FFloatV T, FFloatV* Weights)
	{
		Weights[0] = MulAdd(1.0f - 0.5f * T, T, FFloatV{} - 0.5f) * T;
		Weights[1] = MulAdd((1.5f * T - 2.5f) * T, T, FFloatV{} + 1.0f);
		Weights[2] = MulAdd(2.0f - 1.5f * T, T, FFloatV{} + 0.5f) * T;
		Weights[3] = ((0.5f * T - 0.5f) * T) * T;
	}

	// One stencil column: rows weighted and added in order, row 1's product first, row 0 fused into it,
	// then rows 2 and 3.
	VOXEL_LANE_INLINE FFloatV WeighColumn(const FFloatV* Rows, const FFloatV* Weights)
	{
		return MulAdd(Rows[3], Weights[3], MulAdd(Rows[2], Weights[2], MulAdd(Rows[0], Weights[0], Rows[1] * Weights[1])));
	}

	// The horizontal pass: four rounded products added pairwise.
	VOXEL_LANE_INLINE FFloatV WeighColumns(const FFloatV* Columns, const FFloatV* Weights)
	{
		return (Columns[0] * Weights[0] + Columns[1] * Weights[1]) + (Columns[2] * Weights[2] + Columns[3] * Weights[3]);
	}

	// Bicubic sample of the 4 x 4 texels from (X0 - 1, Y0 - 1): rows first, then columns. Rows come in as
	// runs of four texels of the rows Y0 - 1 to Y0 + 2. Lanes outside Mask may hold any cell (even
	// -2^31 from a NaN coordinate): their index arithmetic starts from cell 0 instead.
	template <typename TexelType>
	VOXEL_LANE_INLINE FFloatV SampleBicubic(const TexelType* Texels, const int32 SizeX, FIntV X0, FIntV Y0,
		const FFloatV FracX, const FFloatV FracY, const FIntV Mask, const bool bRowForm)
	{
		X0 &= Mask;
		Y0 &= Mask;
		FFloatV WeightsX[4];
		FFloatV WeightsY[4];
		CatmullRomWeights(FracX, WeightsX);
		if (bRowForm)
		{
			CatmullRomRowWeights(FracY, WeightsY);
		}
		else
		{
			CatmullRomWeights(FracY, WeightsY);
		}
		// Texel (column c, row r) of the stencil is Grid[c][r].
		FFloatV Grid[4][4];
		const FIntV Base = (Y0 - 1) * SizeX + (X0 - 1);
		for (int32 Row = 0; Row < 4; Row++)
		{
			const FIntV RowStart = Base + Row * SizeX;
			GatherTexelPair(Texels, RowStart, Mask, Grid[0][Row], Grid[1][Row]);
			GatherTexelPair(Texels, RowStart + 2, Mask, Grid[2][Row], Grid[3][Row]);
		}
		FFloatV Columns[4];
		for (int32 Column = 0; Column < 4; Column++)
		{
			Columns[Column] = WeighColumn(Grid[Column], WeightsY);
		}
		return WeighColumns(Columns, WeightsX);
	}

	template <typename TexelType>
	VOXEL_LANE_INLINE FFloatV SampleBilinear(const TexelType* Texels, const int32 SizeX, const FIntV X0, const FIntV Y0,
		const FFloatV FracX, const FFloatV FracY, const FIntV Mask)
	{
		const FIntV Index = (Y0 & Mask) * SizeX + (X0 & Mask);
		FFloatV P00;
		FFloatV P10;
		FFloatV P01;
		FFloatV P11;
		GatherTexelPair(Texels, Index, Mask, P00, P10);
		GatherTexelPair(Texels, Index + SizeX, Mask, P01, P11);
		return Lerp(Lerp(P00, P10, FracX), Lerp(P01, P11, FracX), FracY);
	}

	// The weightmaps' Catmull-Rom cubic of four values at offsets -1, 0, 1, 2, in coefficient form:
	// K t³ + (Q t² + (L t + P1)).
	VOXEL_LANE_INLINE FFloatV WeightmapCubic(const FFloatV P0, const FFloatV P1, const FFloatV P2, const FFloatV P3, const FFloatV T)
	{
		const FFloatV HalfP0 = -0.5f * P0;
		const FFloatV HalfP3 = 0.5f * P3;
		const FFloatV L = MulAdd(FFloatV{} + 0.5f, P2, HalfP0);
		const FFloatV K = MulAdd(FFloatV{} - 1.5f, P2, MulAdd(FFloatV{} + 1.5f, P1, HalfP0)) + HalfP3;
		const FFloatV Q = MulAdd(FFloatV{} + 2.0f, P2, MulAdd(FFloatV{} - 2.5f, P1, P0)) - HalfP3;
		const FFloatV T2 = T * T;
		const FFloatV T3 = T2 * T;
		return MulAdd(T3, K, MulAdd(T2, Q, MulAdd(T, L, P1)));
	}

	// A weightmap's weight in [0, 1] at clamped texel coordinates (U, V in [1, Size - 2]); the maps are at
	// least 3 x 3 for the bicubic filter and 2 x 2 for the bilinear one. A tap past the last column or row
	// reads the last one instead: it only happens at a fraction of 0, where its factor is 0.
	VOXEL_LANE_INLINE FFloatV SampleWeightmap(const uint8* Texels, const int32 SizeX, const int32 SizeY, const FFloatV U, const FFloatV V,
		const FIntV Mask, const bool bUseBicubic, const float Strength)
	{
		const FFloatV FloorU = Floor(U);
		const FFloatV FloorV = Floor(V);
		const FIntV X0 = TruncToInt(FloorU);
		const FIntV Y0 = TruncToInt(FloorV);
		const FFloatV FracX = Min(Max(U - FloorU, FFloatV{}), FFloatV{} + 1.0f);
		const FFloatV FracY = Min(Max(V - FloorV, FFloatV{}), FFloatV{} + 1.0f);
		FFloatV Sample;
		if (bUseBicubic)
		{
			const FIntV LastX = FIntV{} + (SizeX - 1);
			const FIntV LastY = FIntV{} + (SizeY - 1);
			FIntV Columns[4];
			for (int32 Tap = 0; Tap < 4; Tap++)
			{
				const FIntV Column = X0 + (Tap - 1);
				Columns[Tap] = Select(CompareGreater(Column, LastX), LastX, Column);
			}
			FFloatV Rows[4];
			for (int32 Tap = 0; Tap < 4; Tap++)
			{
				const FIntV Row = Y0 + (Tap - 1);
				const FIntV RowStart = Select(CompareGreater(Row, LastY), LastY, Row) * SizeX;
				FFloatV P[4];
				for (int32 Column = 0; Column < 4; Column++)
				{
					P[Column] = GatherTexels(Texels, RowStart + Columns[Column], Mask);
				}
				Rows[Tap] = WeightmapCubic(P[0], P[1], P[2], P[3], FracX);
			}
			Sample = WeightmapCubic(Rows[0], Rows[1], Rows[2], Rows[3], FracY);
		}
		else
		{
			const FIntV Index = Y0 * SizeX + X0;
			const FFloatV T00 = GatherTexels(Texels, Index, Mask);
			const FFloatV T10 = GatherTexels(Texels, Index + 1, Mask);
			const FFloatV T01 = GatherTexels(Texels, Index + SizeX, Mask);
			const FFloatV T11 = GatherTexels(Texels, Index + SizeX + 1, Mask);
			Sample = Lerp(Lerp(T00, T10, FracX), Lerp(T01, T11, FracX), FracY);
		}
		// A NaN weight becomes 0 at the lower clamp.
		return Min(Max((Sample * Strength) / 255.0f, FFloatV{}), FFloatV{} + 1.0f);
	}
}
}
