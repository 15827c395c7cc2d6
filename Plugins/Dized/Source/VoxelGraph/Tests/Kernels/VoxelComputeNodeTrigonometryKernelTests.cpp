/*
 * Checks the trigonometric, power, root, fraction and pi kernels against scalar references, fixed
 * bit patterns and error bounds. The case tables pair a one-input kernel with a reference function
 * and an input generator, and the element-wise tests feed those rows to the shared checker. The
 * worked-value and accuracy tests go through the fixture's Call and CallMany instead, which run
 * the kernel for the target that GetParam() names. Float references take a flag saying whether the
 * target fuses multiply and add, because that changes the last bits of some results. The last test
 * stands apart: it changes the process-wide dispatch levels of two kernel files and must put them
 * back.
 */
#include "Kernels/VoxelComputeNodeRoundingKernels.h"
#include "Kernels/VoxelComputeNodeTrigonometryKernels.h"
#include "VoxelComputeNodeKernelTest.h"
#include "Kernels/VoxelKernelDispatch.h"
#include "References/VoxelKernelReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The dispatch test at the end reads these two file levels through VOXEL_KERNEL_FILE_LEVEL, so the
// names here and there must agree.
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelComputeNodeTrigonometry)
VOXEL_DECLARE_KERNEL_FILE_LEVEL(VoxelComputeNodeRounding)

using VoxelKernelReference::FromBits;
namespace Reference = VoxelKernelReference;

namespace
{
	typedef TVoxelKernel<FComputeNodeKernel> FKernel;

	const float Infinity = std::numeric_limits<float>::infinity();
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	// The single-precision constants, and the double kernels' widened copies.
	const float HalfPi = FromBits(0x3FC90FDB);
	// Exactly twice HalfPi, as the two patterns differ by one exponent step. Both lie slightly
	// above the true values, Pi by about 8.7e-8, which is why several expected results below are
	// not those of the real functions.
	const float Pi = FromBits(0x40490FDB);
	// 180 times this is about 3.14159263, which rounds in single precision to Pi itself, so the
	// degree kernels reach the same fixed points as the radian ones. In double nothing rounds up,
	// and the product stays about 2.4e-8 short of pi.
	const float RadiansPerDegree = FromBits(0x3C8EFA35);
	// As a number 57.2957763671875, a little below the true 57.29577951.
	const float DegreesPerRadian = FromBits(0x42652EE0);

	// Lets a table give an expected float by value while the comparison stays on bits. The cast
	// gives the uint32 type of the Expected columns.
	uint32 BitsOf32(const float Value)
	{
		return uint32(BitsOf(Value));
	}

	// The test parameter is the kernel target. Both helpers pass it to Kernel.Get, so a test body
	// written once runs against whichever target the suite was instantiated with.
	class FTrigonometryKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// Element 0 of one call with every input constant.
		template <typename T>
		T Call(const FKernel& Kernel, const T A, const T B = T(0)) const
		{
			// A value that no table expects, so a kernel that leaves the output unwritten fails
			// the comparison rather than matching by accident.
			T Out = T(-12345);
			// The flag 1 marks a constant input and 0, as in CallMany, an array with one value per
			// element. One-input kernels receive the same two-entry list, with B in the second
			// place.
			const FVoxelInputBuffer Inputs[] = {{&A, 1}, {&B, 1}};
			void* const Outputs[] = {&Out};
			Kernel.Get(GetParam())(Inputs, Outputs, 1);
			return Out;
		}

		// Every element of Values through the kernel in one call (B constant for two-input kernels).
		template <typename T>
		std::vector<T> CallMany(const FKernel& Kernel, const std::vector<T>& Values, const T B = T(0)) const
		{
			// Input and output are separate arrays here. The in-place test depends on that, since
			// it takes this result as the one to match.
			const TVoxelGuardedArray<T> In = TVoxelGuardedArray<T>::From(Values);
			TVoxelGuardedArray<T> Out(int32(Values.size()));
			const FVoxelInputBuffer Inputs[] = {{In.GetData(), 0}, {&B, 1}};
			void* const Outputs[] = {Out.GetData()};
			Kernel.Get(GetParam())(Inputs, Outputs, Out.Num());
			return std::vector<T>(Out.GetData(), Out.GetData() + Out.Num());
		}
	};

	// Ordinary angles, a few far ones, and the special values.
	float Angle(std::mt19937& Random, int32)
	{
		// One draw in 16 uses the range up to 1e6, where the range reduction is under strain; the
		// rest stay within 10, a few turns around the circle. The unnamed int32 is there to fit
		// the generator signature, which also passes the index of the input.
		return Random() % 16 == 0 ? SpecialOrUniform(Random, 1e6f) : SpecialOrUniform(Random, 10.0f);
	}

	// Mostly within 1.2, so that values fall on both sides of 1: there the arc sine leaves its
	// domain and the arc tangent starts reflecting its argument. One draw in four reaches out to
	// 1e3.
	float Ratio(std::mt19937& Random, int32)
	{
		return Random() % 4 == 0 ? SpecialOrUniform(Random, 1e3f) : SpecialOrUniform(Random, 1.2f);
	}

	// Adds a relative offset of up to 999e-12, far below the spacing of floats, so the result
	// usually has bits that a float cannot hold: 1 with a draw of 500 becomes 1.0000000005.
	// Without it each input would be an exact float, and a kernel that narrowed its input to
	// single precision would go unnoticed. Zeros, infinities and NaN come through as they are.
	double Widen(std::mt19937& Random, const float Value)
	{
		return double(Value) * (1.0 + 1e-12 * double(Random() % 1000));
	}

	// The float generator draws first and Widen draws once more, so one double uses up at least
	// one more random number than one float.
	double AngleDouble(std::mt19937& Random, const int32 Input)
	{
		return Widen(Random, Angle(Random, Input));
	}

	double RatioDouble(std::mt19937& Random, const int32 Input)
	{
		return Widen(Random, Ratio(Random, Input));
	}

	// The compute nodes' cosine and arc tangent sets.
	float Sine(const bool bFused, const float V)
	{
		return Reference::Sin(bFused, V, Reference::UnbiasedCosineCoefficients);
	}

	// The reference computes sine and cosine together; the sine half is dropped. The coefficient
	// set is the same one that Sine passes.
	float Cosine(const bool bFused, const float V)
	{
		float S, C;
		Reference::SinCos(bFused, V, S, C, Reference::UnbiasedCosineCoefficients);
		return C;
	}

	float Arctangent(const bool bFused, const float V)
	{
		return Reference::Atan(bFused, V, Reference::UnbiasedArcTangentCoefficients);
	}

	// Y comes before X, as in std::atan2 and in the input order of the kernel. The worked rows
	// rely on it: (1, 0) gives +pi/2.
	float Arctangent2(const bool bFused, const float Y, const float X)
	{
		return Reference::Atan2(bFused, Y, X, Reference::UnbiasedArcTangentCoefficients);
	}

	float Arcsine(const bool bFused, const float V)
	{
		return Reference::Asin(bFused, V, Reference::UnbiasedArcSineCoefficients);
	}

	// Takes the arc sine coefficients, as Arcsine does, so a change to that set moves both
	// references.
	float Arccosine(const bool bFused, const float V)
	{
		return Reference::Acos(bFused, V, Reference::UnbiasedArcSineCoefficients);
	}

	// One row of the float table. Reference gets the fused flag and a pointer to the inputs of a
	// single element. Generate is a plain function pointer, so a lambda with captures would not
	// fit, while Reference may capture constants such as D and R.
	struct FFloatCase
	{
		const char* Name;
		FKernel Kernel;
		std::function<float(bool, const float*)> Reference;
		float (*Generate)(std::mt19937&, int32);
	};

	// The double counterpart has no fused flag: its references call the standard library, whose
	// result does not depend on the target under test. The test that uses these rows adds the
	// missing parameter with a small adapter.
	struct FDoubleCase
	{
		const char* Name;
		FKernel Kernel;
		std::function<double(const double*)> Reference;
		double (*Generate)(std::mt19937&, int32);
	};

// Pastes the argument onto the common prefix, so Sin_Float becomes
// VoxelNode_VoxelComputeNode_Sin_Float. It therefore needs the literal kernel name, not a variable
// holding it.
#define TRIG_KERNEL(Name) VOXEL_TEST_KERNEL(VoxelNode_VoxelComputeNode_##Name)

	// In the degree rows the place of the factor matters. Angles are multiplied by D before the
	// function and results by R after it, both in single precision, so the product is rounded once
	// on its own. Folding the factor into the function would change the last bits and break the
	// exact comparison.
	std::vector<FFloatCase> FloatCases1()
	{
		const float D = RadiansPerDegree;
		const float R = DegreesPerRadian;
		return {
			{"Sin_Float", TRIG_KERNEL(Sin_Float), [](bool F, const float* In) { return Sine(F, In[0]); }, Angle},
			{"SinDegrees_Float", TRIG_KERNEL(SinDegrees_Float), [D](bool F, const float* In) { return Sine(F, In[0] * D); }, Angle},
			{"Cos_Float", TRIG_KERNEL(Cos_Float), [](bool F, const float* In) { return Cosine(F, In[0]); }, Angle},
			{"CosDegrees_Float", TRIG_KERNEL(CosDegrees_Float), [D](bool F, const float* In) { return Cosine(F, In[0] * D); }, Angle},
			{"Tan_Float", TRIG_KERNEL(Tan_Float), [](bool F, const float* In) { return Reference::Tan(F, In[0]); }, Angle},
			{"TanDegrees_Float", TRIG_KERNEL(TanDegrees_Float), [D](bool F, const float* In) { return Reference::Tan(F, In[0] * D); }, Angle},
			{"DegreesToRadians_Float", TRIG_KERNEL(DegreesToRadians_Float), [D](bool, const float* In) { return In[0] * D; }, Angle},
			{"RadiansToDegrees_Float", TRIG_KERNEL(RadiansToDegrees_Float), [R](bool, const float* In) { return In[0] * R; }, Angle},
			{"Asin_Float", TRIG_KERNEL(Asin_Float), [](bool F, const float* In) { return Arcsine(F, In[0]); }, Ratio},
			{"AsinDegrees_Float", TRIG_KERNEL(AsinDegrees_Float), [R](bool F, const float* In) { return Arcsine(F, In[0]) * R; }, Ratio},
			{"Acos_Float", TRIG_KERNEL(Acos_Float), [](bool F, const float* In) { return Arccosine(F, In[0]); }, Ratio},
			{"AcosDegrees_Float", TRIG_KERNEL(AcosDegrees_Float), [R](bool F, const float* In) { return Arccosine(F, In[0]) * R; }, Ratio},
			{"Atan_Float", TRIG_KERNEL(Atan_Float), [](bool F, const float* In) { return Arctangent(F, In[0]); }, Ratio},
			{"AtanDegrees_Float", TRIG_KERNEL(AtanDegrees_Float), [R](bool F, const float* In) { return Arctangent(F, In[0]) * R; }, Ratio},
			{"Sqrt_Float", TRIG_KERNEL(Sqrt_Float), [](bool, const float* In) { return std::sqrt(In[0]); }, Angle},
			{"Frac_Float", TRIG_KERNEL(Frac_Float), [](bool, const float* In) { return In[0] - std::floor(In[0]); }, Angle},
		};
	}

	// The references are the library functions with the single-precision constants around them.
	// The arc cosine rows are written as H - asin rather than std::acos, because the two differ:
	// for 1 the form used here gives about 4.37e-8, not 0.
	std::vector<FDoubleCase> DoubleCases1()
	{
		// Widening a float to double is exact, so these keep the single-precision error. More
		// accurate double constants here would no longer match the kernels.
		const double D = RadiansPerDegree;
		const double R = DegreesPerRadian;
		const double H = HalfPi;
		return {
			{"Sin_Double", TRIG_KERNEL(Sin_Double), [](const double* In) { return std::sin(In[0]); }, AngleDouble},
			{"SinDegrees_Double", TRIG_KERNEL(SinDegrees_Double), [D](const double* In) { return std::sin(In[0] * D); }, AngleDouble},
			{"Cos_Double", TRIG_KERNEL(Cos_Double), [](const double* In) { return std::cos(In[0]); }, AngleDouble},
			{"CosDegrees_Double", TRIG_KERNEL(CosDegrees_Double), [D](const double* In) { return std::cos(In[0] * D); }, AngleDouble},
			{"Tan_Double", TRIG_KERNEL(Tan_Double), [](const double* In) { return std::tan(In[0]); }, AngleDouble},
			{"TanDegrees_Double", TRIG_KERNEL(TanDegrees_Double), [D](const double* In) { return std::tan(In[0] * D); }, AngleDouble},
			{"DegreesToRadians_Double", TRIG_KERNEL(DegreesToRadians_Double), [D](const double* In) { return In[0] * D; }, AngleDouble},
			{"RadiansToDegrees_Double", TRIG_KERNEL(RadiansToDegrees_Double), [R](const double* In) { return In[0] * R; }, AngleDouble},
			{"Asin_Double", TRIG_KERNEL(Asin_Double), [](const double* In) { return std::asin(In[0]); }, RatioDouble},
			{"AsinDegrees_Double", TRIG_KERNEL(AsinDegrees_Double), [R](const double* In) { return std::asin(In[0]) * R; }, RatioDouble},
			{"Acos_Double", TRIG_KERNEL(Acos_Double), [H](const double* In) { return H - std::asin(In[0]); }, RatioDouble},
			{"AcosDegrees_Double", TRIG_KERNEL(AcosDegrees_Double), [H, R](const double* In) { return (H - std::asin(In[0])) * R; }, RatioDouble},
			{"Atan_Double", TRIG_KERNEL(Atan_Double), [](const double* In) { return std::atan(In[0]); }, RatioDouble},
			{"AtanDegrees_Double", TRIG_KERNEL(AtanDegrees_Double), [R](const double* In) { return std::atan(In[0]) * R; }, RatioDouble},
			{"Sqrt_Double", TRIG_KERNEL(Sqrt_Double), [](const double* In) { return std::sqrt(In[0]); }, AngleDouble},
			{"Frac_Double", TRIG_KERNEL(Frac_Double), [](const double* In) { return In[0] - std::floor(In[0]); }, AngleDouble},
		};
	}
}

// ---------------------------------------------------------------------------------------------------------------
// Every kernel against its reference: counts 0, -5, 1, W - 1, W, W + 1 and more, every mix of constant flags,
// guarded memory. The reference fuses exactly where the fused targets do, so the comparison is bit for bit.

TEST_P(FTrigonometryKernelTest, OneInputFloatKernelsMatchTheirReferences)
{
	for (const FFloatCase& Case : FloatCases1())
	{
		// Wrapped in AnyNaN, unlike Power_Float and the double kernels below, which are compared
		// with their NaN bits included.
		CheckElementwiseKernel(AnyNaN(NodeCase<float, float, 1>(Case.Name, Case.Kernel, Case.Reference, Case.Generate)), GetParam());
	}
}

TEST_P(FTrigonometryKernelTest, TwoInputFloatKernelsMatchTheirReferences)
{
	const float R = DegreesPerRadian;
	// Unlike Angle and Ratio, this generator looks at the input index, because base and exponent
	// need different ranges.
	const auto Power = [](std::mt19937& Random, const int32 Input)
	{
		// Bases across the range, some negative, subnormal, 0 or 1; exponents mostly moderate.
		if (Input == 0)
		{
			// The small integers run from -2 to 2. The cast has to come before the subtraction:
			// Random() is unsigned, so a remainder of 0 minus 2 would wrap to a huge positive
			// number instead of giving -2.
			return Random() % 8 == 0 ? float(int32(Random() % 5) - 2) : SpecialOrUniform(Random, Random() % 2 ? 4.0f : 100.0f);
		}
		// One exponent in eight may reach 300 in size, enough for overflow and underflow with
		// ordinary bases: 2 to the 300 is far beyond the largest float, near 2 to the 128.
		return Random() % 8 == 0 ? SpecialOrUniform(Random, 300.0f) : SpecialOrUniform(Random, 8.0f);
	};
	// Ratio serves both inputs, so Y and X come from the same distribution and their quotient
	// falls on both sides of 1 and takes both signs.
	CheckElementwiseKernel(AnyNaN(NodeCase<float, float, 2>("Atan2_Float", TRIG_KERNEL(Atan2_Float),
		[](bool F, const float* In) { return Arctangent2(F, In[0], In[1]); }, Ratio)), GetParam());
	CheckElementwiseKernel(AnyNaN(NodeCase<float, float, 2>("Atan2Degrees_Float", TRIG_KERNEL(Atan2Degrees_Float),
		[R](bool F, const float* In) { return Arctangent2(F, In[0], In[1]) * R; }, Ratio)), GetParam());
	// Never NaN: the comparison is bit for bit, NaN included.
	CheckElementwiseKernel(NodeCase<float, float, 2>("Power_Float", TRIG_KERNEL(Power_Float),
		[](bool F, const float* In) { return Reference::PowerAbs(F, In[0], In[1]); }, Power), GetParam());
}

TEST_P(FTrigonometryKernelTest, DoubleKernelsPassTheLibraryResultOnBitForBit)
{
	for (const FDoubleCase& Case : DoubleCases1())
	{
		// A local copy, because a lambda can capture a variable by name but not a member of Case.
		// The copy keeps the lambda independent of the table row, and inside the loop it hides the
		// namespace alias of the same name. The adapter drops the fused flag.
		const auto Reference = Case.Reference;
		CheckElementwiseKernel(NodeCase<double, double, 1>(Case.Name, Case.Kernel, [Reference](bool, const double* In) { return Reference(In); }, Case.Generate), GetParam());
	}
	const double R = DegreesPerRadian;
	CheckElementwiseKernel(NodeCase<double, double, 2>("Atan2_Double", TRIG_KERNEL(Atan2_Double),
		[](bool, const double* In) { return std::atan2(In[0], In[1]); }, RatioDouble), GetParam());
	CheckElementwiseKernel(NodeCase<double, double, 2>("Atan2Degrees_Double", TRIG_KERNEL(Atan2Degrees_Double),
		[R](bool, const double* In) { return std::atan2(In[0], In[1]) * R; }, RatioDouble), GetParam());
	// The base loses its sign before std::pow, so a negative base with a fractional exponent gives
	// a number instead of NaN.
	CheckElementwiseKernel(NodeCase<double, double, 2>("Power_Double", TRIG_KERNEL(Power_Double),
		[](bool, const double* In) { return std::pow(std::fabs(In[0]), In[1]); }, AngleDouble), GetParam());
}

// ---------------------------------------------------------------------------------------------------------------
// Worked values

TEST_P(FTrigonometryKernelTest, SineCosineAndTangentAtTheirFixedPoints)
{
	// Says which group of targets a row applies to. Most rows hold for both; a few depend on
	// whether the range reduction rounds its product before subtracting.
	enum EWhere
	{
		All,
		Unfused,
		Fused,
	};
	struct FRow
	{
		FKernel Kernel;
		float Value;
		uint32 Expected;
		EWhere Where;
	};
	// Near pi/2 the floats are 2^-23 apart. The one just below HalfPi leaves a remainder of 2^-23,
	// so its tangent is 2^23 (0x4B000000), and the one just above gives -2^23. The split rows at
	// 270 degrees come from 3 P, which exceeds the nearest float x by exactly 2^-23. Rounded
	// first, the product equals x and the remainder is 0, giving a cosine of +0 and an infinite
	// tangent. Fused, the 2^-23 survives, giving a cosine of -2^-23 (0xB4000000) and a tangent of
	// 2^23.
	const FRow Rows[] = {
		{TRIG_KERNEL(SinDegrees_Float), 90.0f, 0x3F800000, All},
		{TRIG_KERNEL(SinDegrees_Float), 180.0f, 0x80000000, All}, // -0: 180 D is exactly twice the reduction step
		{TRIG_KERNEL(SinDegrees_Float), 270.0f, 0xBF800000, All},
		{TRIG_KERNEL(SinDegrees_Float), 360.0f, 0x00000000, All},
		{TRIG_KERNEL(CosDegrees_Float), 90.0f, 0x80000000, All},
		{TRIG_KERNEL(CosDegrees_Float), 180.0f, 0xBF800000, All},
		{TRIG_KERNEL(CosDegrees_Float), 270.0f, 0x00000000, Unfused},
		{TRIG_KERNEL(CosDegrees_Float), 270.0f, 0xB4000000, Fused}, // the fused reduction keeps 3 P - x
		{TRIG_KERNEL(Sin_Float), Infinity, 0xFFC00000, All},
		{TRIG_KERNEL(Sin_Float), -Infinity, 0xFFC00000, All},
		{TRIG_KERNEL(Cos_Float), Infinity, 0xFFC00000, All},
		{TRIG_KERNEL(Sin_Float), HalfPi, 0x3F800000, All},
		{TRIG_KERNEL(Sin_Float), Pi, 0x80000000, All},
		{TRIG_KERNEL(Cos_Float), HalfPi, 0x80000000, All},
		{TRIG_KERNEL(Cos_Float), -HalfPi, 0x00000000, All},
		{TRIG_KERNEL(Cos_Float), Pi, 0xBF800000, All},
		{TRIG_KERNEL(Sin_Float), -0.0f, 0x00000000, All},
		{TRIG_KERNEL(Sin_Float), 0.0f, 0x00000000, All},
		{TRIG_KERNEL(Cos_Float), -0.0f, 0x3F800000, All},
		{TRIG_KERNEL(Sin_Float), 1e-30f, BitsOf32(1e-30f), All},
		{TRIG_KERNEL(Tan_Float), HalfPi, 0xFF800000, All}, // the cotangent form divides by -0
		{TRIG_KERNEL(Tan_Float), -HalfPi, 0x7F800000, All},
		{TRIG_KERNEL(Tan_Float), 1.5707962512969970703125f, 0x4B000000, All}, // +2^23
		{TRIG_KERNEL(Tan_Float), 1.570796489715576171875f, 0xCB000000, All},
		{TRIG_KERNEL(Tan_Float), Pi, 0x00000000, All},
		{TRIG_KERNEL(Tan_Float), -Pi, 0x80000000, All},
		{TRIG_KERNEL(Tan_Float), 2.0f * Pi, 0x00000000, All},
		{TRIG_KERNEL(Tan_Float), -0.0f, 0x00000000, All},
		{TRIG_KERNEL(Tan_Float), 4.2e-4f, BitsOf32(4.2e-4f), All}, // small arguments come back unchanged
		{TRIG_KERNEL(Tan_Float), -1e-20f, BitsOf32(-1e-20f), All},
		{TRIG_KERNEL(Tan_Float), 4.71238899230957f, 0xFF800000, Unfused},
		{TRIG_KERNEL(Tan_Float), 4.71238899230957f, 0x4B000000, Fused},
		{TRIG_KERNEL(TanDegrees_Float), 90.0f, 0xFF800000, All},
		{TRIG_KERNEL(TanDegrees_Float), -90.0f, 0x7F800000, All},
		{TRIG_KERNEL(TanDegrees_Float), 180.0f, 0x00000000, All},
		{TRIG_KERNEL(TanDegrees_Float), -180.0f, 0x80000000, All},
		{TRIG_KERNEL(TanDegrees_Float), 360.0f, 0x00000000, All},
		{TRIG_KERNEL(TanDegrees_Float), 270.0f, 0xFF800000, Unfused},
		{TRIG_KERNEL(TanDegrees_Float), 270.0f, 0x4B000000, Fused},
	};
	for (const FRow& Row : Rows)
	{
		// A row meant for the other group is skipped, so one table can hold two expected results
		// for the same argument.
		if ((Row.Where == Fused && !IsFused()) || (Row.Where == Unfused && IsFused()))
		{
			continue;
		}
		// Compared as bits, because == would take -0 for +0 and would never match an expected NaN.
		EXPECT_EQ(BitsOf(Call(Row.Kernel, Row.Value)), Row.Expected) << Row.Kernel.Name << "(" << Row.Value << ")";
	}
	// For a NaN argument the test asks just for some NaN. For an infinite one the table above pins
	// the exact pattern.
	EXPECT_TRUE(std::isnan(Call(TRIG_KERNEL(Tan_Float), NaN)));
	EXPECT_TRUE(std::isnan(Call(TRIG_KERNEL(Cos_Float), -NaN)));
	// No second reduction: far arguments leave [-1, 1] without any error.
	EXPECT_GT(std::fabs(Call(TRIG_KERNEL(Sin_Float), 1e9f)), 1.0f);
	// Just below 0 the reduction lands at the top of the quadrant: a tiny value of either sign, not -v.
	EXPECT_LT(std::fabs(Call(TRIG_KERNEL(Sin_Float), -1e-30f)), 2.5e-7f);
}

TEST_P(FTrigonometryKernelTest, InverseTrigonometryAtItsFixedPoints)
{
	// One-input kernels take their argument from Y, and X is 0 in their rows.
	struct FRow
	{
		FKernel Kernel;
		float Y;
		float X;
		uint32 Expected;
	};
	// The quiet NaN with its sign bit clear, expected from the float arc sine and arc cosine
	// outside [-1, 1]. The sine of infinity and the root of -4 in the neighbouring tests have the
	// sign bit set instead, so the patterns are not interchangeable. The first rows use
	// 1.00000012, the next float after 1, to pin the edge of the domain.
	const uint32 Domain = 0x7FC00000;
	// The Atan2 values are those of arctan(Y / X), moved by pi when X is below 0: up for Y at or
	// above 0, down for negative Y. (Infinity, -1) has the quotient -inf, so -pi/2 + pi gives
	// pi/2. (-1, -Infinity) has the quotient +0, so the result is -pi. An X of -0 does not count
	// as below 0, so (1, -0) stays at -pi/2. For the arc sine, a tiny ratio such as -1e-10 gives a
	// zero with its own sign, while -0 gives +0.
	const FRow Rows[] = {
		{TRIG_KERNEL(Asin_Float), 1.00000012f, 0, Domain},
		{TRIG_KERNEL(Asin_Float), -1.00000012f, 0, Domain},
		{TRIG_KERNEL(Asin_Float), Infinity, 0, Domain},
		{TRIG_KERNEL(AsinDegrees_Float), -2.0f, 0, Domain},
		{TRIG_KERNEL(Acos_Float), 3.0f, 0, Domain},
		{TRIG_KERNEL(AcosDegrees_Float), -Infinity, 0, Domain},
		{TRIG_KERNEL(Asin_Float), 0.0f, 0, 0x00000000},
		{TRIG_KERNEL(Asin_Float), -0.0f, 0, 0x00000000},
		{TRIG_KERNEL(AsinDegrees_Float), -0.0f, 0, 0x00000000},
		{TRIG_KERNEL(Asin_Float), 1e-10f, 0, 0x00000000},
		{TRIG_KERNEL(Asin_Float), -1e-10f, 0, 0x80000000},
		{TRIG_KERNEL(Asin_Float), 1.0f, 0, 0x3FC90FDB},
		{TRIG_KERNEL(Asin_Float), -1.0f, 0, 0xBFC90FDB},
		{TRIG_KERNEL(AsinDegrees_Float), 1.0f, 0, BitsOf32(90.0f)},
		{TRIG_KERNEL(AsinDegrees_Float), -1.0f, 0, BitsOf32(-90.0f)},
		{TRIG_KERNEL(Acos_Float), 0.0f, 0, 0x3FC90FDB},
		{TRIG_KERNEL(Acos_Float), 1.0f, 0, 0x00000000},
		{TRIG_KERNEL(Acos_Float), -1.0f, 0, 0x40490FDB},
		{TRIG_KERNEL(AcosDegrees_Float), -0.0f, 0, BitsOf32(90.0f)},
		{TRIG_KERNEL(AcosDegrees_Float), 1.0f, 0, 0x00000000},
		{TRIG_KERNEL(AcosDegrees_Float), -1.0f, 0, BitsOf32(180.0f)},
		{TRIG_KERNEL(Atan_Float), 0.0f, 0, 0x00000000},
		{TRIG_KERNEL(Atan_Float), -0.0f, 0, 0x80000000},
		{TRIG_KERNEL(Atan_Float), Infinity, 0, 0x3FC90FDB},
		{TRIG_KERNEL(Atan_Float), -Infinity, 0, 0xBFC90FDB},
		{TRIG_KERNEL(AtanDegrees_Float), Infinity, 0, BitsOf32(90.0f)},
		{TRIG_KERNEL(AtanDegrees_Float), -Infinity, 0, BitsOf32(-90.0f)},
		{TRIG_KERNEL(Atan_Float), 1e-30f, 0, BitsOf32(1e-30f)}, // the constant term is 1
		{TRIG_KERNEL(Atan2_Float), -0.0f, -1.0f, 0x40490FDB},              // +pi, never -pi
		{TRIG_KERNEL(Atan2_Float), 0.0f, 2.0f, 0x00000000},
		{TRIG_KERNEL(Atan2_Float), -0.0f, 2.0f, 0x00000000},
		{TRIG_KERNEL(Atan2_Float), 1.0f, 0.0f, 0x3FC90FDB},
		{TRIG_KERNEL(Atan2_Float), 1.0f, -0.0f, 0xBFC90FDB},                // 1 / -0 is -inf
		{TRIG_KERNEL(Atan2_Float), -1.0f, -0.0f, 0x3FC90FDB},
		{TRIG_KERNEL(Atan2_Float), -1.0f, Infinity, 0x00000000},
		{TRIG_KERNEL(Atan2_Float), -1.0f, -Infinity, 0xC0490FDB},
		{TRIG_KERNEL(Atan2_Float), Infinity, -1.0f, 0x3FC90FDB},
		{TRIG_KERNEL(Atan2Degrees_Float), 0.0f, -1.0f, BitsOf32(180.0f)},
		{TRIG_KERNEL(Atan2Degrees_Float), 1.0f, 0.0f, BitsOf32(90.0f)},
		{TRIG_KERNEL(Atan2Degrees_Float), 1.0f, -0.0f, BitsOf32(-90.0f)},
	};
	for (const FRow& Row : Rows)
	{
		EXPECT_EQ(BitsOf(Call(Row.Kernel, Row.Y, Row.X)), Row.Expected) << Row.Kernel.Name << "(" << Row.Y << ", " << Row.X << ")";
	}
	// The quotients 0 / 0 and inf / inf are NaN. std::atan2 returns 0 and pi/4 for these inputs,
	// so the float kernel differs here from the double one, which follows the library.
	EXPECT_TRUE(std::isnan(Call(TRIG_KERNEL(Atan2_Float), 0.0f, 0.0f)));
	EXPECT_TRUE(std::isnan(Call(TRIG_KERNEL(Atan2_Float), Infinity, Infinity)));
	EXPECT_TRUE(std::isnan(Call(TRIG_KERNEL(Asin_Float), NaN)));
	EXPECT_TRUE(std::isnan(Call(TRIG_KERNEL(Atan_Float), NaN)));
	// Just above 2^-25 only the rounding of r P differs between the two groups.
	EXPECT_EQ(BitsOf(Call(TRIG_KERNEL(Asin_Float), FromBits(0x33000001))), IsFused() ? BitsOf32(HalfPi * 0x1p-24f) : 0x34000000u);
}

TEST_P(FTrigonometryKernelTest, AnglesPiFractionAndRoot)
{
	struct FRow
	{
		FKernel Kernel;
		float Value;
		uint32 Expected;
	};
	// The fraction is the value minus its floor, so it is not symmetric about 0: -2.25 has the
	// floor -3 and gives 0.75. From 2^23 up floats are whole numbers, hence 0 for 1e8. Converting
	// 1e37 to degrees would need about 5.7e38, beyond the largest float of about 3.4e38, so it
	// becomes infinity.
	const FRow Rows[] = {
		{TRIG_KERNEL(DegreesToRadians_Float), 180.0f, 0x40490FDB}, // the single-precision pi, exactly
		{TRIG_KERNEL(DegreesToRadians_Float), 90.0f, 0x3FC90FDB},
		{TRIG_KERNEL(DegreesToRadians_Float), -45.0f, 0xBF490FDB},
		{TRIG_KERNEL(DegreesToRadians_Float), -0.0f, 0x80000000},
		{TRIG_KERNEL(DegreesToRadians_Float), Infinity, 0x7F800000},
		{TRIG_KERNEL(RadiansToDegrees_Float), Pi, BitsOf32(180.0f)},
		{TRIG_KERNEL(RadiansToDegrees_Float), HalfPi, BitsOf32(90.0f)},
		{TRIG_KERNEL(RadiansToDegrees_Float), 2.0f * Pi, BitsOf32(360.0f)},
		{TRIG_KERNEL(RadiansToDegrees_Float), 1.0f, 0x42652EE0},
		{TRIG_KERNEL(RadiansToDegrees_Float), 1e37f, 0x7F800000},
		{TRIG_KERNEL(Frac_Float), 2.5f, BitsOf32(0.5f)},
		{TRIG_KERNEL(Frac_Float), -2.25f, BitsOf32(0.75f)},
		{TRIG_KERNEL(Frac_Float), -1e-8f, BitsOf32(1.0f)}, // the difference rounds up to 1
		{TRIG_KERNEL(Frac_Float), -0.0f, 0x00000000},
		{TRIG_KERNEL(Frac_Float), 1e8f, 0x00000000},
		{TRIG_KERNEL(Sqrt_Float), -0.0f, 0x80000000},
		{TRIG_KERNEL(Sqrt_Float), -4.0f, 0xFFC00000},
		{TRIG_KERNEL(Sqrt_Float), 2.0f, BitsOf32(1.4142135381698608f)},
	};
	for (const FRow& Row : Rows)
	{
		EXPECT_EQ(BitsOf(Call(Row.Kernel, Row.Value)), Row.Expected) << Row.Kernel.Name << "(" << Row.Value << ")";
	}
	EXPECT_TRUE(std::isnan(Call(TRIG_KERNEL(Frac_Float), Infinity)));

	// Pi in both precisions, the single-precision value; Inputs is never read, so null is fine.
	for (const int32 Num : {0, -5, 1, 5, Lanes() - 1, Lanes(), Lanes() + 1, 1000})
	{
		// For the counts 0 and -5 the loop below has nothing to compare, and the calls check just
		// that the kernels accept such a count. The counts around Lanes() put the end of the
		// output just before, at and just after a full vector.
		TVoxelGuardedArray<float> Floats(Num);
		TVoxelGuardedArray<double> Doubles(Num);
		void* const FloatOutputs[] = {Floats.GetData()};
		void* const DoubleOutputs[] = {Doubles.GetData()};
		TRIG_KERNEL(GetPI_Float).Get(GetParam())(nullptr, FloatOutputs, Num);
		TRIG_KERNEL(GetPI_Double).Get(GetParam())(nullptr, DoubleOutputs, Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			// ASSERT rather than EXPECT, so a wrong constant stops at the first element instead of
			// reporting up to 1000 times.
			ASSERT_EQ(BitsOf(Floats[Index]), 0x40490FDBu) << Num;
			// Pi widened to double: the low 29 bits are zero because a float has no digits there.
			// The closest double to pi would be 0x400921FB54442D18.
			ASSERT_EQ(BitsOf(Doubles[Index]), 0x400921FB60000000u) << Num;
		}
	}
}

TEST_P(FTrigonometryKernelTest, PowerOfTheFloatsNeverNaNOrNegative)
{
	struct FRow
	{
		float Base;
		float Exp;
		float Expected;
	};
	// The results follow from raising e to Exp ln|Base|, which differs from std::pow when that
	// product is NaN. For (0, 0) it is 0 times -inf, so the result is 0 where std::pow gives 1;
	// (1, Infinity) is the same case with the factors swapped. At the low end there are no
	// subnormal results: 2 to the -127 would fit as one, yet 0 is expected.
	const FRow Rows[] = {
		{5.0f, 0.0f, 1.0f}, // exactly 1
		{2.0f, 10.0f, 1024.0f},
		{1.0f, 1e30f, 1.0f},
		{-1.0f, 7.5f, 1.0f},
		{-2.0f, 3.0f, 8.0f},
		{0.0f, 2.0f, 0.0f},
		{2.0f, -Infinity, 0.0f},
		{0.5f, Infinity, 0.0f},
		{2.0f, -200.0f, 0.0f},
		{2.0f, -127.0f, 0.0f}, // results well below 2^-126 vanish
		{2.0f, 200.0f, Infinity},
		{2.0f, 128.0f, Infinity},
		{10.0f, 1e9f, Infinity},
		// The power overflows: +inf, also where the scaled exponent is infinite or past any integer.
		{0.0f, -1.0f, Infinity},
		{-0.0f, -3.0f, Infinity},
		{2.0f, 1e10f, Infinity},
		{2.0f, Infinity, Infinity},
		{0.5f, -Infinity, Infinity},
		// A NaN product Exp ln|Base| gives +0.
		{0.0f, 0.0f, 0.0f},
		{-0.0f, 0.0f, 0.0f},
		{2.0f, NaN, 0.0f},
		{1.0f, Infinity, 0.0f},
		// Infinite and NaN bases are read by their bits.
		{Infinity, 0.0f, 1.0f},
		{NaN, 0.0f, 1.0f},
		{Infinity, -1.0f, 0.0f},
		{FromBits(0x7FC00000), 1.0f, Infinity},
	};
	for (const FRow& Row : Rows)
	{
		// Bits again, so an expected 0 has to be +0 and 1024 has to be hit exactly, not just
		// nearly.
		EXPECT_EQ(BitsOf(Call(TRIG_KERNEL(Power_Float), Row.Base, Row.Exp)), BitsOf(Row.Expected)) << "pow(|" << Row.Base << "|, " << Row.Exp << ")";
	}
	// Read by its bits, infinity has the exponent 128 and an empty fraction, so it acts as 2^128.
	// Its root is then 2^64, about 1.84e19, which is a finite number between the two limits.
	const float Root = Call(TRIG_KERNEL(Power_Float), Infinity, 0.5f);
	EXPECT_GT(Root, 1.7e19f);
	EXPECT_LT(Root, 1.9e19f);
	// The sign of the base has no effect, even for an exponent where std::pow would return NaN for
	// -8.
	EXPECT_EQ(Call(TRIG_KERNEL(Power_Float), -8.0f, 1.0f / 3.0f), Call(TRIG_KERNEL(Power_Float), 8.0f, 1.0f / 3.0f));
}

TEST_P(FTrigonometryKernelTest, DoubleKernelsUseTheWidenedSinglePrecisionConstants)
{
	// A few units in the last place for results near 1. Results near 1e-8 get 1e-22 instead, as
	// 1e-15 would let errors in their eighth digit pass.
	const double Tolerance = 1e-15;
	EXPECT_NEAR(Call(TRIG_KERNEL(SinDegrees_Double), 180.0), 2.4335928950132564e-08, 1e-22); // sin(3.1415926292538643)
	// 90 times the widened constant is 1.5707963146269321, short of pi/2 by about 1.2168e-8. Near
	// pi/2 the cosine equals that gap, so the result is neither 0 nor the 6e-17 that the closest
	// double constants would give.
	EXPECT_NEAR(Call(TRIG_KERNEL(CosDegrees_Double), 90.0), 1.2167964475066282e-08, 1e-22);
	EXPECT_NEAR(Call(TRIG_KERNEL(SinDegrees_Double), 30.0), 0.49999999648741122, Tolerance);
	// The reciprocal of the same gap, 1 / 1.2168e-8, is about 8.22e7. With a more accurate
	// constant the tangent would be near 1.6e16.
	const double TanRightAngle = Call(TRIG_KERNEL(TanDegrees_Double), 90.0);
	EXPECT_GT(TanRightAngle, 8.2e7);
	EXPECT_LT(TanRightAngle, 8.3e7);
	EXPECT_EQ(Call(TRIG_KERNEL(DegreesToRadians_Double), 180.0), 3.1415926292538643);
	EXPECT_EQ(Call(TRIG_KERNEL(DegreesToRadians_Double), 90.0), 1.5707963146269321);
	EXPECT_EQ(Call(TRIG_KERNEL(RadiansToDegrees_Double), 3.141592653589793), 179.99999011687993);
	EXPECT_EQ(Call(TRIG_KERNEL(RadiansToDegrees_Double), 1.0), 57.2957763671875);
	EXPECT_EQ(Call(TRIG_KERNEL(Acos_Double), 0.0), 1.57079637050628662109375);
	// The excess of the single-precision pi/2 over the true one. It shows that the kernel
	// subtracts the arc sine from the widened constant, since std::acos(1) is exactly 0.
	EXPECT_NEAR(Call(TRIG_KERNEL(Acos_Double), 1.0), 4.371139006309477e-08, 1e-22);
	EXPECT_NEAR(Call(TRIG_KERNEL(Acos_Double), -1.0), 3.141592697301183, Tolerance);
	// Exact equality is possible because H and R each have at most 24 significant bits: their
	// product needs no more than 48, and a double holds 53.
	EXPECT_EQ(Call(TRIG_KERNEL(AcosDegrees_Double), 0.0), 89.999997562917997129261493682861328125); // H R, exact
	EXPECT_NEAR(Call(TRIG_KERNEL(AsinDegrees_Double), 1.0), 89.99999505843996, 1e-13);
	EXPECT_NEAR(Call(TRIG_KERNEL(AtanDegrees_Double), 1.0), 44.99999752921998, 1e-13);
	EXPECT_NEAR(Call(TRIG_KERNEL(Atan2Degrees_Double), 0.0, -1.0), 179.99999011687993, 1e-13);
	EXPECT_TRUE(std::isnan(Call(TRIG_KERNEL(Acos_Double), 2.0)));
	EXPECT_EQ(Call(TRIG_KERNEL(Atan2_Double), 1.0, 0.0), std::atan2(1.0, 0.0)); // Y is the first argument
	EXPECT_EQ(Call(TRIG_KERNEL(Power_Double), -2.0, 3.0), 8.0);
	EXPECT_EQ(Call(TRIG_KERNEL(Power_Double), -2.0, 0.5), Call(TRIG_KERNEL(Power_Double), 2.0, 0.5));
	EXPECT_EQ(Call(TRIG_KERNEL(Power_Double), 0.0, -1.0), std::numeric_limits<double>::infinity());
	// std::pow defines a zero exponent to give 1 even for a NaN base, and the kernel passes that
	// on.
	EXPECT_EQ(Call(TRIG_KERNEL(Power_Double), std::numeric_limits<double>::quiet_NaN(), 0.0), 1.0);
	EXPECT_EQ(Call(TRIG_KERNEL(Frac_Double), -1e-20), 1.0);
	// The floor of -0 is -0, and -0 minus -0 is +0 in the default rounding mode, so the sign is
	// lost. The square root on the next line keeps it.
	EXPECT_EQ(BitsOf(Call(TRIG_KERNEL(Frac_Double), -0.0)), 0u);
	EXPECT_EQ(BitsOf(Call(TRIG_KERNEL(Sqrt_Double), -0.0)), 0x8000000000000000u);
	EXPECT_EQ(Call(TRIG_KERNEL(Sqrt_Double), 2.0), 1.4142135623730951);
}

// ---------------------------------------------------------------------------------------------------------------
// Accuracy of the free polynomials, against the true functions of the single-precision argument

TEST_P(FTrigonometryKernelTest, FloatApproximationsKeepTheirErrorBounds)
{
	// A uniform grid, every 4099th float of the range, and the worst arguments a sweep of every third float found
	// (for the sines and cosines within pi and the arc tangents, of every float).
	std::vector<float> Angles = {-0.0143803945f, -0.118439615f, -0.00470775366f, -0.0119053721f, 3.08567858f, -1.58270168f, 3.14130187f,
		3.06404829f, -0.00600200845f, -1.57679832f, 3.14141154f};
	std::vector<float> Ratios = {0.0372444093f, 0.0348639f, -0.481192797f, -0.490627736f, 0.483175486f};
	for (int32 Step = -200000; Step <= 200000; Step++)
	{
		// The angles run from -2 Pi to 2 Pi in steps of about 3.1e-5, and the ratios below from -1
		// to 1 in steps of 5e-6. An end point that rounds past its range is left out by the limit
		// in Worst.
		Angles.push_back(float(Step) * (2.0f * Pi / 200000.0f));
		Ratios.push_back(float(Step) / 200000.0f);
	}
	// Counting through bit patterns gives about 2046 samples to each power of two, so tiny
	// arguments, subnormals included, are covered as densely as large ones; the uniform grid
	// cannot do that. The upper bound is the pattern of 2 Pi.
	for (uint32 Bits = 0; Bits <= 0x40C90FDBu; Bits += 4099)
	{
		Angles.push_back(FromBits(Bits));
		Angles.push_back(-FromBits(Bits));
		// The pattern of 1.0. Positive floats are ordered like their bits, so this keeps the
		// ratios inside the domain of the arc sine.
		if (Bits <= 0x3F800000u)
		{
			Ratios.push_back(FromBits(Bits));
			Ratios.push_back(-FromBits(Bits));
		}
	}
	// Returns the largest error of Results against Exact over the values no larger than Limit in
	// size. The two arrays must be parallel, as CallMany returns them. The limit allows one run of
	// a kernel to be judged over several ranges, such as 2 Pi and then Pi for the sine.
	const auto Worst = [](const std::vector<float>& Values, const std::vector<float>& Results, const float Limit, double (*Exact)(double), const bool bRelative)
	{
		double Error = 0;
		for (size_t Index = 0; Index < Values.size(); Index++)
		{
			if (std::fabs(Values[Index]) > Limit)
			{
				continue;
			}
			const double True = Exact(double(Values[Index]));
			const double Difference = std::fabs(double(Results[Index]) - True);
			// A relative error has no meaning where the true value is 0, so the plain difference
			// is used there, which also avoids dividing by zero.
			Error = std::max(Error, bRelative ? (True == 0 ? Difference : Difference / std::fabs(True)) : Difference);
		}
		return Error;
	};
	const std::vector<float> Sines = CallMany(TRIG_KERNEL(Sin_Float), Angles);
	const std::vector<float> Cosines = CallMany(TRIG_KERNEL(Cos_Float), Angles);
	const std::vector<float> Tangents = CallMany(TRIG_KERNEL(Tan_Float), Angles);
	EXPECT_LE(Worst(Angles, Sines, 2.0f * Pi, std::sin, false), 3e-7);
	EXPECT_LE(Worst(Angles, Cosines, 2.0f * Pi, std::cos, false), 3e-7);
	// Within pi every float stays below 1.96e-7 (1.6e-7 fused), with the cosine form raised against the excess of
	// the single-precision pi/2 that the reduction leaves just below 0 and below -pi/2.
	EXPECT_LE(Worst(Angles, Sines, Pi, std::sin, false), 2e-7);
	EXPECT_LE(Worst(Angles, Cosines, Pi, std::cos, false), 2e-7);
	// The tangent alone among these is judged by relative error, and just up to about pi/4, before
	// it climbs toward its pole at pi/2.
	EXPECT_LE(Worst(Angles, Tangents, 0.7853981f, std::tan, true), 1.5e-7);

	const std::vector<float> Arcsines = CallMany(TRIG_KERNEL(Asin_Float), Ratios);
	const std::vector<float> Arccosines = CallMany(TRIG_KERNEL(Acos_Float), Ratios);
	EXPECT_LE(Worst(Ratios, Arcsines, 1.0f, std::asin, false), 2.3e-7);
	EXPECT_LE(Worst(Ratios, Arccosines, 1.0f, std::acos, false), 3.6e-7);
	std::vector<float> Slopes = Angles;
	// Pushed as a cube root because the loop below cubes the whole array, which brings it back to
	// about 1.0906.
	Slopes.push_back(std::cbrt(1.09060836f));
	for (float& Slope : Slopes)
	{
		// Cubing stretches the angles, which end near 6.28, to slopes of up to about 248 and packs
		// the small ones closer to 0. Both the direct range and the reflected range above 1 get
		// many samples.
		Slope = Slope * Slope * Slope;
	}
	// Added after the cubing, so exactly these floats reach the kernel, in both signs.
	for (const float Slope : {0.979797482f, 2.42753839f, 0.982532144f, 2.44082975f, 1.08495772f})
	{
		Slopes.push_back(Slope);
		Slopes.push_back(-Slope);
	}
	// Every float stays below 1.75e-7: reflected arguments (above 1) carry the excess of the single-precision pi/2,
	// which the raised polynomial takes up.
	EXPECT_LE(Worst(Slopes, CallMany(TRIG_KERNEL(Atan_Float), Slopes), Infinity, std::atan, false), 2e-7);
	std::vector<float> Xs;
	std::vector<float> Ys;
	for (const float A : Angles)
	{
		// Y and X follow the angle at different rates because of the factor 1.37, so the points
		// wander through the four quadrants with many different ratios instead of tracing one
		// ellipse.
		Ys.push_back(std::sin(double(A)) * 3.0);
		Xs.push_back(std::cos(double(A) * 1.37) * 2.0);
	}
	double WorstAtan2 = 0;
	// Takes one point in 97, as each call here runs the kernel for a single element and the list
	// has more than 900000 points.
	for (size_t Index = 0; Index < Xs.size(); Index += 97)
	{
		const float Angle = Call(TRIG_KERNEL(Atan2_Float), Ys[Index], Xs[Index]);
		// The difference is not wrapped, so an angle on the wrong side of the cut at the negative
		// X axis would count as an error of about 2 pi.
		WorstAtan2 = std::max(WorstAtan2, std::fabs(double(Angle) - std::atan2(double(Ys[Index]), double(Xs[Index]))));
	}
	EXPECT_LE(WorstAtan2, 3.5e-7);

	// Power: relative error for bases in [0.001, 100] and exponents in [-5, 5].
	double WorstPower = 0;
	// A fixed seed, so repeated runs test the same bases and a failure can be reproduced.
	std::mt19937 Random(7);
	std::vector<float> Bases(20000);
	for (float& Base : Bases)
	{
		// Uniform in the logarithm, so the five decades from 0.001 to 100 get about 4000 bases
		// each. A plain uniform draw would leave almost none below 0.1.
		Base = std::exp(std::uniform_real_distribution<float>(std::log(0.001f), std::log(100.0f))(Random));
	}
	for (const float Exponent : {-5.0f, -3.3f, -1.0f, -0.5f, 0.1f, 0.5f, 1.0f, 2.0f, 3.7f, 5.0f})
	{
		const std::vector<float> Powers = CallMany(TRIG_KERNEL(Power_Float), Bases, Exponent);
		for (size_t Index = 0; Index < Bases.size(); Index++)
		{
			const double True = std::pow(double(Bases[Index]), double(Exponent));
			// The division needs no guard: with these bases and exponents the true power lies
			// between about 1e-15 and 1e15, so it is positive and well inside the range of a
			// float.
			WorstPower = std::max(WorstPower, std::fabs(double(Powers[Index]) - True) / True);
		}
	}
	EXPECT_LE(WorstPower, 2.3e-6);
}

// ---------------------------------------------------------------------------------------------------------------
// Frame: in place, and the file's own cached level

TEST_P(FTrigonometryKernelTest, AnOutputMayBeTheArrayOfAVaryingInput)
{
	std::mt19937 Random(3);
	for (const FFloatCase& Case : FloatCases1())
	{
		// Three full vectors and one element more, so the in-place run covers both the vector loop
		// and the remainder.
		std::vector<float> Values(size_t(3 * Lanes() + 1));
		for (float& Value : Values)
		{
			Value = Case.Generate(Random, 0);
		}
		// Must come before the in-place call, which overwrites Values.
		const std::vector<float> Separate = CallMany(Case.Kernel, Values);
		const FVoxelInputBuffer Inputs[] = {{Values.data(), 0}};
		void* const Outputs[] = {Values.data()};
		Case.Kernel.Get(GetParam())(Inputs, Outputs, int32(Values.size()));
		for (size_t Index = 0; Index < Values.size(); Index++)
		{
			// Two NaNs count as equal whatever their bits.
			EXPECT_TRUE(BitsOf(Values[Index]) == BitsOf(Separate[Index]) || (std::isnan(Values[Index]) && std::isnan(Separate[Index]))) << Case.Name << " at " << Index;
		}
	}
}

// Runs the TEST_P bodies above once for each listed target. The dispatch test below is a plain
// TEST and runs once, since it calls the kernels through their public entry points and not through
// a chosen target.
INSTANTIATE_TEST_SUITE_P(Targets, FTrigonometryKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);

TEST(TrigonometryKernelDispatchTest, TheFileProbesForItselfOnly)
{
	std::atomic<int32>& Own = VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeTrigonometry);
	std::atomic<int32>& Other = VOXEL_KERNEL_FILE_LEVEL(VoxelComputeNodeRounding);
	// The levels are shared by the whole process, so they are saved here and written back at the
	// end; other tests may already have set them off.
	const int32 SavedOwn = Own.load();
	const int32 SavedOther = Other.load();
	// Puts both files back into the state before their first call: -1 means that no level has been
	// chosen yet.
	Own.store(-1);
	Other.store(-1);
	// The first call probes even when it has nothing to compute, and sets no other file's level.
	VoxelNode_VoxelComputeNode_GetPI_Float(nullptr, nullptr, 0);
	EXPECT_EQ(Own.load(), GetMachineKernelLevel());
	EXPECT_EQ(Other.load(), -1);
	// Reset once more to test the other direction: a call into the rounding file must set its own
	// level and leave this one at -1.
	Own.store(-1);
	VoxelNode_VoxelComputeNode_Floor_FloatToFloat(nullptr, nullptr, 0);
	EXPECT_EQ(Own.load(), -1);
	EXPECT_EQ(Other.load(), GetMachineKernelLevel());
	// Reached even when a check above fails, because EXPECT carries on where ASSERT would return
	// early and leave the levels changed.
	Own.store(SavedOwn);
	Other.store(SavedOther);
}
