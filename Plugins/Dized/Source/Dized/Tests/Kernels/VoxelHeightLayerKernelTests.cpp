/*
 * Checks the kernels that turn a layer of heights into signed distances (Z minus height) against a
 * plain scalar reference. The dense tests hand over one packed height per box column and an output
 * grid addressed by strides; the sparse test hands over single points with an optional output map.
 * In the randomized tests the kernel and the reference start from equal prefilled outputs and the
 * whole arrays are compared, so a stray write shows up as well as a wrong value.
 */
#include "Kernels/VoxelHeightLayerKernels.h"
#include "WorldKernelTestUtilities.h"

using namespace VoxelKernels;

namespace
{
	// The distance rule: void heights write nothing; |d| < MaxDistance keeps d, anything else is void.
	bool RefKeep(const float Distance, const float MaxDistance, float& Out)
	{
		// The comparison is false for NaN, so a NaN distance or a NaN MaxDistance gives void. So
		// does a MaxDistance of 0 or less, since |d| is never below it, while an infinite one
		// keeps each finite distance.
		Out = std::fabs(Distance) < MaxDistance ? Distance : VoidFloat();
		return true;
	}

	void RefDense(const FVoxelVolumeBulkQuery& Q, const float* Heights, const float MaxDistance, std::vector<float>& Distances)
	{
		const FIntBox3 B = Q.Indices;
		const int32 SizeX = B.MaxX - B.MinX;
		for (int32 Y = B.MinY; Y < B.MaxY; Y++)
		{
			for (int32 X = B.MinX; X < B.MaxX; X++)
			{
				// Heights is packed from the box corner, while Distances is addressed by absolute
				// grid coordinates: with MinX 2 and MinY 0, cell (3, 0) reads Heights[1] but
				// writes at X = 3.
				const float H = Heights[(Y - B.MinY) * SizeX + (X - B.MinX)];
				// Comparing bits separates void from other NaNs. A void height leaves its column
				// as it was; another NaN goes on to RefKeep, which overwrites the column with
				// void.
				if (BitsOf(H) == VoidBits)
				{
					continue;
				}
				// Start.Z is taken off in double and the result narrowed once. Start.Z -3.7,
				// height 0 and Step 1.25 give Relative 3.7, so Z = 2 yields 2.5 - 3.7 = -1.2.
				const float Relative = float(double(H) - Q.Start.Z);
				for (int32 Z = B.MinZ; Z < B.MaxZ; Z++)
				{
					const float ZL = float(Z) * Q.Step;
					RefKeep(ZL - Relative, MaxDistance, Distances[size_t(X + Y * Q.StrideY + Z * Q.StrideZ)]);
				}
			}
		}
	}

	const auto Dense = VOXEL_TEST_KERNEL(VoxelHeightLayer_HeightToVolume_Dense);
	const auto Sparse = VOXEL_TEST_KERNEL(VoxelHeightLayer_HeightToVolume_Sparse);

	class VoxelHeightLayerKernelTest : public FVoxelKernelTargetTest
	{
	};

	std::vector<float> MixedHeights(std::mt19937& Random, const int32 Num)
	{
		std::vector<float> Heights = RandomFloats(Random, Num, -20.0f, 20.0f);
		for (int32 Index = 0; Index < Num; Index++)
		{
			switch (Index % 7)
			{
			case 2: Heights[size_t(Index)] = VoidFloat(); break;
			case 5: Heights[size_t(Index)] = FloatFromBits(0x7FC00001u); break; // a NaN that is not void
			default: break;
			}
		}
		return Heights;
	}
}

TEST_P(VoxelHeightLayerKernelTest, DenseMatchesReferenceOnEveryBox)
{
	std::mt19937 Random(3);
	const int32 W = Lanes();
	// Grid 2W+5 x 4 x 5; boxes inside it, empty ones on each axis.
	const int32 GridX = 2 * W + 5;
	const int32 GridY = 4;
	const int32 GridZ = 5;
	// Each box lists its three minima, then its three maxima. The widths 2W + 5, W - 1, W and W +
	// 1 sit around the lane count, to reach full vectors as well as remainders.
	const FIntBox3 Boxes[] = {
		{0, 0, 0, GridX, GridY, GridZ}, {1, 1, 2, 1 + W - 1, 3, 4}, {2, 0, 0, 2 + W, 1, 5}, {0, 2, 1, W + 1, 4, 2},
		{0, 0, 0, 0, 4, 5}, {0, 3, 0, 5, 3, 5}, {0, 0, 4, 5, 4, 4}, {3, 1, 0, 4, 2, 1},
	};
	const float MaxDistances[] = {12.0f, 0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")};
	for (const FIntBox3& Box : Boxes)
	{
		for (const float MaxDistance : MaxDistances)
		{
			const int32 SizeX = std::max(Box.MaxX - Box.MinX, 0);
			const int32 SizeY = std::max(Box.MaxY - Box.MinY, 0);
			auto Heights = TVoxelGuardedArray<float>::From(MixedHeights(Random, SizeX * SizeY));
			std::vector<float> Prefill(size_t(GridX * GridY * GridZ));
			for (size_t Index = 0; Index < Prefill.size(); Index++)
			{
				Prefill[Index] = FloatFromBits(0x40000000u + uint32(Index)); // a canary per element
			}
			auto Distances = TVoxelGuardedArray<float>::From(Prefill);
			const FVoxelVolumeBulkQuery Query{Box, {0.0, 0.0, -3.7}, 1.25f, Distances.GetData(), GridX, GridX * GridY};
			Dense.Get(GetParam())(Query, Heights.GetData(), MaxDistance);
			std::vector<float> Expected = Prefill;
			if (SizeX > 0 && SizeY > 0)
			{
				RefDense(Query, Heights.GetData(), MaxDistance, Expected);
			}
			ExpectKernelArraysMatch(Distances.GetData(), Expected.data(), int32(Expected.size()), 0, "Distances");
		}
	}
}

TEST_P(VoxelHeightLayerKernelTest, DenseWorkedValues)
{
	// One column: height 2.5 above Start.Z 0, Step 1, Z 0..4: -2.5 -1.5 -0.5 0.5 1.5; MaxDistance 1.5 voids |d| >= 1.5.
	const float Height = 2.5f;
	TVoxelGuardedArray<float> Heights(1, &Height);
	std::vector<float> Prefill(5, VoidFloat());
	auto Distances = TVoxelGuardedArray<float>::From(Prefill);
	const FVoxelVolumeBulkQuery Query{{0, 0, 0, 1, 1, 5}, {0, 0, 0}, 1.0f, Distances.GetData(), 1, 1};
	Dense.Get(GetParam())(Query, Heights.GetData(), 1.5f);
	const uint32 Expected[] = {VoidBits, VoidBits, BitsOf32(-0.5f), BitsOf32(0.5f), VoidBits};
	for (int32 Z = 0; Z < 5; Z++)
	{
		EXPECT_EQ(BitsOf(Distances[Z]), Expected[Z]) << Z;
	}
	// On the surface: 0 is written.
	const float OnSurface = 3.0f;
	TVoxelGuardedArray<float> SurfaceHeights(1, &OnSurface);
	Dense.Get(GetParam())(Query, SurfaceHeights.GetData(), 100.0f);
	// 3 - 3 is positive zero; checking the bits also rejects -0, which would compare equal to 0.
	EXPECT_EQ(BitsOf(Distances[3]), 0u);
}

TEST_P(VoxelHeightLayerKernelTest, SparseWritesThroughTheMapAndMatchesReference)
{
	std::mt19937 Random(5);
	for (const int32 Num : KernelTestCounts(Lanes()))
	{
		// Num goes to the kernel unchanged, while array sizes and the reference loop use N, so a
		// count below zero has to act like zero.
		const int32 N = std::max(Num, 0);
		for (const bool bMapped : {false, true})
		{
			// With the map, point i writes slot 2N - 1 - 2i of a 2N-element output.
			const int32 NumSlots = bMapped ? 2 * N : N;
			std::vector<int32> Map(static_cast<size_t>(N));
			for (int32 Index = 0; Index < N; Index++)
			{
				// For N = 3 the mapped slots are 5, 3 and 1, so the even slots must still hold
				// their prefill afterwards.
				Map[size_t(Index)] = bMapped ? NumSlots - 1 - 2 * Index : Index;
			}
			auto Indices = TVoxelGuardedArray<int32>::From(Map);
			auto Z = TVoxelGuardedArray<double>::From(RandomDoubles(Random, N, -30.0, 30.0));
			auto Heights = TVoxelGuardedArray<float>::From(MixedHeights(Random, NumSlots));
			std::vector<float> Prefill(size_t(NumSlots), 123.0f);
			auto Distances = TVoxelGuardedArray<float>::From(Prefill);
			const FVoxelVolumeSparseQuery Query{Distances.GetData(), Num, nullptr, nullptr, Z.GetData(), bMapped ? Indices.GetData() : nullptr};
			Sparse.Get(GetParam())(Query, Heights.GetData(), 9.0f);
			std::vector<float> Expected = Prefill;
			for (int32 Index = 0; Index < N; Index++)
			{
				const int32 Slot = Map[size_t(Index)];
				// The map selects the height as well as the output slot, while Z is read by point
				// number. The subtraction below is done in double and narrowed afterwards, unlike
				// in RefDense.
				const float H = Heights[Slot];
				if (BitsOf(H) != VoidBits)
				{
					RefKeep(float(Z[Index] - double(H)), 9.0f, Expected[size_t(Slot)]);
				}
			}
			ExpectKernelArraysMatch(Distances.GetData(), Expected.data(), NumSlots, 0, "Distances");
		}
	}
}

INSTANTIATE_TEST_SUITE_P(AllTargets, VoxelHeightLayerKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
