// The seeded two-dimensional Sobol cell sequence: its direction numbers and first points, the
// incremental step against the direct evaluation, and points that never leave their cell. The
// golden values are this platform's own: nothing outside it fixes them.

#include "Math/Sobol.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

TEST(MathSobol, DirectionNumbersAreVanDerCorputAndPascalRows)
{
	const uint32 ExpectedY[] = {0x800000, 0xC00000, 0xA00000, 0xF00000, 0x880000, 0xCC0000};
	for (int32 Bit = 0; Bit < 6; Bit++)
	{
		EXPECT_EQ(FSobol::GetDirectionNumber(0, Bit), 0x800000u >> Bit) << Bit;
		EXPECT_EQ(FSobol::GetDirectionNumber(1, Bit), ExpectedY[Bit]) << Bit;
	}
	// Row 15 of Pascal's triangle is odd throughout.
	EXPECT_EQ(FSobol::GetDirectionNumber(1, 15), 0xFFFF00u);
	EXPECT_EQ(FSobol::GetDirectionNumber(0, 24), 0u);
}

TEST(MathSobol, UnscrambledPointsAreTheSobolSequenceInGrayCodeOrder)
{
	const FVector2D Expected[] = {{0, 0}, {0.5, 0.5}, {0.75, 0.25}, {0.25, 0.75}, {0.375, 0.375}, {0.875, 0.875}, {0.625, 0.125}, {0.125, 0.625}};
	for (int32 Index = 0; Index < 8; Index++)
	{
		const FVector2D Point = FSobol::RandomSobolCell2D(Index, 0, FIntPoint(0, 0), FIntPoint(0, 0));
		EXPECT_EQ(Point.X, Expected[Index].X) << Index;
		EXPECT_EQ(Point.Y, Expected[Index].Y) << Index;
	}
}

TEST(MathSobol, ScrambledGoldenValuesWithOneCellBit)
{
	const FIntPoint Seed(int32(0x9E3779B9), 0x7F4A7C15);
	struct FCase
	{
		int32 Index;
		double X;
		double Y;
	};
	const FCase Cases[] = {
		{0, 0.21670103073120117, 0.2909557819366455},
		{1, 0.7167010307312012, 0.7909557819366455},
		{5, 0.8417010307312012, 0.6659557819366455},
		{1000, 0.05947446823120117, 0.3231823444366455},
	};
	for (const FCase& Case : Cases)
	{
		const FVector2D Point = FSobol::RandomSobolCell2D(Case.Index, 1, FIntPoint(0, 0), Seed);
		EXPECT_EQ(Point.X, Case.X) << Case.Index;
		EXPECT_EQ(Point.Y, Case.Y) << Case.Index;
	}
}

TEST(MathSobol, NextStepMatchesDirectEvaluationAndStaysInTheCell)
{
	struct FCase
	{
		int32 CellBits;
		FIntPoint Cell;
		FIntPoint Seed;
	};
	const FCase Cases[] = {
		{1, {0, 0}, {int32(0xDEADBEEF), 12345}},
		{0, {0, 0}, {0, 0}},
		{8, {-3, 17}, {77, int32(0x80000000)}},
		{23, {5, 5}, {-1, -1}},
	};
	for (const FCase& Case : Cases)
	{
		FVector2D Point = FSobol::RandomSobolCell2D(0, Case.CellBits, Case.Cell, Case.Seed);
		for (int32 Index = 1; Index < 5000; Index++)
		{
			Point = FSobol::NextSobolCell2D(Index, Case.CellBits, Point);
			const FVector2D Direct = FSobol::RandomSobolCell2D(Index, Case.CellBits, Case.Cell, Case.Seed);
			ASSERT_EQ(Point.X, Direct.X) << Case.CellBits << " " << Index;
			ASSERT_EQ(Point.Y, Direct.Y) << Case.CellBits << " " << Index;
			ASSERT_GE(Point.X, Case.Cell.X);
			ASSERT_LT(Point.X, Case.Cell.X + 1);
			ASSERT_GE(Point.Y, Case.Cell.Y);
			ASSERT_LT(Point.Y, Case.Cell.Y + 1);
		}
	}
}

// A seed scramble keeps the net: the first 16 points of a cell hit each of its 4 x 4 squares once.
TEST(MathSobol, ScrambledFirstPointsStratifyTheCell)
{
	std::set<std::pair<int32, int32>> Squares;
	for (int32 Index = 0; Index < 16; Index++)
	{
		const FVector2D Point = FSobol::RandomSobolCell2D(Index, 1, FIntPoint(0, 0), FIntPoint(0x2468AC, 0x13579B));
		Squares.insert({int32(Point.X * 4), int32(Point.Y * 4)});
	}
	EXPECT_EQ(Squares.size(), 16u);
}
