/*
 * Runs the voxel buffer-transform kernels for each kernel target and compares them with scalar
 * formulas and hand-worked numbers. Most tests pack a kernel call, a reference formula and an
 * input generator into a case and pass it to CheckElementwiseKernel; the others call a kernel
 * directly on small arrays and compare values or bits. An input travels as a pointer plus a flag:
 * flag 0 means one value per element, flag 1 means a single value used for the whole call. The
 * references take a fused switch, so one formula serves targets with and without fused
 * multiply-add.
 */
#include "Kernels/VoxelBufferTransformUtilitiesKernels.h"
#include "VoxelElementwiseKernelTest.h"
#include "References/VoxelKernelReference.h"

#include <gtest/gtest.h>

using namespace VoxelKernelReference;
using VoxelElementwiseTest::SpecialOrUniform;
using VoxelElementwiseTest::Uniform;
using VoxelKernels::double3;
using VoxelKernels::double4;
using VoxelKernels::float3;
using VoxelKernels::FTransform2d;
using VoxelKernels::FTransform2f;

// Expands to two arguments, the data pointer and its constant flag. It names Inputs and Flags
// directly, so a lambda that uses it has to call its parameters exactly that.
#define VOXEL_IN(Index) Inputs[Index], Flags[Index]

namespace
{
	// Adds nothing to its base, but gives these tests a suite name of their own, which
	// INSTANTIATE_TEST_SUITE_P needs in order to attach the targets.
	class FBufferTransformKernelTest : public FVoxelKernelTargetTest
	{
	};

	// Ten transform components per element (translation, rotation, scale), positions first.
	void TransformBufferReference(const bool bFused, const bool bInverse, const float* In, float* Out)
	{
		// The offsets follow the kernels' argument order: 0 to 2 position, 3 to 5 translation, 6
		// to 9 rotation, 10 to 12 scale. TransformInput relies on the same numbering, so the three
		// have to change together.
		const float* P = In;
		const float* T = In + 3;
		const float* Q = In + 6;
		const float* S = In + 10;
		float V[3];
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			// Forward is scale, rotate, translate; the inverse undoes these in the opposite order.
			// With no rotation, position 3, scale 2 and translation 5 give 3 * 2 + 5 = 11, and the
			// inverse gives (11 - 5) / 2 = 3.
			V[Axis] = bInverse ? P[Axis] - T[Axis] : P[Axis] * S[Axis];
		}
		float R[3];
		RotateReference(bFused, bInverse, Q, V, R);
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			Out[Axis] = bInverse ? R[Axis] / S[Axis] : R[Axis] + T[Axis];
		}
	}

	float TransformInput(std::mt19937& Random, const int32 Input)
	{
		// Inputs 6 to 9 are the rotation. One special value there can spread to all three outputs
		// and hide the ordinary arithmetic, so they are drawn special only about once in 16. The
		// four numbers are not normalised, so kernel and reference have to agree for rotations of
		// other lengths too.
		if (Input >= 6 && Input < 10)
		{
			return Random() % 16 == 0 ? SpecialOrUniform(Random, 1.0f) : Uniform(Random, 1.0f);
		}
		return SpecialOrUniform(Random, 100.0f);
	}
}

TEST_P(FBufferTransformKernelTest, PerElementTransformsMatchTheReference)
{
	const EVoxelKernelTarget Target = GetParam();
	// Thirteen inputs are three position components plus ten transform components, and three
	// outputs are the axes. In the Buffer kernels Num comes straight after the positions, before
	// the transform.
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 13, 3>{"ApplyTransform_Buffer", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
		{
			VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform_Buffer).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Num,
				VOXEL_IN(3), VOXEL_IN(4), VOXEL_IN(5), VOXEL_IN(6), VOXEL_IN(7), VOXEL_IN(8), VOXEL_IN(9), VOXEL_IN(10), VOXEL_IN(11), VOXEL_IN(12), Outputs[0], Outputs[1], Outputs[2]);
		},
		[](bool F, const float* In, float* Out) { TransformBufferReference(F, false, In, Out); }, TransformInput}, Target);
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 13, 3>{"ApplyInverseTransform_Buffer", [](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
		{
			VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyInverseTransform_Buffer).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Num,
				VOXEL_IN(3), VOXEL_IN(4), VOXEL_IN(5), VOXEL_IN(6), VOXEL_IN(7), VOXEL_IN(8), VOXEL_IN(9), VOXEL_IN(10), VOXEL_IN(11), VOXEL_IN(12), Outputs[0], Outputs[1], Outputs[2]);
		},
		[](bool F, const float* In, float* Out) { TransformBufferReference(F, true, In, Out); }, TransformInput}, Target);
}

TEST_P(FBufferTransformKernelTest, BulkEqualsBufferBitForBit)
{
	const EVoxelKernelTarget Target = GetParam();
	std::mt19937 Random(3);
	// 37 is no multiple of 4, 8 or 16 (9 * 4 + 1, 4 * 8 + 5, 2 * 16 + 5), so steps of those sizes
	// leave a remainder to handle.
	constexpr int32 Num = 37;
	std::vector<std::vector<float>> Inputs(13);
	for (int32 Input = 0; Input < 13; Input++)
	{
		// Even inputs vary, odd ones are constant.
		Inputs[Input].resize(Input % 2 ? 1 : Num);
		for (float& Value : Inputs[Input])
		{
			Value = TransformInput(Random, Input);
		}
	}
	std::vector<float> Buffer[3], Bulk[3];
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		Buffer[Axis].resize(Num);
		Bulk[Axis].resize(Num);
	}
// The flag repeats the parity rule used for the array sizes above. If they disagreed, a
// one-element array would be read as if it held Num values.
#define VOXEL_ARG(Index) Inputs[Index].data(), uint8(Index % 2)
	VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform_Buffer).Get(Target)(VOXEL_ARG(0), VOXEL_ARG(1), VOXEL_ARG(2), Num,
		VOXEL_ARG(3), VOXEL_ARG(4), VOXEL_ARG(5), VOXEL_ARG(6), VOXEL_ARG(7), VOXEL_ARG(8), VOXEL_ARG(9), VOXEL_ARG(10), VOXEL_ARG(11), VOXEL_ARG(12), Buffer[0].data(), Buffer[1].data(), Buffer[2].data());
	// The Bulk kernel takes Num after the transform rather than before it; otherwise the argument
	// order is that of the Buffer kernel.
	VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform_Bulk).Get(Target)(VOXEL_ARG(0), VOXEL_ARG(1), VOXEL_ARG(2),
		VOXEL_ARG(3), VOXEL_ARG(4), VOXEL_ARG(5), VOXEL_ARG(6), VOXEL_ARG(7), VOXEL_ARG(8), VOXEL_ARG(9), VOXEL_ARG(10), VOXEL_ARG(11), VOXEL_ARG(12), Num, Bulk[0].data(), Bulk[1].data(), Bulk[2].data());
#undef VOXEL_ARG
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		// Comparing memory makes a NaN equal to the same NaN and tells +0 from -0. A float
		// comparison would do the opposite in both cases.
		EXPECT_EQ(std::memcmp(Buffer[Axis].data(), Bulk[Axis].data(), Num * sizeof(float)), 0) << "axis " << Axis;
	}
}

// The same inputs give the same bits wherever the outputs start: a call's steps are split by the outputs'
// alignment, and a NaN's sign bit must not depend on which step an element falls into.
TEST_P(FBufferTransformKernelTest, PerElementBitsDoNotDependOnTheOutputsAlignment)
{
	const EVoxelKernelTarget Target = GetParam();
	constexpr int32 Num = 21;
	const float Infinity = std::numeric_limits<float>::infinity(), NaN = std::numeric_limits<float>::quiet_NaN();
	const float Values[] = {0.25f, -1.5f, 3.f, NaN, 0.f, 2.f, -0.75f, Infinity, 10.f, -Infinity};
	std::vector<std::vector<float>> Inputs(13);
	for (int32 Input = 0; Input < 13; Input++)
	{
		// Odd inputs constant, as a transform with some members broadcast.
		Inputs[Input].resize(Input % 2 ? 1 : Num);
		for (int32 Index = 0; Index < int32(Inputs[Input].size()); Index++)
		{
			// The stride 7 shares no factor with 10, so a varying input meets all ten values
			// before repeating: input 0 reads entries 0, 7, 4, 1, 8, 5, 2, 9, 6, 3. Input 1 is
			// constant and takes entry 3, the NaN, so a NaN enters through the Y position of every
			// element.
			Inputs[Input][Index] = Values[(Index * 7 + Input * 3) % 10];
		}
	}
	for (const bool bInverse : {false, true})
	{
		// Both branches must have the same type for the conditional to compile, so the forward and
		// inverse kernels have to keep the same signature.
		const auto Kernel = bInverse ? VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyInverseTransform_Buffer) : VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform_Buffer);
		std::vector<uint32> First[3];
		// Sixteen floats span 64 bytes, so these offsets cover each float position within a
		// 64-byte block.
		for (int32 Offset = 0; Offset < 16; Offset++)
		{
			SCOPED_TRACE(testing::Message() << (bInverse ? "inverse" : "forward") << ", outputs at element " << Offset);
			// The largest offset, 15, plus 21 elements needs 36 of the 37 floats in a row. Since a
			// row is 37 floats long, the three rows start 0, 5 and 10 floats past a 64-byte
			// boundary, so the outputs of one call are also aligned differently from each other.
			alignas(64) float Out[3][Num + 16];
#define VOXEL_ARG(Index) Inputs[Index].data(), uint8(Index % 2)
			Kernel.Get(Target)(VOXEL_ARG(0), VOXEL_ARG(1), VOXEL_ARG(2), Num, VOXEL_ARG(3), VOXEL_ARG(4), VOXEL_ARG(5), VOXEL_ARG(6), VOXEL_ARG(7), VOXEL_ARG(8),
				VOXEL_ARG(9), VOXEL_ARG(10), VOXEL_ARG(11), VOXEL_ARG(12), Out[0] + Offset, Out[1] + Offset, Out[2] + Offset);
#undef VOXEL_ARG
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				std::vector<uint32> Bits(Num);
				std::memcpy(Bits.data(), Out[Axis] + Offset, Num * sizeof(float));
				// Offset 0 only records the bits the later offsets are held to, so it has to run
				// first. Nothing here is compared with the reference formula.
				if (Offset == 0)
				{
					First[Axis] = Bits;
					continue;
				}
				for (int32 Index = 0; Index < Num; Index++)
				{
					EXPECT_EQ(Bits[Index], First[Axis][Index]) << "axis " << Axis << ", element " << Index;
				}
			}
		}
	}
}

TEST_P(FBufferTransformKernelTest, DoubleTransformsMatchTheReference)
{
	const EVoxelKernelTarget Target = GetParam();
	std::mt19937 Random(11);
	// Draws from the shared generator, so each call changes the numbers that follow. The calls sit
	// in braced lists, which are evaluated left to right, so the order of the draws is fixed.
	const auto UniformDouble = [&](const double Range) { return std::uniform_real_distribution<double>(-Range, Range)(Random); };
	for (int32 Trial = 0; Trial < 3; Trial++)
	{
		// Trial 0 is an ordinary transform, trial 1 has a negative zero as its Y scale, and trial
		// 2 has the identity rotation. That rotation is written with a -0.0, which compares equal
		// to 0 but has different bits.
		const bool bIdentity = Trial == 2;
		const double4 Rotation = bIdentity ? double4{0, -0.0, 0, 1} : double4{UniformDouble(1), UniformDouble(1), UniformDouble(1), UniformDouble(1)};
		const double3 Translation{UniformDouble(1e6), UniformDouble(1e6), UniformDouble(1e6)};
		const double3 Scale{UniformDouble(4), Trial == 1 ? -0.0 : UniformDouble(4), UniformDouble(4)};
		for (const bool bInverse : {false, true})
		{
			TVoxelElementwiseCase<double, double, 3, 3> Case;
			Case.Name = bInverse ? "ApplyInverseTransform_Double" : "ApplyTransform_Double";
			Case.Generate = [](std::mt19937& R, int32) { return R() % 8 == 0 ? double(SpecialOrUniform(R, 1.0f)) : std::uniform_real_distribution<double>(-1e7, 1e7)(R); };
			Case.Run = [=](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
			{
				const auto Kernel = bInverse ? VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyInverseTransform_Double) : VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform_Double);
				Kernel.Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Num, Translation, Rotation, Scale, Outputs[0], Outputs[1], Outputs[2]);
			};
			Case.Reference = [=](bool F, const double* In, double* Out)
			{
				const double Q[] = {Rotation.X, Rotation.Y, Rotation.Z, Rotation.W};
				const double T[] = {Translation.X, Translation.Y, Translation.Z};
				const double S[] = {Scale.X, Scale.Y, Scale.Z};
				// The reference takes rotation before translation, while the kernel takes
				// translation first. It is told about the identity rotation explicitly instead of
				// working it out from Q.
				TransformReference(F, bInverse, bIdentity, Q, T, S, In, Out);
			};
			CheckElementwiseKernel(Case, Target, uint32(Trial));
		}
	}
}

TEST_P(FBufferTransformKernelTest, PlaneAndMatrixTransformsMatchTheReference)
{
	const EVoxelKernelTarget Target = GetParam();
	// The members are M00, M01, M10, M11 and then the translation. The three maps are a rotation
	// (0.6 and 0.8 make a unit vector), an identity with a translation, and a doubling of X.
	const FTransform2f Transforms[] = {{0.6f, 0.8f, -0.8f, 0.6f, {10, 20}}, {1, -0.0f, 0, 1, {3, -2}}, {2, 0, 0, 1, {0, 0}}};
	for (const FTransform2f& Transform : Transforms)
	{
		// A float comparison accepts -0.0f as 0, so the second transform counts as an identity.
		const bool bIdentity = Transform.M00 == 1 && Transform.M01 == 0 && Transform.M10 == 0 && Transform.M11 == 1;
		CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 2, 2>{"ApplyTransform2D", [=](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
			{
				VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform2D).Get(T)(VOXEL_IN(0), VOXEL_IN(1), Num, Transform, Outputs[0], Outputs[1]);
			},
			[=](bool F, const float* In, float* Out)
			{
				// Points are row vectors: (1, 2) under the first transform gives X = 0.6 - 1.6 +
				// 10 = 9. The second product is rounded by itself and only the first can fuse. The
				// identity case skips the products, because an infinite Y times 0 would turn X
				// into NaN.
				Out[0] = bIdentity ? In[0] + Transform.Translation.X : Fma(F, In[0], Transform.M00, In[1] * Transform.M10) + Transform.Translation.X;
				Out[1] = bIdentity ? In[1] + Transform.Translation.Y : Fma(F, In[0], Transform.M01, In[1] * Transform.M11) + Transform.Translation.Y;
			}, [](std::mt19937& R, int32) { return SpecialOrUniform(R, 1e3f); }}, Target);
		// The floats are widened as they are, so 0.6f does not become the double 0.6. Kernel and
		// reference both read Wide, so they still work from the same numbers.
		const FTransform2d Wide{Transform.M00, Transform.M01, Transform.M10, Transform.M11, {Transform.Translation.X, Transform.Translation.Y}};
		CheckElementwiseKernel(TVoxelElementwiseCase<double, double, 2, 2>{"ApplyTransform2D_Double", [=](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
			{
				VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform2D_Double).Get(T)(VOXEL_IN(0), VOXEL_IN(1), Num, Wide, Outputs[0], Outputs[1]);
			},
			[=](bool F, const double* In, double* Out)
			{
				Out[0] = bIdentity ? In[0] + Wide.Translation.X : Fma(F, In[0], Wide.M00, In[1] * Wide.M10) + Wide.Translation.X;
				Out[1] = bIdentity ? In[1] + Wide.Translation.Y : Fma(F, In[0], Wide.M01, In[1] * Wide.M11) + Wide.Translation.Y;
			}, [](std::mt19937& R, int32) { return std::uniform_real_distribution<double>(-1e3, 1e3)(R); }}, Target);
	}

	// The axes are neither unit length nor at right angles, so a kernel that assumed a pure
	// rotation would give different results.
	const float3 Origin{10, 20, 30}, AxisX{0.3f, 1, 0.1f}, AxisY{-1, 0.2f, 0}, AxisZ{0.5f, 0, 2};
	CheckElementwiseKernel(TVoxelElementwiseCase<float, float, 3, 3>{"ApplyTransform_Matrix", [=](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
		{
			VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform_Matrix).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Num, Origin, AxisX, AxisY, AxisZ, Outputs[0], Outputs[1], Outputs[2]);
		},
		[=](bool F, const float* In, float* Out)
		{
			const float O[] = {Origin.X, Origin.Y, Origin.Z}, A[] = {AxisX.X, AxisX.Y, AxisX.Z}, B[] = {AxisY.X, AxisY.Y, AxisY.Z}, C[] = {AxisZ.X, AxisZ.Y, AxisZ.Z};
			for (int32 K = 0; K < 3; K++)
			{
				// The sum starts at the origin and adds X, then Y, then Z, each step fused where
				// the target fuses. Another order could round differently. For (1, 2, 3) the first
				// output is 10 + 0.3 - 2 + 1.5 = 9.8.
				Out[K] = Fma(F, In[2], C[K], Fma(F, In[1], B[K], Fma(F, In[0], A[K], O[K])));
			}
		}, [](std::mt19937& R, int32) { return SpecialOrUniform(R, 1e3f); }}, Target);
	const double3 OriginD{10, 20, 30}, AxisXD{0.3, 1, 0.1}, AxisYD{-1, 0.2, 0}, AxisZD{0.5, 0, 2};
	CheckElementwiseKernel(TVoxelElementwiseCase<double, double, 3, 3>{"ApplyTransform_Matrix_Double", [=](auto T, auto Inputs, auto Flags, auto Outputs, int32 Num)
		{
			VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform_Matrix_Double).Get(T)(VOXEL_IN(0), VOXEL_IN(1), VOXEL_IN(2), Num, OriginD, AxisXD, AxisYD, AxisZD, Outputs[0], Outputs[1], Outputs[2]);
		},
		[=](bool F, const double* In, double* Out)
		{
			const double O[] = {OriginD.X, OriginD.Y, OriginD.Z}, A[] = {AxisXD.X, AxisXD.Y, AxisXD.Z}, B[] = {AxisYD.X, AxisYD.Y, AxisYD.Z}, C[] = {AxisZD.X, AxisZD.Y, AxisZD.Z};
			for (int32 K = 0; K < 3; K++)
			{
				Out[K] = Fma(F, In[2], C[K], Fma(F, In[1], B[K], Fma(F, In[0], A[K], O[K])));
			}
		}, [](std::mt19937& R, int32) { return std::uniform_real_distribution<double>(-1e3, 1e3)(R); }}, Target);
	TVoxelElementwiseCase<float, float, 1, 1> Distance{"TransformDistance", [](auto T, auto Inputs, auto, auto Outputs, int32 Num)
		{
			VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_TransformDistance).Get(T)(Inputs[0], Outputs[0], -0.0f, Num);
		},
		[](bool, const float* In, float* Out) { Out[0] = In[0] * -0.0f; }, [](std::mt19937& R, int32) { return SpecialOrUniform(R, 1e3f); }};
	// The distance kernel takes no constant flag, so this has to be off before the case is
	// checked. Its factor of -0.0f turns positive inputs into -0, negative ones into +0 and
	// infinities into NaN.
	Distance.bHasFlags = false;
	CheckElementwiseKernel(Distance, Target);
}

TEST_P(FBufferTransformKernelTest, WorkedValues)
{
	const EVoxelKernelTarget Target = GetParam();
	// (1 + 2^-13)(1 - 2^-13) is exactly 1 - 2^-26, which rounds to 1 as a float. Subtracting 1
	// therefore leaves 0 after a separate product, but -2^-26 when the product is fused into the
	// sum.
	const float Tiny = std::ldexp(1.0f, -13);
	{
		// The plane map's first product fuses into the sum on the fused targets.
		const float X = 1.0f + Tiny, Y = 1.0f;
		float OutX, OutY;
		const FTransform2f Transform{1.0f - Tiny, 0, -1, 1, {0, 0}};
		VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform2D).Get(Target)(&X, 1, &Y, 1, 1, Transform, &OutX, &OutY);
		EXPECT_EQ(OutX, IsFused() ? -std::ldexp(1.0f, -26) : 0.0f);
		EXPECT_EQ(OutY, 1.0f);
		// An identity matrix lets an infinite Y pass without reaching X.
		const float Infinite = std::numeric_limits<float>::infinity(), One = 1.0f;
		VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform2D).Get(Target)(&One, 1, &Infinite, 1, 1, FTransform2f{1, 0, -0.0f, 1, {3, -2}}, &OutX, &OutY);
		EXPECT_EQ(OutX, 4.0f);
		EXPECT_EQ(OutY, Infinite);
	}
	{
		const float X = 1.0f + Tiny, Zero = 0;
		float Out[3];
		// The same product reaches X here through the X axis, with the origin's -1 as the addend.
		VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform_Matrix).Get(Target)(&X, 1, &Zero, 1, &Zero, 1, 1, float3{-1, 0, 0}, float3{1.0f - Tiny, 0, 0}, float3{0, 1, 0}, float3{0, 0, 1}, &Out[0], &Out[1], &Out[2]);
		EXPECT_EQ(Out[0], IsFused() ? -std::ldexp(1.0f, -26) : 0.0f);
	}
	{
		// Far from the origin the double transforms keep every bit.
		const double P = std::ldexp(1.0, 30) + 0.125, Zero = 0;
		double Out[3];
		// 2^30 + 0.125 fits a double, but floats near 2^30 are 128 apart, so a single-precision
		// step would lose the fraction.
		VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyInverseTransform_Double).Get(Target)(&P, 1, &Zero, 1, &Zero, 1, 1, double3{std::ldexp(1.0, 30), 0, 0}, double4{0, 0, 0, 1}, double3{1, 1, 1}, &Out[0], &Out[1], &Out[2]);
		EXPECT_EQ(Out[0], 0.125);
		const double Points[] = {1, 2, 3};
		// This rotation is a half turn about Z. Scaling gives (2, 8, 24), the turn gives (-2, -8,
		// 24), and adding (5, -7, 9) gives (3, -15, 33).
		VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyTransform_Double).Get(Target)(&Points[0], 1, &Points[1], 1, &Points[2], 1, 1, double3{5, -7, 9}, double4{0, 0, 1, 0}, double3{2, 4, 8}, &Out[0], &Out[1], &Out[2]);
		EXPECT_EQ(Out[0], 3.0);
		EXPECT_EQ(Out[1], -15.0);
		EXPECT_EQ(Out[2], 33.0);
	}
	{
		// The per-element inverse divides by a zero scale.
		const float P[] = {4, 6, 8}, Zero = 0, One = 1, Two = 2, NegativeZero = -0.0f;
		float Out[3];
		VOXEL_TEST_KERNEL(VoxelBufferTransformUtilities_ApplyInverseTransform_Buffer).Get(Target)(&P[0], 1, &P[1], 1, &P[2], 1, 1,
			&Zero, 1, &Zero, 1, &Zero, 1, &Zero, 1, &Zero, 1, &Zero, 1, &One, 1, &Two, 1, &Zero, 1, &NegativeZero, 1, &Out[0], &Out[1], &Out[2]);
		// Translation is zero and the rotation is the identity, so only the division is left: 4 /
		// 2, 6 / 0 and 8 / -0. The sign of the zero decides the sign of the infinity.
		EXPECT_EQ(Out[0], 2.0f);
		EXPECT_EQ(Out[1], std::numeric_limits<float>::infinity());
		EXPECT_EQ(Out[2], -std::numeric_limits<float>::infinity());
	}
}

INSTANTIATE_TEST_SUITE_P(Targets, FBufferTransformKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
