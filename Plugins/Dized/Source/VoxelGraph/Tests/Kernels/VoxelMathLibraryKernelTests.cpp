/*
 * Checks the voxel math, curve, height splitter and surface kernels on each kernel target in two
 * ways: against a scalar reference over generated inputs, and against small worked rows. For the
 * first, an element-wise case bundles an adapter that calls the kernel, a lambda that computes one
 * element in plain floats and an input generator, and CheckElementwiseKernel runs it. The
 * references take a flag for fused targets, because a fused multiply-add rounds once where a
 * product and a sum round twice. Which product is fused, and the order of operations, is therefore
 * part of the expected result.
 */
#include "Kernels/VoxelArrayUtilitiesKernels.h"
#include "Kernels/VoxelCurveFunctionLibraryKernels.h"
#include "VoxelElementwiseKernelTest.h"
#include "References/VoxelKernelReference.h"
#include "Kernels/VoxelMathFunctionLibraryKernels.h"
#include "Kernels/VoxelNodeHeightSplitterKernels.h"
#include "Kernels/VoxelNodeSurfaceKernels.h"

#include <gtest/gtest.h>

using namespace VoxelKernelReference;
using VoxelElementwiseTest::SpecialOrUniform;
using VoxelElementwiseTest::Uniform;
using VoxelKernels::FRichCurveKey;
using VoxelKernels::FVoxelOctahedron;

// Passes one input as the kernels take it, a data pointer followed by its constant flag, so
// VOXEL_IN(0), VOXEL_IN(1) makes four arguments. It needs locals named Inputs and Flags where it
// is used.
#define VOXEL_IN(Index) Inputs[Index], Flags[Index]

namespace
{
	// Adds nothing to its base; a type of its own gives these tests a suite that the last line
	// instantiates for the targets, which GetParam() then returns.
	class FMathLibraryKernelTest : public FVoxelKernelTargetTest
	{
	};

	// Selects the sign and rounding choices in SmoothReference. Subtraction is the maximum with B
	// negated, so it shares the formula of Max.
	enum class ESmooth
	{
		Min,
		Max,
		Subtraction,
	};

	// Blends A and B over a width K and returns the weight of B with the result. For a minimum of
	// A = 0 and B = 0 with K = 1: H = 0, T = 0.5, Alpha = 0.5, and the distance is 0 - 0.5 * 0.5 =
	// -0.25.
	void SmoothReference(const ESmooth Operation, const bool bFused, const float A, const float B, const float K, float& OutAlpha, float& OutDistance)
	{
		const float SignedB = Operation == ESmooth::Subtraction ? -B : B;
		// A NaN distance is a void, and the other operand wins whole. These tests come before the
		// arithmetic, which would spread the NaN. With both inputs void, the result is NaN with
		// Alpha 1.
		if (std::isnan(A))
		{
			OutAlpha = 1.0f;
			OutDistance = SignedB;
			return;
		}
		if (std::isnan(B))
		{
			OutAlpha = 0.0f;
			OutDistance = A;
			return;
		}
		const float D = SignedB - A;
		// K = 0 of either sign becomes a hard step instead of a division. A tie has D = 0 and
		// takes H = 1, so T is 1 for the minimum, which keeps A, and 0 for the maximum, which
		// takes B.
		const float H = K != 0.0f ? D / K : (D < 0.0f ? -1.0f : 1.0f);
		float T = Operation == ESmooth::Min ? Fma(bFused, 0.5f, H, 0.5f) : Fma(bFused, -0.5f, H, 0.5f);
		T = Min(Max(T, 0.0f), 1.0f);
		const float Alpha = 1.0f - T;
		// Recomputed from the rounded Alpha, not copied from T: 1 - (1 - T) can differ from T in
		// the last bits, and the line after next still uses T itself.
		const float W = 1.0f - Alpha;
		// The two forms fuse different products: subtraction rounds Alpha * B first, the others
		// round A * W first. Swapping them changes the last bit on fused targets.
		const float M = Operation == ESmooth::Subtraction ? Fma(bFused, A, W, -(Alpha * B)) : Fma(bFused, B, Alpha, A * W);
		OutAlpha = Alpha;
		// The correction T * K * Alpha peaks at K / 4 where T is 0.5 and vanishes once T is
		// clamped to 0 or 1 with a finite K. It lowers a minimum and raises a maximum.
		OutDistance = Fma(bFused, Operation == ESmooth::Min ? -T : T, K * Alpha, M);
	}

	// Smooth step from 0 at H - F to 1 at H + F. For X = 0.5, H = 0, F = 1: T = 1.5 / 2 = 0.75 and
	// the result is 0.5625 * 1.5 = 0.84375.
	float RampReference(const bool bFused, const float X, const float H, const float F)
	{
		const float Low = H - F;
		if (X < Low)
		{
			return 0.0f;
		}
		const float High = H + F;
		// Together with the test above, this keeps F = 0 away from the division: Low and High are
		// then both H, so any X that is not below H returns here. A NaN X fails both comparisons
		// and gives NaN.
		if (High <= X)
		{
			return 1.0f;
		}
		const float T = (X - Low) / (High - Low);
		return (T * T) * (3.0f - (T + T));
	}
}

TEST_P(FMathLibraryKernelTest, NormalsUseTheFoundationCodec)
{
	const EVoxelKernelTarget Target = GetParam();
	std::mt19937 Random(5);
	// An odd count leaves elements over after the last full vector of any power-of-two width above
	// 1.
	constexpr int32 Num = 29;
	std::vector<float> X(Num), Y(Num), Z(Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		X[Index] = SpecialOrUniform(Random, 2.0f);
		Y[Index] = SpecialOrUniform(Random, 2.0f);
		Z[Index] = SpecialOrUniform(Random, 2.0f);
	}
	TVoxelGuardedArray<FVoxelOctahedron> Packed(Num);
	std::vector<FVoxelOctahedron> Foundation(Num);
	// The 0 after each pointer marks a buffer with one value per element; the calls further down
	// pass 1 for a constant.
	VOXEL_TEST_KERNEL(VoxelMathFunctionLibrary_MakeNormal).Get(Target)(X.data(), 0, Y.data(), 0, Z.data(), 0, Packed.GetData(), Num);
	VOXEL_TEST_KERNEL(ArrayUtilities_MakeOctahedrons_SOA).Get(Target)(X.data(), Y.data(), Z.data(), Foundation.data(), Num);
	// Two one-byte codes per element make Num * 2 bytes, and both encoders have to agree on each
	// of them.
	EXPECT_EQ(std::memcmp(Packed.GetData(), Foundation.data(), Num * 2), 0);

	struct FRow
	{
		float X, Y, Z;
		uint8 CodeX, CodeY;
	};
	// In the usual octahedral mapping (1, 1, 1) is divided by its magnitude sum 3, and 1/3 becomes
	// (1/3 + 1) / 2 * 255 = 170. The zero vector shares the code of +Z, and -0.0f folds to the
	// same corner as 0.
	const FRow Rows[] = {{0, 0, 0, 127, 127}, {0, 0, 5, 127, 127}, {0, 0, -1, 255, 255}, {-0.0f, 0, -1, 255, 255}, {1, 0, 0, 255, 127},
		{-1, 0, 0, 0, 127}, {0, -1, 0, 127, 0}, {1, 1, 1, 170, 170}, {1, 1, -1, 213, 213}, {-1, -1, -1, 42, 42}};
	for (const FRow& Row : Rows)
	{
		FVoxelOctahedron Normal[3];
		// Constant inputs fill every element with the same two bytes.
		VOXEL_TEST_KERNEL(VoxelMathFunctionLibrary_MakeNormal).Get(Target)(&Row.X, 1, &Row.Y, 1, &Row.Z, 1, Normal, 3);
		for (const FVoxelOctahedron& Element : Normal)
		{
			EXPECT_EQ(Element.X, Row.CodeX) << Row.X << " " << Row.Y << " " << Row.Z;
			EXPECT_EQ(Element.Y, Row.CodeY) << Row.X << " " << Row.Y << " " << Row.Z;
		}
	}

	// Every code pair unpacks to a unit vector; the corners are -Z.
	std::vector<FVoxelOctahedron> Codes;
	// The odd stride takes 9363 of the 65536 pairs while the low byte still runs through all 256
	// values.
	for (int32 Code = 0; Code < 65536; Code += 7)
	{
		Codes.push_back({uint8(Code & 0xFF), uint8(Code >> 8)});
	}
	// These two corners must stay last, since the checks at the end find them at NumCodes - 2 and
	// NumCodes - 1.
	Codes.push_back({0, 0});
	Codes.push_back({255, 0});
	const TVoxelGuardedArray<FVoxelOctahedron> Normals = TVoxelGuardedArray<FVoxelOctahedron>::From(Codes);
	const int32 NumCodes = Normals.Num();
	TVoxelGuardedArray<float> OutX(NumCodes), OutY(NumCodes), OutZ(NumCodes);
	VOXEL_TEST_KERNEL(VoxelMathFunctionLibrary_BreakNormal).Get(Target)(Normals.GetData(), OutX.GetData(), OutY.GetData(), OutZ.GetData(), NumCodes);
	for (int32 Index = 0; Index < NumCodes; Index++)
	{
		// Summed in double, so that the check adds no float rounding of its own to the small
		// tolerance.
		const double Length = std::sqrt(double(OutX[Index]) * OutX[Index] + double(OutY[Index]) * OutY[Index] + double(OutZ[Index]) * OutZ[Index]);
		ASSERT_NEAR(Length, 1.0, 3e-7) << int32(Codes[Index].X) << " " << int32(Codes[Index].Y);
	}
	EXPECT_NEAR(OutZ[NumCodes - 1], -1.0f, 1e-7f);
	EXPECT_NEAR(OutZ[NumCodes - 2], -1.0f, 1e-7f);
}

TEST_P(FMathLibraryKernelTest, SmoothOperationsMatchTheReference)
{
	const EVoxelKernelTarget Target = GetParam();
	const auto Generate = [](std::mt19937& Random, const int32 Input)
	{
		// Input 2 is K. A quarter of its draws are a zero of either sign, to reach the hard-step
		// branch often.
		return Input == 2 && Random() % 4 == 0 ? (Random() % 2 ? 0.0f : -0.0f) : SpecialOrUniform(Random, 4.0f);
	};
	// The Kernel column of the worked rows indexes this table, so its order is fixed: 0 minimum, 1
	// maximum, 2 subtraction.
	const struct
	{
		ESmooth Operation;
		const char* Name;
		TVoxelKernel<decltype(VoxelMathFunctionLibrary_SmoothMin)> Kernel;
	} Kernels[] = {
		{ESmooth::Min, "SmoothMin", VOXEL_TEST_KERNEL(VoxelMathFunctionLibrary_SmoothMin)},
		{ESmooth::Max, "SmoothMax", VOXEL_TEST_KERNEL(VoxelMathFunctionLibrary_SmoothMax)},
		{ESmooth::Subtraction, "SmoothSubtraction", VOXEL_TEST_KERNEL(VoxelMathFunctionLibrary_SmoothSubtraction)},
	};
	for (const auto& Entry : Kernels)
	{
		const auto Kernel = Entry.Kernel;
		const ESmooth Operation = Entry.Operation;
		CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 3, 2>{Entry.Name, [Kernel](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { Kernel.Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Num, Outputs[0], Outputs[1]); },
			[Operation](bool F, const float* In, float* Out) { SmoothReference(Operation, F, In[0], In[1], In[2], Out[0], Out[1]); }, Generate}, Target);
	}

	struct FRow
	{
		int32 Kernel;
		float A, B, K;
		float Alpha, Distance;
	};
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	// Traced for the third row, a subtraction: SignedB = -0.5, so H = -0.5, T = 0.75, Alpha =
	// 0.25, and the distance is 0 - 0.125 + 0.1875 = 0.0625.
	const FRow Rows[] = {
		{0, 0, 0, 1, 0.5f, -0.25f},
		{1, 0, 0.5f, 1, 0.75f, 0.5625f},
		{2, 0, 0.5f, 1, 0.25f, 0.0625f},
		{0, 2, 2, 0, 0, 2}, // k = 0: a tie keeps A
		{1, 2, 2, 0, 1, 2}, // and takes B in the maximum
		{2, 1, -2, 0, 1, 2},
		{0, 1, 3, -1, 1, 3}, // a negative k turns the minimum into a maximum
		{0, NaN, 2, 5, 1, 2}, // voids first
		{0, 2, NaN, 5, 0, 2},
		{2, NaN, 2, 5, 1, -2},
	};
	for (const FRow& Row : Rows)
	{
		// No row expects -1, so an output that the kernel leaves unwritten fails.
		float Alpha = -1, Distance = -1;
		Kernels[Row.Kernel].Kernel.Get(Target)(&Row.A, 1, &Row.B, 1, &Row.K, 1, 1, &Alpha, &Distance);
		EXPECT_EQ(Alpha, Row.Alpha) << Kernels[Row.Kernel].Name << " " << Row.A << " " << Row.B << " " << Row.K;
		EXPECT_EQ(Distance, Row.Distance) << Kernels[Row.Kernel].Name << " " << Row.A << " " << Row.B << " " << Row.K;
	}
}

TEST_P(FMathLibraryKernelTest, CurveSamplingWorkedValues)
{
	const EVoxelKernelTarget Target = GetParam();
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	struct FRow
	{
		const char* Rule;
		std::vector<FRichCurveKey> Keys;
		std::vector<float> Times;
		std::vector<float> Values;
	};
	// Key fields are time, value, arrive tangent, leave tangent and mode: 0 constant, 1 linear. A
	// constant curve holds the start of its last segment, so time 25 gives 2 and not the last
	// key's 3. With two keys at time 10, the last segment has zero length and gives 0 / 0.
	const std::vector<FRow> Rows = {
		{"one linear segment extrapolates both ways", {{0, 0, 0, 0, 1}, {10, 10, 0, 0, 1}}, {5, -5, 15}, {5, -5, 15}},
		{"constant keys, a shared time takes the later segment", {{0, 1, 0, 0, 0}, {10, 2, 0, 0, 0}, {20, 3, 0, 0, 0}}, {-5, 10, 20, 25, NaN}, {1, 2, 2, 2, 2}},
		{"linear keys give NaN for a NaN time", {{0, 1, 0, 0, 1}, {10, 2, 0, 0, 1}, {20, 3, 0, 0, 1}}, {NaN}, {NaN}},
		{"cubic, any mode beyond 1", {{0, 0, 0, 1, 7}, {2, 1, 0, 0, 1}}, {1, 0.5f, 3}, {0.75f, 0.4375f, 0.75f}},
		{"zero-length last segment", {{0, 0, 0, 0, 1}, {10, 1, 0, 0, 1}, {10, 5, 0, 0, 1}}, {10}, {NaN}},
		{"two-product linear form", {{-1000, -500, 0, 0, 1}, {0, 0, 0, 0, 1}, {10, 5, 0, 0, 1}, {1000, 500, 0, 0, 1}}, {-20, 5, 2000}, {-9.999990463256836f, 2.5f, 1000.0000610351562f}},
		{"one key is flat, none is zero", {{3, 4, 0, 0, 1}}, {-1, 100}, {4, 4}},
	};
	for (const FRow& Row : Rows)
	{
		const TVoxelGuardedArray<FRichCurveKey> Keys = TVoxelGuardedArray<FRichCurveKey>::From(Row.Keys);
		const TVoxelGuardedArray<float> Times = TVoxelGuardedArray<float>::From(Row.Times);
		TVoxelGuardedArray<float> Out(Times.Num());
		VOXEL_TEST_KERNEL(VoxelCurveFunctionLibrary_SampleCurve).Get(Target)(Keys.GetData(), Keys.Num(), Times.GetData(), Times.Num(), Out.GetData());
		for (int32 Index = 0; Index < Times.Num(); Index++)
		{
			if (std::isnan(Row.Values[Index]))
			{
				EXPECT_TRUE(std::isnan(Out[Index])) << Row.Rule << " at " << Row.Times[Index];
			}
			else
			{
				EXPECT_EQ(Out[Index], Row.Values[Index]) << Row.Rule << " at " << Row.Times[Index];
			}
		}
	}
}

TEST_P(FMathLibraryKernelTest, CurveSamplingMatchesTheReference)
{
	// A cubic, linear and constant mix, sampled across and beyond every segment.
	const std::vector<FRichCurveKey> Keys = {{-1000, 3, 0, 0, 1}, {0, 1, 0.5f, -2, 2}, {1, 2, 1, 0, 0}, {2.5f, -1, 3, 1.5f, 1}, {4, 0, 0, 0, 2}, {1000, 5, 0, 0, 0}};
	TVoxelElementwiseCase<float, float, 1, 1> Case{"SampleCurve", [&](auto T, auto Inputs, auto, auto Outputs, int32 Num)
		{
			VOXEL_TEST_KERNEL(VoxelCurveFunctionLibrary_SampleCurve).Get(T)(Keys.data(), int32(Keys.size()), Inputs[0], Num, Outputs[0]);
		},
		[&](bool F, const float* In, float* Out)
		{
			const float X = In[0];
			const int32 N = int32(Keys.size());
			int32 S = 0;
			for (int32 I = 1; I <= N - 2; I++)
			{
				// The negated comparisons let the last matching segment win and let NaN match each
				// one. Time 1 fits segments 1 and 2 and takes 2; NaN ends in the last segment; a
				// time before Keys[1] keeps segment 0 and extrapolates.
				if (!(X < Keys[I].Time) && !(X > Keys[I + 1].Time))
				{
					S = I;
				}
			}
			// Past the last key no segment matches, so S would still be 0.
			if (X > Keys[N - 1].Time)
			{
				S = N - 2;
			}
			const FRichCurveKey& A = Keys[S];
			const FRichCurveKey& B = Keys[S + 1];
			if (A.InterpMode == 0)
			{
				Out[0] = A.Value;
				return;
			}
			const float Dt = B.Time - A.Time;
			const float Alpha = (X - A.Time) / Dt;
			const float Beta = 1.0f - Alpha;
			if (A.InterpMode == 1)
			{
				// Two separately rounded products, on fused targets too; A + (B - A) * Alpha would
				// round differently.
				Out[0] = B.Value * Alpha + A.Value * Beta;
				return;
			}
			const float C = 0.3333333432674408f;
			const float P0 = A.Value, P3 = B.Value;
			// Turns the end tangents into the inner control points of a cubic Bezier curve, a
			// third of the segment away. The lines below then interpolate repeatedly between the
			// four points.
			const float P1 = Fma(F, Dt * A.LeaveTangent, C, P0);
			const float P2 = Fma(F, -(Dt * B.ArriveTangent), C, P3);
			const float Q0 = Fma(F, Alpha, P1, P0 * Beta);
			const float Q1 = Fma(F, Beta, P1, Alpha * P2);
			const float Q2 = Fma(F, Beta, P2, P3 * Alpha);
			const float R0 = Fma(F, Beta, Q0, Alpha * Q1);
			const float R1 = Fma(F, Alpha, Q2, Beta * Q1);
			Out[0] = Fma(F, Alpha, R1, Beta * R0);
		}, [](std::mt19937& Random, int32) { return Random() % 8 == 0 ? SpecialOrUniform(Random, 1.0f) : Uniform(Random, 6.0f); }};
	// The sampler takes its times without a constant flag, so the harness must not try constant
	// inputs.
	Case.bHasFlags = false;
	CheckElementwiseKernel(Case, GetParam());
}

TEST_P(FMathLibraryKernelTest, HeightSplitterAndSurfacesMatchTheReference)
{
	const EVoxelKernelTarget Target = GetParam();
	// Input 0, the sampled height, gets the wider range, so that it falls below, inside and above
	// the ramps.
	const auto Heights = [](std::mt19937& Random, const int32 Input) { return Random() % 6 == 0 ? SpecialOrUniform(Random, 1.0f) : Uniform(Random, Input == 0 ? 12.0f : 4.0f); };
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 3, 1>{"FirstLayer", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelNode_HeightSplitter_FirstLayer).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Num, Outputs[0]); },
		[](bool F, const float* In, float* Out) { Out[0] = Min(1.0f, 1.0f - RampReference(F, In[0], In[1], In[2])); }, Heights}, Target);
	// The lower of a rising ramp (inputs 1 and 2) and a falling one (inputs 3 and 4), so
	// overlapping ramps are not multiplied or summed.
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 5, 1>{"MiddleLayer", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelNode_HeightSplitter_MiddleLayer).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), VOXEL_IN(3), VOXEL_IN(4), Num, Outputs[0]); },
		[](bool F, const float* In, float* Out) { Out[0] = Min(Min(1.0f, RampReference(F, In[0], In[1], In[2])), 1.0f - RampReference(F, In[0], In[3], In[4])); }, Heights}, Target);
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 3, 1>{"LastLayer", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelNode_HeightSplitter_LastLayer).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Num, Outputs[0]); },
		[](bool F, const float* In, float* Out) { Out[0] = Min(1.0f, RampReference(F, In[0], In[1], In[2])); }, Heights}, Target);

	const auto Any = [](std::mt19937& Random, int32) { return SpecialOrUniform(Random, 10.0f); };
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 2, 1>{"CreateHeightDistanceField", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelNode_CreateHeightDistanceField).Get(T)(VOXEL_IN(0), VOXEL_IN(1), Num, Outputs[0]); },
		[](bool, const float* In, float* Out) { Out[0] = In[1] - In[0]; }, Any}, Target);
	TVoxelElementwiseCase<float, float, 1, 1> Invert{"InvertSurface", [](auto T, auto Inputs, auto, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelNode_InvertSurface).Get(T)(Inputs[0], Outputs[0], Num); },
		[](bool, const float* In, float* Out) { Out[0] = FromBits(uint32(BitsOf(In[0])) ^ 0x80000000u); }, Any};
	Invert.bHasFlags = false;
	// The inversion flips the sign bit and nothing else, so the bits of a NaN are predictable and
	// are compared too.
	Invert.bExactNaN = true;
	CheckElementwiseKernel(Invert, Target);
	for (const float K : {2.0f, -2.0f, 0.0f, -0.0f})
	{
		CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 2, 1>{"MaskSurface", [K](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelNode_MaskSurface).Get(T)(VOXEL_IN(0), VOXEL_IN(1), K, Outputs[0], Num); },
			[K](bool F, const float* In, float* Out)
			{
				const float D = In[0], M = In[1];
				const float Difference = M - D;
				// With K = 0 this is a plain maximum, and a tie takes the mask.
				float H = K != 0.0f ? Fma(F, 0.5f, Difference / K, 0.5f) : (Difference < 0.0f ? 0.0f : 1.0f);
				H = Min(Max(H, 0.0f), 1.0f);
				Out[0] = Fma(F, K * H, 1.0f - H, Fma(F, M, H, D * (1.0f - H)));
			}, Any}, Target);
	}
	// Subtracting -0.0f turns an input of -0.0f into +0.0f and leaves nonzero numbers as they are.
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 1, 1>{"InflateSurface", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelNode_InflateSurface).Get(T)(VOXEL_IN(0), -0.0f, Outputs[0], Num); },
		[](bool, const float* In, float* Out) { Out[0] = In[0] - -0.0f; }, Any}, Target);
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 6, 3>{"DisplaceSurface", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
		{
			VOXEL_TEST_KERNEL(VoxelNode_DisplaceSurface).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), VOXEL_IN(3), VOXEL_IN(4), VOXEL_IN(5), 1.5f, Outputs[0], Outputs[1], Outputs[2], Num);
		},
		[](bool, const float* In, float* Out)
		{
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				Out[Axis] = In[3 + Axis] - Min(Max(In[Axis], -1.5f), 1.5f);
			}
		}, Any}, Target);
}

TEST_P(FMathLibraryKernelTest, HeightSplitterAndSurfaceWorkedValues)
{
	const EVoxelKernelTarget Target = GetParam();
	const float Heights[] = {-2, -1, 0, 0.5f, 1};
	const float Height = 0, Falloff = 1;
	float First[5], Last[5];
	VOXEL_TEST_KERNEL(VoxelNode_HeightSplitter_FirstLayer).Get(Target)(Heights, 0, &Height, 1, &Falloff, 1, 5, First);
	VOXEL_TEST_KERNEL(VoxelNode_HeightSplitter_LastLayer).Get(Target)(Heights, 0, &Height, 1, &Falloff, 1, 5, Last);
	EXPECT_EQ(std::vector<float>(First, First + 5), (std::vector<float>{1, 1, 0.5f, 0.15625f, 0}));
	EXPECT_EQ(std::vector<float>(Last, Last + 5), (std::vector<float>{0, 0, 0.5f, 0.84375f, 1}));
	// A zero falloff is a step, without dividing.
	const float Step[] = {3, 2.999f};
	const float StepHeight = 3, Zero = 0;
	// At 3 the ramp is already 1, so the first layer gives 0; at 2.999 the ramp is 0 and the layer
	// gives 1.
	VOXEL_TEST_KERNEL(VoxelNode_HeightSplitter_FirstLayer).Get(Target)(Step, 0, &StepHeight, 1, &Zero, 1, 2, First);
	EXPECT_EQ(First[0], 0.0f);
	EXPECT_EQ(First[1], 1.0f);

	const float D[] = {0, 0, 0, 0, 0};
	// For M = 1 and K = 2: H = 0.5 * 0.5 + 0.5 = 0.75, and the result is 2 * 0.75 * 0.25 + 0.75 =
	// 1.125. At 4 and -4 H is clamped and the larger surface comes out unblended.
	const float M[] = {0, 1, 4, -1, -4};
	float Masked[5];
	VOXEL_TEST_KERNEL(VoxelNode_MaskSurface).Get(Target)(D, 0, M, 0, 2.0f, Masked, 5);
	EXPECT_EQ(std::vector<float>(Masked, Masked + 5), (std::vector<float>{0.5f, 1.125f, 4, 0.125f, 0}));

	// The limit is 1, so 2 moves the position by 1. The NaN clamps to the lower limit -1, which
	// gives 10 + 1 = 11.
	const float Displacement[] = {2, -0.5f, std::numeric_limits<float>::quiet_NaN()};
	const float Position = 10;
	float Out[3];
	VOXEL_TEST_KERNEL(VoxelNode_DisplaceSurface).Get(Target)(&Displacement[0], 1, &Displacement[1], 1, &Displacement[2], 1, &Position, 1, &Position, 1, &Position, 1, 1.0f, &Out[0], &Out[1], &Out[2], 1);
	EXPECT_EQ(Out[0], 9.0f);
	EXPECT_EQ(Out[1], 10.5f);
	EXPECT_EQ(Out[2], 11.0f);
}

INSTANTIATE_TEST_SUITE_P(Targets, FMathLibraryKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
