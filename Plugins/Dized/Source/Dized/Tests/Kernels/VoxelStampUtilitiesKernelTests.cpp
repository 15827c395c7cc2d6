/*
 * Tests the kernels that map query positions into stamp space: subtract the translation, rotate
 * backwards, then divide by the scale. Bulk queries derive their positions from a box of grid
 * indices, a start and a step, while sparse queries read them from arrays. The Ref...ToStamp
 * functions expect the translation to be subtracted already, so the bulk references and the sparse
 * tests do that before calling them. Random or generated cases are compared with these references,
 * fused or not as the target requires, and a few mappings are checked against worked numbers.
 */
#include "Kernels/VoxelStampUtilitiesKernels.h"
#include "WorldKernelTestUtilities.h"

using namespace VoxelKernels;

namespace
{
	// Straight from the mapping of query space to stamp space: all in double, Step and the float fields
	// widened; where the variant fuses, the first product of each sum enters it unrounded.
	template <bool bFused>
	void RefHeightToStamp(const FVoxelHeightTransform& T, const double DX, const double DY, double& OutX, double& OutY)
	{
		const double Cos = T.RotationCos;
		const double Sin = T.RotationSin;
		// The inverse rotation, so the sine terms have the opposite signs to a forward turn. The
		// scale is divided out last, as it applies along the stamp's own axes; a zero scale yields
		// infinity or NaN.
		OutX = RefMulAdd<bFused>(DX, Cos, DY * Sin) / double(T.ScaleX);
		OutY = RefMulAdd<bFused>(DY, Cos, -(DX * Sin)) / double(T.ScaleY);
	}

	template <bool bFused>
	void RefVolumeToStamp(const FVoxelVolumeTransform& T, const double PX, const double PY, const double PZ, double* Out)
	{
		const double QX = T.Rotation.X;
		const double QY = T.Rotation.Y;
		const double QZ = T.Rotation.Z;
		const double QW = T.Rotation.W;
		// Twice the cross product P x Q. Taking it in this order, not Q x P, makes the rotation
		// run backwards for a unit quaternion.
		const double TX = 2.0 * RefMulAdd<bFused>(PY, QZ, -(PZ * QY));
		const double TY = 2.0 * RefMulAdd<bFused>(PZ, QX, -(PX * QZ));
		const double TZ = 2.0 * RefMulAdd<bFused>(PX, QY, -(PY * QX));
		// With Q = (0, 0, 0.7071, 0.7071), scale 1 and P = (0, 1, 0), TX is 1.4142 and TY and TZ
		// are 0. Out is then (0.7071 * 1.4142, 1 - 1.4142 * 0.7071, 0), about (1, 0, 0).
		Out[0] = (RefMulAdd<bFused>(QW, TX, PX) + RefMulAdd<bFused>(TY, QZ, -(TZ * QY))) / double(T.Scale.X);
		Out[1] = (RefMulAdd<bFused>(QW, TY, PY) + RefMulAdd<bFused>(TZ, QX, -(TX * QZ))) / double(T.Scale.Y);
		Out[2] = (RefMulAdd<bFused>(QW, TZ, PZ) + RefMulAdd<bFused>(TX, QY, -(TY * QX))) / double(T.Scale.Z);
	}

	template <bool bFused>
	void RefBulkHeight(const FVoxelHeightBulkQuery& Q, const FVoxelHeightTransform& T, std::vector<double>& OutX, std::vector<double>& OutY)
	{
		// Max is exclusive, so the width is a plain difference.
		const int32 SizeX = Q.Indices.MaxX - Q.Indices.MinX;
		for (int32 Y = Q.Indices.MinY; Y < Q.Indices.MaxY; Y++)
		{
			for (int32 X = Q.Indices.MinX; X < Q.Indices.MaxX; X++)
			{
				// The output index counts from the box's corner, row by row, while the position
				// below uses the absolute X and Y. In a box from (5, 7) to (8, 9), point (6, 8) is
				// element 1 * 3 + 1 = 4.
				const int32 E = (Y - Q.Indices.MinY) * SizeX + (X - Q.Indices.MinX);
				// The query position is formed and rounded first, and only then is the translation
				// subtracted. Folding the translation into Start would round differently.
				const double DX = RefMulAdd<bFused>(double(X), double(Q.Step), Q.Start.X) - T.TranslationX;
				const double DY = RefMulAdd<bFused>(double(Y), double(Q.Step), Q.Start.Y) - T.TranslationY;
				RefHeightToStamp<bFused>(T, DX, DY, OutX[E], OutY[E]);
			}
		}
	}

	template <bool bFused>
	void RefBulkVolume(const FVoxelVolumeBulkQuery& Q, const FVoxelVolumeTransform& T, std::vector<double>* Out)
	{
		const FIntBox3 B = Q.Indices;
		const double Step = Q.Step;
		for (int32 Z = B.MinZ; Z < B.MaxZ; Z++)
		{
			for (int32 Y = B.MinY; Y < B.MaxY; Y++)
			{
				for (int32 X = B.MinX; X < B.MaxX; X++)
				{
					// X varies fastest, then Y, then Z. In a box of 4 x 3 x 2 at the origin, point
					// (1, 2, 1) is element (1 * 3 + 2) * 4 + 1 = 21.
					const int32 E = ((Z - B.MinZ) * (B.MaxY - B.MinY) + (Y - B.MinY)) * (B.MaxX - B.MinX) + (X - B.MinX);
					double P[3];
					RefVolumeToStamp<bFused>(T,
						RefMulAdd<bFused>(double(X), Step, Q.Start.X) - T.Translation.X,
						RefMulAdd<bFused>(double(Y), Step, Q.Start.Y) - T.Translation.Y,
						RefMulAdd<bFused>(double(Z), Step, Q.Start.Z) - T.Translation.Z, P);
					Out[0][E] = P[0];
					Out[1][E] = P[1];
					Out[2][E] = P[2];
				}
			}
		}
	}

	FVoxelHeightTransform MakeHeightTransform(const float Angle, const float ScaleX, const float ScaleY, const double TX, const double TY)
	{
		FVoxelHeightTransform T{};
		T.ScaleX = ScaleX;
		T.ScaleY = ScaleY;
		T.RotationCos = std::cos(Angle);
		T.RotationSin = std::sin(Angle);
		T.TranslationX = TX;
		T.TranslationY = TY;
		// The position mapping reads neither ScaleZ nor the height limits; they get neutral
		// values, the limits spanning the whole finite float range.
		T.ScaleZ = 1.0f;
		T.MinHeight = -3.4028235e38f;
		T.MaxHeight = 3.4028235e38f;
		return T;
	}

	FVoxelVolumeTransform MakeVolumeTransform(const float3 Scale, const float4 Rotation, const double3 Translation)
	{
		FVoxelVolumeTransform T{};
		T.Scale = Scale;
		T.Rotation = Rotation;
		T.Translation = Translation;
		T.MaxScale = 1.0f;
		return T;
	}

	const auto BulkHeight = VOXEL_TEST_KERNEL(VoxelStampUtilities_ComputePositions_BulkHeight);
	const auto SparseHeight = VOXEL_TEST_KERNEL(VoxelStampUtilities_ComputePositions_SparseHeight);
	const auto BulkVolume = VOXEL_TEST_KERNEL(VoxelStampUtilities_ComputePositions_BulkVolume);
	const auto SparseVolume = VOXEL_TEST_KERNEL(VoxelStampUtilities_ComputePositions_SparseVolume);

	class VoxelStampUtilitiesKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		template <typename FReference>
		void CompareBulkHeight(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform, FReference&& Reference)
		{
			const int32 SizeX = Query.Indices.MaxX - Query.Indices.MinX;
			const int32 SizeY = Query.Indices.MaxY - Query.Indices.MinY;
			// Each side is tested on its own, so an inverted box counts as empty and two negative
			// sides cannot multiply to a positive size.
			const int32 Num = SizeX > 0 && SizeY > 0 ? SizeX * SizeY : 0;
			TVoxelGuardedArray<double> OutX(Num);
			TVoxelGuardedArray<double> OutY(Num);
			// An empty box must write nothing, so the outputs are made read-only before the call.
			if (Num == 0)
			{
				OutX.MakeReadOnly();
				OutY.MakeReadOnly();
			}
			BulkHeight.Get(GetParam())(Query, Transform, OutX.GetData(), OutY.GetData());
			std::vector<double> ExpectedX(static_cast<size_t>(Num));
			std::vector<double> ExpectedY(static_cast<size_t>(Num));
			if (Num > 0)
			{
				Reference(Query, Transform, ExpectedX, ExpectedY);
			}
			ExpectKernelArraysMatch(OutX.GetData(), ExpectedX.data(), Num, 0, "OutX");
			ExpectKernelArraysMatch(OutY.GetData(), ExpectedY.data(), Num, 0, "OutY");
		}

		void CompareBulkHeight(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform)
		{
			// bFused is a template argument, so the run-time answer has to choose between two
			// instantiations.
			if (IsFused())
			{
				CompareBulkHeight(Query, Transform, RefBulkHeight<true>);
			}
			else
			{
				CompareBulkHeight(Query, Transform, RefBulkHeight<false>);
			}
		}
	};
}

TEST_P(VoxelStampUtilitiesKernelTest, BulkHeightMatchesReferenceOnEveryBox)
{
	// The box widths are built from the lane count to land one below, on and one above a full
	// vector on each target.
	const int32 W = Lanes();
	// {MinX, MinY, MaxX, MaxY}: empty boxes on each axis, widths around one step, a clipped sub-box.
	const FIntBox2 Boxes[] = {
		{0, 0, 0, 4}, {0, 3, 5, 3}, {4, 0, 2, 3}, {0, 0, 1, 1}, {0, 0, W - 1, 2}, {0, 0, W, 2},
		{0, 0, W + 1, 3}, {5, 7, 8, 9}, {-3, -2, 2 * W + 3, 4}, {1, 0, 61, 5},
	};
	// The last transform has ScaleX 0, so its X results come from a division by zero and must
	// still agree with the reference. Its large translations also test the subtraction.
	const FVoxelHeightTransform Transforms[] = {
		MakeHeightTransform(0.0f, 1.0f, 1.0f, 0.0, 0.0),
		MakeHeightTransform(0.7f, 2.5f, 0.75f, 1234.5, -987.25),
		MakeHeightTransform(-2.1f, 0.0f, -3.0f, 1e7, 3e6),
	};
	for (const FIntBox2& Box : Boxes)
	{
		for (const FVoxelHeightTransform& Transform : Transforms)
		{
			// 3.3f has no exact binary value, so the products with the step have low bits in which
			// fused and unfused results can differ.
			const FVoxelHeightBulkQuery Query{Box, {-100.25, 17.5}, 3.3f, nullptr, 0};
			CompareBulkHeight(Query, Transform);
		}
	}
}

TEST_P(VoxelStampUtilitiesKernelTest, BulkHeightUsesAbsoluteGridIndices)
{
	// A 3 x 2 grid at Min (5, 7): element 0 is point (5, 7), 2 is (7, 7), 3 is (5, 8).
	const FVoxelHeightBulkQuery Query{{5, 7, 8, 9}, {100.0, 200.0}, 2.0f, nullptr, 0};
	const FVoxelHeightTransform Identity = MakeHeightTransform(0.0f, 1.0f, 1.0f, 0.0, 0.0);
	TVoxelGuardedArray<double> OutX(6);
	TVoxelGuardedArray<double> OutY(6);
	BulkHeight.Get(GetParam())(Query, Identity, OutX.GetData(), OutY.GetData());
	// 100 + 5 * 2 = 110 and 200 + 7 * 2 = 214. Indices counted from the box's corner would give
	// 100 and 200.
	EXPECT_EQ(OutX[0], 110.0);
	EXPECT_EQ(OutY[0], 214.0);
	EXPECT_EQ(OutX[2], 114.0);
	EXPECT_EQ(OutY[2], 214.0);
	EXPECT_EQ(OutX[3], 110.0);
	EXPECT_EQ(OutY[3], 216.0);
}

TEST_P(VoxelStampUtilitiesKernelTest, WorkedMappings)
{
	// A quarter turn: one unit along query X from the origin is (0, -1) in stamp space, along Y (1, 0).
	FVoxelHeightTransform Quarter = MakeHeightTransform(0.0f, 1.0f, 1.0f, 50.0, 60.0);
	// Set directly because std::cos of a float quarter turn is not exactly 0, and the results
	// below are compared exactly.
	Quarter.RotationCos = 0.0f;
	Quarter.RotationSin = 1.0f;
	const double X[] = {51.0, 50.0};
	const double Y[] = {60.0, 61.0};
	// Both entries lie past the end of the two-element arrays, so a kernel using them as
	// destinations would write outside.
	const int32 Indices[] = {7, 3};
	TVoxelGuardedArray<double> InX(2, X);
	TVoxelGuardedArray<double> InY(2, Y);
	TVoxelGuardedArray<double> OutX(2);
	TVoxelGuardedArray<double> OutY(2);
	// The map does not change where positions are written.
	const FVoxelHeightSparseQuery Sparse{nullptr, 2, InX.GetData(), InY.GetData(), Indices};
	SparseHeight.Get(GetParam())(Sparse, Quarter, OutX.GetData(), OutY.GetData());
	EXPECT_EQ(OutX[0], 0.0);
	EXPECT_EQ(OutY[0], -1.0);
	EXPECT_EQ(OutX[1], 1.0);
	EXPECT_EQ(OutY[1], 0.0);

	// Scale 2, no rotation, translation (10, 0, 0): (14, 2, 6) is (2, 1, 3).
	const FVoxelVolumeTransform Volume = MakeVolumeTransform({2, 2, 2}, {0, 0, 0, 1}, {10, 0, 0});
	const double VX[] = {14.0};
	const double VY[] = {2.0};
	const double VZ[] = {6.0};
	TVoxelGuardedArray<double> PX(1, VX);
	TVoxelGuardedArray<double> PY(1, VY);
	TVoxelGuardedArray<double> PZ(1, VZ);
	TVoxelGuardedArray<double> LX(1);
	TVoxelGuardedArray<double> LY(1);
	TVoxelGuardedArray<double> LZ(1);
	const FVoxelVolumeSparseQuery VolumeQuery{nullptr, 1, PX.GetData(), PY.GetData(), PZ.GetData(), nullptr};
	SparseVolume.Get(GetParam())(VolumeQuery, Volume, LX.GetData(), LY.GetData(), LZ.GetData());
	// (14 - 10) / 2 = 2, 2 / 2 = 1 and 6 / 2 = 3.
	EXPECT_EQ(LX[0], 2.0);
	EXPECT_EQ(LY[0], 1.0);
	EXPECT_EQ(LZ[0], 3.0);
}

TEST_P(VoxelStampUtilitiesKernelTest, SparseMatchesReferenceAtEveryCount)
{
	std::mt19937 Random(11);
	const FVoxelHeightTransform Height = MakeHeightTransform(1.3f, 1.5f, 0.5f, 321.0, -55.5);
	// The components' squares add up to 1 within float precision, so this is a rotation about a
	// skew axis that mixes all three coordinates. The negative Z scale adds a mirror.
	const FVoxelVolumeTransform Volume = MakeVolumeTransform({1.5f, 0.25f, -2.0f}, {0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f}, {12.5, -3.0, 1e5});
	for (const int32 Num : KernelTestCounts(Lanes()))
	{
		const int32 N = Num > 0 ? Num : 0;
		auto X = TVoxelGuardedArray<double>::From(RandomDoubles(Random, N, -1e4, 1e4));
		auto Y = TVoxelGuardedArray<double>::From(RandomDoubles(Random, N, -1e4, 1e4));
		auto Z = TVoxelGuardedArray<double>::From(RandomDoubles(Random, N, -1e4, 1e4));
		// The NaN in X goes through both kernels and the infinity in Z only through the volume
		// one. They sit next to ordinary values, which must come out unaffected.
		if (N > 2)
		{
			X[1] = std::nan("");
			Z[2] = std::numeric_limits<double>::infinity();
		}
		TVoxelGuardedArray<double> OutX(N);
		TVoxelGuardedArray<double> OutY(N);
		TVoxelGuardedArray<double> OutZ(N);
		if (N == 0)
		{
			OutX.MakeReadOnly();
			OutY.MakeReadOnly();
			OutZ.MakeReadOnly();
		}
		std::vector<double> Expected[3] = {std::vector<double>(size_t(N)), std::vector<double>(size_t(N)), std::vector<double>(size_t(N))};

		// Num goes in as it is, even if negative, while the arrays are sized by N.
		SparseHeight.Get(GetParam())({nullptr, Num, X.GetData(), Y.GetData(), nullptr}, Height, OutX.GetData(), OutY.GetData());
		for (int32 Index = 0; Index < N; Index++)
		{
			if (IsFused())
			{
				RefHeightToStamp<true>(Height, X[Index] - Height.TranslationX, Y[Index] - Height.TranslationY, Expected[0][Index], Expected[1][Index]);
			}
			else
			{
				RefHeightToStamp<false>(Height, X[Index] - Height.TranslationX, Y[Index] - Height.TranslationY, Expected[0][Index], Expected[1][Index]);
			}
		}
		ExpectKernelArraysMatch(OutX.GetData(), Expected[0].data(), N, 0, "SparseHeight X");
		ExpectKernelArraysMatch(OutY.GetData(), Expected[1].data(), N, 0, "SparseHeight Y");

		// Reuses OutX and OutY, so the height results have to be checked before this call.
		SparseVolume.Get(GetParam())({nullptr, Num, X.GetData(), Y.GetData(), Z.GetData(), nullptr}, Volume, OutX.GetData(), OutY.GetData(), OutZ.GetData());
		for (int32 Index = 0; Index < N; Index++)
		{
			double P[3];
			// The subtraction is done in double before any rotation, in the order the bulk
			// reference also uses.
			const double PX = X[Index] - Volume.Translation.X;
			const double PY = Y[Index] - Volume.Translation.Y;
			const double PZ = Z[Index] - Volume.Translation.Z;
			IsFused() ? RefVolumeToStamp<true>(Volume, PX, PY, PZ, P) : RefVolumeToStamp<false>(Volume, PX, PY, PZ, P);
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				Expected[Axis][Index] = P[Axis];
			}
		}
		ExpectKernelArraysMatch(OutX.GetData(), Expected[0].data(), N, 0, "SparseVolume X");
		ExpectKernelArraysMatch(OutY.GetData(), Expected[1].data(), N, 0, "SparseVolume Y");
		ExpectKernelArraysMatch(OutZ.GetData(), Expected[2].data(), N, 0, "SparseVolume Z");
	}
}

TEST_P(VoxelStampUtilitiesKernelTest, BulkVolumeMatchesReferenceOnEveryBox)
{
	const int32 W = Lanes();
	// The first three boxes are empty along Z, Y and X in turn. The last three have widths of W +
	// 1, W - 1 and 2 * W + 3, so rows end in partial vectors, and two of them start at nonzero
	// indices.
	const FIntBox3 Boxes[] = {
		{0, 0, 0, 4, 4, 0}, {0, 0, 0, 4, 0, 4}, {0, 0, 0, 0, 4, 4}, {0, 0, 0, 1, 1, 1},
		{2, -1, 3, 2 + W + 1, 2, 5}, {-4, 0, 0, W - 1 - 4, 3, 2}, {0, 0, 0, 2 * W + 3, 2, 2},
	};
	// The third transform divides X by a zero scale, as in the height test.
	const FVoxelVolumeTransform Transforms[] = {
		MakeVolumeTransform({1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0}),
		MakeVolumeTransform({1.5f, 0.25f, -2.0f}, {0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f}, {12.5, -3.0, 1e5}),
		MakeVolumeTransform({0.0f, 1.0f, 1.0f}, {0, 0, 0.70710677f, 0.70710677f}, {1, 2, 3}),
	};
	for (const FIntBox3& Box : Boxes)
	{
		for (const FVoxelVolumeTransform& Transform : Transforms)
		{
			const FVoxelVolumeBulkQuery Query{Box, {-7.5, 3.25, 1000.0}, 0.7f, nullptr, 0, 0};
			const int64 Num = int64(Box.MaxX - Box.MinX) * (Box.MaxY - Box.MinY) * (Box.MaxZ - Box.MinZ);
			// Every side is checked separately, as a product alone could hide two inverted sides.
			const int32 N = Box.MaxX > Box.MinX && Box.MaxY > Box.MinY && Box.MaxZ > Box.MinZ ? int32(Num) : 0;
			TVoxelGuardedArray<double> Out[3] = {TVoxelGuardedArray<double>(N), TVoxelGuardedArray<double>(N), TVoxelGuardedArray<double>(N)};
			if (N == 0)
			{
				for (auto& Array : Out)
				{
					Array.MakeReadOnly();
				}
			}
			BulkVolume.Get(GetParam())(Query, Transform, Out[0].GetData(), Out[1].GetData(), Out[2].GetData());
			std::vector<double> Expected[3] = {std::vector<double>(size_t(N)), std::vector<double>(size_t(N)), std::vector<double>(size_t(N))};
			if (N > 0)
			{
				// Expected decays to a pointer to its three vectors, which the reference fills by
				// element index; they must already have N elements.
				IsFused() ? RefBulkVolume<true>(Query, Transform, Expected) : RefBulkVolume<false>(Query, Transform, Expected);
			}
			for (int32 Axis = 0; Axis < 3; Axis++)
			{
				ExpectKernelArraysMatch(Out[Axis].GetData(), Expected[Axis].data(), N, 0, "BulkVolume");
			}
		}
	}
}

INSTANTIATE_TEST_SUITE_P(AllTargets, VoxelStampUtilitiesKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
