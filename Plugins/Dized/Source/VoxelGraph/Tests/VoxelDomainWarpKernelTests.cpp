/*
 * Runs the 2D and 3D domain warp kernels for each instantiated target and checks the warped
 * positions against a scalar reference and against literal numbers. Warp puts the inputs on
 * guarded pages, calls the kernel picked by the test parameter and regroups its per-axis outputs
 * by element; WarpOne is the single-element form for hand-written cases. CheckAgainstReference
 * sends random values through Warp under each mix of constant flags. Targets round their lerps
 * differently, so LerpFormOf tells both the reference and the literal checks which rounding to
 * expect.
 */
#include "VoxelNodeDomainWarpKernels.h"
#include "VoxelElementwiseKernelTest.h"
#include "VoxelLayeredNoiseReference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using VoxelNoiseReference::FromBits;
using namespace VoxelLayeredNoiseReference;

namespace
{
	// Entry has no rounding of its own: it is first resolved to the variant the machine's level
	// selects, trying the highest level first. On a machine at LevelAvx2, Entry therefore gives
	// FuseSecond, the same as asking for Avx2 directly. Targets other than the two fused ones give
	// Unfused.
	ELerpForm LerpFormOf(const EVoxelKernelTarget Target)
	{
		const EVoxelKernelTarget Actual = Target != EVoxelKernelTarget::Entry ? Target
			: GetMachineKernelLevel() >= VoxelKernels::LevelAvx512Skx ? EVoxelKernelTarget::Avx512Skx
			: GetMachineKernelLevel() >= VoxelKernels::LevelAvx2 ? EVoxelKernelTarget::Avx2
			: EVoxelKernelTarget::Avx;
		return Actual == EVoxelKernelTarget::Avx512Skx ? ELerpForm::FuseFirstInFirstOctave
			: Actual == EVoxelKernelTarget::Avx2 ? ELerpForm::FuseSecond
			: ELerpForm::Unfused;
	}

	class FDomainWarpKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// One call; Values[i] holds the elements of input i (one when Flags[i] has bit 0 set), on guarded pages.
		template <int32 Dim>
		std::vector<std::array<float, Dim>> Warp(const std::vector<std::vector<float>>& Values, const uint8* Flags, const FWarpScalars& Scalars, const int32 Num)
		{
			// In and Out own the pages the kernel reads and writes, so both must live until the
			// results are copied out.
			std::vector<TVoxelGuardedArray<float>> In;
			for (const std::vector<float>& Input : Values)
			{
				In.push_back(TVoxelGuardedArray<float>::From(Input));
			}
			std::vector<TVoxelGuardedArray<float>> Out;
			for (int32 Axis = 0; Axis < Dim; Axis++)
			{
				Out.emplace_back(Num);
			}
			const auto D = [&](const int32 Input) { return In[Input].GetData(); };
			if constexpr (Dim == 2)
			{
				// Inputs 0 and 1 are the position, then come Amplitude, FeatureScale, Lacunarity,
				// Gain and WeightedStrength.
				VOXEL_TEST_KERNEL(VoxelNode_DomainWarp2D).Get(GetParam())(D(0), Flags[0], D(1), Flags[1], D(2), Flags[2], D(3), Flags[3], D(4), Flags[4],
					D(5), Flags[5], D(6), Flags[6], Scalars.OctaveNormalization, Scalars.bGainIsConstant, Scalars.NumOctaves, Scalars.Seed,
					Out[0].GetData(), Out[1].GetData(), Num);
			}
			else
			{
				// The third coordinate moves the later inputs up by one: Amplitude is input 3 here
				// and input 2 in 2D.
				VOXEL_TEST_KERNEL(VoxelNode_DomainWarp3D).Get(GetParam())(D(0), Flags[0], D(1), Flags[1], D(2), Flags[2], D(3), Flags[3], D(4), Flags[4],
					D(5), Flags[5], D(6), Flags[6], D(7), Flags[7], Scalars.OctaveNormalization, Scalars.bGainIsConstant, Scalars.NumOctaves, Scalars.Seed,
					Out[0].GetData(), Out[1].GetData(), Out[2].GetData(), Num);
			}
			// Num may be negative in these tests; converted to size_t unclamped, it would ask for
			// an enormous vector.
			std::vector<std::array<float, Dim>> Result(size_t(Num > 0 ? Num : 0));
			for (int32 Index = 0; Index < Num; Index++)
			{
				for (int32 Axis = 0; Axis < Dim; Axis++)
				{
					Result[Index][Axis] = Out[Axis][Index];
				}
			}
			return Result;
		}

		template <int32 Dim>
		std::array<float, Dim> WarpOne(const std::array<float, Dim + 5>& Element, const FWarpScalars& Scalars)
		{
			std::vector<std::vector<float>> Values;
			// Each input is one element flagged constant, which for a count of 1 describes the
			// whole call.
			uint8 Flags[Dim + 5];
			for (int32 Input = 0; Input < Dim + 5; Input++)
			{
				Values.push_back({Element[Input]});
				Flags[Input] = 1;
			}
			return Warp<Dim>(Values, Flags, Scalars, 1)[0];
		}

		// Every count for the all-varying and all-constant calls and one across a partial step for the other
		// flag mixes, against the reference bit for bit.
		template <int32 Dim>
		void CheckAgainstReference(const FWarpScalars& Scalars, const uint32 Seed)
		{
			constexpr int32 NumIn = Dim + 5;
			std::mt19937 Random(Seed);
			const auto Generate = [&](const int32 Input)
			{
				// One draw in 16 goes to SpecialOrUniform, which picks from its special values one
				// time in 8, so about one value in 128 is an infinity, NaN, signed zero or the
				// like.
				if (Random() % 16 == 0)
				{
					return VoxelElementwiseTest::SpecialOrUniform(Random, 1.0f);
				}
				// Positions, Amplitude, FeatureScale, Lacunarity, Gain, WeightedStrength.
				const int32 Role = Input < Dim ? 0 : Input - Dim + 1;
				// The role makes both dimensions share one set of ranges: in 3D, input 3 gives 3 -
				// 3 + 1 = 1, Amplitude, and in 2D input 2 gives the same.
				switch (Role)
				{
				case 0: return VoxelElementwiseTest::Uniform(Random, 500.0f);
				case 1: return VoxelElementwiseTest::Uniform(Random, 10.0f);
				// Ordinary draws lie between 1 and 51, away from the zero that turns the whole
				// result into NaN.
				case 2: return 1.0f + std::abs(VoxelElementwiseTest::Uniform(Random, 50.0f));
				case 3: return 1.5f + std::abs(VoxelElementwiseTest::Uniform(Random, 1.0f));
				case 4: return VoxelElementwiseTest::Uniform(Random, 1.0f);
				default: return VoxelElementwiseTest::Uniform(Random, 1.5f);
				}
			};
			const ELerpForm Form = LerpFormOf(GetParam());
			// In 2D there are 7 inputs, so this is 127 and the loop runs 128 mixes; in 3D it is
			// 255, for 256 mixes.
			const uint32 AllConstant = (1u << NumIn) - 1;
			for (uint32 Mix = 0; Mix <= AllConstant; Mix++)
			{
				std::vector<int32> Counts = KernelTestCounts(Lanes());
				if (Mix != 0 && Mix != AllConstant)
				{
					// With 8 lanes this is 19 elements: two full steps and a remainder of 3.
					Counts = {2 * Lanes() + 3};
				}
				for (const int32 Num : Counts)
				{
					std::vector<std::vector<float>> Values(NumIn);
					uint8 Flags[NumIn];
					for (int32 Input = 0; Input < NumIn; Input++)
					{
						const bool bConstant = (Mix >> Input) & 1;
						Values[Input].resize(size_t(Num <= 0 ? 0 : bConstant ? 1 : Num));
						for (float& Value : Values[Input])
						{
							Value = Generate(Input);
						}
						// Bit 1 is set on odd inputs to show that only bit 0 counts: a varying
						// input 1 gets flag 2, and a kernel testing the whole byte would take it
						// for constant.
						Flags[Input] = uint8((bConstant ? 1 : 0) | ((Input & 1) << 1));
					}
					const auto Actual = Warp<Dim>(Values, Flags, Scalars, Num);
					for (int32 Index = 0; Index < Num; Index++)
					{
						float Element[NumIn];
						for (int32 Input = 0; Input < NumIn; Input++)
						{
							Element[Input] = Values[Input][((Mix >> Input) & 1) ? 0 : Index];
						}
						const auto Expected = WarpReference<Dim>(Form, Element, Scalars);
						for (int32 Axis = 0; Axis < Dim; Axis++)
						{
							// Comparing bits tells -0 from 0, which == would not. Two NaNs match
							// whatever their payload.
							const bool bMatch = BitsOf(Actual[Index][Axis]) == BitsOf(Expected[Axis])
								|| (std::isnan(Actual[Index][Axis]) && std::isnan(Expected[Axis]));
							if (!bMatch)
							{
								ADD_FAILURE() << Dim << "D axis " << Axis << " at " << Index << " of " << Num << ", mix " << Mix << ", octaves "
									<< Scalars.NumOctaves << ": got " << Actual[Index][Axis] << ", expected " << Expected[Axis];
								// The first mismatch ends the whole check, so one broken kernel
								// doesn't print a failure for each remaining element and mix.
								return;
							}
						}
					}
				}
			}
		}
	};
}

// The rows also cover a bGainIsConstant byte that is neither 0 nor 1 and a negative octave count;
// kernel and reference get the same scalars and must agree on both.
TEST_P(FDomainWarpKernelTest, MatchesTheReference)
{
	// One octave, several with a per-element Gain, and a Gain whose normalization the caller computed.
	for (const FWarpScalars& Scalars : {FWarpScalars{0.0f, 0, 1, 0}, FWarpScalars{0.0f, 0, 4, 1234}, FWarpScalars{0.0f, 2, 3, -7},
		FWarpScalars{0.5714286f, 1, 3, 99}, FWarpScalars{0.0f, 0, -3, 5}})
	{
		CheckAgainstReference<2>(Scalars, 1);
		CheckAgainstReference<3>(Scalars, 2);
	}
}

// Expected values here are literals rather than WarpReference results, so an error shared by the
// kernel and the reference would still show.
TEST_P(FDomainWarpKernelTest, WorkedValues)
{
	const FWarpScalars One{0.0f, 0, 1, 0};
	const auto Near2 = [](const std::array<float, 2>& Actual, const float X, const float Y)
	{
		EXPECT_NEAR(Actual[0], X, 1e-5f);
		EXPECT_NEAR(Actual[1], Y, 1e-5f);
	};
	// Position, Amplitude, FeatureScale, Lacunarity, Gain, WeightedStrength.
	Near2(WarpOne<2>({0, 0, 1, 1, 2, 0.5f, 0}, One), -0.98443f, -0.99868f);
	Near2(WarpOne<2>({0, 0, 1, 1, 2, 0.5f, 0}, {0.0f, 0, 2, 0}), -0.52494f, -0.70019f);
	Near2(WarpOne<2>({10, -20, 4, 8, 2, 0.5f, 0}, {0.0f, 0, 3, 1234}), 9.02184f, -20.10467f);
	// Only WeightedStrength differs from the call above: the shift on X shrinks from 0.97816 to
	// 0.71954.
	Near2(WarpOne<2>({10, -20, 4, 8, 2, 0.5f, 1}, {0.0f, 0, 3, 1234}), 9.28046f, -20.06218f);

	// The 3D rows are bit for bit in the unfused variants and in avx2; avx512skx within the same 1e-5.
	const ELerpForm Form = LerpFormOf(GetParam());
	const auto Check3 = [&](const std::array<float, 3>& Actual, const std::array<float, 3>& Unfused, const std::array<float, 3>& Fused)
	{
		// There is no separate row for avx512skx, so it is held to the unfused numbers with a
		// tolerance.
		const std::array<float, 3>& Expected = Form == ELerpForm::FuseSecond ? Fused : Unfused;
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			if (Form == ELerpForm::FuseFirstInFirstOctave)
			{
				EXPECT_NEAR(Actual[Axis], Expected[Axis], 1e-5f) << Axis;
			}
			else
			{
				EXPECT_EQ(Actual[Axis], Expected[Axis]) << Axis;
			}
		}
	};
	Check3(WarpOne<3>({0, 0, 0, 1, 1, 2, 0.5f, 0}, One), {-0.971211076f, -0.984421253f, -0.978375673f}, {-0.971211076f, -0.984421253f, -0.978375673f});
	// The two forms end one float step apart on X and Y and agree on Z, which is why an exact
	// comparison needs two rows.
	Check3(WarpOne<3>({10, -20, 30, 5, 100, 2, 0.5f, 0}, {0.0f, 0, 4, 1234}), {10.2288866f, -19.8608704f, 28.4662724f}, {10.2288876f, -19.8608723f, 28.4662724f});
	Check3(WarpOne<3>({10, -20, 30, 5, 100, 2, 0.5f, 1}, {0.0f, 0, 4, 1234}), {10.3701897f, -19.9969387f, 28.5222569f}, {10.3701897f, -19.9969387f, 28.5222569f});

	// Far out on X the displacement is below the coordinate's precision; Y and Z still move.
	const std::array<float, 3> Far = WarpOne<3>({1e10f, 2, 3, 1, 1, 2, 0.5f, 0}, {0.0f, 0, 2, 0});
	// Neighbouring floats near 1e10 are 1024 apart, so a shift of about 1 is rounded away.
	EXPECT_EQ(Far[0], 1e10f);
	EXPECT_NE(Far[1], 2.0f);
	EXPECT_NE(Far[2], 3.0f);
}

TEST_P(FDomainWarpKernelTest, DegenerateInputs)
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const FWarpScalars Two{0.0f, 0, 2, 0};
	// Amplitude 0 leaves the position as it is.
	EXPECT_EQ((WarpOne<3>({1.5f, -2, 7, 0, 3, 2, 0.5f, 0.5f}, Two)), (std::array<float, 3>{1.5f, -2, 7}));
	// Gain 0 with two octaves (not constant): N = 1 and the second octave adds nothing.
	EXPECT_EQ((WarpOne<2>({3, 4, 1, 1, 2, 0, 0}, Two)), (WarpOne<2>({3, 4, 1, 1, 2, 0, 0}, FWarpScalars{0.0f, 0, 1, 0})));
	// A zero FeatureScale or a NaN position voids every output, even with Amplitude 0.
	for (const float Value : WarpOne<3>({1, 2, 3, 0, 0, 2, 0.5f, 0}, Two))
	{
		EXPECT_TRUE(std::isnan(Value));
	}
	for (const float Value : WarpOne<3>({NaN, 2, 3, 0, 1, 2, 0.5f, 0}, Two))
	{
		EXPECT_TRUE(std::isnan(Value));
	}
	// A NaN Lacunarity or WeightedStrength counts only from the second octave on.
	for (const int32 Octaves : {1, 2})
	{
		const std::array<float, 2> Result = WarpOne<2>({3, 4, 1, 1, NaN, 0.5f, NaN}, FWarpScalars{0.0f, 0, Octaves, 0});
		// One octave must give a number on both axes, two octaves NaN on both.
		EXPECT_EQ(std::isnan(Result[0]), Octaves == 2);
		EXPECT_EQ(std::isnan(Result[1]), Octaves == 2);
	}
	// Gain -1 over two octaves: the power sum is 0 and N infinite.
	for (const float Value : WarpOne<2>({3, 4, 1, 1, 2, -1, 0}, Two))
	{
		// An infinite N can yield an infinity or a NaN depending on what it multiplies, so the
		// test asks only for a non-finite value.
		EXPECT_FALSE(std::isfinite(Value));
	}
}

// Without this the TEST_P bodies above would have no target to run on.
INSTANTIATE_TEST_SUITE_P(Targets, FDomainWarpKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
