/*
 * Checks the vector, rotation and transform kernels on each target of the suite, once with
 * generated inputs against scalar references and once with fixed inputs against worked results. A
 * generated case pairs a Run lambda, which calls the target's variant over Num elements, with a
 * Reference lambda, which computes one element from In to Out, and CheckElementwiseKernel gets
 * both. The references take a fused flag because a multiply-add rounds once or twice depending on
 * the target. The order of their operations therefore matters as much as the formula, and the
 * worked tests branch on IsFused() where the two roundings differ.
 */
#include "Kernels/VoxelBufferMathUtilitiesKernels.h"
#include "Kernels/VoxelBufferTransformUtilitiesKernels.h"
#include "VoxelElementwiseKernelTest.h"
#include "References/VoxelKernelReference.h"

#include <gtest/gtest.h>

using namespace VoxelKernelReference;
using VoxelElementwiseTest::SpecialOrUniform;
using VoxelElementwiseTest::Uniform;
using VoxelKernels::float3;
using VoxelKernels::float4;

// Expands to two arguments, a pointer and its flag, and picks up the names Inputs and Flags where
// it is used, so the Run lambdas must keep those parameter names. The direct calls further down
// write the pair out as the address of one value and 1.
#define VOXEL_IN(Index) Inputs[Index], Flags[Index]

namespace
{
	class FRotationKernelTest : public FVoxelKernelTargetTest
	{
	};

	float SquaredLength(const bool bFused, const float X, const float Y, const float Z)
	{
		// Y * Y is rounded first, then X and finally Z are folded in. When fused, only Y's square
		// gets a rounding of its own, so swapping X and Y can change the last bit.
		return Fma(bFused, Z, Z, Fma(bFused, X, X, Y * Y));
	}

	// Components are drawn independently and nothing normalizes them, so the quaternions built
	// from them are in general not of length 1. The unnamed parameter gives the signature a case's
	// generator needs.
	float Unit(std::mt19937& Random, int32)
	{
		return Random() % 16 == 0 ? SpecialOrUniform(Random, 1.0f) : Uniform(Random, 1.0f);
	}
}

TEST_P(FRotationKernelTest, VectorKernelsMatchTheReference)
{
	const EVoxelKernelTarget Target = GetParam();
	const auto Any = [](std::mt19937& Random, int32) { return SpecialOrUniform(Random, 1e3f); };
	// One draw in four is any 32-bit pattern, the others lie in -1000 to 1000. The cast comes
	// before the subtraction because the generator's result is unsigned: a remainder of 0 must
	// give -1000, not wrap around.
	const auto AnyInt = [](std::mt19937& Random, int32) { return Random() % 4 == 0 ? int32(Random()) : int32(Random() % 2001) - 1000; };
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 3, 1>{"Length_float3", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Length_float3).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Outputs[0], Num); },
		[](bool F, const float* In, float* Out) { Out[0] = std::sqrt(SquaredLength(F, In[0], In[1], In[2])); }, Any}, Target);
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 2, 1>{"SquaredLength_float2", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_SquaredLength_float2).Get(T)(VOXEL_IN(0), VOXEL_IN(1), Outputs[0], Num); },
		[](bool F, const float* In, float* Out) { Out[0] = Fma(F, In[0], In[0], In[1] * In[1]); }, Any}, Target);
	// The components become floats before they are squared, so large values round instead of
	// overflowing an int32.
	CheckElementwiseKernel(TVoxelElementwiseCase<int32, float, 3, 1>{"SquaredLength_int3", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_SquaredLength_int3).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Outputs[0], Num); },
		[](bool F, const int32* In, float* Out) { Out[0] = SquaredLength(F, float(In[0]), float(In[1]), float(In[2])); }, AnyInt}, Target);
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 3, 3>{"Normalize_float3", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Normalize_float3).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Outputs[0], Outputs[1], Outputs[2], Num); },
		[](bool F, const float* In, float* Out)
		{
			const float S = SquaredLength(F, In[0], In[1], In[2]);
			const float R = 1.0f / std::sqrt(S);
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				// The test is on the squared length, so a tiny vector whose squares underflow to
				// 0, such as (1e-30, 0, 0), also gives +Z. A NaN length fails the comparison and
				// stays NaN.
				Out[Axis] = S == 0.0f ? (Axis == 2 ? 1.0f : 0.0f) : In[Axis] * R;
			}
		}, Any}, Target);
	// The generator returns 0 for at least one component in three, so (0, 0) turns up too. There
	// is no zero test here: R is then infinite and 0 * inf makes both outputs NaN.
	CheckElementwiseKernel(TVoxelElementwiseCase<int32, float, 2, 2>{"Normalize_int2", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Normalize_int2).Get(T)(VOXEL_IN(0), VOXEL_IN(1), Outputs[0], Outputs[1], Num); },
		[](bool F, const int32* In, float* Out)
		{
			const float R = 1.0f / std::sqrt(Fma(F, float(In[0]), float(In[0]), float(In[1]) * float(In[1])));
			Out[0] = float(In[0]) * R;
			Out[1] = float(In[1]) * R;
		}, [](std::mt19937& Random, int32) { return Random() % 3 == 0 ? 0 : int32(Random()); }}, Target);
}

TEST_P(FRotationKernelTest, RotationKernelsMatchTheReference)
{
	const EVoxelKernelTarget Target = GetParam();
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 8, 4>{"Combine", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
		{
			VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Combine).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), VOXEL_IN(3), VOXEL_IN(4), VOXEL_IN(5), VOXEL_IN(6), VOXEL_IN(7), Outputs[0], Outputs[1], Outputs[2], Outputs[3], Num);
		},
		[](bool F, const float* In, float* Out)
		{
			// The Hamilton product A * B with W last. It does not commute: for A = (1, 0, 0, 0)
			// and B = (0, 1, 0, 0) Z is Ax * By = 1, while the swapped order gives -1.
			const float Ax = In[0], Ay = In[1], Az = In[2], Aw = In[3], Bx = In[4], By = In[5], Bz = In[6], Bw = In[7];
			// Left to right, the first product of each line rounded and the others folded in.
			Out[0] = Fma(F, -Az, By, Fma(F, Ay, Bz, Fma(F, Aw, Bx, Ax * Bw)));
			Out[1] = Fma(F, Az, Bx, Fma(F, Ay, Bw, Fma(F, Aw, By, -(Ax * Bz))));
			Out[2] = Fma(F, Az, Bw, Fma(F, -Ay, Bx, Fma(F, Ax, By, Aw * Bz)));
			Out[3] = Fma(F, -Az, Bz, Fma(F, -Ay, By, Fma(F, Aw, Bw, -(Ax * Bx))));
		}, Unit}, Target);
	for (const bool bInverse : {false, true})
	{
		// Run starts as null and is set below, before the case is checked. Inputs 0 to 3 are the
		// quaternion and 4 to 6 the vector, the order in which the kernels take them.
		TVoxelElementwiseCase<float, float, 7, 3> Case{bInverse ? "UnrotateVector" : "RotateVector", nullptr,
			[bInverse](bool F, const float* In, float* Out) { RotateReference(F, bInverse, In, In + 4, Out); }, Unit};
		Case.Run = [bInverse](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
		{
			const auto Kernel = bInverse ? VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_UnrotateVector) : VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_RotateVector);
			Kernel.Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), VOXEL_IN(3), VOXEL_IN(4), VOXEL_IN(5), VOXEL_IN(6), Outputs[0], Outputs[1], Outputs[2], Num);
		};
		CheckElementwiseKernel(Case, Target);
	}
	// Only the angle draws special values, and its range of 1e4 degrees spans many turns, so the
	// reduction of large angles is exercised as well.
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 3, 2>{"RotateVector2D", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num) { VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_RotateVector2D).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Outputs[0], Outputs[1], Num); },
		[](bool F, const float* In, float* Out)
		{
			float S, C;
			// The angle comes in degrees and is scaled to radians in float, so 90 becomes about
			// 1.5707963. The rounding of this product is part of the expected result.
			SinCos(F, In[2] * 0.017453292f, S, C);
			Out[0] = Fma(F, C, In[0], -(S * In[1]));
			Out[1] = Fma(F, S, In[0], C * In[1]);
		}, [](std::mt19937& Random, int32 Input) { return Input == 2 ? SpecialOrUniform(Random, 1e4f) : Uniform(Random, 10.0f); }}, Target);
	// The inputs are Pitch, Yaw, Roll, unlike the random rotator's ranges, which start with Roll.
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 3, 4>{"MakeQuaternionFromEuler", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
		{
			VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_MakeQuaternionFromEuler).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Outputs[0], Outputs[1], Outputs[2], Outputs[3], Num);
		},
		[](bool F, const float* In, float* Out) { QuaternionFromEuler(F, In[0], In[1], In[2], Out); },
		[](std::mt19937& Random, int32) { return SpecialOrUniform(Random, 1000.0f); }}, Target);
	// One component in five is drawn from -1, -0.5, 0, 0.5 and 1. Such values make sums of
	// products cancel exactly, as in (0.5, 0.5, -0.5, 0.5), which uniform draws would hardly ever
	// hit.
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 4, 3>{"MakeEulerFromQuaternion", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
		{
			VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_MakeEulerFromQuaternion).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), VOXEL_IN(3), Outputs[0], Outputs[1], Outputs[2], Num);
		},
		[](bool F, const float* In, float* Out) { EulerFromQuaternion(F, In[0], In[1], In[2], In[3], Out); },
		[](std::mt19937& Random, int32) { return Random() % 5 == 0 ? float(int32(Random() % 5) - 2) * 0.5f : Unit(Random, 0); }}, Target);
}

TEST_P(FRotationKernelTest, WorkedValues)
{
	const EVoxelKernelTarget Target = GetParam();
	const float S = 0.70710677f;
	{
		// A quaternion of length 2 is not a rotation: nothing normalizes it.
		const float Q[] = {0, 0, 2, 0};
		// X comes out as 1 - 2 * (Qy * Qy + Qz * Qz) = 1 - 2 * 4 = -7, where the unit quaternion
		// (0, 0, 1, 0) would give -1.
		const float V[] = {1, 0, 0};
		float Out[3];
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_RotateVector).Get(Target)(&Q[0], 1, &Q[1], 1, &Q[2], 1, &Q[3], 1, &V[0], 1, &V[1], 1, &V[2], 1, &Out[0], &Out[1], &Out[2], 1);
		EXPECT_EQ(Out[0], -7.0f);
		EXPECT_EQ(Out[1], 0.0f);
	}
	{
		// Pitch, yaw and roll all differ, so swapped axes would show.
		const float Euler[] = {30, 45, 60};
		float Q[4];
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_MakeQuaternionFromEuler).Get(Target)(&Euler[0], 1, &Euler[1], 1, &Euler[2], 1, &Q[0], &Q[1], &Q[2], &Q[3], 1);
		EXPECT_NEAR(Q[0], -0.3604234f, 2e-7f);
		EXPECT_NEAR(Q[1], -0.39190382f, 2e-7f);
		EXPECT_NEAR(Q[2], 0.20056209f, 2e-7f);
		EXPECT_NEAR(Q[3], 0.8223631f, 2e-7f);
		float Back[3];
		// The way back returns the same three angles because the pitch lies inside -90 to 90 and
		// the others inside -180 to 180. Outside those ranges another triple can name the same
		// rotation.
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_MakeEulerFromQuaternion).Get(Target)(&Q[0], 1, &Q[1], 1, &Q[2], 1, &Q[3], 1, &Back[0], &Back[1], &Back[2], 1);
		EXPECT_NEAR(Back[0], 30.0f, 2e-5f);
		EXPECT_NEAR(Back[1], 45.0f, 2e-5f);
		EXPECT_NEAR(Back[2], 60.0f, 2e-5f);
	}
	{
		// The roundings the definitions pin, fused and unfused.
		struct FRow
		{
			float Angle;
			float CosineFused;
			float CosineUnfused;
			float Sine;
		};
		const FRow Rows[] = {{30, 0.86602539f, 0.86602539f, 0.5f}, {45, 0.70710677f, 0.70710671f, 0.70710677f}, {60, 0.49999997f, 0.49999994f, 0.86602545f}};
		for (const FRow& Row : Rows)
		{
			// Rotating (1, 0) reads the two functions out directly: OutX is the cosine and OutY
			// the sine.
			const float X = 1, Y = 0;
			float OutX, OutY;
			VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_RotateVector2D).Get(Target)(&X, 1, &Y, 1, &Row.Angle, 1, &OutX, &OutY, 1);
			EXPECT_EQ(OutX, IsFused() ? Row.CosineFused : Row.CosineUnfused) << Row.Angle;
			EXPECT_EQ(OutY, Row.Sine) << Row.Angle;
		}
		const float Quarter = 90, Zero = 0;
		float Q[4];
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_MakeQuaternionFromEuler).Get(Target)(&Quarter, 1, &Zero, 1, &Zero, 1, &Q[0], &Q[1], &Q[2], &Q[3], 1);
		EXPECT_EQ(Q[1], -S);
		// The quaternion uses half angles, so W is the cosine of 45 degrees and splits into the
		// same fused and unfused values as the 45 row above.
		EXPECT_EQ(Q[3], IsFused() ? 0.70710677f : 0.7071067f);
		// The identity has a negative zero Y.
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_MakeQuaternionFromEuler).Get(Target)(&Zero, 1, &Zero, 1, &Zero, 1, &Q[0], &Q[1], &Q[2], &Q[3], 1);
		// Compared as bits because -0.0f == 0.0f holds, so a float comparison would miss the sign.
		EXPECT_EQ(BitsOf(Q[1]), 0x80000000u);
		EXPECT_EQ(Q[3], 1.0f);
		// (1, 0) by 90 degrees: the sine is exactly 1 and the cosine -0.
		const float One = 1;
		float OutX, OutY;
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_RotateVector2D).Get(Target)(&One, 1, &Zero, 1, &Quarter, 1, &OutX, &OutY, 1);
		// The sum is -0 * 1 + -(1 * 0), and two negative zeros add up to -0. Adding a positive
		// zero instead would lose the sign.
		EXPECT_EQ(BitsOf(OutX), 0x80000000u);
		EXPECT_EQ(OutY, 1.0f);
	}
	struct FEulerRow
	{
		float Q[4];
		float Euler[3];
	};
	// Angles are Pitch, Yaw, Roll. A half turn about Y reads as yaw 180 and roll 180 rather than
	// pitch 180, and the all-zero quaternion gives zero angles.
	const FEulerRow EulerRows[] = {
		{{0, 0, 0, 1}, {0, 0, 0}},
		{{0, 0, 0, 0}, {0, 0, 0}},
		{{1, 0, 0, 0}, {0, 0, 180}},
		{{0, 1, 0, 0}, {0, 180, 180}},
		{{0, 0, 1, 0}, {0, 180, 0}},
		{{0, -S, 0, S}, {90, 0, 0}}, // past the threshold: exactly 90
		{{0.5f, 0.5f, 0.5f, 0.5f}, {0, 90, -90}},
		// Yaw terms cancel: atan2(0, 0) taken as 0 gives the same rotation instead of NaN angles.
		{{0.5f, 0.5f, -0.5f, 0.5f}, {-90, 0, -90}},
	};
	for (const FEulerRow& Row : EulerRows)
	{
		float Euler[3];
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_MakeEulerFromQuaternion).Get(Target)(&Row.Q[0], 1, &Row.Q[1], 1, &Row.Q[2], 1, &Row.Q[3], 1, &Euler[0], &Euler[1], &Euler[2], 1);
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			// The difference is taken without wrapping, so -180 in place of 180 fails: the rows
			// also pin which name of a half turn comes back.
			EXPECT_NEAR(Euler[Axis], Row.Euler[Axis], 1e-4f) << Row.Q[0] << " " << Row.Q[1] << " " << Row.Q[2] << " " << Row.Q[3] << " axis " << Axis;
		}
	}
	{
		// The zero vector: 3D gives +Z, 2D has no zero test.
		const float Zero = 0;
		float Out[3];
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Normalize_float3).Get(Target)(&Zero, 1, &Zero, 1, &Zero, 1, &Out[0], &Out[1], &Out[2], 1);
		EXPECT_EQ(Out[2], 1.0f);
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_Normalize_float2).Get(Target)(&Zero, 1, &Zero, 1, &Out[0], &Out[1], 1);
		EXPECT_TRUE(std::isnan(Out[0]) && std::isnan(Out[1]));
		// 46341 squared is 2147488281, just past the int32 maximum. As a float it rounds to
		// 2147488256, and twice that is the expected value.
		const int32 Big = 46341;
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_SquaredLength_int2).Get(Target)(&Big, 1, &Big, 1, &Out[0], 1);
		EXPECT_EQ(Out[0], 4294976512.0f);
	}
	{
		float Q[4];
		const float Directions[][3] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}};
		// Each rotation carries +Z onto its direction: four halves cycle X to Y to Z to X, and (S,
		// S, 0, 0) is a half turn about the diagonal of X and Y. The direction leaves the turn
		// around itself open, so these rows pin that too.
		const float Expected[][4] = {{-0.0f, 0, -S, S}, {0.5f, 0.5f, 0.5f, 0.5f}, {S, S, 0, 0}};
		for (int32 Row = 0; Row < 3; Row++)
		{
			const float* D = Directions[Row];
			VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_MakeQuaternionFromZ).Get(Target)(&D[0], 1, &D[1], 1, &D[2], 1, &Q[0], &Q[1], &Q[2], &Q[3], 1);
			for (int32 Component = 0; Component < 4; Component++)
			{
				EXPECT_NEAR(Q[Component], Expected[Row][Component], 1e-6f) << Row << " " << Component;
			}
		}
		// +Z gives a quarter turn about -Z whose X is a negative zero.
		const float Up[] = {0, 0, 1};
		VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_MakeQuaternionFromZ).Get(Target)(&Up[0], 1, &Up[1], 1, &Up[2], 1, &Q[0], &Q[1], &Q[2], &Q[3], 1);
		EXPECT_EQ(BitsOf(Q[0]), 0x80000000u);
	}
	{
		// Identity to a quarter turn about Z.
		const float A[] = {0, 0, 0, 1};
		const float B[] = {0, 0, S, S};
		const float Alphas[] = {0.5f, 2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
		// The two quaternions lie 45 degrees apart, so Z is the sine of 45 * Alpha: 22.5 degrees
		// for 0.5, 90 for 2 and -45 for -1. Alpha is not clamped, and a NaN gives the identity.
		const float ExpectedZ[] = {0.3826835f, 1.0f, -0.7071067f, 0.0f};
		const float ExpectedW[] = {0.9238796f, 0.0f, 0.7071068f, 1.0f};
		for (int32 Row = 0; Row < 4; Row++)
		{
			float Out[4];
			VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_LerpRotation).Get(Target)(&A[0], 1, &A[1], 1, &A[2], 1, &A[3], 1, &B[0], 1, &B[1], 1, &B[2], 1, &B[3], 1, &Alphas[Row], 1, &Out[0], &Out[1], &Out[2], &Out[3], 1);
			EXPECT_NEAR(Out[2], ExpectedZ[Row], 1e-6f) << Alphas[Row];
			EXPECT_NEAR(Out[3], ExpectedW[Row], 1e-6f) << Alphas[Row];
		}
	}
}

TEST_P(FRotationKernelTest, LerpRotationMatchesTheReference)
{
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 9, 4>{"LerpRotation", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
		{
			VOXEL_TEST_KERNEL(VoxelBufferMathUtilities_LerpRotation).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), VOXEL_IN(3), VOXEL_IN(4), VOXEL_IN(5), VOXEL_IN(6), VOXEL_IN(7), VOXEL_IN(8), Outputs[0], Outputs[1], Outputs[2], Outputs[3], Num);
		},
		[](bool F, const float* In, float* Out)
		{
			const float* A = In;
			const float* B = In + 4;
			const float T = In[8];
			const float D = Fma(F, A[3], B[3], Fma(F, A[2], B[2], Fma(F, A[1], B[1], A[0] * B[0])));
			// Q and -Q are the same rotation, so a negative dot product flips B's weight to take
			// the shorter way round.
			const float Sign = D >= 0.0f ? 1.0f : -1.0f;
			const float C = D * Sign;
			float WA = 1.0f - T;
			float WB = Sign * T;
			// Near 1 the sine of the angle approaches 0 and K would blow up, so the linear weights
			// stay. This also keeps dot products above 1, possible with inputs that are not of
			// unit length, away from Acos.
			if (C < 0.9999f)
			{
				const float Angle = Acos(F, C);
				const float K = 1.0f / Sin(F, Angle);
				WA = Sin(F, Angle * WA) * K;
				// WB still holds Sign * T here. Sine is odd, so the sign passes through to the new
				// weight.
				WB = Sin(F, Angle * WB) * K;
			}
			float R[4];
			for (int32 Index = 0; Index < 4; Index++)
			{
				R[Index] = Fma(F, B[Index], WB, A[Index] * WA);
			}
			const float Q = Fma(F, R[3], R[3], Fma(F, R[2], R[2], Fma(F, R[1], R[1], R[0] * R[0])));
			const float N = 1.0f / std::sqrt(Q);
			for (int32 Index = 0; Index < 4; Index++)
			{
				// Written as Q >= 1e-8f so that a NaN fails it: one NaN component, or a sum too
				// short to normalize, gives the whole identity.
				Out[Index] = Q >= 1e-8f ? R[Index] * N : (Index == 3 ? 1.0f : 0.0f);
			}
		}, [](std::mt19937& Random, int32 Input) { return Input == 8 ? SpecialOrUniform(Random, 2.0f) : Unit(Random, Input); }}, GetParam());
}

TEST_P(FRotationKernelTest, TransformsMatchTheReference)
{
	const EVoxelKernelTarget Target = GetParam();
	std::mt19937 Random(7);
	for (int32 Trial = 0; Trial < 3; Trial++)
	{
		float4 Rotation{Uniform(Random, 1), Uniform(Random, 1), Uniform(Random, 1), Uniform(Random, 1)};
		// Trial 0 is a general transform, trial 1 has a zero Y scale and trial 2 the identity
		// rotation.
		if (Trial == 2)
		{
			Rotation = {-0.0f, 0.0f, -0.0f, 1.0f}; // takes the identity shortcut
		}
		const float3 Translation{Uniform(Random, 100), Uniform(Random, 100), Uniform(Random, 100)};
		const float3 Scale{Uniform(Random, 4), Trial == 1 ? 0.0f : Uniform(Random, 4), Uniform(Random, 4)};
		// The reference must be told about the shortcut, since skipping the rotation can round
		// differently from rotating by the identity.
		const bool bIdentity = Trial == 2;
		for (const bool bInverse : {false, true})
		{
			TVoxelElementwiseCase<float, float, 3, 3> Case;
			Case.Name = bInverse ? "ApplyInverseTransform" : "ApplyTransform";
			Case.Generate = [](std::mt19937& R, int32) { return SpecialOrUniform(R, 1000.0f); };
			Case.Run = [=](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
			{
				const auto Kernel = bInverse ? VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyInverseTransform) : VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform);
				// The transform is passed by value, one for the whole call, and only the points
				// vary by element.
				Kernel.Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Num, Translation, Rotation, Scale, Outputs[0], Outputs[1], Outputs[2]);
			};
			Case.Reference = [=](bool F, const float* In, float* Out)
			{
				const float Q[] = {Rotation.X, Rotation.Y, Rotation.Z, Rotation.W};
				const float T[] = {Translation.X, Translation.Y, Translation.Z};
				const float S[] = {Scale.X, Scale.Y, Scale.Z};
				TransformReference(F, bInverse, bIdentity, Q, T, S, In, Out);
			};
			CheckElementwiseKernel(Case, Target, uint32(Trial));
		}
	}
}

TEST_P(FRotationKernelTest, TransformWorkedValues)
{
	const EVoxelKernelTarget Target = GetParam();
	const auto Apply = [&](const bool bInverse, const float3& P, const float3& T, const float4& Q, const float3& S)
	{
		float3 Out;
		const auto Kernel = bInverse ? VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyInverseTransform) : VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform);
		Kernel.Get(Target)(&P.X, 1, &P.Y, 1, &P.Z, 1, 1, T, Q, S, &Out.X, &Out.Y, &Out.Z);
		return Out;
	};
	const float3 Zero{0, 0, 0};
	const float3 Unit{1, 1, 1};
	float3 Out = Apply(false, {1, 0, 0}, Zero, {0, 0, 1, 0}, Unit);
	EXPECT_EQ(Out.X, -1.0f);
	Out = Apply(true, {-1, 0, 0}, Zero, {0, 0, 1, 0}, Unit);
	EXPECT_EQ(Out.X, 1.0f);
	// Not normalized here either: the same -7 as for RotateVector.
	Out = Apply(false, {1, 0, 0}, Zero, {0, 0, 2, 0}, Unit);
	EXPECT_EQ(Out.X, -7.0f);
	// (0, 0, 0, -1) takes the general path, (-0, -0, -0, 1) the shortcut, whose fused form rounds once.
	Out = Apply(false, {1, 2, 3}, {10, 20, 30}, {0, 0, 0, -1}, {2, 2, 2});
	EXPECT_EQ(Out.X, 12.0f);
	// The exact product is 1 + 2^-11 + 2^-24. Rounded on its own it is a tie that goes to even and
	// drops 2^-24, while the fused form adds -1 first and keeps it.
	Out = Apply(false, {1.0f + std::ldexp(1.0f, -12), 0, 0}, {-1, 0, 0}, {-0.0f, -0.0f, -0.0f, 1}, {1.0f + std::ldexp(1.0f, -12), 1, 1});
	EXPECT_EQ(Out.X, IsFused() ? std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24) : std::ldexp(1.0f, -11));
	// X is 4 / 2 = 2. The negative zero scale on Z counts as zero just like the one on Y, so 6 and
	// 8 come through.
	Out = Apply(true, {4, 6, 8}, Zero, {0, 0, 0, 1}, {2, 0, -0.0f});
	EXPECT_EQ(Out.X, 2.0f);
	EXPECT_EQ(Out.Y, 6.0f); // a zero scale leaves its axis unscaled
	EXPECT_EQ(Out.Z, 8.0f);
}

INSTANTIATE_TEST_SUITE_P(Targets, FRotationKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
