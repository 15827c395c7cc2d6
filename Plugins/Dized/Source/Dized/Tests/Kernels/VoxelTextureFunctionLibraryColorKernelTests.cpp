/*
 * Tests the colour texture kernels (nearest, bilinear and bicubic) against a scalar reference, and
 * the sRGB decoding table against the curve it is rounded from. The reference works out the sample
 * points once, then filters channel by channel: a texel byte becomes a tap value, the taps are
 * combined, and the result is brought to the 0 to 1 scale. It also takes the lane count, because
 * the bicubic kernel picks its order of summation for a whole group of lanes and the two orders
 * can round differently. Fixed cases cover alpha, overshoot, non-finite coordinates and empty
 * textures.
 */
#include "TextureKernelReference.h"
#include "Kernels/VoxelTextureFunctionLibraryColorKernels.h"

using namespace TextureReference;
using VoxelKernels::FColor;

namespace
{
	using FColorKernel = void(float*, float*, float*, float*, const FColor*, const float*, const float*, bool, bool, int32, bool, float, int32, int32);

	// The order matters: the tests index this array with int32(Filter), so it has to follow
	// EFilter.
	const TVoxelKernel<FColorKernel> ColorKernels[] = {
		VOXEL_TEST_KERNEL(VoxelTextureFunctionLibrary_SampleNearest_Color),
		VOXEL_TEST_KERNEL(VoxelTextureFunctionLibrary_SampleBilinear_Color),
		VOXEL_TEST_KERNEL(VoxelTextureFunctionLibrary_SampleBicubic_Color),
	};

	// The double-precision curve the table rounds.
	double SRGBCurve(const int32 Byte)
	{
		const double C = Byte / 255.0;
		return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
	}

	// Channel c (0 R, 1 G, 2 B, 3 A) of a texel, as it enters the filters.
	float TapValue(const FColor Texel, const int32 Channel, const bool bSRGB)
	{
		const uint8 Bytes[4] = {Texel.R, Texel.G, Texel.B, Texel.A};
		const uint8 Byte = Bytes[Channel];
		return bSRGB && Channel < 3 ? VoxelTextureFunctionLibrary_sRGBToLinearTable[Byte] : float(Byte);
	}

	// Divides by 255 after filtering, and leaves out the channels that the table has already
	// brought to 0 to 1. An alpha of 51 stays 51 through the filter and becomes 0.2 here, with or
	// without sRGB.
	float Finish(const float Value, const int32 Channel, const bool bSRGB)
	{
		return bSRGB && Channel < 3 ? Value : Value / 255.0f;
	}

	// Out[c][i]: channel c of sample i.
	template <bool bFused>
	std::vector<std::vector<float>> Reference(const EFilter Filter, const FColor* Texels, const float* PositionX, const float* PositionY,
		const bool bConstantX, const bool bConstantY, const int32 Num, const bool bSRGB, const float Scale, const int32 SizeX, const int32 SizeY, const int32 Lanes)
	{
		const int32 N = std::max(Num, 0);
		std::vector<std::vector<float>> Out(4, std::vector<float>(static_cast<size_t>(N)));
		// Has to come before the setup and the sample points: with no texels there is nothing to
		// wrap a coordinate into, and the result is NaN in the four channels.
		if (SizeX <= 0 || SizeY <= 0)
		{
			for (auto& Channel : Out)
			{
				std::fill(Channel.begin(), Channel.end(), std::numeric_limits<float>::quiet_NaN());
			}
			return Out;
		}
		const FSetup S = Setup(Scale, SizeX, SizeY);
		const FSamplePoints Points = SamplePoints(S, PositionX, PositionY, bConstantX, bConstantY, N);
		for (int32 Index = 0; Index < N; Index++)
		{
			const auto [U, V] = Points.Coordinates[size_t(Index)];
			// The choice depends on the neighbours in the sample's group of Lanes, not just on the
			// sample itself, so the same position can round differently in another batch.
			const bool bInteriorGroup = Filter == EFilter::Bicubic && GroupIsInterior(Points.Stencils, Index, Lanes);
			for (int32 Channel = 0; Channel < 4; Channel++)
			{
				auto Tap = [&](const int32 X, const int32 Y) { return TapValue(Texels[X + SizeX * Y], Channel, bSRGB); };
				const float Value = FilterSample<bFused>(Filter, S, U, V, Points.Stencils[size_t(Index)], bInteriorGroup, Tap);
				Out[size_t(Channel)][size_t(Index)] = Finish(Value, Channel, bSRGB);
			}
		}
		return Out;
	}

	// One random word fills the four bytes of a texel, alpha included.
	std::vector<FColor> RandomColors(std::mt19937& Random, const int32 Num)
	{
		std::vector<FColor> Texels(static_cast<size_t>(Num));
		for (FColor& Texel : Texels)
		{
			const uint32 Word = uint32(Random());
			std::memcpy(&Texel, &Word, 4);
		}
		return Texels;
	}

	// Wraps one kernel call for tests with hand-picked positions. The sample count is taken from
	// X, so Y needs at least as many entries, and both constant-position flags are off.
	class VoxelTextureFunctionLibraryColorKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// All four channels of Num samples, from guarded arrays.
		std::vector<std::vector<float>> Run(const EFilter Filter, const std::vector<FColor>& Texels, const std::vector<float>& X, const std::vector<float>& Y,
			const bool bSRGB, const float Scale, const int32 SizeX, const int32 SizeY)
		{
			auto Data = TVoxelGuardedArray<FColor>::From(Texels);
			auto PX = TVoxelGuardedArray<float>::From(X);
			auto PY = TVoxelGuardedArray<float>::From(Y);
			const int32 Num = int32(X.size());
			TVoxelGuardedArray<float> Out[4] = {TVoxelGuardedArray<float>(Num), TVoxelGuardedArray<float>(Num), TVoxelGuardedArray<float>(Num), TVoxelGuardedArray<float>(Num)};
			ColorKernels[int32(Filter)].Get(GetParam())(Out[0].GetData(), Out[1].GetData(), Out[2].GetData(), Out[3].GetData(), Data.GetData(),
				PX.GetData(), PY.GetData(), false, false, Num, bSRGB, Scale, SizeX, SizeY);
			std::vector<std::vector<float>> Result;
			for (const auto& Channel : Out)
			{
				// Copies the samples out, because the guarded arrays end with this call.
				Result.emplace_back(Channel.GetData(), Channel.GetData() + Num);
			}
			return Result;
		}
	};
}

INSTANTIATE_TEST_SUITE_P(Targets, VoxelTextureFunctionLibraryColorKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);

// A plain test without a target parameter, since the table is the same data for all of them.
TEST(VoxelTextureFunctionLibraryColorTable, WithinOneUlpOfTheCurve)
{
	const float* Table = VoxelTextureFunctionLibrary_sRGBToLinearTable;
	// Compares bits because -0 would pass a comparison by value.
	EXPECT_EQ(BitsOf32(Table[0]), 0u);
	EXPECT_EQ(Table[255], 1.0f);
	EXPECT_EQ(Table[11], 0.0033465356f); // the first entry on the power segment
	EXPECT_EQ(Table[10], float(10.0 / 255.0 / 12.92));
	for (int32 Byte = 0; Byte < 256; Byte++)
	{
		const float Rounded = float(SRGBCurve(Byte));
		EXPECT_LE(UlpDistance(Table[Byte], Rounded), 1) << Byte;
		if (Byte > 0)
		{
			// Strictly increasing, so two different bytes cannot decode to the same value. An
			// error of one ulp per entry alone would not show this.
			EXPECT_GT(Table[Byte], Table[Byte - 1]) << Byte;
		}
	}
}

TEST_P(VoxelTextureFunctionLibraryColorKernelTest, EveryFilterMatchesReference)
{
	std::mt19937 Random(83);
	// Sizes below 4 make the four bicubic taps wrap onto the same texels. The list mixes powers of
	// two with other sizes, and square textures with oblong ones.
	const std::pair<int32, int32> Sizes[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {8, 8}, {16, 8}, {6, 5}, {4, 3}};
	const float Scale = 16.0f;
	int32 Batch = 0;
	for (const auto& Size : Sizes)
	{
		// Named copies: the batch callback captures them, which a structured binding may not be.
		const int32 SizeX = Size.first;
		const int32 SizeY = Size.second;
		const std::vector<FColor> Texels = RandomColors(Random, SizeX * SizeY);
		auto Data = TVoxelGuardedArray<FColor>::From(Texels);
		// Counts on both sides of one full group, a longer run with a remainder, and two counts
		// for which the kernel must write nothing.
		for (const int32 Num : {0, -5, 1, Lanes() - 1, Lanes(), Lanes() + 1, 2 * Lanes() + 3, 333})
		{
			const int32 N = std::max(Num, 0);
			ForEachPositionBatch(Random, Num, Scale, Batch, [&](const int32 Flags, const bool bConstantX, const bool bConstantY, const TVoxelGuardedArray<float>& PX, const TVoxelGuardedArray<float>& PY)
			{
				for (const EFilter Filter : {EFilter::Nearest, EFilter::Bilinear, EFilter::Bicubic})
				{
					for (const bool bSRGB : {false, true})
					{
						TVoxelGuardedArray<float> Out[4] = {TVoxelGuardedArray<float>(N), TVoxelGuardedArray<float>(N), TVoxelGuardedArray<float>(N), TVoxelGuardedArray<float>(N)};
						ColorKernels[int32(Filter)].Get(GetParam())(Out[0].GetData(), Out[1].GetData(), Out[2].GetData(), Out[3].GetData(), Data.GetData(),
							PX.GetData(), PY.GetData(), bConstantX, bConstantY, Num, bSRGB, Scale, SizeX, SizeY);
						const auto Expected = IsFused()
							? Reference<true>(Filter, Texels.data(), PX.GetData(), PY.GetData(), bConstantX, bConstantY, Num, bSRGB, Scale, SizeX, SizeY, Lanes())
							: Reference<false>(Filter, Texels.data(), PX.GetData(), PY.GetData(), bConstantX, bConstantY, Num, bSRGB, Scale, SizeX, SizeY, Lanes());
						SCOPED_TRACE(testing::Message() << "filter " << int32(Filter) << ", sRGB " << bSRGB << ", size " << SizeX << " x " << SizeY
							<< ", Num " << Num << ", flags " << Flags);
						// Which products the fused variants fuse is free here: nearest is exact, the filters within 2 ulp.
						const int32 MaxUlps = Filter != EFilter::Nearest && IsFused() ? 2 : 0;
						for (int32 Channel = 0; Channel < 4; Channel++)
						{
							ExpectKernelArraysMatch(Out[Channel].GetData(), Expected[size_t(Channel)].data(), N, MaxUlps, "channel");
						}
					}
				}
			});
		}
	}
}

TEST_P(VoxelTextureFunctionLibraryColorKernelTest, DecodingAndAlpha)
{
	// B 0, G 128, R 255, A 51: alpha is never decoded.
	const std::vector<FColor> Texel = {FColor{0, 128, 255, 51}};
	const std::vector<float> Origin = {0.0f};
	for (const EFilter Filter : {EFilter::Nearest, EFilter::Bilinear, EFilter::Bicubic})
	{
		const auto Plain = Run(Filter, Texel, Origin, Origin, false, 1.0f, 1, 1);
		EXPECT_EQ(Plain[0][0], 1.0f);
		EXPECT_EQ(Plain[1][0], 0.50196081f);
		EXPECT_EQ(Plain[2][0], 0.0f);
		EXPECT_EQ(Plain[3][0], 51.0f / 255.0f);
		const auto Decoded = Run(Filter, Texel, Origin, Origin, true, 1.0f, 1, 1);
		// Red and blue look the same decoded or not, because the table maps 255 to 1 and 0 to 0.
		// Green tells the two apart: about 0.216 decoded against 0.502 plain.
		EXPECT_EQ(Decoded[0][0], 1.0f);
		EXPECT_EQ(Decoded[1][0], VoxelTextureFunctionLibrary_sRGBToLinearTable[128]);
		EXPECT_EQ(Decoded[2][0], 0.0f);
		EXPECT_EQ(Decoded[3][0], 51.0f / 255.0f);
	}

	// Nearest reads the texel -2^31 wraps to; the filters give NaN in every channel, alpha included.
	std::vector<FColor> Row = {FColor{1, 1, 1, 1}, FColor{2, 2, 2, 2}, FColor{3, 3, 3, 3}};
	// 2^31 leaves remainder 2 when divided by 3, so -2^31 wraps to column 1, whose bytes are 2.
	const auto Nearest = Run(EFilter::Nearest, Row, {std::nanf("")}, {0.0f}, false, 3.0f, 3, 1);
	EXPECT_EQ(Nearest[3][0], 2.0f / 255.0f); // column 1
	for (const EFilter Filter : {EFilter::Bilinear, EFilter::Bicubic})
	{
		// The texels are finite, so the NaN has to come from the coordinates, which a scale of 0
		// leaves without a finite value.
		const auto Out = Run(Filter, Row, {1.0f}, {0.0f}, true, 0.0f, 3, 1);
		for (int32 Channel = 0; Channel < 4; Channel++)
		{
			EXPECT_TRUE(std::isnan(Out[size_t(Channel)][0])) << Channel;
		}
	}
}

TEST_P(VoxelTextureFunctionLibraryColorKernelTest, BicubicOvershootInBothOrders)
{
	// At t = v = 0.5 the four corner and four centre taps of weight > 0 at full scale reach 1.28125 in every
	// channel, sRGB or not; the opposite pattern -0.28125. 8 x 8 takes the interior order, 8 x 6 the other.
	for (const auto& [SizeX, SizeY] : {std::pair{8, 8}, std::pair{8, 6}})
	{
		for (const bool bOpposite : {false, true})
		{
			std::vector<FColor> Texels(size_t(SizeX * SizeY), FColor{0, 0, 0, 0});
			for (int32 Y = 1; Y <= 4; Y++)
			{
				for (int32 X = 1; X <= 4; X++)
				{
					const bool bEdgeX = X == 1 || X == 4;
					const bool bEdgeY = Y == 1 || Y == 4;
					// Picks the taps whose weight has the wanted sign. The weights per axis are
					// -1/16, 9/16, 9/16, -1/16. Corners and centres give 4 * 1/256 + 4 * 81/256 =
					// 1.28125; the eight remaining taps give 8 * -9/256 = -0.28125. The results
					// are not clamped to 0 to 1.
					if ((bEdgeX == bEdgeY) != bOpposite)
					{
						Texels[size_t(X + SizeX * Y)] = FColor{255, 255, 255, 255};
					}
				}
			}
			const float Scale = float(SizeX);
			// Undoes the mapping from position to texel row, so that v is 2.5 at either height.
			// For 8 x 6 this is 3.3333, and 3.3333 * 6 / 8 = 2.5.
			const float Y = 2.5f * Scale / float(SizeY);
			for (const bool bSRGB : {false, true})
			{
				const auto Out = Run(EFilter::Bicubic, Texels, {2.5f}, {Y}, bSRGB, Scale, SizeX, SizeY);
				for (int32 Channel = 0; Channel < 4; Channel++)
				{
					EXPECT_EQ(Out[size_t(Channel)][0], bOpposite ? -0.28125f : 1.28125f) << SizeX << " x " << SizeY << " channel " << Channel;
				}
			}
		}
	}
}

TEST_P(VoxelTextureFunctionLibraryColorKernelTest, BicubicOrderIsChosenPerGroup)
{
	// Red column 2 of an 8 x 8 texture at 255: u = 3.5 undershoots to -0.0625, which the interior order rounds
	// to -0.0624999925 at v = 1.3. One sample at the border (v = -0.5) sends its whole group to the other order.
	std::vector<FColor> Texels(64, FColor{0, 0, 0, 255});
	for (int32 Row = 0; Row < 8; Row++)
	{
		// At u = 3.5 the taps are columns 2 to 5, so the red column gets the weight -1/16, which
		// is the -0.0625 expected below.
		Texels[size_t(2 + 8 * Row)].R = 255;
	}
	std::vector<float> X(8, 3.5f);
	std::vector<float> Y(8, 1.3f);
	Y[7] = -0.5f;
	const auto Out = Run(EFilter::Bicubic, Texels, X, Y, false, 8.0f, 8, 8);
	for (int32 Index = 0; Index < 7; Index++)
	{
		// With four lanes, samples 0 to 3 form a group of their own and keep the interior order,
		// while 4 to 6 share a group with the border sample 7. With eight lanes sample 7 affects
		// the whole batch.
		const bool bInteriorGroup = Lanes() == 4 && Index < 4;
		if (!IsFused())
		{
			EXPECT_EQ(Out[0][size_t(Index)], bInteriorGroup ? -0.0624999925f : -0.0625f) << Index;
		}
		else
		{
			// Fused targets may round either order differently, so this checks the value but
			// cannot tell which order was taken.
			EXPECT_NEAR(Out[0][size_t(Index)], -0.0625f, 1e-7f) << Index;
		}
	}
}

TEST_P(VoxelTextureFunctionLibraryColorKernelTest, EmptyTextureReadsNothingAndGivesNaN)
{
	TVoxelGuardedArray<FColor> NoTexels(0);
	// Nine samples are one more than a group of eight and one more than two groups of four, so
	// both the full groups and the remainder have to give NaN.
	const float Positions[] = {0.0f, 1.0f, 2.5f, -3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
	// A zero width, a zero height and a negative width; one side of zero or less is enough to make
	// the texture empty.
	for (const auto& [SizeX, SizeY] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-2, 3}})
	{
		for (const auto& Kernel : ColorKernels)
		{
			TVoxelGuardedArray<float> Out[4] = {TVoxelGuardedArray<float>(9), TVoxelGuardedArray<float>(9), TVoxelGuardedArray<float>(9), TVoxelGuardedArray<float>(9)};
			Kernel.Get(GetParam())(Out[0].GetData(), Out[1].GetData(), Out[2].GetData(), Out[3].GetData(), NoTexels.GetData(), Positions, Positions,
				false, false, 9, true, 8.0f, SizeX, SizeY);
			for (const auto& Channel : Out)
			{
				for (int32 Index = 0; Index < 9; Index++)
				{
					EXPECT_TRUE(std::isnan(Channel[Index])) << Kernel.Name << " " << SizeX << " x " << SizeY;
				}
			}
		}
	}
}
