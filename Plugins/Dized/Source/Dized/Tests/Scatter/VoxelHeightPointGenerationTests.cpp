// Planar points of height scattering: the cell base and the point identifiers pinned to their
// values, the jittered grid on its lattice, overlapping bounds that agree in the overlap, and the
// caps that refuse a spacing or bounds that would not end.

#include "Scatter/VoxelHeightPointGeneration.h"
#include "Scatter/VoxelScatterFunctionLibrary.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <utility>

namespace
{
	using FPlanarPoints = std::map<std::pair<double, double>, int32>;

	// Generates planar points for Bounds and returns those inside Filter, keyed by exact
	// coordinates with the number of times each occurred. Callers compare whole maps, so no
	// rounding tolerance applies: two points match only when both doubles are equal.
	FPlanarPoints GenerateInside(const FVoxelBox& Bounds, const FVoxelBox& Filter, const EVoxelHeightScatterType Type, const double D, const float Looseness, const int32 Seed)
	{
		TArray<double> X;
		TArray<double> Y;
		EXPECT_TRUE(FVoxelHeightPointGeneration::GeneratePlanarPoints(Bounds, Type, D, Looseness, Seed, X, Y));
		EXPECT_EQ(X.Num(), Y.Num());
		FPlanarPoints Points;
		for (int32 Index = 0; Index < X.Num(); Index++)
		{
			// Both ends are inclusive, so a point lying exactly on the maximum edge is accepted.
			EXPECT_TRUE(Bounds.Min.X <= X[Index] && X[Index] <= Bounds.Max.X && Bounds.Min.Y <= Y[Index] && Y[Index] <= Bounds.Max.Y);
			if (Filter.Contains(FVector(X[Index], Y[Index], 0)))
			{
				// A new key starts at zero, so a point generated twice ends with a count of 2
				// instead of vanishing into the map.
				Points[{X[Index], Y[Index]}]++;
			}
		}
		return Points;
	}

	// The Z range only has to include 0, the height GenerateInside passes to the filter; X and Y
	// alone then decide what is kept.
	FVoxelBox Box2D(const double MinX, const double MinY, const double MaxX, const double MaxY)
	{
		return FVoxelBox(FVector(MinX, MinY, -1000), FVector(MaxX, MaxY, 1000));
	}
}

TEST(VoxelHeightPointGeneration, IdentifiersAndCellBasesKeepTheirValues)
{
	// The expected hashes are literals on purpose: changing the order, width or mixing of the
	// inputs fails here even if the new identifiers are just as distinct.
	EXPECT_EQ(FVoxelScatterIds::MakePointId(7, 100.0, 200.0, 300.5), 0x551db32e01e46979ull);
	// The seed is sign-extended.
	EXPECT_EQ(FVoxelScatterIds::MakePointId(-1, 0.0, 0.0, 0.0), 0xacf4cd934dc1ca17ull);
	EXPECT_EQ(FVoxelScatterIds::MakePointId(0, -1600.0, 3200.0, -12.25), 0x4f1e7e2e0bf15e91ull);
	// Here it is zero-extended.
	EXPECT_EQ(FVoxelHeightPointGeneration::GetCellBase(7, FIntRect(FIntPoint(0, 0), FIntPoint(1600, 1600))), 0xd7c1ebd2u);
	// Only a negative seed can tell the two widenings apart: -5 becomes 0x00000000FFFFFFFB when
	// zero-extended and 0xFFFFFFFFFFFFFFFB when sign-extended, while 7 gives the same value either
	// way.
	EXPECT_EQ(FVoxelHeightPointGeneration::GetCellBase(-5, FIntRect(FIntPoint(-1600, 3200), FIntPoint(0, 4800))), 0x37548e4bu);
}

TEST(VoxelHeightPointGeneration, GridWithoutLoosenessSitsOnTheLattice)
{
	// D 100: cells of 1600, 16 columns each; the bounds keep columns and rows 0 to 10 of cell 0
	// and -3 to -1 of the cell before it on X.
	const FPlanarPoints Points = GenerateInside(Box2D(-300, 0, 1000, 1000), FVoxelBox::Infinite, EVoxelHeightScatterType::Grid, 100.0, 0.f, 7);
	// Columns -300 to 1000 are 14 and rows 0 to 1000 are 11, both edges included, which makes 154
	// points.
	EXPECT_EQ(Points.size(), size_t(14 * 11));
	for (const auto& [Point, Count] : Points)
	{
		EXPECT_EQ(Count, 1);
		// Fmod of a negative column such as -300 gives -0.0, which still compares equal to 0.0.
		EXPECT_EQ(FMath::Fmod(Point.first, 100.0), 0.0) << Point.first;
		EXPECT_EQ(FMath::Fmod(Point.second, 100.0), 0.0) << Point.second;
	}
}

TEST(VoxelHeightPointGeneration, LoosenessJittersWithinOneSpacing)
{
	// Looseness 0.5 at spacing 100 shifts a point by less than 50. The last column starts at 1500
	// and stays below 1550, so all 16 by 16 points remain inside 1599.
	const FPlanarPoints Points = GenerateInside(Box2D(0, 0, 1599, 1599), FVoxelBox::Infinite, EVoxelHeightScatterType::Grid, 100.0, 0.5f, 7);
	EXPECT_EQ(Points.size(), size_t(256));
	bool bAnyOffLattice = false;
	for (const auto& [Point, Count] : Points)
	{
		const double OffsetX = FMath::Fmod(Point.first, 100.0);
		const double OffsetY = FMath::Fmod(Point.second, 100.0);
		EXPECT_TRUE(OffsetX >= 0 && OffsetX < 50 && OffsetY >= 0 && OffsetY < 50) << Point.first << " " << Point.second;
		// Without this check, a generator that ignored looseness would pass, since an offset of 0
		// is within the accepted range.
		bAnyOffLattice |= OffsetX != 0;
	}
	EXPECT_TRUE(bAnyOffLattice);
}

TEST(VoxelHeightPointGeneration, OverlappingBoundsGiveIdenticalPointsInTheOverlap)
{
	const FVoxelBox A = Box2D(-2000, -500, 3000, 2500);
	const FVoxelBox B = Box2D(1000, 1200, 6000, 7000);
	// The overlap is X 1000 to 3000 and Y 1200 to 2500. It crosses the cell border at 1600 on both
	// axes, so the agreement is tested over several cells and not just one.
	const FVoxelBox Overlap = A.IntersectWith(B);
	for (const EVoxelHeightScatterType Type : {EVoxelHeightScatterType::Grid, EVoxelHeightScatterType::Sobol, EVoxelHeightScatterType::Halton})
	{
		const FPlanarPoints FromA = GenerateInside(A, Overlap, Type, 100.0, 0.75f, 11);
		const FPlanarPoints FromB = GenerateInside(B, Overlap, Type, 100.0, 0.75f, 11);
		// Two empty maps would compare equal, so a minimum is required; 2000 by 1300 at spacing
		// 100 holds about 260 points.
		EXPECT_GT(FromA.size(), size_t(100)) << int32(Type);
		EXPECT_EQ(FromA, FromB) << int32(Type);
		// Another seed moves them.
		EXPECT_NE(FromA, GenerateInside(A, Overlap, Type, 100.0, 0.75f, 12)) << int32(Type);
	}
}

TEST(VoxelHeightPointGeneration, SobolAndHaltonFillEachCellWithItsPointCount)
{
	// D 100: 256 proposals per cell of 1600, all inside when the bounds hold the whole cell.
	for (const EVoxelHeightScatterType Type : {EVoxelHeightScatterType::Sobol, EVoxelHeightScatterType::Halton})
	{
		// The bounds include 1600, where the next cell begins; the slightly smaller filter drops
		// any point of that cell.
		const FPlanarPoints Points = GenerateInside(Box2D(0, 0, 1600, 1600), Box2D(0, 0, 1599.999, 1599.999), Type, 100.0, 0.f, 3);
		EXPECT_EQ(Points.size(), size_t(256)) << int32(Type);
		int32 Quadrants[4] = {};
		for (const auto& [Point, Count] : Points)
		{
			// X sets the low bit and Y the high one: (900, 200) counts in quadrant 1 and (200,
			// 900) in quadrant 2.
			Quadrants[(Point.first >= 800 ? 1 : 0) + (Point.second >= 800 ? 2 : 0)] += Count;
		}
		for (const int32 Quadrant : Quadrants)
		{
			// An even spread puts 256 / 4 = 64 points in each quadrant; 56 to 72 are accepted.
			EXPECT_NEAR(Quadrant, 64, 8) << int32(Type);
		}
	}
}

TEST(VoxelHeightPointGeneration, RefusesWhatWouldNotEnd)
{
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const double Inf = std::numeric_limits<double>::infinity();
	struct FCase
	{
		const char* Name;
		FVoxelBox Bounds;
		double D;
	};
	// The two size cases sit just past 2^20 = 1048576: 65 * 64 * 256 is 1064960 points, and 1025 *
	// 1024 is 1049600 cells. The 3e9 case exceeds the int32 maximum of 2147483647.
	const FCase Cases[] = {
		{"zero spacing", Box2D(0, 0, 1000, 1000), 0.0},
		{"negative spacing", Box2D(0, 0, 1000, 1000), -100.0},
		{"NaN spacing", Box2D(0, 0, 1000, 1000), NaN},
		{"infinite spacing", Box2D(0, 0, 1000, 1000), Inf},
		{"tiny spacing", Box2D(0, 0, 1000, 1000), 1e-30},
		{"huge spacing", Box2D(0, 0, 1000, 1000), 1e30},
		{"a little over 4096 cells of 256 points", Box2D(0, 0, 65 * 1600, 64 * 1600), 100.0},
		{"more than 2^20 cells", Box2D(0, 0, 1025 * 16, 1024 * 16), 0.5},
		{"infinite bounds", FVoxelBox::Infinite, 100.0},
		{"NaN bounds", Box2D(NaN, 0, 1000, 1000), 100.0},
		{"bounds past the int32 grid", Box2D(3e9, 0, 3e9 + 1000, 1000), 100.0},
		{"inverted bounds", Box2D(1000, 0, 0, 1000), 100.0},
	};
	for (const FCase& Case : Cases)
	{
		for (const EVoxelHeightScatterType Type : {EVoxelHeightScatterType::Grid, EVoxelHeightScatterType::Sobol, EVoxelHeightScatterType::Halton})
		{
			// Fresh arrays for each call, so the counts below show that a refused call adds
			// nothing.
			TArray<double> X;
			TArray<double> Y;
			EXPECT_FALSE(FVoxelHeightPointGeneration::GeneratePlanarPoints(Case.Bounds, Type, Case.D, 0.5f, 1, X, Y)) << Case.Name;
			EXPECT_EQ(X.Num(), 0) << Case.Name;
			EXPECT_EQ(Y.Num(), 0) << Case.Name;
		}
	}

	// Just under the cap still generates: 4096 cells of 256 proposals.
	TArray<double> X;
	TArray<double> Y;
	// The last lattice line is 1023 * 100 = 102300, inside the maximum of 102398. A maximum of
	// 102400 would reach the next line, where a 65th cell begins.
	EXPECT_TRUE(FVoxelHeightPointGeneration::GeneratePlanarPoints(Box2D(0, 0, 64 * 1600 - 2, 64 * 1600 - 2), EVoxelHeightScatterType::Grid, 100.0, 0.f, 1, X, Y));
	EXPECT_EQ(X.Num(), 1024 * 1024);
}
