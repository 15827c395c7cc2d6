#include "Kernels/VoxelNodeDomainWarpKernels.h"
#include "VoxelElementwiseKernelTest.h"
#include "References/VoxelLayeredNoiseReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

using VoxelNoiseReference::FromBits;
using namespace VoxelLayeredNoiseReference;

namespace
{
	ELerpForm LerpFormOf(const EVoxelKernelTarget Target)
	{
		const EVoxelKernelTarget Actual = ResolveKernelTarget(Target);
		return Actual == EVoxelKernelTarget::Avx512Skx ? ELerpForm::FuseFirstInFirstOctave
			: Actual == EVoxelKernelTarget::Avx2 ? ELerpForm::FuseSecond
			: ELerpForm::Unfused;
	}

	class FDomainWarpKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// One call of the target's variant on the caller's arrays: In[i] with flag Flags[i], Out[Axis] with Num floats each.
		template <int32 Dim>
		static void Run(const EVoxelKernelTarget Target, const float* const* In, const uint8* Flags, const FWarpScalars& Scalars, float* const* Out, const int32 Num)
		{
			if constexpr (Dim == 2)
			{
				VOXEL_TEST_KERNEL(VoxelNode_DomainWarp2D).Get(Target)(In[0], Flags[0], In[1], Flags[1], In[2], Flags[2], In[3], Flags[3], In[4], Flags[4],
					In[5], Flags[5], In[6], Flags[6], Scalars.OctaveNormalization, Scalars.bGainIsConstant, Scalars.NumOctaves, Scalars.Seed,
					Out[0], Out[1], Num);
			}
			else
			{
				VOXEL_TEST_KERNEL(VoxelNode_DomainWarp3D).Get(Target)(In[0], Flags[0], In[1], Flags[1], In[2], Flags[2], In[3], Flags[3], In[4], Flags[4],
					In[5], Flags[5], In[6], Flags[6], In[7], Flags[7], Scalars.OctaveNormalization, Scalars.bGainIsConstant, Scalars.NumOctaves, Scalars.Seed,
					Out[0], Out[1], Out[2], Num);
			}
		}

		// One call; Values[i] holds the elements of input i (one when Flags[i] has bit 0 set), on guarded pages.
		template <int32 Dim>
		std::vector<std::array<float, Dim>> Warp(const std::vector<std::vector<float>>& Values, const uint8* Flags, const FWarpScalars& Scalars, const int32 Num)
		{
			std::vector<TVoxelGuardedArray<float>> In;
			const float* InPointers[Dim + 5];
			for (const std::vector<float>& Input : Values)
			{
				In.push_back(TVoxelGuardedArray<float>::From(Input));
			}
			for (int32 Input = 0; Input < Dim + 5; Input++)
			{
				InPointers[Input] = In[Input].GetData();
			}
			std::vector<TVoxelGuardedArray<float>> Out;
			float* OutPointers[Dim];
			for (int32 Axis = 0; Axis < Dim; Axis++)
			{
				Out.emplace_back(Num);
				OutPointers[Axis] = Out.back().GetData();
			}
			Run<Dim>(GetParam(), InPointers, Flags, Scalars, OutPointers, Num);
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
			uint8 Flags[Dim + 5];
			for (int32 Input = 0; Input < Dim + 5; Input++)
			{
				Values.push_back({Element[Input]});
				Flags[Input] = 1;
			}
			return Warp<Dim>(Values, Flags, Scalars, 1)[0];
		}

		// Through the differential harness, against the reference bit for bit (any NaN matches any NaN).
		template <int32 Dim>
		void CheckAgainstReference(const FWarpScalars& Scalars, const uint32 Seed)
		{
			constexpr int32 NumIn = Dim + 5;
			TVoxelElementwiseCase<float, float, NumIn, Dim> Case;
			Case.Name = std::to_string(Dim) + "D warp, octaves " + std::to_string(Scalars.NumOctaves);
			Case.Generate = [](std::mt19937& Random, const int32 Input)
			{
				if (Random() % 16 == 0)
				{
					return VoxelElementwiseTest::SpecialOrUniform(Random, 1.0f);
				}
				// Positions, Amplitude, FeatureScale, Lacunarity, Gain, WeightedStrength.
				const int32 Role = Input < Dim ? 0 : Input - Dim + 1;
				switch (Role)
				{
				case 0: return VoxelElementwiseTest::Uniform(Random, 500.0f);
				case 1: return VoxelElementwiseTest::Uniform(Random, 10.0f);
				case 2: return 1.0f + std::abs(VoxelElementwiseTest::Uniform(Random, 50.0f));
				case 3: return 1.5f + std::abs(VoxelElementwiseTest::Uniform(Random, 1.0f));
				case 4: return VoxelElementwiseTest::Uniform(Random, 1.0f);
				default: return VoxelElementwiseTest::Uniform(Random, 1.5f);
				}
			};
			Case.Run = [Scalars](const EVoxelKernelTarget Target, const float* const* In, const uint8* Flags, float* const* Out, const int32 Num)
			{
				Run<Dim>(Target, In, Flags, Scalars, Out, Num);
			};
			const ELerpForm Form = LerpFormOf(GetParam());
			Case.Reference = [Form, Scalars](bool, const float* Element, float* Out)
			{
				const auto Expected = WarpReference<Dim>(Form, Element, Scalars);
				std::copy(Expected.begin(), Expected.end(), Out);
			};
			CheckElementwiseKernel(Case, GetParam(), Seed);
		}
	};
}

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
	Near2(WarpOne<2>({10, -20, 4, 8, 2, 0.5f, 1}, {0.0f, 0, 3, 1234}), 9.28046f, -20.06218f);

	// The 3D rows are bit for bit in the unfused variants and in avx2; avx512skx within the same 1e-5.
	const ELerpForm Form = LerpFormOf(GetParam());
	const auto Check3 = [&](const std::array<float, 3>& Actual, const std::array<float, 3>& Unfused, const std::array<float, 3>& Fused)
	{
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
	Check3(WarpOne<3>({10, -20, 30, 5, 100, 2, 0.5f, 0}, {0.0f, 0, 4, 1234}), {10.2288866f, -19.8608704f, 28.4662724f}, {10.2288876f, -19.8608723f, 28.4662724f});
	Check3(WarpOne<3>({10, -20, 30, 5, 100, 2, 0.5f, 1}, {0.0f, 0, 4, 1234}), {10.3701897f, -19.9969387f, 28.5222569f}, {10.3701897f, -19.9969387f, 28.5222569f});

	// Far out on X the displacement is below the coordinate's precision; Y and Z still move.
	const std::array<float, 3> Far = WarpOne<3>({1e10f, 2, 3, 1, 1, 2, 0.5f, 0}, {0.0f, 0, 2, 0});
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
		EXPECT_EQ(std::isnan(Result[0]), Octaves == 2);
		EXPECT_EQ(std::isnan(Result[1]), Octaves == 2);
	}
	// Gain -1 over two octaves: the power sum is 0 and N infinite.
	for (const float Value : WarpOne<2>({3, 4, 1, 1, 2, -1, 0}, Two))
	{
		EXPECT_FALSE(std::isfinite(Value));
	}
}

INSTANTIATE_TEST_SUITE_P(Targets, FDomainWarpKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
