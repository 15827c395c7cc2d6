/*
 * Checks FMeshBlendBoxList by adding, removing and querying boxes, with the slot number from Add
 * as the handle passed to Remove. Slot numbers are compared directly, which pins down how freed
 * slots are handed out again. MakeBox varies only X and keeps Y and Z at 0 to 10, so for boxes
 * without NaN the X ranges alone decide an overlap.
 */
#include "Blending/BlendValueBucket.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	FBox MakeBox(const double MinX, const double MaxX)
	{
		return FBox(FVector(MinX, 0.0, 0.0), FVector(MaxX, 10.0, 10.0));
	}
}

TEST(MeshBlendBoxList, RemovedSlotsStopOverlappingAndAreTakenAgainLastFreedFirst)
{
	FMeshBlendBoxList List(3);
	EXPECT_EQ(List.GetListId(), 3);
	const int32 A = List.Add(MakeBox(0.0, 10.0));
	const int32 B = List.Add(MakeBox(100.0, 110.0));
	const int32 C = List.Add(MakeBox(200.0, 210.0));
	EXPECT_TRUE(List.Overlaps(MakeBox(10.0, 20.0))); // touching counts
	EXPECT_TRUE(List.Overlaps(MakeBox(105.0, 106.0)));
	EXPECT_FALSE(List.Overlaps(MakeBox(11.0, 99.0)));

	List.Remove(A);
	List.Remove(C);
	List.Remove(C);   // already empty: nothing
	List.Remove(-1);  // out of range: nothing
	List.Remove(17);
	// A held 0 to 10 and C 200 to 210, so these two queries reach only removed boxes; B lies
	// between them at 100 to 110.
	EXPECT_FALSE(List.Overlaps(MakeBox(-1000.0, 99.0)));
	EXPECT_FALSE(List.Overlaps(MakeBox(111.0, 1000.0)));
	EXPECT_TRUE(List.Overlaps(MakeBox(-1000.0, 1000.0)));

	// The last slot freed is taken first, then the one before it, then a new one.
	EXPECT_EQ(List.Add(MakeBox(500.0, 510.0)), C);
	// Had the second Remove(C) freed the slot twice, this Add would return C again.
	EXPECT_EQ(List.Add(MakeBox(600.0, 610.0)), A);
	EXPECT_EQ(List.Add(MakeBox(700.0, 710.0)), 3);
	EXPECT_TRUE(List.Overlaps(MakeBox(505.0, 505.0)));
	EXPECT_TRUE(List.Overlaps(MakeBox(610.0, 620.0)));
	EXPECT_FALSE(List.Overlaps(MakeBox(0.0, 10.0)));
	EXPECT_EQ(B, 1);
}

TEST(MeshBlendBoxList, ABoxWithANaNCornerOverlapsNothingAndIsStillRemovedLikeAnyOther)
{
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	for (const int32 Corner : {0, 1, 2, 3, 4, 5})
	{
		FMeshBlendBoxList List;
		FBox Box = MakeBox(0.0, 10.0);
		double* Corners[] = {&Box.Min.X, &Box.Min.Y, &Box.Min.Z, &Box.Max.X, &Box.Max.Y, &Box.Max.Z};
		*Corners[Corner] = NaN;
		const int32 Slot = List.Add(Box);
		const int32 Other = List.Add(MakeBox(100.0, 110.0));
		EXPECT_FALSE(List.Overlaps(MakeBox(-1.0e9, 50.0))) << Corner;
		// Removing it frees its slot, as for a box without NaN.
		List.Remove(Slot);
		EXPECT_EQ(List.Add(MakeBox(0.0, 10.0)), Slot) << Corner;
		EXPECT_TRUE(List.Overlaps(MakeBox(5.0, 6.0))) << Corner;
		// The freed slot was used up above, so a new one after Other is taken.
		EXPECT_EQ(List.Add(MakeBox(0.0, 10.0)), Other + 1) << Corner;
	}
}
