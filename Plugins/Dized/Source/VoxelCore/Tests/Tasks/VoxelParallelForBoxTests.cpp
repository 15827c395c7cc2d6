/*
 * Checks that the box loops call their function once for each point, with the maximum corner
 * excluded, and not at all for an empty box.
 */
#include "Math/VoxelIntBox.h"
#include "Math/VoxelIntBox2D.h"
#include "Tasks/VoxelParallelFor.h"
#include "Tasks/VoxelSpinLock.h"

#include <gtest/gtest.h>

TEST(VoxelParallelForBoxes, EveryPointOfTheHalfOpenBoxOnce)
{
	const FVoxelIntBox Box(FIntVector(-1, 0, 2), FIntVector(1, 3, 4));
	FVoxelSpinLock Lock;
	TArray<FIntVector> Points;
	Dized::ParallelFor(Box, [&](const FIntVector& Point)
	{
		FVoxelScopeLock ScopeLock(Lock);
		Points.Add(Point);
	});
	// The box spans 2 * 3 * 2 = 12 points. The count alone could hide a duplicate that replaces a
	// missing point, hence the checks below.
	EXPECT_EQ(uint64(Points.Num()), Box.Count());
	for (const FIntVector& Point : Points)
	{
		EXPECT_TRUE(Box.Contains(Point));
		EXPECT_EQ(Points.FilterByPredicate([&](const FIntVector& Other) { return Other == Point; }).Num(), 1);
	}

	TArray<FIntPoint> Points2D;
	Dized::ParallelFor(FVoxelIntBox2D(FIntPoint(0, 0), FIntPoint(2, 2)), [&](const FIntPoint& Point)
	{
		FVoxelScopeLock ScopeLock(Lock);
		Points2D.Add(Point);
	});
	EXPECT_EQ(Points2D.Num(), 4);

	int32 NumCalls = 0;
	// One axis of zero length is enough to empty a box.
	Dized::ParallelFor(FVoxelIntBox(FIntVector(0, 0, 0), FIntVector(3, 0, 3)), [&](const FIntVector&) { ++NumCalls; });
	Dized::ParallelFor(FVoxelIntBox2D(FIntPoint(2, 2), FIntPoint(2, 5)), [&](const FIntPoint&) { ++NumCalls; });
	EXPECT_EQ(NumCalls, 0);
}
