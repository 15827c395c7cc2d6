#pragma once

// Sampling of a voxelized mesh grid shared by the mesh stamp kernels and the static-mesh sampling
// kernels: a position in grid voxels is clamped into the box [1, Size - 2.0001] per axis (a NaN
// coordinate clamps to 1), split into a base sample and fractions, and interpolated trilinearly or
// tricubically (Catmull-Rom). Outside that box the mesh stamps and the function library add the
// distance from the unclamped position to the box, so the field keeps growing away from the mesh;
// the sampling node keeps the clamped sample (EMeshOutside). Lanes whose mask is clear read nothing of their own (a tricubic lane may read its
// partner lane's stencil twice). The clamp keeps every read inside a grid of at least 3 samples per
// axis (4 to 2050 for tricubic); the kernels do not check the grid themselves.
// Where the target fuses, each product and the sum that follows it round once.
//
//	const FMeshGrid Grid(Size, VoxelSize, Origin);
//	FMeshCell Cell = Grid.Locate(Grid.Clamp(G));
//	const FFloatV Value = Grid.SampleTrilinear(Cell, MeshDistances, Mask);
//	const FFloatV Distance = Grid.SampleDistance<EMeshOutside::AddDistance>(G, MeshDistances, bUseTricubic, Mask);
//
// Included only by kernel sources (after VoxelKernelSimd.h).

#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelOctahedron.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelMeshStampKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace MeshGridSampling
{
	using VoxelKernels::float3;
	using VoxelKernels::int3;

	// What a distance sample outside the clamp box gives.
	enum class EMeshOutside
	{
		// The clamped sample plus the distance to the box: a field that keeps growing outward.
		AddDistance,
		// The clamped sample alone; NaN for a NaN coordinate, which has no border to hold.
		KeepBorder,
	};

	// Element Index of every lane whose Mask is set; 0 elsewhere.
	template <typename T>
	VOXEL_LANE_INLINE auto GatherLanes(const T* Values, const FIntV Index, const FIntV Mask)
	{
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		if constexpr (sizeof(T) == 4 && std::is_same_v<T, float>)
		{
			return (FFloatV)_mm256_mask_i32gather_ps(_mm256_setzero_ps(), Values, (__m256i)Index, (__m256)Mask, 4);
		}
		else if constexpr (sizeof(T) == 4)
		{
			return (FIntV)_mm256_mask_i32gather_epi32(_mm256_setzero_si256(), (const int*)Values, (__m256i)Index, (__m256i)Mask, 4);
		}
#endif
		using FResult = std::conditional_t<std::is_same_v<T, float>, FFloatV, FIntV>;
		FResult Result = {};
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Mask[Lane])
			{
				Result[Lane] = Values[Index[Lane]];
			}
		}
		return Result;
	}

	// Value of every lane whose Mask is set to element Index; the lanes' indices must differ.
	VOXEL_LANE_INLINE void ScatterLanes(float* Values, const FIntV Index, const FFloatV Value, const FIntV Mask)
	{
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_AVX512SKX
		_mm256_mask_i32scatter_ps(Values, _mm256_movepi32_mask((__m256i)Mask), (__m256i)Index, (__m256)Value, 4);
#else
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Mask[Lane])
			{
				Values[Index[Lane]] = Value[Lane];
			}
		}
#endif
	}

	// b * t rounded, then a * (1 - t) added with one rounding where the target fuses.
	VOXEL_LANE_INLINE FFloatV Lerp(const FFloatV A, const FFloatV B, const FFloatV T)
	{
		return MulAdd(A, 1.0f - T, B * T);
	}

	struct FMeshVector
	{
		FFloatV X;
		FFloatV Y;
		FFloatV Z;
	};

	// The base sample of a clamped grid position, its fractions and the element index of the base sample.
	struct FMeshCell
	{
		FFloatV FracX;
		FFloatV FracY;
		FFloatV FracZ;
		FIntV Index;
	};

	// A placement of the grid in query space: the inverse of a volume transform's rotation and scale.
	struct FMeshPlacement
	{
		FFloatV ScaleX;
		FFloatV ScaleY;
		FFloatV ScaleZ;
		FFloatV QX;
		FFloatV QY;
		FFloatV QZ;
		FFloatV QW;
		double TranslationX;
		double TranslationY;
		double TranslationZ;

		explicit FMeshPlacement(const VoxelKernels::FVoxelVolumeTransform& Transform)
			: ScaleX(FFloatV{} + Transform.Scale.X)
			, ScaleY(FFloatV{} + Transform.Scale.Y)
			, ScaleZ(FFloatV{} + Transform.Scale.Z)
			, QX(FFloatV{} + Transform.Rotation.X)
			, QY(FFloatV{} + Transform.Rotation.Y)
			, QZ(FFloatV{} + Transform.Rotation.Z)
			, QW(FFloatV{} + Transform.Rotation.W)
			, TranslationX(Transform.Translation.X)
			, TranslationY(Transform.Translation.Y)
			, TranslationZ(Transform.Translation.Z)
		{
		}

		// Stamp-local positions of offsets from the translation: rotated by the conjugate quaternion
		// (not normalised first), then divided by the scale.
		VOXEL_LANE_MEMBER FMeshVector ToLocal(const FFloatV PX, const FFloatV PY, const FFloatV PZ) const
		{
			const FFloatV TX = MulAdd(PY, QZ, -(PZ * QY)) * 2.0f;
			const FFloatV TY = MulAdd(PZ, QX, -(PX * QZ)) * 2.0f;
			const FFloatV TZ = MulAdd(PX, QY, -(PY * QX)) * 2.0f;
			const FFloatV RX = MulAdd(QW, TX, PX) + MulAdd(TY, QZ, -(TZ * QY));
			const FFloatV RY = MulAdd(QW, TY, PY) + MulAdd(TZ, QX, -(TX * QZ));
			const FFloatV RZ = MulAdd(QW, TZ, PZ) + MulAdd(TX, QY, -(TY * QX));
			return {RX / ScaleX, RY / ScaleY, RZ / ScaleZ};
		}
	};

	// Four consecutive samples: one run of the tricubic stencil along X.
	typedef float FFloat4 __attribute__((vector_size(16)));

	VOXEL_LANE_INLINE FFloat4 Load4(const float* Pointer)
	{
		FFloat4 Result;
		__builtin_memcpy(&Result, Pointer, sizeof(Result));
		return Result;
	}

	VOXEL_LANE_INLINE FFloat4 MulAdd4(const float A, const FFloat4 B, const FFloat4 C)
	{
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		return (FFloat4)_mm_fmadd_ps(_mm_set1_ps(A), (__m128)B, (__m128)C);
#else
		return A * B + C;
#endif
	}

	// ((w0 a + w1 b) + w2 c) + w3 d with one lane's weights: w1 b rounded, the others fused onto it in order.
	VOXEL_LANE_INLINE FFloat4 CubicSum4(const FFloatV (&Wt)[4], const int32 Lane, const FFloat4 A, const FFloat4 B, const FFloat4 C, const FFloat4 D)
	{
		return MulAdd4(Wt[3][Lane], D, MulAdd4(Wt[2][Lane], C, MulAdd4(Wt[0][Lane], A, Wt[1][Lane] * B)));
	}

#if VOXEL_KERNEL_TARGET != VOXEL_KERNEL_TARGET_SSE4
	// The 8-lane targets take the tricubic stencils of two lanes side by side: lane A's four samples in the
	// low half of a step, lane A + 4's in the high half, so that a lane's value spreads over its half with
	// one in-half shuffle. Each float sees the same operations as alone.
	template <int32 A>
	VOXEL_LANE_INLINE FFloatV PairOf(const FFloatV Value)
	{
		return __builtin_shufflevector(Value, Value, A, A, A, A, A + 4, A + 4, A + 4, A + 4);
	}

	VOXEL_LANE_INLINE FFloatV Load4x2(const float* Low, const float* High)
	{
		return (FFloatV)_mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(Low)), _mm_loadu_ps(High), 1);
	}
#endif

	struct FMeshGrid
	{
		int32 StrideY;
		int32 StrideZ;
		FFloatV InvVoxelSize;
		FFloatV OriginX;
		FFloatV OriginY;
		FFloatV OriginZ;
		FFloatV HighX;
		FFloatV HighY;
		FFloatV HighZ;

		FMeshGrid(const int3& Size, const float VoxelSize, const float3& Origin)
			: StrideY(Size.X)
			, StrideZ(int32(uint32(Size.X) * uint32(Size.Y)))
			, InvVoxelSize(FFloatV{} + 1.0f / VoxelSize)
			, OriginX(FFloatV{} + Origin.X)
			, OriginY(FFloatV{} + Origin.Y)
			, OriginZ(FFloatV{} + Origin.Z)
			// Rounded in float: from 2051 samples on the bound is exactly Size - 2.
			, HighX(FFloatV{} + (float(Size.X) + -2.0001f))
			, HighY(FFloatV{} + (float(Size.Y) + -2.0001f))
			, HighZ(FFloatV{} + (float(Size.Z) + -2.0001f))
		{
		}

		// Grid voxels of stamp-local positions: multiplied, then Origin subtracted.
		VOXEL_LANE_MEMBER FMeshVector ToGrid(const FMeshVector& Local) const
		{
			return {MulAdd(Local.X, InvVoxelSize, -OriginX), MulAdd(Local.Y, InvVoxelSize, -OriginY), MulAdd(Local.Z, InvVoxelSize, -OriginZ)};
		}

		// The maximum first: NaN and -inf give 1, +inf the upper bound; a bound below 1 wins.
		VOXEL_LANE_MEMBER FMeshVector Clamp(const FMeshVector& G) const
		{
			const FFloatV Low = FFloatV{} + 1.0f;
			return {Min(Max(G.X, Low), HighX), Min(Max(G.Y, Low), HighY), Min(Max(G.Z, Low), HighZ)};
		}

		VOXEL_LANE_MEMBER FMeshCell Locate(const FMeshVector& C) const
		{
			const FFloatV FloorX = Floor(C.X);
			const FFloatV FloorY = Floor(C.Y);
			const FFloatV FloorZ = Floor(C.Z);
			const FIntV Index = TruncToInt(FloorX) + TruncToInt(FloorY) * StrideY + TruncToInt(FloorZ) * StrideZ;
			return {C.X - FloorX, C.Y - FloorY, C.Z - FloorZ, Index};
		}

		// The eight corners of the cell, in the order 000, 100, 010, 110, 001, 101, 011, 111.
		VOXEL_LANE_MEMBER void CornerIndices(const FMeshCell& Cell, FIntV (&OutIndices)[8]) const
		{
			for (int32 Corner = 0; Corner < 8; Corner++)
			{
				OutIndices[Corner] = Cell.Index + ((Corner & 1) + ((Corner >> 1) & 1) * StrideY + (Corner >> 2) * StrideZ);
			}
		}

		// Along X, then Y, then Z, from corner values in the order of CornerIndices.
		VOXEL_LANE_MEMBER static FFloatV Interpolate(const FMeshCell& Cell, const FFloatV (&V)[8])
		{
			const FFloatV A0 = Lerp(V[0], V[1], Cell.FracX);
			const FFloatV A1 = Lerp(V[2], V[3], Cell.FracX);
			const FFloatV A2 = Lerp(V[4], V[5], Cell.FracX);
			const FFloatV A3 = Lerp(V[6], V[7], Cell.FracX);
			const FFloatV B0 = Lerp(A0, A1, Cell.FracY);
			const FFloatV B1 = Lerp(A2, A3, Cell.FracY);
			return Lerp(B0, B1, Cell.FracZ);
		}

		VOXEL_LANE_MEMBER FFloatV SampleTrilinear(const FMeshCell& Cell, const float* Distances, const FIntV Mask) const
		{
			FIntV Indices[8];
			CornerIndices(Cell, Indices);
			FFloatV V[8];
			for (int32 Corner = 0; Corner < 8; Corner++)
			{
				V[Corner] = GatherLanes(Distances, Indices[Corner], Mask);
			}
			return Interpolate(Cell, V);
		}

		// Catmull-Rom weights of T by Horner's rule: (0, 1, 0, 0) at 0, summing to 1. Along Y and Z the
		// first Horner step is a rounded product and sum even where the target fuses.
		template <bool bFuseFirstStep>
		VOXEL_LANE_MEMBER static FFloatV CubicWeight(const FFloatV T, const float A, const float B, const float C, const float D)
		{
			const FFloatV Q = bFuseFirstStep ? MulAdd(FFloatV{} + A, T, FFloatV{} + B) : T * A + B;
			return MulAdd(MulAdd(Q, T, FFloatV{} + C), T, FFloatV{} + D);
		}

		// Written out per weight: a loop over a table of rows stays a loop through the stack on some compilers.
		template <bool bFuseFirstStep>
		VOXEL_LANE_MEMBER static void CubicWeights(const FFloatV T, FFloatV (&OutWeights)[4])
		{
			OutWeights[0] = CubicWeight<bFuseFirstStep>(T, -0.5f, 1.0f, -0.5f, 0.0f);
			OutWeights[1] = CubicWeight<bFuseFirstStep>(T, 1.5f, -2.5f, 0.0f, 1.0f);
			OutWeights[2] = CubicWeight<bFuseFirstStep>(T, -1.5f, 2.0f, 0.5f, 0.0f);
			OutWeights[3] = CubicWeight<bFuseFirstStep>(T, 0.5f, -0.5f, 0.0f, 0.0f);
		}

		// ((w0 a + w1 b) + w2 c) + w3 d: the product w1 b rounded, the others fused onto it in order.
		VOXEL_LANE_MEMBER static FFloatV CubicSum(const FFloatV (&Wt)[4], const FFloatV A, const FFloatV B, const FFloatV C, const FFloatV D)
		{
			return MulAdd(Wt[3], D, MulAdd(Wt[2], C, MulAdd(Wt[0], A, Wt[1] * B)));
		}

		// The 64 samples around the base sample, combined along Y, then Z, then X. Each lane reads its 16
		// runs of four samples along X as one vector each, and nothing past a run's fourth sample. No weight
		// is skipped, so a non-finite sample makes the result non-finite even where its weight is 0.
		VOXEL_LANE_MEMBER FFloatV SampleTricubic(const FMeshCell& Cell, const float* Distances, const FIntV Mask) const
		{
			FFloatV WY[4];
			FFloatV WZ[4];
			CubicWeights<false>(Cell.FracY, WY);
			CubicWeights<false>(Cell.FracZ, WZ);
			const FIntV First = Cell.Index - (1 + StrideY + StrideZ);
			FFloatV Result = {};
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
			FFloatV WX[4];
			CubicWeights<true>(Cell.FracX, WX);
			for (int32 Lane = 0; Lane < W; Lane++)
			{
				if (!Mask[Lane])
				{
					continue;
				}
				const float* Stencil = Distances + First[Lane];
				FFloat4 Slices[4];
				for (int32 R = 0; R < 4; R++)
				{
					const float* Slice = Stencil + R * StrideZ;
					Slices[R] = CubicSum4(WY, Lane, Load4(Slice), Load4(Slice + StrideY), Load4(Slice + 2 * StrideY), Load4(Slice + 3 * StrideY));
				}
				const FFloat4 Columns = CubicSum4(WZ, Lane, Slices[0], Slices[1], Slices[2], Slices[3]);
				// Along X every product is rounded, then summed in pairs.
				const FFloat4 Products = Columns * FFloat4{WX[0][Lane], WX[1][Lane], WX[2][Lane], WX[3][Lane]};
				Result[Lane] = (Products[0] + Products[1]) + (Products[2] + Products[3]);
			}
#else
			// Along X every product is rounded, then summed in pairs: (p0 + p1) + (p2 + p3) for each lane. Three
			// horizontal adds over the four pairs leave lanes 0 to 7 in order.
			const __m256 Products04 = (__m256)SampleTricubicPair<0>(Cell, WY, WZ, First, Distances, Mask);
			const __m256 Products15 = (__m256)SampleTricubicPair<1>(Cell, WY, WZ, First, Distances, Mask);
			const __m256 Products26 = (__m256)SampleTricubicPair<2>(Cell, WY, WZ, First, Distances, Mask);
			const __m256 Products37 = (__m256)SampleTricubicPair<3>(Cell, WY, WZ, First, Distances, Mask);
			const __m256 Sums = _mm256_hadd_ps(_mm256_hadd_ps(Products04, Products15), _mm256_hadd_ps(Products26, Products37));
			Result = Select(Mask, (FFloatV)Sums, Result);
#endif
			return Result;
		}

#if VOXEL_KERNEL_TARGET != VOXEL_KERNEL_TARGET_SSE4
		// The four X products of lanes A and A + 4 of SampleTricubic, in the low and the high half. A clear
		// lane reads its partner's stencil a second time (its result is dropped); a pair with both lanes
		// clear reads nothing.
		template <int32 A>
		VOXEL_LANE_MEMBER FFloatV SampleTricubicPair(const FMeshCell& Cell, const FFloatV (&WY)[4], const FFloatV (&WZ)[4], const FIntV First,
			const float* Distances, const FIntV Mask) const
		{
			const bool bLow = Mask[A] != 0;
			const bool bHigh = Mask[A + 4] != 0;
			if (!bLow && !bHigh)
			{
				return FFloatV{};
			}
			const float* Low = Distances + First[bLow ? A : A + 4];
			const float* High = Distances + First[bHigh ? A + 4 : A];
			const FFloatV PairY[4] = {PairOf<A>(WY[0]), PairOf<A>(WY[1]), PairOf<A>(WY[2]), PairOf<A>(WY[3])};
			const FFloatV PairZ[4] = {PairOf<A>(WZ[0]), PairOf<A>(WZ[1]), PairOf<A>(WZ[2]), PairOf<A>(WZ[3])};
			// Written out rather than looped, so the four slices stay in registers.
			const auto Slice = [&](const int32 R) VOXEL_LANE_LAMBDA
			{
				const int32 Offset = R * StrideZ;
				return CubicSum(PairY, Load4x2(Low + Offset, High + Offset), Load4x2(Low + Offset + StrideY, High + Offset + StrideY),
					Load4x2(Low + Offset + 2 * StrideY, High + Offset + 2 * StrideY), Load4x2(Low + Offset + 3 * StrideY, High + Offset + 3 * StrideY));
			};
			const FFloatV Columns = CubicSum(PairZ, Slice(0), Slice(1), Slice(2), Slice(3));
			// The four X weights of each lane at once, by the steps of CubicWeights<true>.
			const FFloatV T = PairOf<A>(Cell.FracX);
			const FFloatV RowA = {-0.5f, 1.5f, -1.5f, 0.5f, -0.5f, 1.5f, -1.5f, 0.5f};
			const FFloatV RowB = {1.0f, -2.5f, 2.0f, -0.5f, 1.0f, -2.5f, 2.0f, -0.5f};
			const FFloatV RowC = {-0.5f, 0.0f, 0.5f, 0.0f, -0.5f, 0.0f, 0.5f, 0.0f};
			const FFloatV RowD = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
			const FFloatV WX = MulAdd(MulAdd(MulAdd(RowA, T, RowB), T, RowC), T, RowD);
			return Columns * WX;
		}
#endif

		// Distance in voxels from unclamped positions to the clamp box; NaN for a NaN coordinate.
		VOXEL_LANE_MEMBER FFloatV OutsideDistance(const FMeshVector& G) const
		{
			const FFloatV Zero = {};
			const FFloatV Low = Zero + 1.0f;
			// Max(0, x) keeps a NaN x (the second operand wins on NaN).
			const FFloatV D0 = Max(Zero, Low - G.X);
			const FFloatV D1 = Max(Zero, Low - G.Y);
			const FFloatV D2 = Max(Zero, Low - G.Z);
			const FFloatV D3 = Max(Zero, G.X - HighX);
			const FFloatV D4 = Max(Zero, G.Y - HighY);
			const FFloatV D5 = Max(Zero, G.Z - HighZ);
			// Y's square first, then X's and the others fused onto it in order.
			FFloatV Sum = D1 * D1;
			Sum = MulAdd(D0, D0, Sum);
			Sum = MulAdd(D2, D2, Sum);
			Sum = MulAdd(D3, D3, Sum);
			Sum = MulAdd(D4, D4, Sum);
			Sum = MulAdd(D5, D5, Sum);
			return Sqrt(Sum);
		}

		// The interpolated distance at the clamped position, in voxels, answered outside as Outside says.
		template <EMeshOutside Outside>
		VOXEL_LANE_MEMBER FFloatV SampleDistance(const FMeshVector& G, const float* Distances, const bool bUseTricubic, const FIntV Mask) const
		{
			const FMeshCell Cell = Locate(Clamp(G));
			const FFloatV Value = bUseTricubic ? SampleTricubic(Cell, Distances, Mask) : SampleTrilinear(Cell, Distances, Mask);
			if constexpr (Outside == EMeshOutside::AddDistance)
			{
				return Value + OutsideDistance(G);
			}
			else
			{
				const FIntV IsNaN = (G.X != G.X) | (G.Y != G.Y) | (G.Z != G.Z);
				return Select(IsNaN, FFloatV{} + __builtin_nanf(""), Value);
			}
		}
	};

	// Packed normals of the lanes whose Mask is set, unpacked (normalised); codes (0, 0) elsewhere.
	VOXEL_LANE_INLINE FMeshVector UnpackLanes(const VoxelKernels::FVoxelOctahedron* Normals, const FIntV Index, const FIntV Mask)
	{
		FFloatV CodeX = {};
		FFloatV CodeY = {};
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Mask[Lane])
			{
				CodeX[Lane] = float(Normals[Index[Lane]].X);
				CodeY[Lane] = float(Normals[Index[Lane]].Y);
			}
		}
		FMeshVector Result;
		UnpackOctahedrons(CodeX, CodeY, Result.X, Result.Y, Result.Z);
		return Result;
	}

	// The eight corner normals (named by Entries) interpolated per component and normalised: the square of
	// y (bYFirst) or x rounded first, the other two added to it in order; a zero blend stands for +Z.
	template <bool bYFirst>
	VOXEL_LANE_INLINE FMeshVector InterpolateNormals(const FMeshCell& Cell, const FIntV (&Entries)[8], const VoxelKernels::FVoxelOctahedron* Normals,
		const FIntV Mask)
	{
		FFloatV X[8];
		FFloatV Y[8];
		FFloatV Z[8];
		for (int32 Corner = 0; Corner < 8; Corner++)
		{
			const FMeshVector N = UnpackLanes(Normals, Entries[Corner], Mask);
			X[Corner] = N.X;
			Y[Corner] = N.Y;
			Z[Corner] = N.Z;
		}
		const FFloatV NX = FMeshGrid::Interpolate(Cell, X);
		const FFloatV NY = FMeshGrid::Interpolate(Cell, Y);
		const FFloatV NZ = FMeshGrid::Interpolate(Cell, Z);
		const FFloatV SquaredLength = bYFirst ? MulAdd(NZ, NZ, MulAdd(NX, NX, NY * NY)) : MulAdd(NZ, NZ, MulAdd(NY, NY, NX * NX));
		const FIntV IsZero = SquaredLength == 0.0f;
		const FFloatV InvLength = 1.0f / Sqrt(SquaredLength);
		return {Select(IsZero, FFloatV{}, NX * InvLength), Select(IsZero, FFloatV{}, NY * InvLength), Select(IsZero, FFloatV{} + 1.0f, NZ * InvLength)};
	}

	// The distances of positions in the mesh's units times Scale: the body of the function library's and
	// the sampling node's distance kernels, so both give the same bits inside the clamp box.
	template <EMeshOutside Outside>
	VOXEL_LANE_INLINE void SampleMeshDistances(const float* PositionX, const float* PositionY, const float* PositionZ, float* OutDistance,
		const int32 Num, const float Scale, const bool bUseTricubic, const int3& Size, const float VoxelSize, const float3& Origin,
		const float* Distances)
	{
		const float S = Scale * VoxelSize;
		const FMeshGrid Grid(Size, S, Origin);
		const bool bTricubic = FlagBit(bUseTricubic);
		const FFloatV SV = FFloatV{} + S;
		ForEachStep(Num, [&](const int32 Index, const int32 Count) VOXEL_LANE_LAMBDA
		{
			const FIntV Mask = Count == W ? FIntV{} - 1 : ActiveLanes(0, Count);
			const FMeshVector P = {LoadLanes<FFloatV>(PositionX + Index, Count), LoadLanes<FFloatV>(PositionY + Index, Count),
				LoadLanes<FFloatV>(PositionZ + Index, Count)};
			// The positions are read once, so they are fetched ahead with the non-temporal hint: streamed
			// through the caches in the ordinary way, a large buffer of them pushes the grid out of the
			// core's cache and every stencil then waits on the shared one.
			if (Index + 128 < Num)
			{
				__builtin_prefetch(PositionX + Index + 128, 0, 0);
				__builtin_prefetch(PositionY + Index + 128, 0, 0);
				__builtin_prefetch(PositionZ + Index + 128, 0, 0);
			}
			StoreLanes(OutDistance + Index, Grid.SampleDistance<Outside>(Grid.ToGrid(P), Distances, bTricubic, Mask) * SV, Count);
		});
	}
}
}
