/*
 * Checks the kernels that blend a heightmap stamp into existing heights, sample its weightmap and
 * blend metadata, each against a scalar reference. For heights, a query position is moved into
 * stamp space, turned into texel coordinates, sampled, given slope, scale and offset, and then
 * blended with the height already there; a position outside the map's interior leaves that height
 * alone. The fixture unpacks one parameter struct into the long kernel argument lists, so kernel
 * and reference get the same settings. A fused multiply-add rounds once and a separate one twice,
 * so the references exist in both forms and IsFused() selects one.
 */
#include "HeightmapKernelReference.h"
#include "Kernels/VoxelHeightmapStampKernels.h"

using namespace VoxelKernels;

namespace
{
	// One bundle of stamp settings shared by the kernel calls and the references. SizeX and SizeY
	// start at 0 and must be set to the real map size before use; the last check of BlendRules
	// relies on the defaults Max and bApplyOnVoid false.
	struct FStampParameters
	{
		FVoxelHeightTransform Transform{};
		EVoxelHeightBlendMode BlendMode = EVoxelHeightBlendMode::Max;
		bool bApplyOnVoid = false;
		float Smoothness = 0.0f;
		bool bUseBicubic = true;
		float HeightScale = 1.0f;
		float HeightOffset = 0.0f;
		float ScaleXY = 1.0f;
		int32 SizeX = 0;
		int32 SizeY = 0;
	};

	FVoxelHeightTransform IdentityTransform()
	{
		FVoxelHeightTransform T{};
		T.ScaleX = T.ScaleY = T.ScaleZ = 1.0f;
		T.RotationCos = 1.0f;
		// The bounds are the lowest and highest finite floats, so clamping changes no finite
		// height.
		T.MinHeight = -3.4028235e38f;
		T.MaxHeight = 3.4028235e38f;
		return T;
	}

	float ClampHeight(const FVoxelHeightTransform& T, const float X)
	{
		// Without this exit a NaN would fail the first comparison below and come back as
		// MinHeight.
		if (std::isnan(X))
		{
			return X;
		}
		// The upper bound is applied last and wins if the bounds cross: MinHeight 5, MaxHeight 3
		// and X 4 give 5 first, then 3.
		const float Low = X > T.MinHeight ? X : T.MinHeight;
		return Low < T.MaxHeight ? Low : T.MaxHeight;
	}

	// The blend rules; returns the written height and sets the alpha.
	template <bool bFused>
	float RefBlend(const FStampParameters& P, const float H, const float Prev, float& OutAlpha)
	{
		// Override is decided before the void test, so it writes over void whatever bApplyOnVoid
		// says.
		if (P.BlendMode == EVoxelHeightBlendMode::Override)
		{
			OutAlpha = 1.0f;
			return ClampHeight(P.Transform, H);
		}
		if (BitsOf(Prev) == VoidBits)
		{
			OutAlpha = P.bApplyOnVoid ? 1.0f : 0.0f;
			return P.bApplyOnVoid ? ClampHeight(P.Transform, H) : Prev;
		}
		const bool bMax = P.BlendMode == EVoxelHeightBlendMode::Max;
		const float K = P.Smoothness;
		const float D = H - Prev;
		// Smoothness 0 turns the ramp into a step and avoids a division by zero: Q is -1 or 1, so
		// A is exactly 0 or 1. Equal heights give Q = 1, which means A = 1 for Max but A = 0 for
		// Min.
		const float Q = K != 0.0f || std::isnan(K) ? D / K : (D < 0.0f ? -1.0f : 1.0f);
		float A = bMax ? RefMulAdd<bFused>(Q, 0.5f, 0.5f) : RefMulAdd<bFused>(-Q, 0.5f, 0.5f);
		A = HeightmapReference::Clamp01(A);
		OutAlpha = A;
		// A linear blend plus a bump of K * A * (1 - A), added for Max and subtracted for Min. For
		// Max with H 11, Prev 10 and K 3, A is 2/3, the blend 10.67 and the bump 0.67, giving
		// about 11.33. Once H is K or more above Prev, A is 1, the bump vanishes and the result is
		// H before clamping.
		const float Interpolated = RefMulAdd<bFused>(H, A, Prev * (1.0f - A));
		if (bMax)
		{
			const float C = ClampHeight(P.Transform, RefMulAdd<bFused>(A * K, 1.0f - A, Interpolated));
			// Only the blended value is clamped, so an existing height beyond MaxHeight survives:
			// Prev 20 with MaxHeight 15 stays 20.
			return Prev > C ? Prev : C;
		}
		const float C = ClampHeight(P.Transform, RefMulAdd<bFused>(-(A * K), 1.0f - A, Interpolated));
		return Prev < C ? Prev : C;
	}

	// The query-space height at a stamp-space position, or false where the heightmap does not cover it.
	template <bool bFused, typename T>
	bool RefHeight(const FStampParameters& P, const T* Pixels, const float LocalX, const float LocalY, float& OutHeight)
	{
		const float InvScale = 1.0f / P.ScaleXY;
		// Stamp position 0 is the middle of the map: with SizeX 8 and ScaleXY 1, LocalX 0 gives U
		// = 4 and LocalX 1.5 gives 5.5.
		const float U = RefMulAdd<bFused>(LocalX, InvScale, float(P.SizeX) * 0.5f);
		const float V = RefMulAdd<bFused>(LocalY, InvScale, float(P.SizeY) * 0.5f);
		// Written as a negated conjunction so that a NaN coordinate counts as outside. The range
		// leaves room for texels X0 - 1 to X0 + 2: SizeX 23 allows U below 21, so X0 is at most 20
		// and X0 + 2 is at most 22, the last column. The bilinear filter is held to the same
		// range.
		if (!(U >= 1.0f && V >= 1.0f && U < float(P.SizeX - 2) && V < float(P.SizeY - 2)))
		{
			return false;
		}
		const int32 X0 = int32(std::floor(U));
		const int32 Y0 = int32(std::floor(V));
		const float FX = HeightmapReference::Clamp01(U - std::floor(U));
		const float FY = HeightmapReference::Clamp01(V - std::floor(V));
		const float S = P.bUseBicubic ? HeightmapReference::Bicubic<bFused>(Pixels, P.SizeX, X0, Y0, FX, FY, false)
			: HeightmapReference::Bilinear<bFused>(Pixels, P.SizeX, X0, Y0, FX, FY);
		// A NaN sample counts as no coverage, so a hole in a float map does not spread NaN into
		// the heights.
		if (std::isnan(S))
		{
			return false;
		}
		const float Height = RefMulAdd<bFused>(S, P.HeightScale, P.HeightOffset);
		const FVoxelHeightTransform& Tr = P.Transform;
		// The slope is measured in stamp space and added before ScaleZ. LocalX 8, LocalY 2, slopes
		// 0.125 and -0.25 and Height 3 give 1 - 0.5 + 3 = 3.5; ScaleZ 1.5 and TranslationZ 4 make
		// that 9.25.
		OutHeight = RefMulAdd<bFused>(RefMulAdd<bFused>(LocalX, Tr.SlopeX, LocalY * Tr.SlopeY) + Height, Tr.ScaleZ, Tr.TranslationZ);
		return true;
	}

	// Blends in place: a covered cell is read and replaced, an uncovered one is not written. Grid
	// indices may be negative, so Heights must point at grid cell (0, 0) and not at the start of
	// the array.
	template <bool bFused, typename T>
	void RefDense(const FStampParameters& P, const FVoxelHeightBulkQuery& Q, const T* Pixels, float* Heights)
	{
		const FVoxelHeightTransform& Tr = P.Transform;
		for (int32 Y = Q.Indices.MinY; Y < Q.Indices.MaxY; Y++)
		{
			// The grid position and the subtraction of the translation stay in double, and only
			// the offset from the stamp is narrowed, so large coordinates keep their fine digits.
			const float PY = float(RefMulAdd<bFused>(double(Q.Step), double(Y), Q.Start.Y) - Tr.TranslationY);
			for (int32 X = Q.Indices.MinX; X < Q.Indices.MaxX; X++)
			{
				const float PX = float(RefMulAdd<bFused>(double(Q.Step), double(X), Q.Start.X) - Tr.TranslationX);
				// Undoes the stamp transform step by step: the translation is already gone, the
				// rotation is turned back, then the scale is divided out.
				const float LocalX = RefMulAdd<bFused>(Tr.RotationCos, PX, Tr.RotationSin * PY) / Tr.ScaleX;
				const float LocalY = RefMulAdd<bFused>(-Tr.RotationSin, PX, Tr.RotationCos * PY) / Tr.ScaleY;
				float H;
				if (RefHeight<bFused>(P, Pixels, LocalX, LocalY, H))
				{
					float Alpha;
					float& Element = Heights[X + Y * Q.StrideY];
					Element = RefBlend<bFused>(P, H, Element, Alpha);
				}
			}
		}
	}

	// Positions are read and alphas written by point number; only the height goes through
	// OutputIndices. Each point gets an alpha, 0 where the map does not cover it. With
	// bWriteHeights false the alpha is still computed from the existing height, which then stays
	// as it was.
	template <bool bFused, typename T>
	void RefSparse(const FStampParameters& P, const FVoxelHeightSparseQuery& Q, const T* Pixels, float* Heights, float* Alphas, const bool bWriteHeights)
	{
		const FVoxelHeightTransform& Tr = P.Transform;
		for (int32 I = 0; I < Q.Num; I++)
		{
			const float PX = float(Q.X[I] - Tr.TranslationX);
			const float PY = float(Q.Y[I] - Tr.TranslationY);
			const float LocalX = RefMulAdd<bFused>(Tr.RotationCos, PX, Tr.RotationSin * PY) / Tr.ScaleX;
			// Algebraically this is the LocalY of RefDense, but here the cosine product is the
			// fused one and the sine product is rounded first. The two can differ in the last bit,
			// so the forms are not interchangeable.
			const float LocalY = RefMulAdd<bFused>(Tr.RotationCos, PY, -(Tr.RotationSin * PX)) / Tr.ScaleY;
			float H;
			float Alpha = 0.0f;
			if (RefHeight<bFused>(P, Pixels, LocalX, LocalY, H))
			{
				float& Element = Heights[Q.OutputIndices ? Q.OutputIndices[I] : I];
				const float Out = RefBlend<bFused>(P, H, Element, Alpha);
				if (bWriteHeights)
				{
					Element = Out;
				}
			}
			Alphas[I] = Alpha;
		}
	}

	const auto DenseU16 = VOXEL_TEST_KERNEL(VoxelHeightmapStamp_ApplyHeightmap_uint16);
	const auto DenseFloat = VOXEL_TEST_KERNEL(VoxelHeightmapStamp_ApplyHeightmap_float);
	const auto SparseU16 = VOXEL_TEST_KERNEL(VoxelHeightmapStamp_ApplyHeightmap_Sparse_uint16);
	const auto SparseFloat = VOXEL_TEST_KERNEL(VoxelHeightmapStamp_ApplyHeightmap_Sparse_float);
	const auto SampleWeightmap = VOXEL_TEST_KERNEL(VoxelHeightmapStamp_SampleWeightmap);
	const auto BlendMetadata = VOXEL_TEST_KERNEL(VoxelHeightmapStamp_BlendMetadata);

	class VoxelHeightmapStampKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// The pixel type picks the overload, so the templated comparison can call RunDense for
		// either kind of map without naming a kernel.
		void RunDense(const FStampParameters& P, const FVoxelHeightBulkQuery& Q, const uint16* Pixels)
		{
			DenseU16.Get(GetParam())(Q, P.Transform, P.BlendMode, P.bApplyOnVoid, P.Smoothness, P.bUseBicubic, P.HeightScale, P.HeightOffset, P.ScaleXY, P.SizeX, P.SizeY, Pixels);
		}

		void RunDense(const FStampParameters& P, const FVoxelHeightBulkQuery& Q, const float* Pixels)
		{
			DenseFloat.Get(GetParam())(Q, P.Transform, P.BlendMode, P.bApplyOnVoid, P.Smoothness, P.bUseBicubic, P.HeightScale, P.HeightOffset, P.ScaleXY, P.SizeX, P.SizeY, Pixels);
		}

		void RunSparse(const FStampParameters& P, const FVoxelHeightSparseQuery& Q, float* Alphas, const bool bWriteHeights, const bool bWriteAlphas, const uint16* Pixels)
		{
			SparseU16.Get(GetParam())(Q, P.Transform, Alphas, bWriteHeights, bWriteAlphas, P.BlendMode, P.bApplyOnVoid, P.Smoothness, P.bUseBicubic,
				P.HeightScale, P.HeightOffset, P.ScaleXY, P.SizeX, P.SizeY, Pixels);
		}

		void RunSparse(const FStampParameters& P, const FVoxelHeightSparseQuery& Q, float* Alphas, const bool bWriteHeights, const bool bWriteAlphas, const float* Pixels)
		{
			SparseFloat.Get(GetParam())(Q, P.Transform, Alphas, bWriteHeights, bWriteAlphas, P.BlendMode, P.bApplyOnVoid, P.Smoothness, P.bUseBicubic,
				P.HeightScale, P.HeightOffset, P.ScaleXY, P.SizeX, P.SizeY, Pixels);
		}

		// One point at stamp position (LocalX, 0) of an identity stamp over a flat 8 x 8 heightmap of value 1.
		float ApplyOne(FStampParameters P, const float LocalX, const float Prev, float& OutAlpha)
		{
			// P is a copy, so the caller's settings keep their own sizes and can be reused for the
			// next call.
			P.SizeX = P.SizeY = 8;
			std::vector<float> Flat(64, 1.0f);
			auto Pixels = TVoxelGuardedArray<float>::From(Flat);
			const double X = LocalX;
			const double Y = 0.0;
			float Height = Prev;
			const FVoxelHeightSparseQuery Query{&Height, 1, &X, &Y, nullptr};
			RunSparse(P, Query, &OutAlpha, true, true, Pixels.GetData());
			return Height;
		}

		// Sweeps transforms, blend settings, box shapes and point counts over one map. Random is
		// taken by reference, so a second call continues the sequence instead of repeating it.
		template <typename T>
		void CompareWithReference(std::mt19937& Random, const std::vector<T>& Texels, const int32 SizeX, const int32 SizeY);
	};

	template <typename T>
	void VoxelHeightmapStampKernelTest::CompareWithReference(std::mt19937& Random, const std::vector<T>& Texels, const int32 SizeX, const int32 SizeY)
	{
		auto Pixels = TVoxelGuardedArray<T>::From(Texels);
		const EVoxelHeightBlendMode Modes[] = {EVoxelHeightBlendMode::Max, EVoxelHeightBlendMode::Min, EVoxelHeightBlendMode::Override, EVoxelHeightBlendMode(3)};
		// The settings cycle with different periods, so they combine differently from case to
		// case. Each mode comes up four times, twice per filter: Modes[1] is bicubic in cases 1
		// and 9 and bilinear in cases 5 and 13.
		for (int32 Case = 0; Case < 16; Case++)
		{
			FStampParameters P;
			P.Transform = IdentityTransform();
			const float Angle = float(Case) * 0.7f;
			P.Transform.RotationCos = std::cos(Angle);
			P.Transform.RotationSin = std::sin(Angle);
			P.Transform.ScaleX = 1.25f;
			// A negative scale mirrors the stamp along Y.
			P.Transform.ScaleY = Case % 3 == 0 ? -0.8f : 0.9f;
			P.Transform.TranslationX = 3.5;
			P.Transform.TranslationY = -2.0;
			P.Transform.SlopeX = 0.125f;
			P.Transform.SlopeY = -0.25f;
			P.Transform.ScaleZ = 1.5f;
			P.Transform.TranslationZ = 4.0f;
			P.Transform.MinHeight = Case % 4 == 1 ? 2.0f : -3.4028235e38f;
			P.Transform.MaxHeight = Case % 4 == 2 ? 30.0f : 3.4028235e38f;
			P.BlendMode = Modes[Case % 4];
			P.bApplyOnVoid = Case % 5 < 2;
			P.Smoothness = Case % 2 ? 3.0f : 0.0f;
			P.bUseBicubic = Case % 8 < 4;
			// The texel size tells uint16 maps from float ones. Raw values 0 to 65535 are brought
			// to 0 to 64, and the offset below shifts that to -1 to 63.
			P.HeightScale = sizeof(T) == 2 ? 64.0f / 65535.0f : 1.0f;
			P.HeightOffset = -1.0f;
			P.ScaleXY = 1.7f;
			P.SizeX = SizeX;
			P.SizeY = SizeY;

			// Dense: a grid larger than the stamp, so some cells are covered and some are not.
			const int32 W = Lanes();
			// After the large box come the widths W - 1 and 2W + 1, on either side of whole
			// vectors, and a box with no columns.
			const FIntBox2 Boxes[] = {{-20, -20, 25, 22}, {1, 2, 1 + W - 1, 4}, {3, 0, 3 + 2 * W + 1, 2}, {0, 0, 0, 5}};
			for (const FIntBox2& Box : Boxes)
			{
				const int32 Stride = 60;
				std::vector<float> Initial(size_t(Stride * 50));
				for (size_t Index = 0; Index < Initial.size(); Index++)
				{
					// The remainder is cast to int32 before 20 is taken off, since an unsigned
					// difference would wrap. Values run from -10 to 19.5 in halves, with void at
					// every eleventh element.
					Initial[Index] = Index % 11 == 0 ? VoidFloat() : float(int32(Random() % 60) - 20) * 0.5f;
				}
				auto Heights = TVoxelGuardedArray<float>::From(Initial);
				// Row 0 of the array is grid row -20.
				const FVoxelHeightBulkQuery Query{Box, {0.25, -0.5}, 0.75f, Heights.GetData() + 20 + 20 * Stride, Stride};
				RunDense(P, Query, Pixels.GetData());
				std::vector<float> Expected = Initial;
				IsFused() ? RefDense<true>(P, Query, Texels.data(), Expected.data() + 20 + 20 * Stride)
					: RefDense<false>(P, Query, Texels.data(), Expected.data() + 20 + 20 * Stride);
				ExpectKernelArraysMatch(Heights.GetData(), Expected.data(), int32(Expected.size()), 0, "Dense heights");
			}

			// Sparse, with and without the map, at every count.
			for (const int32 Num : KernelTestCounts(W))
			{
				const int32 N = std::max(Num, 0);
				auto X = TVoxelGuardedArray<double>::From(RandomDoubles(Random, N, -20.0, 25.0));
				auto Y = TVoxelGuardedArray<double>::From(RandomDoubles(Random, N, -20.0, 22.0));
				std::vector<int32> Map(static_cast<size_t>(N));
				for (int32 Index = 0; Index < N; Index++)
				{
					// For N = 5 the slots are 8, 5, 7, 9 and 6.
					Map[size_t(Index)] = (Index * 7 + 3) % std::max(N, 1) + N; // a permutation into the upper half
				}
				// A step of 7 reaches every slot only if N is not a multiple of 7. With N = 7 each
				// index would land on slot 10 and the result would hang on the order of writes;
				// the reversed map, 13 down to 7, keeps the slots distinct.
				if (N > 0 && std::gcd(7, N) != 1)
				{
					for (int32 Index = 0; Index < N; Index++)
					{
						Map[size_t(Index)] = 2 * N - 1 - Index;
					}
				}
				auto Indices = TVoxelGuardedArray<int32>::From(Map);
				for (const bool bMapped : {false, true})
				{
					// Mixes in runs that ask for alphas alone; the heights must then come back
					// equal to Initial.
					const bool bWriteHeights = (Case + Num) % 3 != 0;
					// Without the map the lower N elements are the targets, with it the upper N,
					// so in both runs the other half must stay untouched.
					std::vector<float> Initial(size_t(2 * N));
					for (size_t Index = 0; Index < Initial.size(); Index++)
					{
						Initial[Index] = Index % 7 == 0 ? VoidFloat() : float(int32(Random() % 60) - 20) * 0.5f;
					}
					auto Heights = TVoxelGuardedArray<float>::From(Initial);
					TVoxelGuardedArray<float> Alphas(N);
					const FVoxelHeightSparseQuery Query{Heights.GetData(), Num, X.GetData(), Y.GetData(), bMapped ? Indices.GetData() : nullptr};
					RunSparse(P, Query, Alphas.GetData(), bWriteHeights, true, Pixels.GetData());
					std::vector<float> Expected = Initial;
					std::vector<float> ExpectedAlphas(static_cast<size_t>(N));
					IsFused() ? RefSparse<true>(P, Query, Texels.data(), Expected.data(), ExpectedAlphas.data(), bWriteHeights)
						: RefSparse<false>(P, Query, Texels.data(), Expected.data(), ExpectedAlphas.data(), bWriteHeights);
					ExpectKernelArraysMatch(Heights.GetData(), Expected.data(), 2 * N, 0, "Sparse heights");
					ExpectKernelArraysMatch(Alphas.GetData(), ExpectedAlphas.data(), N, 0, "Alphas");
				}
			}
		}
	}
}

TEST_P(VoxelHeightmapStampKernelTest, MatchesReferenceOnUInt16AndFloatHeightmaps)
{
	std::mt19937 Random(41);
	const int32 SizeX = 23;
	const int32 SizeY = 19;
	std::vector<uint16> U16(size_t(SizeX * SizeY));
	for (uint16& Texel : U16)
	{
		Texel = uint16(Random() % 65536);
	}
	CompareWithReference(Random, U16, SizeX, SizeY);
	// Only the float map can hold a NaN texel, so the hole is tested in this second pass.
	std::vector<float> Floats = RandomFloats(Random, SizeX * SizeY, -10.0f, 40.0f);
	Floats[size_t(7 + 9 * SizeX)] = std::nanf(""); // every sample whose stencil holds it is left alone
	CompareWithReference(Random, Floats, SizeX, SizeY);
}

TEST_P(VoxelHeightmapStampKernelTest, InteriorBounds)
{
	// An 8 x 8 map at scale 1: stamp X -3 is texel coordinate 1.0 (sampled), X 2 is 6.0 = SizeX - 2 (not).
	FStampParameters P;
	P.Transform = IdentityTransform();
	P.BlendMode = EVoxelHeightBlendMode::Override;
	// Starts outside the range 0 to 1, so an alpha that is never written fails the check.
	float Alpha = -1.0f;
	EXPECT_EQ(ApplyOne(P, -3.0f, 50.0f, Alpha), 1.0f);
	EXPECT_EQ(Alpha, 1.0f);
	EXPECT_EQ(ApplyOne(P, 2.0f, 50.0f, Alpha), 50.0f);
	EXPECT_EQ(Alpha, 0.0f);
	// U is about 5.999, just short of the bound. Filter weights at such a fraction need not sum to
	// exactly 1, hence the comparison with a tolerance.
	EXPECT_FLOAT_EQ(ApplyOne(P, 1.999f, 50.0f, Alpha), 1.0f);
	// A NaN position or a ScaleXY of 0 is outside.
	EXPECT_EQ(ApplyOne(P, std::nanf(""), 50.0f, Alpha), 50.0f);
	// 1 / ScaleXY is now infinite, and 0 times infinity is NaN, so U fails the interior test.
	P.ScaleXY = 0.0f;
	EXPECT_EQ(ApplyOne(P, 0.0f, 50.0f, Alpha), 50.0f);
	EXPECT_EQ(Alpha, 0.0f);
}

TEST_P(VoxelHeightmapStampKernelTest, BlendRules)
{
	// The stamp height is 1 + TranslationZ; each row: mode, smoothness, bounds, apply-on-void, stamp Z, existing E, result, alpha.
	struct FCase
	{
		EVoxelHeightBlendMode Mode;
		float Smoothness;
		float MinHeight;
		float MaxHeight;
		bool bApplyOnVoid;
		float Z;
		float E;
		float Result;
		float Alpha;
	};
	const float Void = VoidFloat();
	const float Big = 3.4028235e38f;
	// Two rows traced: Max with smoothness 100 and both heights 10 has A = 0.5, so the bump is 100
	// * 0.25 = 25 and the result 35. Max with MinHeight 5, stamp 1 and E 2 has A = 0, so the blend
	// gives 2, the clamp lifts it to 5, and alpha stays 0.
	const FCase Cases[] = {
		{EVoxelHeightBlendMode::Max, 0, -Big, 15, false, 20, 10, 15, 1},   // clamped to MaxHeight
		{EVoxelHeightBlendMode::Max, 0, -Big, 15, false, 30, 20, 20, 1},   // never lowered
		{EVoxelHeightBlendMode::Min, 0, 5, Big, false, 0, 10, 5, 1},       // clamped to MinHeight
		{EVoxelHeightBlendMode::Max, 0, 5, Big, false, 1, 2, 5, 0},        // E below MinHeight is lifted
		{EVoxelHeightBlendMode::Max, 4, -Big, Big, false, 0, 0, 1, 0.5f},  // the overshoot k / 4
		{EVoxelHeightBlendMode::Min, 4, -Big, Big, false, 0, 0, -1, 0.5f},
		{EVoxelHeightBlendMode::Max, 0, -Big, Big, false, 7, 7, 7, 1},     // Z = E: Max takes the stamp
		{EVoxelHeightBlendMode::Min, 0, -Big, Big, false, 7, 7, 7, 0},
		{EVoxelHeightBlendMode::Max, 100, -Big, Big, false, 10, 10, 35, 0.5f},
		{EVoxelHeightBlendMode(3), 0, -Big, Big, false, 8, 10, 8, 1},      // any other mode blends as Min
		{EVoxelHeightBlendMode::Override, 0, -Big, 5, false, 20, 10, 5, 1},
		{EVoxelHeightBlendMode::Override, 0, -Big, 5, false, 20, Void, 5, 1}, // over void, apply-on-void or not
		{EVoxelHeightBlendMode::Max, 0, -Big, 5, true, 20, Void, 5, 1},
	};
	for (const FCase& Case : Cases)
	{
		FStampParameters P;
		P.Transform = IdentityTransform();
		// The flat map contributes 1, so taking 1 off here makes the stamp height equal to Z: for
		// Z 20 it is 1 + 19.
		P.Transform.TranslationZ = Case.Z - 1.0f;
		P.Transform.MinHeight = Case.MinHeight;
		P.Transform.MaxHeight = Case.MaxHeight;
		P.BlendMode = Case.Mode;
		P.Smoothness = Case.Smoothness;
		P.bApplyOnVoid = Case.bApplyOnVoid;
		float Alpha = -1.0f;
		EXPECT_EQ(ApplyOne(P, 0.0f, Case.E, Alpha), Case.Result) << "mode " << int32(Case.Mode) << " Z " << Case.Z << " E " << Case.E;
		EXPECT_EQ(Alpha, Case.Alpha) << "mode " << int32(Case.Mode) << " Z " << Case.Z << " E " << Case.E;
	}
	// Max over void without apply-on-void: stays void, alpha 0.
	FStampParameters P;
	P.Transform = IdentityTransform();
	float Alpha = -1.0f;
	EXPECT_EQ(BitsOf(ApplyOne(P, 0.0f, Void, Alpha)), VoidBits);
	EXPECT_EQ(Alpha, 0.0f);
}

TEST_P(VoxelHeightmapStampKernelTest, NoCoverageTouchesNothing)
{
	// A 3 x 3 map has no interior: heights are neither read nor written, alphas are 0, and with
	// bWriteAlphas false a null Alphas is never touched.
	FStampParameters P;
	P.Transform = IdentityTransform();
	P.BlendMode = EVoxelHeightBlendMode::Override;
	// For size 3 the interior test asks for U >= 1 and U < 1 at once, so no position passes, not
	// even the centre at 1.5.
	P.SizeX = P.SizeY = 3;
	const std::vector<float> Texels(9, 1.0f);
	auto Pixels = TVoxelGuardedArray<float>::From(Texels);
	TVoxelGuardedArray<float> NoHeights(0);
	const int32 Num = 2 * Lanes() + 3;
	auto X = TVoxelGuardedArray<double>::From(std::vector<double>(size_t(Num), 0.0));
	const FVoxelHeightSparseQuery Query{NoHeights.GetData(), Num, X.GetData(), X.GetData(), nullptr};
	TVoxelGuardedArray<float> Alphas(Num);
	RunSparse(P, Query, Alphas.GetData(), true, true, Pixels.GetData());
	for (int32 Index = 0; Index < Num; Index++)
	{
		EXPECT_EQ(BitsOf(Alphas[Index]), 0u) << Index;
	}
	RunSparse(P, Query, nullptr, true, false, Pixels.GetData());
	const FVoxelHeightBulkQuery Bulk{{0, 0, 5, 5}, {0, 0}, 1.0f, NoHeights.GetData(), 5};
	RunDense(P, Bulk, Pixels.GetData());
}

TEST_P(VoxelHeightmapStampKernelTest, WeightmapMatchesReferenceAndSkipsByStep)
{
	std::mt19937 Random(43);
	const int32 W = Lanes();
	for (const int32 Size : {16, 3})
	{
		// The map has one row more than it has columns, so mixing up the two sizes can change the
		// result.
		std::vector<uint8> Texels(size_t(Size * (Size + 1)));
		for (uint8& Texel : Texels)
		{
			Texel = uint8(Random() % 256);
		}
		auto Pixels = TVoxelGuardedArray<uint8>::From(Texels);
		FVoxelHeightTransform T = IdentityTransform();
		T.RotationCos = 0.8f;
		T.RotationSin = 0.6f;
		T.TranslationX = 1.5;
		const float2 Ratio{0.5f, 0.75f};
		for (const int32 Num : KernelTestCounts(W))
		{
			const int32 N = std::max(Num, 0);
			auto X = TVoxelGuardedArray<double>::From(RandomDoubles(Random, N, -30.0, 30.0));
			auto Y = TVoxelGuardedArray<double>::From(RandomDoubles(Random, N, -30.0, 30.0));
			std::vector<float> AlphaValues(size_t(N), 0.0f);
			// Steps: all zero (-0 too), one nonzero alpha in the middle, one NaN alpha.
			for (int32 Index = 0; Index < N; Index++)
			{
				const int32 Step = Index / W;
				// Steps of W points repeat in threes. The first holds -0, which equals 0, so it is
				// skipped; the other two carry 0.5 or NaN at lane W / 2, and NaN counts as
				// nonzero. A short last step may end before that lane: W = 8 and N = 10 leave step
				// 1 with two zero alphas.
				AlphaValues[size_t(Index)] = Step % 3 == 0 ? -0.0f : (Index % W == W / 2 ? (Step % 3 == 1 ? 0.5f : std::nanf("")) : 0.0f);
			}
			auto Alphas = TVoxelGuardedArray<float>::From(AlphaValues);
			if (N > 2)
			{
				X[1] = std::nan("");
			}
			for (const bool bBicubic : {true, false})
			{
				TVoxelGuardedArray<float> Weights(N);
				const FVoxelHeightSparseQuery Query{nullptr, Num, X.GetData(), Y.GetData(), nullptr};
				SampleWeightmap.Get(GetParam())(Query, T, Weights.GetData(), Alphas.GetData(), 1.5f, bBicubic, 2.0f, Ratio, Size, Size + 1, Pixels.GetData());
				std::vector<float> Expected(static_cast<size_t>(N));
				for (int32 Index = 0; Index < N; Index++)
				{
					// Sampling is decided per step of W points, not per point: one nonzero alpha
					// gets the whole step sampled, including neighbours whose own alpha is 0. With
					// W = 8, point 13 belongs to the step of points 8 to 15.
					const int32 First = Index / W * W;
					bool bSampled = false;
					for (int32 Lane = First; Lane < std::min(First + W, N); Lane++)
					{
						bSampled |= AlphaValues[size_t(Lane)] != 0.0f;
					}
					const float DX = float(X[Index] - T.TranslationX);
					const float DY = float(Y[Index] - T.TranslationY);
					const bool bFused = IsFused();
					const float LX = (bFused ? std::fma(T.RotationCos, DX, T.RotationSin * DY) : T.RotationCos * DX + T.RotationSin * DY) / T.ScaleX;
					const float LY = (bFused ? std::fma(T.RotationCos, DY, -(T.RotationSin * DX)) : T.RotationCos * DY - T.RotationSin * DX) / T.ScaleY;
					// The 0.5 on LX matches the 2.0 passed to the kernel, and Ratio then stretches
					// each axis. LX -40 with Ratio.X 0.5 and Size 16 gives 0.5 * -20 + 8 = -2.
					const float U = (bFused ? std::fma(Ratio.X, LX * 0.5f, float(Size) * 0.5f) : Ratio.X * (LX * 0.5f) + float(Size) * 0.5f);
					const float V = (bFused ? std::fma(Ratio.Y, LY * 0.5f, float(Size + 1) * 0.5f) : Ratio.Y * (LY * 0.5f) + float(Size + 1) * 0.5f);
					// NaN coordinates are sorted out before the clamp below, which could not order
					// them; their expected weight stays 0.
					if (!bSampled || std::isnan(U) || std::isnan(V))
					{
						continue;
					}
					// Unlike the height stamp, a position off the map is pulled to the nearest
					// allowed coordinate and still sampled: U = -2 becomes 1. For Size 3 the range
					// of U shrinks to the single value 1.
					const float CU = std::min(std::max(U, 1.0f), float(Size) - 2.0f);
					const float CV = std::min(std::max(V, 1.0f), float(Size + 1) - 2.0f);
					Expected[size_t(Index)] = bFused ? HeightmapReference::Weight<true>(Texels.data(), Size, Size + 1, CU, CV, bBicubic, 1.5f)
						: HeightmapReference::Weight<false>(Texels.data(), Size, Size + 1, CU, CV, bBicubic, 1.5f);
				}
				ExpectKernelArraysMatch(Weights.GetData(), Expected.data(), N, 0, "Weights");
			}
		}
	}
}

TEST_P(VoxelHeightmapStampKernelTest, WeightmapTooSmallForItsFilterWeighsNothing)
{
	// Bicubic needs 3 texels per axis, bilinear 2: smaller maps give 0 and read no texel.
	const float Alpha[] = {1.0f, 1.0f, 1.0f};
	const double X[] = {0.0, -100.0, 100.0};
	const FVoxelHeightSparseQuery Query{nullptr, 3, X, X, nullptr};
	TVoxelGuardedArray<uint8> NoTexels(0);
	const FVoxelHeightTransform T = IdentityTransform();
	struct FCase
	{
		int32 SizeX;
		int32 SizeY;
		bool bBicubic;
	};
	// In each case just one axis is too small, so a check of the other axis alone would not catch
	// it.
	for (const FCase& Case : {FCase{2, 5, true}, FCase{5, 2, true}, FCase{1, 5, false}, FCase{5, 0, false}})
	{
		// Prefilled with -1, so the zeros expected below must really be written.
		float Weights[3] = {-1.0f, -1.0f, -1.0f};
		SampleWeightmap.Get(GetParam())(Query, T, Weights, Alpha, 1.0f, Case.bBicubic, 1.0f, {1.0f, 1.0f}, Case.SizeX, Case.SizeY, NoTexels.GetData());
		for (const float Weight : Weights)
		{
			EXPECT_EQ(BitsOf(Weight), 0u) << Case.SizeX << " x " << Case.SizeY;
		}
	}
	// A 2 x 2 map is enough for the bilinear filter: texel (0, 0) at every clamped position.
	const uint8 Texels[] = {255, 0, 0, 0};
	TVoxelGuardedArray<uint8> Small(4, Texels);
	float Weights[3] = {};
	// With the clamp order used by the reference above, raising to 1 and then lowering to 2 - 2 =
	// 0, every coordinate ends at 0, where texel 255 gives weight 1.
	SampleWeightmap.Get(GetParam())(Query, T, Weights, Alpha, 1.0f, false, 1.0f, {1.0f, 1.0f}, 2, 2, Small.GetData());
	EXPECT_EQ(Weights[0], 1.0f);
	EXPECT_EQ(Weights[1], 1.0f);
}

TEST_P(VoxelHeightmapStampKernelTest, MetadataBlend)
{
	std::mt19937 Random(47);
	for (const int32 Num : KernelTestCounts(Lanes()))
	{
		const int32 N = std::max(Num, 0);
		auto Weights = TVoxelGuardedArray<float>::From(RandomFloats(Random, N, 0.0f, 1.0f));
		// Alphas run past 0 and 1 because the blend does not clamp them: weight 1, alpha 1.5 and
		// an old value of 2 give 1.5 + 2 * -0.5 = 0.5.
		auto Alphas = TVoxelGuardedArray<float>::From(RandomFloats(Random, N, -0.5f, 1.5f));
		std::vector<int32> Map(static_cast<size_t>(N));
		for (int32 Index = 0; Index < N; Index++)
		{
			// The slots are distinct, 3 and 1 for N = 2, so no value is blended twice and the
			// order of points does not matter.
			Map[size_t(Index)] = 2 * N - 1 - 2 * Index;
		}
		auto Indices = TVoxelGuardedArray<int32>::From(Map);
		for (const bool bMapped : {false, true})
		{
			const std::vector<float> Initial = RandomFloats(Random, 2 * N, -2.0f, 2.0f);
			auto Values = TVoxelGuardedArray<float>::From(Initial);
			// Only the count and the map of the query carry data here; heights and positions are
			// null.
			BlendMetadata.Get(GetParam())({nullptr, Num, nullptr, nullptr, bMapped ? Indices.GetData() : nullptr}, Values.GetData(), Weights.GetData(), Alphas.GetData());
			std::vector<float> Expected = Initial;
			for (int32 Index = 0; Index < N; Index++)
			{
				float& M = Expected[size_t(bMapped ? Map[size_t(Index)] : Index)];
				// The old value times 1 - alpha is rounded first, and only weight * alpha takes
				// part in the fused step.
				M = (IsFused() ? std::fma(Weights[Index], Alphas[Index], M * (1.0f - Alphas[Index]))
					: Weights[Index] * Alphas[Index] + M * (1.0f - Alphas[Index]));
			}
			ExpectKernelArraysMatch(Values.GetData(), Expected.data(), 2 * N, 0, "Metadata");
		}
	}
	// Alpha 0.5, old 0.2, weight 1 gives 0.6; alpha 0 keeps, alpha 1 replaces.
	float Values[] = {0.2f, 3.0f, 3.0f};
	const float W[] = {1.0f, 9.0f, 9.0f};
	const float A[] = {0.5f, 0.0f, 1.0f};
	BlendMetadata.Get(GetParam())({nullptr, 3, nullptr, nullptr, nullptr}, Values, W, A);
	// 0.2 and 0.6 have no exact float, so this check allows a tolerance; alphas 0 and 1 leave
	// nothing to round and are compared exactly.
	EXPECT_FLOAT_EQ(Values[0], 0.6f);
	EXPECT_EQ(Values[1], 3.0f);
	EXPECT_EQ(Values[2], 9.0f);
}

// Runs each test above once per listed target; GetParam() returns that target, and Get() uses it
// to select the kernel.
INSTANTIATE_TEST_SUITE_P(AllTargets, VoxelHeightmapStampKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
