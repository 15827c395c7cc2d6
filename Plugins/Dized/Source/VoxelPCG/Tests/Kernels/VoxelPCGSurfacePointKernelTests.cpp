// The surface point kernels in every variant against their worked values and the scalar reference,
// over guarded arrays so that any read or write past the counts faults.

#include "Kernels/VoxelKernelTestUtilities.h"
#include "Kernels/VoxelNode_GenerateSurfacePoints2DKernels.h"
#include "References/VoxelSurfacePointsReference.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
	const auto SplitPositions = VOXEL_TEST_KERNEL(VoxelNode_GenerateSurfacePoints2D_SplitPositions);
	const auto Collapse = VOXEL_TEST_KERNEL(VoxelNode_GenerateSurfacePoints2D_Collapse);

	uint32 Bits(const float Value)
	{
		uint32 Result;
		std::memcpy(&Result, &Value, 4);
		return Result;
	}
	uint64 Bits(const double Value)
	{
		uint64 Result;
		std::memcpy(&Result, &Value, 8);
		return Result;
	}

	// Distance in units in the last place; NaN only matches NaN.
	int64 UlpDistance(const float A, const float B)
	{
		if (std::isnan(A) || std::isnan(B))
		{
			return std::isnan(A) && std::isnan(B) ? 0 : std::numeric_limits<int64>::max();
		}
		const auto Ordered = [](const float Value)
		{
			const int64 Raw = int32(Bits(Value));
			return Raw < 0 ? int64(int32(0x80000000u)) - Raw : Raw;
		};
		return std::llabs(Ordered(A) - Ordered(B));
	}

	class VoxelPCGSurfacePointsKernelTest : public FVoxelKernelTargetTest
	{
	protected:
		// One point's rotation through the variant under test.
		void CollapseOne(const float (&Heights)[4], const float CellSize, float (&Out)[4]) const
		{
			TVoxelGuardedArray<float> In(4, Heights);
			TVoxelGuardedArray<float> X(1), Y(1), Z(1), W(1);
			Collapse.Get(GetParam())(In.GetData(), 1, CellSize, X.GetData(), Y.GetData(), Z.GetData(), W.GetData());
			Out[0] = X[0];
			Out[1] = Y[0];
			Out[2] = Z[0];
			Out[3] = W[0];
		}
	};
}

// The worked values, cell size 100, to the last bit (which the order of roundings may move).
TEST_P(VoxelPCGSurfacePointsKernelTest, CollapseGivesTheWorkedRotations)
{
	struct FCase
	{
		float Heights[4];
		float CellSize;
		float Expected[4];
	};
	const FCase Cases[] = {
		{{5, 5, 5, 5}, 100.f, {-0.f, 0.f, -0.70710677f, 0.70710677f}},
		{{0, 0, 0, 200}, 100.f, {0.52573115f, 0.f, 0.f, 0.85065085f}},
		{{100, 0, 0, 0}, 100.f, {0.27059805f, 0.27059805f, 0.65328145f, 0.6532815f}},
		// Either side of the reference axis switch at |N.z| = 0.9999.
		{{1.4f, 0, 0, 0}, 100.f, {-0.00495f, 0.00495f, -0.70709f, 0.70709f}},
		{{1.5f, 0, 0, 0}, 100.f, {0.0053f, 0.0053f, 0.70709f, 0.70709f}},
		// Equal heights: flat whatever the cell size, even 0 (L exactly 0).
		{{-3, -3, -3, -3}, 0.25f, {-0.f, 0.f, -0.70710677f, 0.70710677f}},
		{{7, 7, 7, 7}, 0.f, {-0.f, 0.f, -0.70710677f, 0.70710677f}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << Case.Heights[0] << ", " << Case.Heights[1] << ", " << Case.Heights[2] << ", " << Case.Heights[3] << " / " << Case.CellSize);
		float Out[4];
		CollapseOne(Case.Heights, Case.CellSize, Out);
		const bool bRounded = Case.Heights[0] == 1.4f || Case.Heights[0] == 1.5f;
		for (int32 Component = 0; Component < 4; Component++)
		{
			if (bRounded)
			{
				EXPECT_NEAR(Out[Component], Case.Expected[Component], 0.00005f) << "component " << Component;
			}
			else
			{
				EXPECT_LE(UlpDistance(Out[Component], Case.Expected[Component]), 1) << "component " << Component << " is " << Out[Component];
				EXPECT_EQ(std::signbit(Out[Component]), std::signbit(Case.Expected[Component])) << "component " << Component;
			}
		}
	}

	const float NaNHeights[4] = {0.f, std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f};
	float Out[4];
	CollapseOne(NaNHeights, 100.f, Out);
	for (const float Component : Out)
	{
		EXPECT_TRUE(std::isnan(Component));
	}
}

// Whole groups, the masked remainder and counts of 0 or less, bit for bit against the reference.
TEST_P(VoxelPCGSurfacePointsKernelTest, CollapseMatchesTheScalarSteps)
{
	std::mt19937 Random(62);
	std::uniform_real_distribution<float> Height(-300.f, 300.f);
	for (const int32 Num : KernelTestCounts(Lanes()))
	{
		SCOPED_TRACE(Num);
		const int32 N = std::max(Num, 0);
		std::vector<float> Heights(size_t(4 * N));
		for (int32 Index = 0; Index < 4 * N; Index++)
		{
			// Every eighth point flat, so both reference axes and several quaternion cases occur.
			Heights[Index] = (Index / 4) % 8 == 0 ? 12.f : Height(Random);
		}
		auto In = TVoxelGuardedArray<float>::From(Heights);
		TVoxelGuardedArray<float> X(N), Y(N), Z(N), W(N);
		In.MakeReadOnly();
		Collapse.Get(GetParam())(In.GetData(), Num, 75.f, X.GetData(), Y.GetData(), Z.GetData(), W.GetData());
		for (int32 Point = 0; Point < N; Point++)
		{
			float Expected[4];
			VoxelSurfacePointsReference::Collapse(IsFused(), &Heights[size_t(4 * Point)], 75.f, Expected[0], Expected[1], Expected[2], Expected[3]);
			const float Actual[4] = {X[Point], Y[Point], Z[Point], W[Point]};
			for (int32 Component = 0; Component < 4; Component++)
			{
				ASSERT_EQ(Bits(Actual[Component]), Bits(Expected[Component])) << "point " << Point << " component " << Component
					<< ": " << Actual[Component] << " against " << Expected[Component];
			}
		}
	}
}

// Sample i of point i / 4; a count that is no multiple of 4 cuts the last point's samples short.
TEST_P(VoxelPCGSurfacePointsKernelTest, SplitPositionsSurroundsEveryPoint)
{
	std::mt19937 Random(7);
	std::uniform_real_distribution<double> Coordinate(-1.e6, 1.e6);
	std::vector<int32> Counts = KernelTestCounts(Lanes());
	Counts.insert(Counts.end(), {2, 5, 4 * Lanes() + 2});
	for (const int32 Num : Counts)
	{
		SCOPED_TRACE(Num);
		const int32 N = std::max(Num, 0);
		const int32 NumPoints = (N + 3) / 4;
		std::vector<double> XValues(static_cast<size_t>(NumPoints)), YValues(static_cast<size_t>(NumPoints));
		for (int32 Point = 0; Point < NumPoints; Point++)
		{
			XValues[Point] = Point == 0 ? -0. : Coordinate(Random);
			YValues[Point] = Point == 0 ? -0. : Coordinate(Random);
		}
		auto X = TVoxelGuardedArray<double>::From(XValues);
		auto Y = TVoxelGuardedArray<double>::From(YValues);
		X.MakeReadOnly();
		Y.MakeReadOnly();
		TVoxelGuardedArray<double> OutX(N), OutY(N);
		SplitPositions.Get(GetParam())(X.GetData(), Y.GetData(), Num, 12.5f, OutX.GetData(), OutY.GetData());
		for (int32 Index = 0; Index < N; Index++)
		{
			const double PX = XValues[Index / 4];
			const double PY = YValues[Index / 4];
			const double Expected[4][2] = {{PX - 12.5, PY}, {PX + 12.5, PY}, {PX, PY - 12.5}, {PX, PY + 12.5}};
			ASSERT_EQ(Bits(OutX[Index]), Bits(Expected[Index % 4][0])) << "sample " << Index;
			ASSERT_EQ(Bits(OutY[Index]), Bits(Expected[Index % 4][1])) << "sample " << Index;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(VoxelPCGSurfacePoints, VoxelPCGSurfacePointsKernelTest, VOXEL_ALL_KERNEL_TARGETS, KernelTargetName);
