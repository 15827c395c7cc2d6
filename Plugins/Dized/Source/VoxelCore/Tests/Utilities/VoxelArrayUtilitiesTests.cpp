/*
 * Pins down the results of the array reductions, the fill and the octahedron conversion, first for
 * empty input and then for small arrays worked out by hand. The plain and the Safe min/max differ
 * in their answer to empty float input, and the Safe one also skips values that are not finite.
 * Byte input is reduced to int32 results.
 */
#include "Math/VoxelOctahedron.h"
#include "Utilities/VoxelArrayUtilities.h"

#include <gtest/gtest.h>

#include <limits>

TEST(VoxelArrayUtilities, EmptyAnswers)
{
	EXPECT_TRUE(FVoxelUtilities::AllEqual(TConstArrayView<uint8>(), 7));
	// Empty integer input gives an inverted range, with the minimum above the maximum. The plain
	// float and double versions give 0, 0 instead, which cannot be told from an array of zeros.
	EXPECT_EQ(FVoxelUtilities::GetMinMax(TConstArrayView<uint8>()), (TPair<int32, int32>(2147483647, -2147483647)));
	EXPECT_EQ(FVoxelUtilities::GetMinMax(TConstArrayView<int64>()), (TPair<int64, int64>(MAX_int64, -MAX_int64)));
	EXPECT_EQ(FVoxelUtilities::GetMinMax(TConstArrayView<float>()), (TPair<float, float>(0.f, 0.f)));
	EXPECT_EQ(FVoxelUtilities::GetMinMax(TConstArrayView<double>()), (TPair<double, double>(0., 0.)));
	EXPECT_EQ(FVoxelUtilities::GetMinMaxSafe(TConstArrayView<float>()), (TPair<float, float>(3.4028235e38f, -3.4028235e38f)));
	EXPECT_EQ(FVoxelUtilities::GetMinMaxSafe(TConstArrayView<double>()), (TPair<double, double>(MAX_dbl, -MAX_dbl)));
	EXPECT_EQ(FVoxelUtilities::MakeOctahedrons({}, {}, {}).Num(), 0);

	// Non-zero start values show that empty input overwrites both outputs.
	FColor Min(1, 2, 3, 4);
	FColor Max(5, 6, 7, 8);
	FVoxelUtilities::GetMinMax(TConstArrayView<FColor>(), Min, Max);
	EXPECT_EQ(Min, FColor(0, 0, 0, 0));
	EXPECT_EQ(Max, FColor(0, 0, 0, 0));
}

TEST(VoxelArrayUtilities, Reductions)
{
	constexpr float Inf = std::numeric_limits<float>::infinity();
	constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
	const float WithSpecials[] = { 1, Inf, -3, NaN };
	EXPECT_EQ(FVoxelUtilities::GetMinMaxSafe(WithSpecials), (TPair<float, float>(-3.f, 1.f)));
	const float OnlyNaNs[] = { NaN, NaN };
	// With nothing finite to reduce, the result is the one for empty input.
	EXPECT_EQ(FVoxelUtilities::GetMinMaxSafe(OnlyNaNs), (TPair<float, float>(3.4028235e38f, -3.4028235e38f)));

	const uint8 Bytes[] = { 9, 3, 200, 3 };
	EXPECT_EQ(FVoxelUtilities::GetMinMax(Bytes), (TPair<int32, int32>(3, 200)));
	EXPECT_FALSE(FVoxelUtilities::AllEqual(Bytes, 3));
	const uint8 Same[] = { 4, 4, 4 };
	EXPECT_TRUE(FVoxelUtilities::AllEqual(Same, 4));

	const FColor Colors[] = { FColor(10, 200, 30, 255), FColor(50, 20, 60, 0) };
	FColor Min;
	FColor Max;
	FVoxelUtilities::GetMinMax(Colors, Min, Max);
	// Channels are reduced one by one, so the result need not be an input colour: red 10 comes
	// from the first, green 20 from the second.
	EXPECT_EQ(Min, FColor(10, 20, 30, 0));
	EXPECT_EQ(Max, FColor(50, 200, 60, 255));

	const float X[] = { 0, 0 };
	const float Y[] = { 0, 0 };
	const float Z[] = { 1, -1 };
	const TArray<FVoxelOctahedron> Octahedrons = FVoxelUtilities::MakeOctahedrons(X, Y, Z);
	ASSERT_EQ(Octahedrons.Num(), 2);
	EXPECT_EQ(Octahedrons[0], (FVoxelOctahedron{127, 127})) << "+Z maps to the centre";

	TArray<int32> Values;
	// 11 is not a multiple of 4 or 8, so a fill working in such blocks would also have to write
	// the remainder.
	Values.SetNumZeroed(11);
	FVoxelUtilities::SetAll(Values, 5);
	for (const int32 Value : Values)
	{
		EXPECT_EQ(Value, 5);
	}
}
