/*
 * Checks the buffer conversion, selection and arithmetic kernels on every target the suite is
 * instantiated for, against scalar rules written next to each case. The broad tests pack a kernel
 * call, a one-element reference and an input generator into a TVoxelElementwiseCase and hand it to
 * CheckElementwiseKernel. The worked-value tests call a target's variant directly and pin results
 * at rounding, overflow, NaN and signed-zero edges, where a mistake shared by kernel and reference
 * could otherwise pass.
 */
#include "Kernels/VoxelBufferConversionUtilitiesKernels.h"
#include "Kernels/VoxelBufferMathUtilitiesKernels.h"
#include "VoxelElementwiseKernelTest.h"
#include "References/VoxelKernelReference.h"

#include <gtest/gtest.h>

using namespace VoxelKernelReference;
using VoxelElementwiseTest::SpecialOrUniform;
using VoxelElementwiseTest::Uniform;

// Expands to two arguments, an input pointer and its flag byte. It picks up Inputs and Flags by
// name, so a lambda using it must name its parameters exactly so.
#define VOXEL_IN(Index) Inputs[Index], Flags[Index]

namespace
{
	// Adds nothing to its base; the separate type gives these tests a suite name of their own to
	// instantiate.
	class FBufferMathKernelTest : public FVoxelKernelTargetTest
	{
	};

	// Values of the conversions: plain, extreme and every special the element types have.
	template <typename T>
	T ConversionInput(std::mt19937& Random)
	{
		if constexpr (std::is_same_v<T, uint8>)
		{
			// Any byte can come up, so BooleanToInt32 also meets values other than 0 and 1.
			return uint8(Random());
		}
		else if constexpr (std::is_integral_v<T>)
		{
			// 16777217 is 2^24 + 1, the first positive integer a float cannot hold, and 2^53 + 1
			// is the same for a double. As an int32 that last entry wraps to 1.
			static const T Extremes[] = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(0), T(-1), T(16777217), T((int64(1) << 53) + 1)};
			if (Random() % 4 == 0)
			{
				// The modulus must equal the number of entries in Extremes.
				return Extremes[Random() % 6];
			}
			const uint64 Bits = (uint64(Random()) << 32) | Random();
			// The arithmetic shift by 0 to 62 keeps the sign and varies the magnitude: at 62 only
			// -2 to 1 remain. An int32 takes the low 32 bits of the result.
			return T(int64(Bits) >> (Random() % 63));
		}
		else if constexpr (std::is_same_v<T, double>)
		{
			// Chosen for narrowing to float: 1e39 overflows, 3.4028235677973366e38 lies halfway
			// between the largest float and 2^128 and so rounds to infinity, 1e-46 rounds to zero,
			// and the last entry is the smallest subnormal float.
			static const double Specials[] = {1e39, -1e39, 3.4028235677973366e38, 1e-46, -0.0, std::numeric_limits<double>::quiet_NaN(), 1e-320, 1.401298464324817e-45};
			if (Random() % 4 == 0)
			{
				return Specials[Random() % 8];
			}
			// The power of two runs from 2^-100 to 2^99. Even 1e6 * 2^99, about 6e35, fits in a
			// float, so overflow is left to the specials.
			return std::uniform_real_distribution<double>(-1e6, 1e6)(Random) * std::pow(2.0, double(int32(Random() % 200) - 100));
		}
		else
		{
			return SpecialOrUniform(Random, 1e6f);
		}
	}

	// Reference is a plain function pointer from which TIn and TOut are deduced. Callers therefore
	// put a unary plus before their lambda; a closure object would not match the parameter.
	template <typename TIn, typename TOut, typename FFunction>
	TVoxelElementwiseCase<TIn, TOut, 1, 1> ConversionCase(const char* Name, const TVoxelKernel<FFunction>& Kernel, TOut (*Reference)(TIn))
	{
		TVoxelElementwiseCase<TIn, TOut, 1, 1> Case;
		Case.Name = Name;
		Case.bHasFlags = false;
		Case.bExactNaN = false;
		// Captured by value, because the returned case outlives this call's parameters.
		Case.Run = [Kernel](const EVoxelKernelTarget Target, const TIn* const* Inputs, const uint8*, TOut* const* Outputs, const int32 Num)
		{
			Kernel.Get(Target)(Inputs[0], Outputs[0], Num);
		};
		// The fused flag is ignored: a conversion has no multiply-add, so one rule serves all
		// targets.
		Case.Reference = [Reference](bool, const TIn* In, TOut* Out) { Out[0] = Reference(In[0]); };
		Case.Generate = [](std::mt19937& Random, int32) { return ConversionInput<TIn>(Random); };
		return Case;
	}
}

TEST_P(FBufferMathKernelTest, ConversionsMatchTheirElementRules)
{
	// Only bit 0 counts: 2 gives 0 and 255 gives 1.
	CheckElementwiseKernel(ConversionCase("BooleanToInt32", VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_BooleanToInt32), +[](uint8 V) { return int32(V & 1); }), GetParam());
	CheckElementwiseKernel(ConversionCase("ByteToInt32", VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_ByteToInt32), +[](uint8 V) { return int32(V); }), GetParam());
	CheckElementwiseKernel(ConversionCase("Int32ToFloat", VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_Int32ToFloat), +[](int32 V) { return float(V); }), GetParam());
	CheckElementwiseKernel(ConversionCase("Int32ToDouble", VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_Int32ToDouble), +[](int32 V) { return double(V); }), GetParam());
	CheckElementwiseKernel(ConversionCase("Int32ToInt64", VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_Int32ToInt64), +[](int32 V) { return int64(V); }), GetParam());
	CheckElementwiseKernel(ConversionCase("Int64ToFloat", VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_Int64ToFloat), +[](int64 V) { return float(V); }), GetParam());
	CheckElementwiseKernel(ConversionCase("Int64ToDouble", VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_Int64ToDouble), +[](int64 V) { return double(V); }), GetParam());
	CheckElementwiseKernel(ConversionCase("FloatToDouble", VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_FloatToDouble), +[](float V) { return double(V); }), GetParam());
	CheckElementwiseKernel(ConversionCase("DoubleToFloat", VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_DoubleToFloat), +[](double V) { return float(V); }), GetParam());
}

TEST_P(FBufferMathKernelTest, ConversionWorkedValues)
{
	const EVoxelKernelTarget Target = GetParam();
	// Floats near 2^60 are 2^37 apart, so 2^60 + 2^36 is a tie and the extra 1 tips it upwards. A
	// double there has a spacing of 256 and would drop the 1, after which the tie would go to
	// even, 2^60.
	const int64 Int64s[] = {(int64(1) << 60) + (int64(1) << 36) + 1, std::numeric_limits<int64>::max(), std::numeric_limits<int64>::min(), (int64(1) << 53) + 1};
	float Floats[4];
	double Doubles[4];
	VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_Int64ToFloat).Get(Target)(Int64s, Floats, 4);
	VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_Int64ToDouble).Get(Target)(Int64s, Doubles, 4);
	EXPECT_EQ(Floats[0], std::ldexp(1.0f, 60) + std::ldexp(1.0f, 37)); // one rounding, not through a double
	EXPECT_EQ(Floats[1], std::ldexp(1.0f, 63));
	EXPECT_EQ(Floats[2], -std::ldexp(1.0f, 63));
	// 2^53 + 1 is halfway between two doubles, and the tie goes to the even one.
	EXPECT_EQ(Doubles[3], std::ldexp(1.0, 53));

	// The first value is the largest float plus a quarter of the float spacing there, 2^104, so it
	// must round down and not overflow.
	const double Wide[] = {std::ldexp(1.0, 128) - std::ldexp(1.0, 104) + std::ldexp(1.0, 102), 1e39, -1e39, 1e-46, -0.0};
	float Narrow[5];
	VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_DoubleToFloat).Get(Target)(Wide, Narrow, 5);
	EXPECT_EQ(Narrow[0], std::numeric_limits<float>::max());
	EXPECT_EQ(Narrow[1], std::numeric_limits<float>::infinity());
	EXPECT_EQ(Narrow[2], -std::numeric_limits<float>::infinity());
	// Compared as bits, since 0.0f == -0.0f would hide a lost sign.
	EXPECT_EQ(BitsOf(Narrow[3]), 0u);
	EXPECT_EQ(BitsOf(Narrow[4]), 0x80000000u);

	const uint8 Bytes[] = {0, 1, 2, 3, 255};
	int32 Ints[5];
	VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_BooleanToInt32).Get(Target)(Bytes, Ints, 5);
	EXPECT_EQ(std::vector<int32>(Ints, Ints + 5), (std::vector<int32>{0, 1, 0, 1, 1}));
	VOXEL_TEST_KERNEL(VoxelBufferConversionUtilities_ByteToInt32).Get(Target)(Bytes, Ints, 5);
	EXPECT_EQ(Ints[4], 255);
}

TEST_P(FBufferMathKernelTest, SelectionsAndArithmeticMatchTheReference)
{
	const EVoxelKernelTarget Target = GetParam();
	const auto Any = [](std::mt19937& Random, int32) { return SpecialOrUniform(Random, 100.0f); };
	{
		TVoxelElementwiseCase<float, float, 2, 1> Case{"Min", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Min).Get(T)(VOXEL_IN(0), VOXEL_IN(1), Outputs[0], Num); },
			[](bool, const float* In, float* Out) { Out[0] = Min(In[0], In[1]); }, Any};
		// A selection returns one of its operands, so even the bits of a NaN are predictable. The
		// setting and the generator carry over to the Max run below.
		Case.bExactNaN = true;
		CheckElementwiseKernel(Case, Target);
		Case.Name = "Max";
		Case.Run = [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Max).Get(T)(VOXEL_IN(0), VOXEL_IN(1), Outputs[0], Num); };
		Case.Reference = [](bool, const float* In, float* Out) { Out[0] = Max(In[0], In[1]); };
		CheckElementwiseKernel(Case, Target);
	}
	{
		TVoxelElementwiseCase<float, float, 8, 1> Case{"Min8", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
			{
				VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Min8).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), VOXEL_IN(3), VOXEL_IN(4), VOXEL_IN(5), VOXEL_IN(6), VOXEL_IN(7), Outputs[0], Num);
			},
			[](bool, const float* In, float* Out)
			{
				// The fold starts at the last input and keeps the running value as second operand.
				// Since a NaN second operand is returned, a NaN in In[7] survives to the end,
				// while an earlier one is passed over; folding forwards would change both.
				float M = In[7];
				for (int32 K = 6; K >= 0; K--)
				{
					M = Min(In[K], M);
				}
				Out[0] = M;
			}, Any};
		Case.bExactNaN = true;
		CheckElementwiseKernel(Case, Target);
		Case.Name = "Max8";
		Case.Run = [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
		{
			VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Max8).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), VOXEL_IN(3), VOXEL_IN(4), VOXEL_IN(5), VOXEL_IN(6), VOXEL_IN(7), Outputs[0], Num);
		};
		Case.Reference = [](bool, const float* In, float* Out)
		{
			float M = In[7];
			for (int32 K = 6; K >= 0; K--)
			{
				M = Max(In[K], M);
			}
			Out[0] = M;
		};
		CheckElementwiseKernel(Case, Target);
	}
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 2, 1>{"Add_Float", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Add_Float).Get(T)(VOXEL_IN(0), VOXEL_IN(1), Outputs[0], Num); },
		[](bool, const float* In, float* Out) { Out[0] = In[0] + In[1]; }, Any}, Target);
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 2, 1>{"Multiply", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Multiply).Get(T)(VOXEL_IN(0), VOXEL_IN(1), Outputs[0], Num); },
		[](bool, const float* In, float* Out) { Out[0] = In[0] * In[1]; }, Any}, Target);
	CheckElementwiseKernel(TVoxelElementwiseCase<double, double, 2, 1>{"Add_Double", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Add_Double).Get(T)(VOXEL_IN(0), VOXEL_IN(1), Outputs[0], Num); },
		[](bool, const double* In, double* Out) { Out[0] = In[0] + In[1]; }, [](std::mt19937& Random, int32) { return ConversionInput<double>(Random); }}, Target);
	// A comparison with NaN is false, so such elements give 0.
	CheckElementwiseKernel(TVoxelElementwiseCase<float, uint8, 2, 1>{"Less", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Less).Get(T)(VOXEL_IN(0), VOXEL_IN(1), Outputs[0], Num); },
		[](bool, const float* In, uint8* Out) { Out[0] = In[0] < In[1] ? 1 : 0; }, Any}, Target);
	// An exponent field of all ones means infinity or NaN. A quarter of the inputs are forced into
	// that form, with random sign and mantissa.
	TVoxelElementwiseCase<float, uint8, 1, 1> IsFinite{"IsFinite", [](auto T, auto Inputs, auto, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_IsFinite).Get(T)(Inputs[0], Outputs[0], Num); },
		[](bool, const float* In, uint8* Out) { Out[0] = (uint32(BitsOf(In[0])) & 0x7F800000u) != 0x7F800000u; },
		[](std::mt19937& Random, int32) { return Random() % 4 == 0 ? FromBits(0x7F800000u | (Random() & 0x807FFFFFu)) : SpecialOrUniform(Random, 10.0f); }};
	IsFinite.bHasFlags = false;
	CheckElementwiseKernel(IsFinite, Target);
	// Blends In[0] towards In[2]'s share of In[1]: 2 and 6 at 0.25 give 1.5 + 1.5 = 3. Only the
	// In[1] * In[2] product joins the fused step; the other product is rounded first on every
	// target.
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 3, 1>{"Alpha", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Alpha).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Outputs[0], Num); },
		[](bool bFused, const float* In, float* Out) { Out[0] = Fma(bFused, In[1], In[2], In[0] * (1.0f - In[2])); }, Any}, Target);
}

TEST_P(FBufferMathKernelTest, SelectionWorkedValues)
{
	const EVoxelKernelTarget Target = GetParam();
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	struct FRow
	{
		float A;
		float B;
		uint32 MinBits;
		uint32 MaxBits;
	};
	const FRow Rows[] = {
		{NaN, 1.0f, 0x3F800000u, 0x3F800000u}, // a NaN first operand yields the second
		{1.0f, NaN, 0x7FC00000u, 0x7FC00000u}, // a NaN second operand is returned as it is
		{0.0f, -0.0f, 0x80000000u, 0x80000000u}, // ties go to the second operand
		{-0.0f, 0.0f, 0u, 0u},
	};
	for (const FRow& Row : Rows)
	{
		float Min = 0, Max = 0;
		// Flag 1 marks an input as constant, so a pointer to a single float is enough.
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Min).Get(Target)(&Row.A, 1, &Row.B, 1, &Min, 1);
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Max).Get(Target)(&Row.A, 1, &Row.B, 1, &Max, 1);
		EXPECT_EQ(BitsOf(Min), Row.MinBits) << Row.A << " " << Row.B;
		EXPECT_EQ(BitsOf(Max), Row.MaxBits) << Row.A << " " << Row.B;
	}

	const auto Min8 = [&](const std::vector<float>& In)
	{
		float Out = 0;
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Min8).Get(Target)(&In[0], 1, &In[1], 1, &In[2], 1, &In[3], 1, &In[4], 1, &In[5], 1, &In[6], 1, &In[7], 1, &Out, 1);
		return Out;
	};
	EXPECT_EQ(Min8({NaN, 1, 2, 3, 4, 5, 6, 7}), 1.0f); // NaNs before the last input are passed over
	EXPECT_TRUE(std::isnan(Min8({1, 2, 3, 4, 5, 6, 7, NaN}))); // a NaN last input wins
	// Traced from the end: 9 is kept past three NaNs, 5 replaces it, and the three leading NaNs
	// are passed over.
	EXPECT_EQ(Min8({NaN, NaN, NaN, 5, NaN, NaN, NaN, 9}), 5.0f);
	// All inputs compare equal, so each tie keeps the second operand and the sign of the last zero
	// decides the result.
	EXPECT_EQ(BitsOf(Min8({-0.0f, 0, 0, 0, 0, 0, 0, 0})), 0u);
	EXPECT_EQ(BitsOf(Min8({0, 0, 0, 0, 0, 0, 0, -0.0f})), 0x80000000u);
}

// Runs every TEST_P above once per target, with KernelTargetName supplying the test name suffix.
INSTANTIATE_TEST_SUITE_P(Targets, FBufferMathKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
