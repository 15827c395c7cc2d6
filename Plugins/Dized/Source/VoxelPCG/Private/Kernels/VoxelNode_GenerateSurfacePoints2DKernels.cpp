#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelNode_GenerateSurfacePoints2DKernels.h"

using namespace VOXEL_KERNEL_NAMESPACE;

namespace VOXEL_KERNEL_NAMESPACE
{
	// Values[Indices[Lane]] for every lane; the caller keeps every index in range.
	VOXEL_LANE_INLINE FDoubleH GatherDoubles(const double* Values, const FIntH Indices)
	{
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		// The masked form with a zeroed source: the plain one starts from an undefined register.
		const __m256d AllLanes = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
		return (FDoubleH)_mm256_mask_i32gather_pd(_mm256_setzero_pd(), Values, (__m128i)Indices, AllLanes, 8);
#else
		FDoubleH Result;
		for (int32 Lane = 0; Lane < HalfW; Lane++)
		{
			Result[Lane] = Values[Indices[Lane]];
		}
		return Result;
#endif
	}

	// Heights[4 * Lane + Corner] of the group at Heights; lanes at or past Count read lane 0 again.
	VOXEL_LANE_INLINE FFloatV LoadCorner(const float* Heights, const int32 Corner, const int32 Count)
	{
		const FIntV Lanes = LaneIndices();
		const FIntV Safe = Count == W ? Lanes : Select(CompareLess(Lanes, Count), Lanes, FIntV{});
#if VOXEL_KERNEL_TARGET >= VOXEL_KERNEL_TARGET_AVX2
		const __m256 AllLanes = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
		return (FFloatV)_mm256_mask_i32gather_ps(_mm256_setzero_ps(), Heights + Corner, (__m256i)(Safe * 4), AllLanes, 4);
#else
		FFloatV Result;
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			Result[Lane] = Heights[4 * Safe[Lane] + Corner];
		}
		return Result;
#endif
	}

	// A * B - C * D, the product pairs of a cross product; fused where the target fuses.
	VOXEL_LANE_INLINE FFloatV MulSub(const FFloatV A, const FFloatV B, const FFloatV C, const FFloatV D)
	{
		return MulAdd(A, B, -(C * D));
	}

	VOXEL_LANE_INLINE FFloatV SquaredLength(const FFloatV X, const FFloatV Y, const FFloatV Z)
	{
		return MulAdd(X, X, MulAdd(Y, Y, Z * Z));
	}

	// V / |V|, or (0, 0, 1) where |V|² is exactly 0.
	VOXEL_LANE_INLINE void Normalize(FFloatV& X, FFloatV& Y, FFloatV& Z)
	{
		const FIntV Zero = (FIntV)(SquaredLength(X, Y, Z) == 0.f);
		const FFloatV Length = Sqrt(SquaredLength(X, Y, Z));
		X = ClearWhere(Zero, X / Length);
		Y = ClearWhere(Zero, Y / Length);
		Z = Select(Zero, FFloatV{} + 1.f, Z / Length);
	}
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_GenerateSurfacePoints2D_SplitPositions)(
	const double* X, const double* Y, const int32 Num, const float Offset, double* OutX, double* OutY)
{
	const FDoubleH O = FDoubleH{} + double(Offset);
	const int32 LastPoint = (Num - 1) / 4;
	ForEachStep(Num, [&](const int32 Index, const int32 Count)
	{
		double ResultX[W];
		double ResultY[W];
		for (int32 Half = 0; Half < 2; Half++)
		{
			FIntH Sample;
			for (int32 Lane = 0; Lane < HalfW; Lane++)
			{
				Sample[Lane] = Index + Half * HalfW + Lane;
			}
			// Lanes past Num read the last point instead of running off the inputs.
			const FIntH Point = Min(Sample >> 2, FIntH{} + LastPoint);
			const FInt64H Corner = __builtin_convertvector(Sample & 3, FInt64H);
			const FDoubleH PointX = GatherDoubles(X, Point);
			const FDoubleH PointY = GatherDoubles(Y, Point);
			// Unmoved coordinates are copied, not offset by zero, so that -0 stays -0.
			const FDoubleH MovedX = Select(Corner == 0, PointX - O, Select(Corner == 1, PointX + O, PointX));
			const FDoubleH MovedY = Select(Corner == 2, PointY - O, Select(Corner == 3, PointY + O, PointY));
			StoreU(ResultX + Half * HalfW, MovedX);
			StoreU(ResultY + Half * HalfW, MovedY);
		}
		StoreDoubles(OutX + Index, {LoadU<FDoubleH>(ResultX), LoadU<FDoubleH>(ResultX + HalfW)}, Count);
		StoreDoubles(OutY + Index, {LoadU<FDoubleH>(ResultY), LoadU<FDoubleH>(ResultY + HalfW)}, Count);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_GenerateSurfacePoints2D_Collapse)(
	const float* Heights, const int32 Num, const float CellSize, float* OutX, float* OutY, float* OutZ, float* OutW)
{
	const FFloatV Size = FFloatV{} + CellSize;
	const FFloatV SizeSquared = FFloatV{} + CellSize * CellSize;
	const FFloatV One = FFloatV{} + 1.f;
	const FFloatV Half = FFloatV{} + 0.5f;
	// 0.9999 as the float 0x3F7FF972: nearer vertical than this, the reference axis turns to X.
	const FFloatV NearlyVertical = FFloatV{} + __builtin_bit_cast(float, 0x3F7FF972u);

	ForEachStep(Num, [&](const int32 Index, const int32 Count)
	{
		const float* Group = Heights + int64(Index) * 4;
		const FFloatV DX = LoadCorner(Group, 0, Count) - LoadCorner(Group, 1, Count);
		const FFloatV DY = LoadCorner(Group, 2, Count) - LoadCorner(Group, 3, Count);

		const FFloatV L = MulAdd(DX, DX, MulAdd(DY, DY, SizeSquared));
		const FIntV Flat = (FIntV)(L == 0.f);
		const FFloatV InvL = One / Sqrt(L);
		FFloatV NX = ClearWhere(Flat, DX * InvL);
		FFloatV NY = ClearWhere(Flat, DY * InvL);
		FFloatV NZ = Select(Flat, One, Size * InvL);
		Normalize(NX, NY, NZ);

		// U is (0, 0, 1) or (1, 0, 0); T = U × N written out in full keeps the signs of zeros.
		const FIntV UpIsZ = (FIntV)(Abs(NZ) < NearlyVertical);
		const FFloatV UX = ClearWhere(UpIsZ, One);
		const FFloatV UZ = Select(UpIsZ, One, FFloatV{});
		const FFloatV UY = FFloatV{};
		FFloatV TX = MulSub(UY, NZ, UZ, NY);
		FFloatV TY = MulSub(UZ, NX, UX, NZ);
		FFloatV TZ = MulSub(UX, NY, UY, NX);
		Normalize(TX, TY, TZ);

		const FFloatV BX = MulSub(NY, TZ, NZ, TY);
		const FFloatV BY = MulSub(NZ, TX, NX, TZ);
		const FFloatV BZ = MulSub(NX, TY, NY, TX);

		// Rotation matrix (T, B, N) to quaternion: the four cases share one square root, picked per lane;
		// the sums the cases have in common (addition commutes) are formed once.
		const FFloatV Trace = NZ + (TX + BY);
		const FIntV Case1 = (FIntV)(Trace > 0.f);
		const FIntV Case2 = (FIntV)(BY <= TX) & (FIntV)(NZ <= TX);
		const FIntV Case3 = (FIntV)(NZ <= BY);
		const FFloatV Root = Select(Case1, Trace + One,
			Select(Case2, ((TX - BY) - NZ) + One,
			Select(Case3, ((BY - NZ) - TX) + One, ((NZ - TX) - BY) + One)));
		const FFloatV S = One / Sqrt(Root);
		const FFloatV T = Half * S;
		const FFloatV Big = Half * (One / S);

		const FFloatV A = (BZ - NY) * T;
		const FFloatV B = (NX - TZ) * T;
		const FFloatV C = (TY - BX) * T;
		const FFloatV D = (TY + BX) * T;
		const FFloatV E = (TZ + NX) * T;
		const FFloatV F = (BZ + NY) * T;

		const FFloatV QX = Select(Case1, A, Select(Case2, Big, Select(Case3, D, E)));
		const FFloatV QY = Select(Case1, B, Select(Case2, D, Select(Case3, Big, F)));
		const FFloatV QZ = Select(Case1, C, Select(Case2, E, Select(Case3, F, Big)));
		const FFloatV QW = Select(Case1, Big, Select(Case2, A, Select(Case3, B, C)));

		StoreLanes(OutX + Index, QX, Count);
		StoreLanes(OutY + Index, QY, Count);
		StoreLanes(OutZ + Index, QZ, Count);
		StoreLanes(OutW + Index, QW, Count);
	});
}
