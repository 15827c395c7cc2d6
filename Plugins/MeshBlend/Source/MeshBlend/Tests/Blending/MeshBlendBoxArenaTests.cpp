#include "Blending/MeshBlendBoxArena.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace
{
	FBox MakeBox(const double MinX, const double MaxX)
	{
		return FBox(FVector(MinX, 0.0, 0.0), FVector(MaxX, 10.0, 10.0));
	}
}

TEST(MeshBlendBoxArena, RemovedSlotsStopOverlappingAndAreTakenAgainLastFreedFirst)
{
	FMeshBlendBoxArena Arena;
	for (int32 Expected = 0; Expected < 3; ++Expected)
	{
		EXPECT_EQ(Arena.AddList(), Expected);
	}
	const int32 List = Arena.AddList();
	EXPECT_EQ(List, 3);
	const int32 A = Arena.Add(List, MakeBox(0.0, 10.0));
	const int32 B = Arena.Add(List, MakeBox(100.0, 110.0));
	const int32 C = Arena.Add(List, MakeBox(200.0, 210.0));
	EXPECT_TRUE(Arena.Overlaps(List, MakeBox(10.0, 20.0))); // touching counts
	EXPECT_TRUE(Arena.Overlaps(List, MakeBox(105.0, 106.0)));
	EXPECT_FALSE(Arena.Overlaps(List, MakeBox(11.0, 99.0)));

	Arena.Remove(List, A);
	Arena.Remove(List, C);
	Arena.Remove(List, C);   // already empty: nothing
	Arena.Remove(List, -1);  // out of range: nothing
	Arena.Remove(List, 17);
	EXPECT_FALSE(Arena.Overlaps(List, MakeBox(-1000.0, 99.0)));
	EXPECT_FALSE(Arena.Overlaps(List, MakeBox(111.0, 1000.0)));
	EXPECT_TRUE(Arena.Overlaps(List, MakeBox(-1000.0, 1000.0)));

	// The last slot freed is taken first, then the one before it, then a new one.
	EXPECT_EQ(Arena.Add(List, MakeBox(500.0, 510.0)), C);
	EXPECT_EQ(Arena.Add(List, MakeBox(600.0, 610.0)), A);
	EXPECT_EQ(Arena.Add(List, MakeBox(700.0, 710.0)), 3);
	EXPECT_TRUE(Arena.Overlaps(List, MakeBox(505.0, 505.0)));
	EXPECT_TRUE(Arena.Overlaps(List, MakeBox(610.0, 620.0)));
	EXPECT_FALSE(Arena.Overlaps(List, MakeBox(0.0, 10.0)));
	EXPECT_EQ(B, 1);
}

TEST(MeshBlendBoxArena, ABoxWithANaNCornerOverlapsNothingAndIsStillRemovedLikeAnyOther)
{
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	for (const int32 Corner : {0, 1, 2, 3, 4, 5})
	{
		FMeshBlendBoxArena Arena;
		const int32 List = Arena.AddList();
		FBox Box = MakeBox(0.0, 10.0);
		double* Corners[] = {&Box.Min.X, &Box.Min.Y, &Box.Min.Z, &Box.Max.X, &Box.Max.Y, &Box.Max.Z};
		*Corners[Corner] = NaN;
		const int32 Slot = Arena.Add(List, Box);
		const int32 Other = Arena.Add(List, MakeBox(100.0, 110.0));
		EXPECT_FALSE(Arena.Overlaps(List, MakeBox(-1.0e9, 50.0))) << Corner;
		// Removing it frees its slot, as for a box without NaN.
		Arena.Remove(List, Slot);
		EXPECT_EQ(Arena.Add(List, MakeBox(0.0, 10.0)), Slot) << Corner;
		EXPECT_TRUE(Arena.Overlaps(List, MakeBox(5.0, 6.0))) << Corner;
		EXPECT_EQ(Arena.Add(List, MakeBox(0.0, 10.0)), Other + 1) << Corner;
	}
}

// Many lists growing side by side move their boxes into freed blocks, new pages and rebuilt ones;
// through all of it each list keeps exactly its boxes and its slots, and the blocks left behind
// stay a small part of what the arena holds.
TEST(MeshBlendBoxArena, ListsKeepTheirBoxesAndSlotsThroughMovesAndRebuilds)
{
	constexpr int32 NumLists = 3000;
	constexpr double Spacing = 1000.0;
	FMeshBlendBoxArena Arena;
	std::mt19937 Random(7);
	// Each list's boxes sit in its own band of X, one box per unit of Y, so a query hits one box.
	const auto BoxOf = [](const int32 List, const int32 Y)
	{
		return FBox(FVector(List * Spacing, Y * 10.0, 0.0), FVector(List * Spacing + 1.0, Y * 10.0 + 1.0, 1.0));
	};
	TArray<TArray<int32>> Slots;
	for (int32 List = 0; List < NumLists; ++List)
	{
		EXPECT_EQ(Arena.AddList(), List);
		Slots.AddDefaulted();
	}
	int32 NumHeld = 0;
	for (int32 Round = 0; Round < 40; ++Round)
	{
		for (int32 Step = 0; Step < NumLists; ++Step)
		{
			const int32 List = int32(Random() % NumLists);
			Slots[List].Add(Arena.Add(List, BoxOf(List, Slots[List].Num())));
			++NumHeld;
		}
	}
	EXPECT_GT(Arena.GetNumEvacuations(), 0);
	EXPECT_LE(Arena.GetNumDeadBoxes(), NumHeld / 12 + 2 * 4096);
	for (int32 List = 0; List < NumLists; List += 7)
	{
		for (int32 Y = 0; Y < Slots[List].Num(); ++Y)
		{
			EXPECT_EQ(Slots[List][Y], Y) << List;
			ASSERT_TRUE(Arena.Overlaps(List, BoxOf(List, Y))) << List << " " << Y;
		}
		EXPECT_FALSE(Arena.Overlaps(List, BoxOf(List, Slots[List].Num()))) << List;
		EXPECT_FALSE(Arena.Overlaps(List, BoxOf(List + 1, 0))) << List;
	}
	// A slot handed out before the moves still names its box.
	const int32 List = 5;
	ASSERT_GT(Slots[List].Num(), 2);
	Arena.Remove(List, Slots[List][1]);
	EXPECT_FALSE(Arena.Overlaps(List, BoxOf(List, 1)));
	EXPECT_TRUE(Arena.Overlaps(List, BoxOf(List, 0)));
	EXPECT_TRUE(Arena.Overlaps(List, BoxOf(List, 2)));
	EXPECT_EQ(Arena.Add(List, BoxOf(List, 1)), Slots[List][1]);

	// Out-of-range lists and slots are ignored.
	EXPECT_FALSE(Arena.Overlaps(NumLists, BoxOf(0, 0)));
	Arena.Remove(NumLists, 0);
	Arena.Remove(List, 1 << 20);
	Arena.Empty();
	EXPECT_FALSE(Arena.IsValidList(0));
	EXPECT_EQ(Arena.GetAllocatedSize(), 0u);
}
