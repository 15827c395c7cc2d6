/*
 * Checks the buffer helpers for conversion, math, transforms and gradients against results worked
 * out by hand or by the engine's own FTransform. Small helpers build buffers from lists and read
 * them back. The members of a vector buffer have counts of their own, and a member with one
 * element is a constant that answers for any index; much of the file checks that operations pair
 * such members properly and do not expand them needlessly. The gradient tests depend on one sample
 * order, minus before plus and axis by axis, shared by the functions that split positions and
 * those that collapse samples.
 */
#include "Buffers/VoxelBufferUtilities.h"
#include "Buffers/VoxelGradientUtilities.h"
#include "Graph/VoxelTestBuffers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	using VoxelTestBuffers::MakeBuffer;

	// A list of one value makes a constant, which the tests below use on purpose.
	FVoxelFloatBuffer MakeFloats(const std::vector<float>& Values)
	{
		return MakeBuffer<FVoxelFloatBuffer>(Values);
	}

	template <typename BufferType>
	auto Values(const BufferType& Buffer)
	{
		// The element type is taken from the index operator without evaluating it, so an empty
		// buffer is fine and gives an empty list. Comparing the list checks count and contents
		// together.
		std::vector<std::remove_cvref_t<decltype(Buffer[0])>> Result;
		for (int32 Index = 0; Index < Buffer.Num(); Index++)
		{
			Result.push_back(Buffer[Index]);
		}
		return Result;
	}

	// The three lists may differ in length; no count is checked or evened out here.
	FVoxelVectorBuffer MakeVectors(const std::vector<float>& X, const std::vector<float>& Y, const std::vector<float>& Z)
	{
		FVoxelVectorBuffer Buffer;
		Buffer.X = MakeFloats(X);
		Buffer.Y = MakeFloats(Y);
		Buffer.Z = MakeFloats(Z);
		return Buffer;
	}

	// Index may lie beyond the end of a member that holds a single element, as that element is
	// read for any index.
	FVector3f VectorAt(const FVoxelVectorBuffer& Buffer, const int32 Index)
	{
		return FVector3f(Buffer.X[Index], Buffer.Y[Index], Buffer.Z[Index]);
	}
}

TEST(VoxelBufferConversionUtilitiesTest, Int64ToInt32Saturates)
{
	// Both large values are outside the int32 range and must stop at its ends. Cutting off the
	// upper bits would turn 5000000000 into 705032704 instead.
	const FVoxelInt32Buffer Result = FVoxelBufferConversionUtilities::Int64ToInt32(MakeBuffer<FVoxelInt64Buffer>(std::vector<int64>{5000000000, -5000000000, 7}));
	EXPECT_EQ(Values(Result), (std::vector<int32>{2147483647, -2147483648, 7}));
}

TEST(VoxelBufferConversionUtilitiesTest, KernelConversionsKeepTheCount)
{
	EXPECT_EQ(Values(FVoxelBufferConversionUtilities::BooleanToInt32(MakeBuffer<FVoxelBoolBuffer>(std::vector<bool>{true, false, true}))), (std::vector<int32>{1, 0, 1}));
	EXPECT_EQ(Values(FVoxelBufferConversionUtilities::ByteToInt32(MakeBuffer<FVoxelByteBuffer>(std::vector<uint8>{0, 255}))), (std::vector<int32>{0, 255}));
	// 16777217 is 2^24 + 1, the first positive integer a float cannot hold. It must survive the
	// conversion to double, while the conversion to float below rounds it to 16777216.
	EXPECT_EQ(Values(FVoxelBufferConversionUtilities::Int32ToDouble(MakeBuffer<FVoxelInt32Buffer>(std::vector<int32>{16777217, -3}))), (std::vector<double>{16777217., -3.}));
	EXPECT_EQ(Values(FVoxelBufferConversionUtilities::Int64ToDouble(MakeBuffer<FVoxelInt64Buffer>(std::vector<int64>{1ll << 40}))), (std::vector<double>{double(1ll << 40)}));
	EXPECT_EQ(Values(FVoxelBufferConversionUtilities::Int32ToFloat(MakeBuffer<FVoxelInt32Buffer>(std::vector<int32>{16777217}))), (std::vector<float>{16777216.f}));
	EXPECT_EQ(Values(FVoxelBufferConversionUtilities::Int64ToFloat(MakeBuffer<FVoxelInt64Buffer>(std::vector<int64>{-2}))), (std::vector<float>{-2.f}));
	EXPECT_EQ(Values(FVoxelBufferConversionUtilities::DoubleToFloat(MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>{0.1}))), (std::vector<float>{0.1f}));

	// A constant stays a constant.
	const FVoxelDoubleBuffer Constant = FVoxelBufferConversionUtilities::FloatToDouble(MakeFloats({2.5f}));
	EXPECT_EQ(Values(Constant), (std::vector<double>{2.5}));
	// No elements in, no elements out: an empty buffer does not become a constant.
	EXPECT_EQ(FVoxelBufferConversionUtilities::FloatToDouble(FVoxelFloatBuffer()).Num(), 0);
}

TEST(VoxelBufferConversionUtilitiesTest, PerMemberConversionsKeepConstantMembers)
{
	// X has ten elements, Y and Z one each. The conversion must keep these counts rather than
	// write ten copies of Y and Z, yet the buffer as a whole still counts ten.
	const FVoxelVectorBuffer Vectors = MakeVectors(std::vector<float>(10, 1.f), {2.f}, {3.f});
	const FVoxelDoubleVectorBuffer Doubles = FVoxelBufferConversionUtilities::VectorToDoubleVector(Vectors);
	EXPECT_EQ(Doubles.X.Num(), 10);
	EXPECT_EQ(Doubles.Y.Num(), 1);
	EXPECT_EQ(Doubles.Z.Num(), 1);
	EXPECT_EQ(Doubles.Num(), 10);
	EXPECT_EQ(Doubles.Z[7], 3.);

	const FVoxelVectorBuffer Back = FVoxelBufferConversionUtilities::DoubleVectorToVector(Doubles);
	EXPECT_EQ(Back.Y.Num(), 1);
	EXPECT_EQ(VectorAt(Back, 9), FVector3f(1.f, 2.f, 3.f));
}

TEST(VoxelBufferConversionUtilitiesTest, NormalsToVectors)
{
	// Encoded bytes with the unit vector they stand for. Read as Byte / 255 * 2 - 1, a byte of 128
	// gives about 0.0039, not 0, which is why the first case points slightly off the Z axis.
	struct FCase
	{
		uint8 X;
		uint8 Y;
		FVector3f Expected;
		// Per component; a tolerance of 0 asks for the exact value.
		float Tolerance;
	};
	const FCase Cases[] = {
		{128, 128, FVector3f(0.00395f, 0.00395f, 0.99998f), 1.e-5f},
		{255, 128, FVector3f(0.99999f, 0.f, -0.00394f), 1.e-5f},
		// The folded corner is exact.
		{0, 0, FVector3f(0.f, 0.f, -1.f), 0.f},
	};
	FVoxelNormalBuffer Normals;
	Normals.Allocate(UE_ARRAY_COUNT(Cases));
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); Index++)
	{
		Normals.Edit(Index) = FVoxelOctahedron{Cases[Index].X, Cases[Index].Y};
	}
	const FVoxelVectorBuffer Vectors = FVoxelBufferConversionUtilities::NormalsToVectors(Normals);
	ASSERT_EQ(Vectors.Num(), int32(UE_ARRAY_COUNT(Cases)));
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); Index++)
	{
		SCOPED_TRACE(Index);
		const FVector3f Vector = VectorAt(Vectors, Index);
		EXPECT_NEAR(Vector.X, Cases[Index].Expected.X, Cases[Index].Tolerance);
		EXPECT_NEAR(Vector.Y, Cases[Index].Expected.Y, Cases[Index].Tolerance);
		EXPECT_NEAR(Vector.Z, Cases[Index].Expected.Z, Cases[Index].Tolerance);
	}
}

TEST(VoxelBufferMathUtilitiesTest, MemberCountsPairOrGiveZero)
{
	// X pairs 3 with 1, Y 3 with 3, Z 3 with 4: that member becomes a single 0.
	const FVoxelVectorBuffer A = MakeVectors({1.f, 2.f, 3.f}, {1.f, 2.f, 3.f}, {1.f, 2.f, 3.f});
	// X is a constant here, so 1, 2, 3 all double. Y goes element by element: 1 * 4, 2 * 5, 3 * 6.
	const FVoxelVectorBuffer B = MakeVectors({2.f}, {4.f, 5.f, 6.f}, {1.f, 1.f, 1.f, 1.f});
	const FVoxelVectorBuffer Product = FVoxelBufferMathUtilities::Multiply(A, B);
	EXPECT_EQ(Values(Product.X), (std::vector<float>{2.f, 4.f, 6.f}));
	EXPECT_EQ(Values(Product.Y), (std::vector<float>{4.f, 10.f, 18.f}));
	EXPECT_EQ(Values(Product.Z), (std::vector<float>{0.f}));

	// The same rules for doubles, with the constant on either side: X adds 0.5 to each element,
	// and the single 1 in Y is paired with 1 and 2 to give 2 and 3.
	FVoxelDoubleVectorBuffer DA;
	DA.X = MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>{1., 2., 3.});
	DA.Y = MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>{1.});
	DA.Z = MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>{1., 2., 3.});
	FVoxelDoubleVectorBuffer DB;
	DB.X = MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>{0.5});
	DB.Y = MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>{1., 2.});
	DB.Z = MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>{1., 2., 3., 4.});
	const FVoxelDoubleVectorBuffer Sum = FVoxelBufferMathUtilities::Add(DA, DB);
	EXPECT_EQ(Values(Sum.X), (std::vector<double>{1.5, 2.5, 3.5}));
	EXPECT_EQ(Values(Sum.Y), (std::vector<double>{2., 3.}));
	EXPECT_EQ(Values(Sum.Z), (std::vector<double>{0.}));
}

TEST(VoxelBufferMathUtilitiesTest, VectorOperationsBroadcastConstantMembers)
{
	// Two vectors, (3, 4, 0) and (0, 4, 0), that share Y and Z. Their lengths are 5 and 4, so
	// normalizing gives 3 / 5 for the first X and 4 / 4 for the second Y.
	const FVoxelVectorBuffer Vectors = MakeVectors({3.f, 0.f}, {4.f}, {0.f});
	EXPECT_EQ(Values(FVoxelBufferMathUtilities::Length(Vectors)), (std::vector<float>{5.f, 4.f}));
	EXPECT_EQ(Values(FVoxelBufferMathUtilities::SquaredLength(Vectors)), (std::vector<float>{25.f, 16.f}));
	const FVoxelVectorBuffer Normalized = FVoxelBufferMathUtilities::Normalize(Vectors);
	EXPECT_NEAR(Normalized.X[0], 0.6f, 1.e-6f);
	EXPECT_NEAR(Normalized.Y[1], 1.f, 1.e-6f);

	// Integer points give a float length.
	FVoxelIntPointBuffer Points;
	Points.X = MakeBuffer<FVoxelInt32Buffer>(std::vector<int32>{3});
	Points.Y = MakeBuffer<FVoxelInt32Buffer>(std::vector<int32>{4});
	EXPECT_EQ(Values(FVoxelBufferMathUtilities::Length(Points)), (std::vector<float>{5.f}));

	const FVoxelBoolBuffer Finite = FVoxelBufferMathUtilities::IsFinite(MakeFloats({1.f, INFINITY, NAN}));
	EXPECT_EQ(Values(Finite), (std::vector<bool>{true, false, false}));

	// Yaw 90 and back.
	const FVoxelQuaternionBuffer Rotation = FVoxelBufferMathUtilities::MakeQuaternionFromEuler(MakeVectors({0.f}, {90.f}, {0.f}));
	// Three constant members in, one quaternion out.
	EXPECT_EQ(Rotation.Num(), 1);
	const FVoxelVectorBuffer Euler = FVoxelBufferMathUtilities::MakeEulerFromQuaternion(Rotation);
	EXPECT_NEAR(Euler.Y[0], 90.f, 1.e-3f);
	EXPECT_EQ(FVoxelBufferMathUtilities::MakeQuaternionFromZ(MakeVectors({0.f, 1.f}, {0.f}, {1.f})).Num(), 2);
}

TEST(VoxelBufferTransformUtilitiesTest, IdentitySharesTheInputStorage)
{
	// Equal data pointers below mean that the result shares the input's storage, so no element was
	// computed or copied.
	const FVoxelVectorBuffer Positions = MakeVectors({1.f, 2.f}, {3.f, 4.f}, {5.f});
	// The negated identity quaternion is the same rotation.
	const FTransform NegatedIdentity(FQuat(0, 0, 0, -1), FVector::ZeroVector, FVector::OneVector);
	const FVoxelVectorBuffer Result = FVoxelBufferTransformUtilities::ApplyTransform(Positions, NegatedIdentity);
	EXPECT_EQ(Result.X.GetRawData(), Positions.X.GetRawData());
	EXPECT_EQ(Result.Z.GetRawData(), Positions.Z.GetRawData());

	// In 3D, a translation of 0.00005 is small enough to count as the identity. The 2D check
	// further down allows no such margin: there 0.00001 already makes new storage.
	const FVoxelVectorBuffer Inverse = FVoxelBufferTransformUtilities::ApplyInverseTransform(Positions, FTransform(FVector(0, 0, 0.00005)));
	EXPECT_EQ(Inverse.Y.GetRawData(), Positions.Y.GetRawData());

	FVoxelVector2DBuffer Positions2D;
	Positions2D.X = MakeFloats({1.f});
	Positions2D.Y = MakeFloats({2.f});
	EXPECT_EQ(FVoxelBufferTransformUtilities::ApplyTransform2D(Positions2D, FTransform2d()).X.GetRawData(), Positions2D.X.GetRawData());
	// The 2D identity must be exact.
	EXPECT_NE(FVoxelBufferTransformUtilities::ApplyTransform2D(Positions2D, FTransform2d(FVector2D(0.00001, 0))).X.GetRawData(), Positions2D.X.GetRawData());
}

TEST(VoxelBufferTransformUtilitiesTest, TransformsMatchTheEngineTransform)
{
	// Scale comes first, then the quarter turn about Z, then the translation: (1, 0, 1) becomes
	// (2, 0, 2), (0, 2, 2) and finally (10, 22, 32).
	const FTransform Transform(FQuat(FVector(0, 0, 1), UE_PI / 2), FVector(10, 20, 30), FVector(2, 2, 2));
	// Y is a constant on the way in but not on the way out, since the rotation mixes X into it:
	// the results are 22 and 20.
	const FVoxelVectorBuffer Positions = MakeVectors({1.f, 0.f}, {0.f}, {1.f});
	const FVoxelVectorBuffer Result = FVoxelBufferTransformUtilities::ApplyTransform(Positions, Transform);
	ASSERT_EQ(Result.Num(), 2);
	for (int32 Index = 0; Index < 2; Index++)
	{
		const FVector Expected = Transform.TransformPosition(FVector(VectorAt(Positions, Index)));
		EXPECT_NEAR(Result.X[Index], Expected.X, 1.e-4);
		EXPECT_NEAR(Result.Y[Index], Expected.Y, 1.e-4);
		EXPECT_NEAR(Result.Z[Index], Expected.Z, 1.e-4);
	}
	const FVoxelVectorBuffer Back = FVoxelBufferTransformUtilities::ApplyInverseTransform(Result, Transform);
	EXPECT_NEAR(Back.X[0], 1.f, 1.e-4f);
	EXPECT_NEAR(Back.Z[1], 1.f, 1.e-4f);

	// The double-precision overload must agree with the float one.
	const FVoxelDoubleVectorBuffer Doubles = FVoxelBufferTransformUtilities::ApplyTransform(FVoxelBufferConversionUtilities::VectorToDoubleVector(Positions), Transform);
	EXPECT_NEAR(Doubles.X[0], Result.X[0], 1.e-4);

	// For the point (1, 2), X is 1 * 0 + 2 * -2 + 5 = 1 and Y is 1 * 2 + 2 * 0 + 6 = 8.
	const FTransform2d Transform2D(UE::Math::TMatrix2x2<double>(0, 2, -2, 0), FVector2D(5, 6));
	FVoxelDoubleVector2DBuffer Positions2D;
	Positions2D.X = MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>{1., 3.});
	Positions2D.Y = MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>{2.});
	const FVoxelDoubleVector2DBuffer Moved = FVoxelBufferTransformUtilities::ApplyTransform2D(Positions2D, Transform2D);
	// (X M00 + Y M10 + Tx, X M01 + Y M11 + Ty)
	EXPECT_EQ(Moved.X[0], 1);
	EXPECT_EQ(Moved.Y[0], 8);
	const FVoxelDoubleVector2DBuffer Restored = FVoxelBufferTransformUtilities::ApplyInverseTransform2D(Moved, Transform2D);
	EXPECT_NEAR(Restored.X[1], 3., 1.e-12);
	EXPECT_NEAR(Restored.Y[1], 2., 1.e-12);
}

TEST(VoxelGradientUtilitiesTest, SplitPositions)
{
	// Six samples per position, each half a step away on one axis: with a step of 2, X = 1 gives 0
	// and 2 while Y and Z stay put. The order is X minus, X plus, then Y, then Z.
	const FVoxelVectorBuffer Split = FVoxelGradientUtilities::SplitPositions3D(MakeVectors({1.f}, {2.f}, {3.f}), 2.f);
	ASSERT_EQ(Split.Num(), 6);
	const FVector3f Expected[] = {{0, 2, 3}, {2, 2, 3}, {1, 1, 3}, {1, 3, 3}, {1, 2, 2}, {1, 2, 4}};
	for (int32 Index = 0; Index < 6; Index++)
	{
		EXPECT_EQ(VectorAt(Split, Index), Expected[Index]) << Index;
	}

	FVoxelDoubleVector2DBuffer Positions;
	Positions.X = MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>{10., 20.});
	Positions.Y = MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>{5.});
	// Four samples per position in 2D. Those of one position stay together, so the second position
	// starts at index 4 with 19.5. The constant Y is expanded, because its samples now differ.
	const FVoxelDoubleVector2DBuffer Split2D = FVoxelGradientUtilities::SplitPositions2D_Double(Positions, 1.f);
	EXPECT_EQ(Values(Split2D.X), (std::vector<double>{9.5, 10.5, 10., 10., 19.5, 20.5, 20., 20.}));
	EXPECT_EQ(Values(Split2D.Y), (std::vector<double>{5., 5., 4.5, 5.5, 5., 5., 4.5, 5.5}));
}

TEST(VoxelGradientUtilitiesTest, CollapseGradientsAndNormals)
{
	// Each pair gives (plus - minus) / step: (2 - 0) / 2 = 1 for X and (5 - 1) / 2 = 2 for Y.
	const FVoxelVector2DBuffer Gradient = FVoxelGradientUtilities::CollapseGradient2D(MakeFloats({0.f, 2.f, 1.f, 5.f}), 1, 2.f);
	ASSERT_EQ(Gradient.Num(), 1);
	EXPECT_EQ(Gradient.X[0], 1.f);
	EXPECT_EQ(Gradient.Y[0], 2.f);

	// A sample count that does not match gives one zero.
	const FVoxelVector2DBuffer Mismatch = FVoxelGradientUtilities::CollapseGradient2D(MakeFloats({0.f, 2.f, 1.f}), 1, 2.f);
	ASSERT_EQ(Mismatch.Num(), 1);
	EXPECT_EQ(Mismatch.X[0], 0.f);
	EXPECT_EQ(Mismatch.Y[0], 0.f);
	EXPECT_EQ(FVoxelGradientUtilities::CollapseNormal3D(MakeFloats({1.f}), 1, 1.f).Num(), 1);

	// Equal samples mean no slope, and the 2D normal then points straight up instead of vanishing.
	const FVoxelVectorBuffer Flat = FVoxelGradientUtilities::CollapseNormal2D(MakeFloats({3.f, 3.f, 3.f, 3.f}), 1, 1.f);
	EXPECT_EQ(VectorAt(Flat, 0), FVector3f(0.f, 0.f, 1.f));

	// A slope of 1 along X tilts the normal against it: (-1, 0, 1) divided by its length, the
	// square root of 2.
	const FVoxelVectorBuffer Slope = FVoxelGradientUtilities::CollapseNormal2D(MakeFloats({0.f, 1.f, 0.f, 0.f}), 1, 1.f);
	EXPECT_NEAR(Slope.X[0], -1.f / std::sqrt(2.f), 1.e-6f);
	EXPECT_NEAR(Slope.Z[0], 1.f / std::sqrt(2.f), 1.e-6f);

	// Two positions with six samples each. The single 2 at index 7 is the X plus sample of the
	// second position, so its gradient is (2 - 0) / 0.5 = 4 along X and the first position's is
	// zero.
	const FVoxelFloatBuffer Samples = MakeFloats({0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 2.f, 0.f, 0.f, 0.f, 0.f});
	const FVoxelVectorBuffer Gradient3D = FVoxelGradientUtilities::CollapseGradient3D(Samples, 2, 0.5f);
	EXPECT_EQ(VectorAt(Gradient3D, 0), FVector3f(0.f));
	EXPECT_EQ(VectorAt(Gradient3D, 1), FVector3f(4.f, 0.f, 0.f));
	const FVoxelVectorBuffer Normal3D = FVoxelGradientUtilities::CollapseNormal3D(Samples, 2, 0.5f);
	// A vanishing gradient has no direction.
	EXPECT_EQ(VectorAt(Normal3D, 0), FVector3f(0.f));
	// The 3D normal follows the gradient itself, without the sign change seen in 2D.
	EXPECT_EQ(VectorAt(Normal3D, 1), FVector3f(1.f, 0.f, 0.f));
}
