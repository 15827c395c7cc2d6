/*
 * Checks the heightmap node's kernels, two for heights and one for weights, against scalar
 * references built on the HeightmapReference helpers. Positions become texel coordinates centred
 * on the map. Heights outside the usable interior, or whose filtered value is NaN, come back as
 * the void marker, while weight coordinates are clamped into the interior and give the marker only
 * when the map is too small. Random sweeps run many counts per target, and small fixed maps pin
 * the edges.
 */
#include "HeightmapKernelReference.h"
#include "Kernels/VoxelNode_SampleHeightmapKernels.h"

using namespace VoxelKernels;

namespace
{
	template <bool bFused, typename T>
	float RefHeight(const float X, const float Y, const bool bBicubic, const float HeightScale, const float HeightOffset, const float ScaleXY,
		const int32 SizeX, const int32 SizeY, const T* Heights)
	{
		const float InvScale = 1.0f / ScaleXY;
		// Position 0 maps to the middle of the map: with 8 columns and ScaleXY 64, x = -192 gives
		// -3 + 4 = 1.
		const float U = RefMulAdd<bFused>(X, InvScale, float(SizeX) * 0.5f);
		const float V = RefMulAdd<bFused>(Y, InvScale, float(SizeY) * 0.5f);
		// Written as a negated conjunction so that a NaN coordinate fails it and gets the marker
		// before any conversion to an integer. Within the range a footprint from X0 - 1 to X0 + 2
		// fits: for 8 columns X0 is 1 to 5, and 5 + 2 = 7 is the last column.
		if (!(U >= 1.0f && V >= 1.0f && U < float(SizeX - 2) && V < float(SizeY - 2)))
		{
			return VoidFloat();
		}
		const int32 X0 = int32(std::floor(U));
		const int32 Y0 = int32(std::floor(V));
		const float FX = HeightmapReference::Clamp01(U - std::floor(U));
		const float FY = HeightmapReference::Clamp01(V - std::floor(V));
		const float Value = bBicubic ? HeightmapReference::Bicubic<bFused>(Heights, SizeX, X0, Y0, FX, FY, true)
			: HeightmapReference::Bilinear<bFused>(Heights, SizeX, X0, Y0, FX, FY);
		// A NaN result is replaced by the one marker value, since tests compare the marker by its
		// bits.
		return std::isnan(Value) ? VoidFloat() : RefMulAdd<bFused>(Value, HeightScale, HeightOffset);
	}

	template <bool bFused>
	float RefWeight(const float X, const float Y, const float Strength, const bool bBicubic, const float ScaleXY, const float2 Ratio,
		const int32 SizeX, const int32 SizeY, const uint8* Texels)
	{
		const float LimitX = float(SizeX) + -2.0f;
		const float LimitY = float(SizeY) + -2.0f;
		// SizeX - 2 is also the upper clamp below, so with fewer than 3 texels the range from 1 up
		// to it is empty. At exactly 3 it is the single point 1.
		if (LimitX < 1.0f || LimitY < 1.0f)
		{
			return VoidFloat();
		}
		const float InvScale = 1.0f / ScaleXY;
		// X * InvScale is rounded before the ratio is applied, so folding the ratio into the scale
		// could change the last bit.
		const float U = RefMulAdd<bFused>(Ratio.X, X * InvScale, float(SizeX) * 0.5f);
		const float V = RefMulAdd<bFused>(Ratio.Y, Y * InvScale, float(SizeY) * 0.5f);
		// A NaN fails the comparison and becomes 1, so unlike the heights a NaN position still
		// gives a weight. Infinities land on 1 or LimitX.
		const float CU = std::fmin(U > 1.0f ? U : 1.0f, LimitX);
		const float CV = std::fmin(V > 1.0f ? V : 1.0f, LimitY);
		return HeightmapReference::Weight<bFused>(Texels, SizeX, SizeY, CU, CV, bBicubic, Strength);
	}

	const auto HeightsU16 = VOXEL_TEST_KERNEL(VoxelNode_SampleHeightmap_uint16);
	const auto HeightsFloat = VOXEL_TEST_KERNEL(VoxelNode_SampleHeightmap_float);
	const auto Weights = VOXEL_TEST_KERNEL(VoxelNode_SampleHeightmap_SampleWeightmap);

	class VoxelNodeSampleHeightmapKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		template <typename T>
		void CompareHeights(std::mt19937& Random, const std::vector<T>& Texels, const int32 SizeX, const int32 SizeY)
		{
			auto Pixels = TVoxelGuardedArray<T>::From(Texels);
			for (const int32 Num : KernelTestCounts(Lanes()))
			{
				// The kernel gets Num unchanged, while N, which can't be negative, sizes the
				// arrays and the comparison.
				const int32 N = std::max(Num, 0);
				// For the 21-column map at ScaleXY 50 the usable range is -475 up to 425, so these
				// draws land on both sides of the range test.
				auto X = TVoxelGuardedArray<float>::From(RandomFloats(Random, N, -700.0f, 700.0f));
				auto Y = TVoxelGuardedArray<float>::From(RandomFloats(Random, N, -600.0f, 600.0f));
				if (N > 3)
				{
					X[2] = std::nanf("");
					Y[3] = std::numeric_limits<float>::infinity();
				}
				for (const bool bBicubic : {true, false})
				{
					TVoxelGuardedArray<float> Out(N);
					// The untaken call has to be dropped at compile time, because a pointer to T
					// doesn't convert to the other kernel's texel type.
					if constexpr (sizeof(T) == 2)
					{
						HeightsU16.Get(GetParam())(X.GetData(), Y.GetData(), Out.GetData(), Num, bBicubic, 0.01f, -3.0f, 50.0f, SizeX, SizeY, Pixels.GetData());
					}
					else
					{
						HeightsFloat.Get(GetParam())(X.GetData(), Y.GetData(), Out.GetData(), Num, bBicubic, 0.01f, -3.0f, 50.0f, SizeX, SizeY, Pixels.GetData());
					}
					std::vector<float> Expected(static_cast<size_t>(N));
					for (int32 Index = 0; Index < N; Index++)
					{
						Expected[size_t(Index)] = IsFused()
							? RefHeight<true>(X[Index], Y[Index], bBicubic, 0.01f, -3.0f, 50.0f, SizeX, SizeY, Texels.data())
							: RefHeight<false>(X[Index], Y[Index], bBicubic, 0.01f, -3.0f, 50.0f, SizeX, SizeY, Texels.data());
					}
					ExpectKernelArraysMatch(Out.GetData(), Expected.data(), N, 0, "Heights");
				}
			}
		}
	};
}

TEST_P(VoxelNodeSampleHeightmapKernelTest, HeightsMatchReference)
{
	std::mt19937 Random(53);
	const int32 SizeX = 21;
	const int32 SizeY = 17;
	std::vector<uint16> U16(size_t(SizeX * SizeY));
	for (uint16& Texel : U16)
	{
		Texel = uint16(Random() % 65536);
	}
	CompareHeights(Random, U16, SizeX, SizeY);
	std::vector<float> Floats = RandomFloats(Random, SizeX * SizeY, -100.0f, 100.0f);
	// Only the float map can hold a NaN. Samples that blend in texel (9, 8) come back as the
	// marker.
	Floats[size_t(9 + 8 * SizeX)] = std::nanf("");
	CompareHeights(Random, Floats, SizeX, SizeY);
}

TEST_P(VoxelNodeSampleHeightmapKernelTest, RangeTestAndMarker)
{
	// 8 x 8, ScaleXY 64: -192 is u = 1 (inside), -193 outside, 127 inside, 128 = LimitX outside.
	std::vector<uint16> Texels(64);
	for (int32 Index = 0; Index < 64; Index++)
	{
		Texels[size_t(Index)] = uint16(Index * 100);
	}
	auto Pixels = TVoxelGuardedArray<uint16>::From(Texels);
	const float X[] = {-192.0f, -193.0f, 127.0f, 128.0f, 0.0f};
	const float Y[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
	float Out[5];
	HeightsU16.Get(GetParam())(X, Y, Out, 5, false, 1.0f, 0.0f, 64.0f, 8, 8, Pixels.GetData());
	// Here u = 1 and v = 4 have no fraction, so the height is texel (1, 4) itself, 3300.
	EXPECT_EQ(Out[0], float(Texels[1 + 4 * 8]));
	EXPECT_EQ(BitsOf(Out[1]), VoidBits);
	EXPECT_NE(BitsOf(Out[2]), VoidBits);
	EXPECT_EQ(BitsOf(Out[3]), VoidBits);
	EXPECT_EQ(Out[4], float(Texels[4 + 4 * 8]));

	// Bicubic overshoot: rows 0, 65535, 65535, 0 at fx 0.5, fy 0 give 1.125 * 65535.
	std::vector<uint16> Steps(64);
	for (int32 Index = 0; Index < 64; Index++)
	{
		const int32 Column = Index % 8;
		Steps[size_t(Index)] = Column == 3 || Column == 4 ? 65535 : 0;
	}
	auto StepPixels = TVoxelGuardedArray<uint16>::From(Steps);
	const float Half[] = {-0.5f * 64.0f};
	float Overshoot;
	// u is 3.5, so columns 2 to 5 take part. The result lies above the largest texel, so the
	// kernel may not clamp it to the uint16 range.
	HeightsU16.Get(GetParam())(Half, Y, &Overshoot, 1, true, 1.0f, 0.0f, 64.0f, 8, 8, StepPixels.GetData());
	EXPECT_EQ(Overshoot, 73726.875f);
}

TEST_P(VoxelNodeSampleHeightmapKernelTest, UnorderedCoordinatesReadNothing)
{
	// A NaN position, a NaN ScaleXY, or 0 with ScaleXY 0: the marker, and no texel is read (the heights
	// pointer is an inaccessible page).
	TVoxelGuardedArray<float> NoTexels(0);
	const float X[] = {std::nanf(""), 0.0f, 5.0f};
	const float Y[] = {0.0f, 0.0f, 0.0f};
	float Out[3];
	HeightsFloat.Get(GetParam())(X, Y, Out, 1, true, 1.0f, 0.0f, 10.0f, 64, 64, NoTexels.GetData());
	EXPECT_EQ(BitsOf(Out[0]), VoidBits);
	HeightsFloat.Get(GetParam())(X, Y, Out, 3, true, 1.0f, 0.0f, std::nanf(""), 64, 64, NoTexels.GetData());
	// X + 1 starts at the 0 position, and 0 times the infinite 1 / ScaleXY is NaN.
	HeightsFloat.Get(GetParam())(X + 1, Y, Out, 1, false, 1.0f, 0.0f, 0.0f, 64, 64, NoTexels.GetData());
	EXPECT_EQ(BitsOf(Out[0]), VoidBits);
	// Sizes of 3 or less: every output is the marker.
	for (const int32 Size : {3, 2, 0})
	{
		float All[3];
		HeightsFloat.Get(GetParam())(Y, Y, All, 3, false, 1.0f, 0.0f, 1.0f, Size, 64, NoTexels.GetData());
		for (const float Value : All)
		{
			EXPECT_EQ(BitsOf(Value), VoidBits) << Size;
		}
	}
}

TEST_P(VoxelNodeSampleHeightmapKernelTest, WeightsMatchReference)
{
	std::mt19937 Random(59);
	// Width 4 leaves the clamped u only 1 to 2, and width 3 only 1. The height differs from the
	// width and the two ratios from each other, so swapped axes would show up.
	for (const int32 Size : {13, 4, 3})
	{
		std::vector<uint8> Texels(size_t(Size * (Size + 2)));
		for (uint8& Texel : Texels)
		{
			Texel = uint8(Random() % 256);
		}
		auto Pixels = TVoxelGuardedArray<uint8>::From(Texels);
		const float2 Ratio{0.5f, 1.25f};
		for (const int32 Num : KernelTestCounts(Lanes()))
		{
			const int32 N = std::max(Num, 0);
			auto X = TVoxelGuardedArray<float>::From(RandomFloats(Random, N, -500.0f, 500.0f));
			auto Y = TVoxelGuardedArray<float>::From(RandomFloats(Random, N, -500.0f, 500.0f));
			if (N > 2)
			{
				X[1] = std::nanf("");
				Y[2] = -std::numeric_limits<float>::infinity();
			}
			for (const bool bBicubic : {true, false})
			{
				TVoxelGuardedArray<float> Out(N);
				Weights.Get(GetParam())(X.GetData(), Y.GetData(), Out.GetData(), Num, 1.25f, bBicubic, 64.0f, Ratio, Size, Size + 2, Pixels.GetData());
				std::vector<float> Expected(static_cast<size_t>(N));
				for (int32 Index = 0; Index < N; Index++)
				{
					Expected[size_t(Index)] = IsFused()
						? RefWeight<true>(X[Index], Y[Index], 1.25f, bBicubic, 64.0f, Ratio, Size, Size + 2, Texels.data())
						: RefWeight<false>(X[Index], Y[Index], 1.25f, bBicubic, 64.0f, Ratio, Size, Size + 2, Texels.data());
				}
				ExpectKernelArraysMatch(Out.GetData(), Expected.data(), N, 0, "Weights");
			}
		}
	}
}

TEST_P(VoxelNodeSampleHeightmapKernelTest, WeightWorkedValues)
{
	// A 2-texel axis gives the marker everywhere, reading nothing; a 3 x 3 map reads texel (1, 1) everywhere.
	TVoxelGuardedArray<uint8> NoTexels(0);
	const float X[] = {0.0f, -1000.0f, 1000.0f, std::nanf("")};
	const float Y[] = {0.0f, 1000.0f, -1000.0f, 3.0f};
	float Out[4];
	for (const bool bBicubic : {true, false})
	{
		Weights.Get(GetParam())(X, Y, Out, 4, 1.0f, bBicubic, 64.0f, {1.0f, 1.0f}, 2, 8, NoTexels.GetData());
		for (const float Value : Out)
		{
			EXPECT_EQ(BitsOf(Value), VoidBits);
		}
		// Only texel (1, 1) is non-zero and 51 / 255 = 0.2, so weight given to a neighbour would
		// change the result.
		const uint8 Three[] = {0, 0, 0, 0, 51, 0, 0, 0, 0};
		TVoxelGuardedArray<uint8> Small(9, Three);
		Weights.Get(GetParam())(X, Y, Out, 4, 1.0f, bBicubic, 64.0f, {1.0f, 1.0f}, 3, 3, Small.GetData());
		for (const float Value : Out)
		{
			EXPECT_EQ(Value, 0.2f);
		}
	}
	// 8 x 8 at ScaleXY 64: (0, 0) reads texel (4, 4); (1000, 0) clamps to column 6, the bicubic column 8 taking no part.
	std::vector<uint8> Texels(64);
	for (int32 Index = 0; Index < 64; Index++)
	{
		Texels[size_t(Index)] = uint8(Index * 3);
	}
	auto Pixels = TVoxelGuardedArray<uint8>::From(Texels);
	const float PX[] = {0.0f, 1000.0f, -224.0f};
	const float PY[] = {0.0f, 0.0f, 0.0f};
	for (const bool bBicubic : {true, false})
	{
		// -224 / 64 + 4 = 0.5 clamps up to column 1. Each coordinate ends on a whole texel, so
		// both filters must return that texel exactly: 108, 114 and 99 over 255.
		Weights.Get(GetParam())(PX, PY, Out, 3, 1.0f, bBicubic, 64.0f, {1.0f, 1.0f}, 8, 8, Pixels.GetData());
		EXPECT_EQ(Out[0], float(Texels[4 + 4 * 8]) / 255.0f);
		EXPECT_EQ(Out[1], float(Texels[6 + 4 * 8]) / 255.0f);
		EXPECT_EQ(Out[2], float(Texels[1 + 4 * 8]) / 255.0f);
	}
}

INSTANTIATE_TEST_SUITE_P(AllTargets, VoxelNodeSampleHeightmapKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
