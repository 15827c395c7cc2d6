/*
 * Runs four transform kernels on every target and compares them with scalar references that do the
 * same arithmetic one element at a time. Positions go from stamp space outwards (scale, rotate,
 * translate), while heights and distances are undone in the other direction (subtract, divide,
 * remove the tilt). IsFused() picks the reference instantiation whose multiply-adds round as the
 * target's do. One test uses hand-computed numbers, the other random data at many counts, where
 * buffers are reused from one kernel to the next, so each comparison has to come before the next
 * call.
 */
#include "Kernels/VoxelSamplePreviousStampsNodesKernels.h"
#include "WorldKernelTestUtilities.h"

using namespace VoxelKernels;

namespace
{
	template <bool bFused>
	void RefHeightPosition(const FVoxelHeightTransform& T, const double SX, const double SY, double& QX, double& QY)
	{
		// Scaling comes before rotation, with the float fields widened to double first. In both
		// sums the product with A is the one that may be fused; moving it to the B product would
		// change the last bits.
		const double A = SX * double(T.ScaleX);
		const double B = SY * double(T.ScaleY);
		QX = RefMulAdd<bFused>(A, double(T.RotationCos), -(B * double(T.RotationSin))) + T.TranslationX;
		QY = T.TranslationY + RefMulAdd<bFused>(A, double(T.RotationSin), B * double(T.RotationCos));
	}

	template <bool bFused>
	float RefHeight(const FVoxelHeightTransform& T, const double SX, const double SY, const float H)
	{
		// Void is recognised by its bit pattern and returned as it came, without entering the
		// arithmetic below.
		if (BitsOf(H) == VoidBits)
		{
			return H;
		}
		// The tilt uses the position narrowed to float. Near 1e7 neighbouring floats are 1 apart,
		// so a product taken with the double position would give another height.
		const float X = float(SX);
		const float Y = float(SY);
		return (H - T.TranslationZ) / T.ScaleZ - RefMulAdd<bFused>(T.SlopeX, X, T.SlopeY * Y);
	}

	template <bool bFused>
	void RefVolumePosition(const FVoxelVolumeTransform& T, const double* S, double* Q)
	{
		const double P[3] = {S[0] * double(T.Scale.X), S[1] * double(T.Scale.Y), S[2] * double(T.Scale.Z)};
		const double R[3] = {T.Rotation.X, T.Rotation.Y, T.Rotation.Z};
		const double W = T.Rotation.W;
		const double Translation[3] = {T.Translation.X, T.Translation.Y, T.Translation.Z};
		double Tv[3];
		// Tv is twice the cross product of the quaternion's vector part and the scaled position.
		// For Axis 0, A is 1 and B is 2, giving R.y * P.z - R.z * P.y.
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const int32 A = (Axis + 1) % 3;
			const int32 B = (Axis + 2) % 3;
			Tv[Axis] = 2.0 * RefMulAdd<bFused>(R[A], P[B], -(R[B] * P[A]));
		}
		// This computes P + W * Tv + R x Tv, which is a rotation only for a unit quaternion. It
		// needs all three Tv values, so it cannot be merged into the loop above.
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const int32 A = (Axis + 1) % 3;
			const int32 B = (Axis + 2) % 3;
			Q[Axis] = (RefMulAdd<bFused>(W, Tv[Axis], P[Axis]) + RefMulAdd<bFused>(R[A], Tv[B], -(R[B] * Tv[A]))) + Translation[Axis];
		}
	}

	const auto HeightPositions = VOXEL_TEST_KERNEL(VoxelSamplePreviousStampsNodes_TransformHeightPositions);
	const auto Heights = VOXEL_TEST_KERNEL(VoxelSamplePreviousStampsNodes_TransformHeights);
	const auto VolumePositions = VOXEL_TEST_KERNEL(VoxelSamplePreviousStampsNodes_TransformVolumePositions);
	const auto Distances = VOXEL_TEST_KERNEL(VoxelSamplePreviousStampsNodes_TransformDistances);

	class VoxelSamplePreviousStampsNodesKernelTest : public FVoxelKernelTargetTest
	{
	};

	FVoxelHeightTransform HeightTransform()
	{
		FVoxelHeightTransform T{};
		T.ScaleX = 1.5f;
		T.ScaleY = -0.75f;
		// 0.6 and 0.8 are the cosine and sine of one angle (0.36 + 0.64 = 1), so the rotation does
		// not stretch; the negative ScaleY mirrors.
		T.RotationCos = 0.6f;
		T.RotationSin = 0.8f;
		T.TranslationX = 1e5;
		T.TranslationY = -321.25;
		T.SlopeX = 0.3f;
		T.SlopeY = -0.2f;
		T.ScaleZ = 2.5f;
		T.TranslationZ = 17.0f;
		return T;
	}
}

TEST_P(VoxelSamplePreviousStampsNodesKernelTest, WorkedValues)
{
	// A quarter turn followed by a shift of 100 in X. (1, 0) turns to (0, 1) and lands on (100,
	// 1); (0, 1) turns to (-1, 0) and lands on (99, 0).
	FVoxelHeightTransform T{};
	T.ScaleX = T.ScaleY = T.ScaleZ = 1.0f;
	T.RotationCos = 0.0f;
	T.RotationSin = 1.0f;
	T.TranslationX = 100.0;
	const double SX[] = {1.0, 0.0};
	const double SY[] = {0.0, 1.0};
	double QX[2];
	double QY[2];
	HeightPositions.Get(GetParam())(T, SX, SY, QX, QY, 2);
	EXPECT_EQ(QX[0], 100.0);
	EXPECT_EQ(QY[0], 1.0);
	EXPECT_EQ(QX[1], 99.0);
	EXPECT_EQ(QY[1], 0.0);

	// ScaleZ 2, TranslationZ 10, SlopeX 0.5: height 30 at (4, 0) is (30 - 10) / 2 - 2 = 8; void stays void.
	FVoxelHeightTransform Z{};
	Z.ScaleZ = 2.0f;
	Z.TranslationZ = 10.0f;
	Z.SlopeX = 0.5f;
	const double X4[] = {4.0, 4.0};
	const double Y0[] = {0.0, 0.0};
	float H[] = {30.0f, VoidFloat()};
	Heights.Get(GetParam())(Z, X4, Y0, H, 2);
	EXPECT_EQ(H[0], 8.0f);
	EXPECT_EQ(BitsOf(H[1]), VoidBits);

	// A quarter turn about Z: (1, 0, 0) goes to about (0, 1, 0).
	FVoxelVolumeTransform V{};
	V.Scale = {1, 1, 1};
	V.Rotation = {0, 0, 0.70710677f, 0.70710677f};
	// The position reference does not read MaxScale. It is set for the distance check below, where
	// 6 / 2 = 3.
	V.MaxScale = 2.0f;
	const double PX[] = {1.0};
	const double PY[] = {0.0};
	const double PZ[] = {0.0};
	double OX[1];
	double OY[1];
	double OZ[1];
	VolumePositions.Get(GetParam())(V, PX, PY, PZ, OX, OY, OZ, 1);
	EXPECT_NEAR(OX[0], 0.0, 1e-6);
	EXPECT_NEAR(OY[0], 1.0, 1e-6);
	EXPECT_NEAR(OZ[0], 0.0, 1e-6);

	float D[] = {6.0f, VoidFloat()};
	Distances.Get(GetParam())(V, D, 2);
	EXPECT_EQ(D[0], 3.0f);
	EXPECT_EQ(BitsOf(D[1]), VoidBits);
}

TEST_P(VoxelSamplePreviousStampsNodesKernelTest, MatchReferenceAtEveryCount)
{
	std::mt19937 Random(23);
	const FVoxelHeightTransform T = HeightTransform();
	FVoxelVolumeTransform V{};
	V.Scale = {1.5f, -0.25f, 3.0f};
	V.Rotation = {0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f};
	V.Translation = {-5e4, 12.0, 0.5};
	V.MaxScale = 3.0f;
	for (const int32 Num : KernelTestCounts(Lanes()))
	{
		const int32 N = std::max(Num, 0);
		// Large positions: the tilt must come from their nearest floats.
		auto SX = TVoxelGuardedArray<double>::From(RandomDoubles(Random, N, -1e7, 1e7));
		auto SY = TVoxelGuardedArray<double>::From(RandomDoubles(Random, N, -1e3, 1e3));
		auto SZ = TVoxelGuardedArray<double>::From(RandomDoubles(Random, N, -1e3, 1e3));
		std::vector<float> Input = RandomFloats(Random, N, -1e4f, 1e4f);
		// Every fourth value is void, so void and ordinary values sit side by side in one vector.
		for (int32 Index = 3; Index < N; Index += 4)
		{
			Input[size_t(Index)] = VoidFloat();
		}
		TVoxelGuardedArray<double> Out[3] = {TVoxelGuardedArray<double>(N), TVoxelGuardedArray<double>(N), TVoxelGuardedArray<double>(N)};
		// The height kernel works in place, so it gets a copy; Input stays intact for the
		// reference and for the distances later.
		auto InOut = TVoxelGuardedArray<float>::From(Input);
		std::vector<double> Expected[3] = {std::vector<double>(size_t(N)), std::vector<double>(size_t(N)), std::vector<double>(size_t(N))};
		std::vector<float> ExpectedFloats(static_cast<size_t>(N));

		// The kernel gets the raw Num, while the arrays hold N elements, which is never below 0.
		HeightPositions.Get(GetParam())(T, SX.GetData(), SY.GetData(), Out[0].GetData(), Out[1].GetData(), Num);
		for (int32 Index = 0; Index < N; Index++)
		{
			IsFused() ? RefHeightPosition<true>(T, SX[Index], SY[Index], Expected[0][Index], Expected[1][Index])
				: RefHeightPosition<false>(T, SX[Index], SY[Index], Expected[0][Index], Expected[1][Index]);
			ExpectedFloats[size_t(Index)] = IsFused() ? RefHeight<true>(T, SX[Index], SY[Index], Input[size_t(Index)])
				: RefHeight<false>(T, SX[Index], SY[Index], Input[size_t(Index)]);
		}
		ExpectKernelArraysMatch(Out[0].GetData(), Expected[0].data(), N, 0, "QueryX");
		ExpectKernelArraysMatch(Out[1].GetData(), Expected[1].data(), N, 0, "QueryY");
		Heights.Get(GetParam())(T, SX.GetData(), SY.GetData(), InOut.GetData(), Num);
		ExpectKernelArraysMatch(InOut.GetData(), ExpectedFloats.data(), N, 0, "Heights");

		// Overwrites Out[0] and Out[1], so the height positions must have been compared by now.
		VolumePositions.Get(GetParam())(V, SX.GetData(), SY.GetData(), SZ.GetData(), Out[0].GetData(), Out[1].GetData(), Out[2].GetData(), Num);
		for (int32 Index = 0; Index < N; Index++)
		{
			const double S[3] = {SX[Index], SY[Index], SZ[Index]};
			double Q[3];
			IsFused() ? RefVolumePosition<true>(V, S, Q) : RefVolumePosition<false>(V, S, Q);
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				Expected[Axis][Index] = Q[Axis];
			}
		}
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			ExpectKernelArraysMatch(Out[Axis].GetData(), Expected[Axis].data(), N, 0, "Query position");
		}

		auto Distance = TVoxelGuardedArray<float>::From(Input);
		Distances.Get(GetParam())(V, Distance.GetData(), Num);
		for (int32 Index = 0; Index < N; Index++)
		{
			// 3.0f repeats V.MaxScale, so the two must change together.
			ExpectedFloats[size_t(Index)] = BitsOf(Input[size_t(Index)]) == VoidBits ? Input[size_t(Index)] : Input[size_t(Index)] / 3.0f;
		}
		ExpectKernelArraysMatch(Distance.GetData(), ExpectedFloats.data(), N, 0, "Distances");
	}
}

INSTANTIATE_TEST_SUITE_P(AllTargets, VoxelSamplePreviousStampsNodesKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
