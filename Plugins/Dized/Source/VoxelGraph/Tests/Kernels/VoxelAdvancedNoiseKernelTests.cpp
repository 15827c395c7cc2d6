#include "Kernels/VoxelNodeAdvancedNoiseKernels.h"
#include "VoxelElementwiseKernelTest.h"
#include "Kernels/VoxelKernelDispatch.h"
#include "References/VoxelLayeredNoiseReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using VoxelKernels::FOctave;

VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelNode_AdvancedNoise)

using VoxelLayeredNoiseReference::LayeredReference;

namespace
{
	// An octave of a test: its type, and its strength, one value or one per element.
	struct FTestOctave
	{
		int32 Type;
		bool bConstant;
		float Strength;
	};

	class FAdvancedNoiseKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// One call of the target's variant on the caller's arrays: In[i] with flag Flags[i]; Strengths[o] holds
		// octave o's per-element strengths (unread for a constant octave).
		template <int32 Dim>
		static void Run(const EVoxelKernelTarget Target, const float* const* In, const uint8* Flags, const std::vector<FTestOctave>& Octaves,
			const float* const* Strengths, const int32 NumOctaves, const int32 Seed, float* Out, const int32 Num)
		{
			std::vector<FOctave> Records;
			for (size_t Octave = 0; Octave < Octaves.size(); Octave++)
			{
				const FTestOctave& O = Octaves[Octave];
				Records.push_back(FOctave{O.Type, uint8(O.bConstant ? 1 : 2), O.bConstant ? O.Strength : 0.0f, O.bConstant ? nullptr : Strengths[Octave]});
			}
			// With no octave to run the array is not read: it ends where an inaccessible page begins.
			TVoxelGuardedArray<FOctave> OctaveArray = TVoxelGuardedArray<FOctave>::From(Records);
			if constexpr (Dim == 2)
			{
				VOXEL_TEST_KERNEL(VoxelNode_AdvancedNoise2D).Get(Target)(In[0], Flags[0], In[1], Flags[1], In[2], Flags[2], In[3], Flags[3], In[4], Flags[4],
					In[5], Flags[5], In[6], Flags[6], OctaveArray.GetData(), NumOctaves, Seed, Out, Num);
			}
			else
			{
				VOXEL_TEST_KERNEL(VoxelNode_AdvancedNoise3D).Get(Target)(In[0], Flags[0], In[1], Flags[1], In[2], Flags[2], In[3], Flags[3], In[4], Flags[4],
					In[5], Flags[5], In[6], Flags[6], In[7], Flags[7], OctaveArray.GetData(), NumOctaves, Seed, Out, Num);
			}
		}

		// One call. Values[i] holds the elements of input i (one when Flags[i] has bit 0 set); the octaves'
		// per-element strengths are Num floats each. Everything sits on guarded pages.
		template <int32 Dim>
		std::vector<float> Noise(const EVoxelKernelTarget Target, const std::vector<std::vector<float>>& Values, const uint8* Flags,
			const std::vector<FTestOctave>& Octaves, const std::vector<std::vector<float>>& Strengths, const int32 NumOctaves, const int32 Seed, const int32 Num)
		{
			std::vector<TVoxelGuardedArray<float>> In;
			std::vector<const float*> InPointers;
			for (const std::vector<float>& Input : Values)
			{
				In.push_back(TVoxelGuardedArray<float>::From(Input));
				InPointers.push_back(In.back().GetData());
			}
			std::vector<std::unique_ptr<TVoxelGuardedArray<float>>> StrengthArrays;
			std::vector<const float*> StrengthPointers(Octaves.size(), nullptr);
			for (size_t Octave = 0; Octave < Octaves.size(); Octave++)
			{
				if (!Octaves[Octave].bConstant)
				{
					StrengthArrays.push_back(std::make_unique<TVoxelGuardedArray<float>>(TVoxelGuardedArray<float>::From(Strengths[Octave])));
					StrengthPointers[Octave] = StrengthArrays.back()->GetData();
				}
			}
			TVoxelGuardedArray<float> Out(Num);
			Run<Dim>(Target, InPointers.data(), Flags, Octaves, StrengthPointers.data(), NumOctaves, Seed, Out.GetData(), Num);
			return std::vector<float>(Out.GetData(), Out.GetData() + Out.Num());
		}

		// One element, every input constant, every strength constant.
		template <int32 Dim>
		float NoiseOne(const std::array<float, Dim + 5>& Element, const std::vector<FTestOctave>& Octaves, const int32 Seed, const EVoxelKernelTarget Target)
		{
			std::vector<std::vector<float>> Values;
			uint8 Flags[Dim + 5];
			for (int32 Input = 0; Input < Dim + 5; Input++)
			{
				Values.push_back({Element[Input]});
				Flags[Input] = 1;
			}
			return Noise<Dim>(Target, Values, Flags, Octaves, std::vector<std::vector<float>>(Octaves.size()), int32(Octaves.size()), Seed, 1)[0];
		}

		template <int32 Dim>
		float NoiseOne(const std::array<float, Dim + 5>& Element, const std::vector<FTestOctave>& Octaves, const int32 Seed)
		{
			return NoiseOne<Dim>(Element, Octaves, Seed, GetParam());
		}

		// Through the differential harness, against the reference bit for bit (any NaN matches any NaN). The
		// NumVarying per-element strengths, in octave order, are inputs after the pins that are never constant.
		template <int32 Dim, int32 NumVarying>
		void CheckAgainstReference(const std::vector<FTestOctave>& Octaves, const int32 NumOctaves, const int32 Seed, const uint32 RandomSeed)
		{
			constexpr int32 NumPins = Dim + 5;
			constexpr int32 NumIn = NumPins + NumVarying;
			ASSERT_EQ(std::count_if(Octaves.begin(), Octaves.end(), [](const FTestOctave& Octave) { return !Octave.bConstant; }), NumVarying);
			TVoxelElementwiseCase<float, float, NumIn, 1> Case;
			Case.Name = std::to_string(Dim) + "D, " + std::to_string(NumOctaves) + " octaves";
			Case.VaryingOnly = ((1u << NumIn) - 1) & ~((1u << NumPins) - 1);
			Case.Generate = [](std::mt19937& Random, const int32 Input)
			{
				if (Input >= NumPins)
				{
					return Random() % 8 == 0 ? VoxelElementwiseTest::SpecialOrUniform(Random, 2.0f) : VoxelElementwiseTest::Uniform(Random, 2.0f);
				}
				if (Random() % 16 == 0)
				{
					return VoxelElementwiseTest::SpecialOrUniform(Random, 4.0f);
				}
				// Positions, Amplitude, FeatureScale, Lacunarity, Gain, CellularJitter.
				const int32 Role = Input < Dim ? 0 : Input - Dim + 1;
				switch (Role)
				{
				case 0: return VoxelElementwiseTest::Uniform(Random, 60.0f);
				case 1: return VoxelElementwiseTest::Uniform(Random, 3.0f);
				case 2: return 0.5f + std::abs(VoxelElementwiseTest::Uniform(Random, 8.0f));
				case 3: return 1.5f + std::abs(VoxelElementwiseTest::Uniform(Random, 1.0f));
				case 4: return VoxelElementwiseTest::Uniform(Random, 1.0f);
				default: return std::abs(VoxelElementwiseTest::Uniform(Random, 1.5f));
				}
			};
			// Octave o's strength input, or -1 for a constant octave.
			std::vector<int32> StrengthInputs;
			for (int32 Next = NumPins; const FTestOctave& Octave : Octaves)
			{
				StrengthInputs.push_back(Octave.bConstant ? -1 : Next++);
			}
			Case.Run = [Octaves, StrengthInputs, NumOctaves, Seed](const EVoxelKernelTarget Target, const float* const* In, const uint8* Flags, float* const* Out, const int32 Num)
			{
				std::vector<const float*> Strengths;
				for (const int32 Input : StrengthInputs)
				{
					Strengths.push_back(Input < 0 ? nullptr : In[Input]);
				}
				Run<Dim>(Target, In, Flags, Octaves, Strengths.data(), NumOctaves, Seed, Out[0], Num);
			};
			Case.Reference = [Octaves, StrengthInputs, NumOctaves, Seed](const bool bFused, const float* Element, float* Out)
			{
				std::vector<int32> Types;
				std::vector<float> ElementStrengths;
				for (size_t Octave = 0; Octave < Octaves.size(); Octave++)
				{
					Types.push_back(Octaves[Octave].Type);
					ElementStrengths.push_back(StrengthInputs[Octave] < 0 ? Octaves[Octave].Strength : Element[StrengthInputs[Octave]]);
				}
				Out[0] = LayeredReference<Dim>(bFused, Element, Types, ElementStrengths, NumOctaves, Seed);
			};
			CheckElementwiseKernel(Case, GetParam(), RandomSeed);
		}
	};

	const std::vector<FTestOctave> EveryType = {{0, true, 1.0f}, {1, false, 0.0f}, {2, true, -0.5f}, {3, false, 0.0f}, {4, true, 2.0f}, {5, false, 0.0f},
		{6, true, 0.25f}, {7, false, 0.0f}, {8, true, 1.0f}, {9, false, 0.0f}, {10, true, 0.0f}, {11, false, 0.0f}};
}

TEST_P(FAdvancedNoiseKernelTest, MatchesTheReference)
{
	CheckAgainstReference<2, 6>(EveryType, 12, 1337, 1);
	CheckAgainstReference<3, 6>(EveryType, 12, -7, 2);
	const std::vector<FTestOctave> Few = {{5, false, 0.0f}, {9, true, -2.0f}, {7, true, 0.0f}};
	CheckAgainstReference<2, 1>(Few, 3, 0, 3);
	CheckAgainstReference<3, 1>(Few, 3, 12345, 4);
}

TEST_P(FAdvancedNoiseKernelTest, WorkedValues)
{
	// Whole-kernel rows of the unfused variants, bit for bit; the fused ones agree to within rounding.
	const float Rows[] = {
		NoiseOne<2>({10.5f, -3.25f, 1, 4, 2, 0.5f, 1}, {{0, true, 1}, {10, true, 0.5f}, {8, true, 0.25f}}, 0),
		NoiseOne<2>({1.3f, -2.7f, 2, 1, 2, 0.5f, 1}, {{9, true, 1}}, 5),
		NoiseOne<2>({7, 3, -1.5f, 3, 2.5f, 0.6f, 0.75f}, {{3, true, 1}, {4, true, -0.5f}, {5, true, 0.25f}, {11, true, 2}}, -7),
		NoiseOne<3>({1.5f, 2.25f, -3.75f, 1, 2, 2, 0.5f, 0.8f}, {{3, true, 1}, {2, true, 0.5f}, {7, true, 0.25f}}, 12345),
		NoiseOne<3>({-20, 5.5f, 0.125f, 3, 10, 1.75f, -0.5f, 1}, {{6, true, 1}, {9, true, 1}, {1, true, 1}, {4, true, 1}, {11, true, 1}}, 0),
	};
	const uint32 Expected[] = {0x3c6b30ba, 0xbf50558c, 0xbf210c07, 0xbc15bf6e, 0x3e7a9d2b};
	for (int32 Row = 0; Row < 5; Row++)
	{
		if (IsFused())
		{
			EXPECT_NEAR(Rows[Row], VoxelNoiseReference::FromBits(Expected[Row]), 1e-7f) << Row;
		}
		else
		{
			EXPECT_EQ(BitsOf(Rows[Row]), Expected[Row]) << Row;
		}
	}

	// One octave of each type at (1.25, -2.5), seed 1337: the fused variants give exactly these floats;
	// billowy and ridged differ in more than their sign, as 1 - |n| rounds before the doubling.
	const float Fused2D[] = {0.339471608f, -0.321056783f, 0.321056843f, 0.392270058f, -0.215459883f, 0.215459824f,
		0.649449289f, 0.298898578f, -0.298898578f, 0.266574293f, -0.466851413f, 0.466851473f};
	const float Fused3D[] = {-0.0749273f, -0.850145f, 0.850145f, 0.116346f, 0.232692f, -0.232692f,
		-0.114704f, -0.770592f, 0.770591f, -0.217708f, -0.564585f, 0.564585f};
	for (int32 Type = 0; Type < 12; Type++)
	{
		const float Value2D = NoiseOne<2>({1.25f, -2.5f, 1, 1, 2, 0.5f, 1}, {{Type, true, 1}}, 1337);
		if (IsFused())
		{
			EXPECT_EQ(Value2D, Fused2D[Type]) << Type;
		}
		else
		{
			EXPECT_NEAR(Value2D, Fused2D[Type], 1e-6f) << Type;
		}
		EXPECT_NEAR(NoiseOne<3>({1.25f, -2.5f, 3.75f, 1, 1, 2, 0.5f, 1}, {{Type, true, 1}}, 1337), Fused3D[Type], 1.5e-6f) << Type;
	}
	const float Four = NoiseOne<2>({1.25f, -2.5f, 2, 4, 2, 0.5f, 1}, {{0, true, 1}, {3, true, 0.5f}, {6, true, 0.25f}, {9, true, 0.125f}}, 1337);
	if (IsFused())
	{
		EXPECT_EQ(Four, 0.114240587f);
	}
	else
	{
		EXPECT_NEAR(Four, 0.114240587f, 1e-7f);
	}
	// The second octave at twice the position, seed 1386667064 and weight 0.5.
	EXPECT_NEAR((NoiseOne<3>({1.25f, -2.5f, 3.75f, 1, 1, 2, 0.5f, 1}, {{0, true, 1}, {6, true, 1}}, 1337)), -0.0888432f, 1.5e-6f);
}

TEST_P(FAdvancedNoiseKernelTest, EdgeCases)
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	// No octave: 0 * Amplitude, and the octave array (on a guard page here) is not read.
	for (const int32 NumOctaves : {0, -3})
	{
		const std::vector<std::vector<float>> Values = {{1.0f}, {2.0f}, {3.0f}, {-4.0f}, {1.0f}, {2.0f}, {0.5f}, {1.0f}};
		const uint8 Flags[] = {1, 1, 1, 1, 1, 1, 1, 1};
		const std::vector<float> Out = Noise<3>(GetParam(), Values, Flags, {}, {}, NumOctaves, 0, 1);
		EXPECT_EQ(BitsOf(Out[0]), BitsOf(-0.0f));
		const std::vector<std::vector<float>> Values2D = {{1.0f}, {2.0f}, {NaN}, {1.0f}, {2.0f}, {0.5f}, {1.0f}};
		EXPECT_TRUE(std::isnan((Noise<2>(GetParam(), Values2D, Flags, {}, {}, NumOctaves, 0, 1)[0])));
	}
	// At (0.5, 0.5) without jitter the nearest feature point is a lattice corner, for every seed.
	for (const int32 Seed : {0, 1, -99, 123456})
	{
		EXPECT_EQ((NoiseOne<2>({0.5f, 0.5f, 1, 1, 2, 0.5f, 0}, {{3, true, 1}}, Seed)), 0.70710677f) << Seed;
		EXPECT_EQ((NoiseOne<3>({0.5f, 0.5f, 0.5f, 1, 1, 2, 0.5f, 0}, {{3, true, 1}}, Seed)), 0.3660254f) << Seed;
		EXPECT_EQ((NoiseOne<3>({2, -3, 4, 1, 1, 2, 0.5f, 0}, {{3, true, 1}}, Seed)), -0.5f) << Seed;
	}
	// At the origin simplex is 0 in every octave: smooth 0, billowy -1, ridged 1.
	EXPECT_EQ((NoiseOne<2>({0, 0, 1, 1, 2, 0.5f, 1}, {{6, true, 1}, {6, true, 1}}, 42)), 0.0f);
	EXPECT_EQ((NoiseOne<2>({0, 0, 1, 1, 2, 0.5f, 1}, {{7, true, 1}}, 42)), -1.0f);
	EXPECT_EQ((NoiseOne<2>({0, 0, 1, 1, 2, 0.5f, 1}, {{8, true, 1}}, 42)), 1.0f);
	// A strength of -2 negates one octave; the weight counts its magnitude.
	const float Positive = NoiseOne<3>({1.7f, 0.2f, -5, 1.5f, 3, 2, 0.5f, 1}, {{9, true, 1}}, 8);
	EXPECT_EQ((NoiseOne<3>({1.7f, 0.2f, -5, 1.5f, 3, 2, 0.5f, 1}, {{9, true, -2}}, 8)), -Positive);
	// A zero FeatureScale voids every base: all octaves are dropped and the result is 0 * Amplitude.
	EXPECT_EQ((NoiseOne<3>({1, 2, 3, 2, 0, 2, 0.5f, 1}, {{0, true, 1}, {3, true, 1}, {6, true, 1}, {9, true, 1}}, 3)), 0.0f);
	EXPECT_EQ((NoiseOne<2>({1, 2, 2, 0, 2, 0.5f, 1}, {{0, true, 1}, {3, true, 1}, {6, true, 1}, {9, true, 1}}, 3)), 0.0f);
	// All strengths 0: a zero total, divided by 1.
	EXPECT_EQ((NoiseOne<2>({1, 2, 2, 1, 2, 0.5f, 1}, {{0, true, 0}, {5, true, 0}}, 3)), 0.0f);
	// A Gain of 0 leaves the first octave alone.
	const float First = NoiseOne<2>({3.3f, -1, 1, 2, 2, 0.0f, 1}, {{2, true, 0.5f}}, 77);
	EXPECT_EQ((NoiseOne<2>({3.3f, -1, 1, 2, 2, 0.0f, 1}, {{2, true, 0.5f}, {10, true, 1}}, 77)), First);
}

// Each level runs its variant: the cached level of this kernel file set by hand, the entry point's result
// compared with each variant's on points where the fused and unfused ones differ.
TEST(AdvancedNoiseKernelLevelTest, EachLevelRunsItsVariant)
{
	if (GetMachineKernelLevel() < VoxelKernels::LevelAvx512Skx)
	{
		KAVRI_SKIP_WITHOUT_CPU_FEATURES(GetKernelTargetInfo(EVoxelKernelTarget::Avx512Skx).Features) << ", which the avx512skx variant needs: every level's variant is run";
	}
	std::atomic<int32>& Level = VOXEL_KERNEL_FILE_LEVEL(VoxelNode_AdvancedNoise);
	const int32 Saved = Level.load();
	const std::vector<float> X = {10.5f, 7.0f, 1.3f}, Y = {-3.25f, 3.0f, -2.7f}, Z = {0.5f, -1.5f, 2.0f};
	const float One = 1.0f, Scale = 3.0f, Lacunarity = 2.0f, Gain = 0.6f;
	const FOctave Octaves[] = {{0, 1, 1.0f, nullptr}, {4, 1, -0.5f, nullptr}, {11, 1, 2.0f, nullptr}};
	const auto Run = [&](decltype(VoxelNode_AdvancedNoise3D)* Kernel)
	{
		std::vector<float> Out(3);
		Kernel(X.data(), 0, Y.data(), 0, Z.data(), 0, &One, 1, &Scale, 1, &Lacunarity, 1, &Gain, 1, &One, 1, Octaves, 3, -7, Out.data(), 3);
		return Out;
	};
	const std::vector<float> Unfused = Run(VoxelNode_AdvancedNoise3D_avx);
	ASSERT_EQ(Unfused, Run(VoxelNode_AdvancedNoise3D_sse4));
	ASSERT_NE(Unfused, Run(VoxelNode_AdvancedNoise3D_avx2));
	const struct
	{
		int32 Level;
		decltype(VoxelNode_AdvancedNoise3D)* Variant;
	} Cases[] = {{9, VoxelNode_AdvancedNoise3D_avx512skx}, {8, VoxelNode_AdvancedNoise3D_avx512skx}, {7, VoxelNode_AdvancedNoise3D_avx512skx},
		{6, VoxelNode_AdvancedNoise3D_avx2}, {5, VoxelNode_AdvancedNoise3D_avx2}, {4, VoxelNode_AdvancedNoise3D_avx2},
		{3, VoxelNode_AdvancedNoise3D_avx}, {2, VoxelNode_AdvancedNoise3D_sse4}};
	for (const auto& Case : Cases)
	{
		Level.store(Case.Level);
		EXPECT_EQ(Run(VoxelNode_AdvancedNoise3D), Run(Case.Variant)) << Case.Level;
		// A cached level is kept: the entry point does not probe again.
		EXPECT_EQ(Level.load(), Case.Level);
	}
	Level.store(Saved);
}

INSTANTIATE_TEST_SUITE_P(Targets, FAdvancedNoiseKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
