// The terrain under a height sculpt, cached per near tile without the sculpt's own stamp.

#include "Sculpt/Height/VoxelHeightSculptPreviousChunkCache.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Query/QueryTestFixture.h"
#include "Stamps/VoxelStampManager.h"

namespace
{
	// The predicate installed in the test captures nothing, so it finds the stamp to leave out
	// through this pointer. It is set once the stamp exists and cleared in TearDown.
	const FVoxelStampRuntime* GOwnStamp = nullptr;
}

class FHeightSculptPreviousChunkCacheTest : public FQueryTest
{
protected:
	void TearDown() override
	{
		// The predicate is static and outlasts the test. It is cleared together with the pointer
		// it reads, so a later test does not start with a filter naming a stamp that is gone.
		FVoxelHeightSculptPreviousChunkCache::IsOwnStampFunction = nullptr;
		GOwnStamp = nullptr;
		FQueryTest::TearDown();
	}
};

TEST_F(FHeightSculptPreviousChunkCacheTest, EntriesStayUntilWhatTheyReadChanges)
{
	const TSharedRef<FTestPlaneStampRuntime> Plane = FTestPlaneStampRuntime::Make(Height);
	const FVoxelStampId PlaneId = Manager().Register(Plane);
	// The sculpt's own stamp would override everything under it.
	const TSharedRef<FTestPlaneStampRuntime> Own = FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Override, 500, 0);
	Manager().Register(Own);
	// Registrations are pending until flushed, so this comes before the layers are fetched for the
	// first query.
	Manager().FlushPendingStamps();
	GOwnStamp = &*Own;
	FVoxelHeightSculptPreviousChunkCache::IsOwnStampFunction = [](const FVoxelHeightSculptPreviousChunkCache&, const FVoxelStampRuntime& Stamp)
	{
		return &Stamp == GOwnStamp;
	};

	FVoxelHeightSculptPreviousChunkCache Cache;
	// The offset shows in the heights read: near tile (1, 0) starts at cell 16, which lies at
	// world X 16 + 8 = 24, so sample 0 is 106 and sample 17, one cell further, is 106.25. Own's
	// 500 in either place would mean the predicate was not applied.
	Cache.Tx = 8.;
	Layers = FVoxelLayers::Get(World);
	const TSharedRef<const FVoxelHeightSculptPreviousChunk> First = Cache.Get(*Layers, *Table, Key(Height), FIntPoint(1, 0));
	// Row 1, column 1 of near tile (1, 0): cell (17, 1), world X 25.
	EXPECT_NEAR(First->Heights[17], 100. + 0.25 * 25., 1e-3);
	EXPECT_NEAR(First->Heights[0], 100. + 0.25 * 24., 1e-3);

	const int32 NumPoints = Plane->NumPoints.load();
	const TSharedRef<const FVoxelHeightSculptPreviousChunk> Second = Cache.Get(*Layers, *Table, Key(Height), FIntPoint(1, 0));
	EXPECT_EQ(&*Second, &*First);
	EXPECT_EQ(Plane->NumPoints.load(), NumPoints) << "no second query";

	Manager().Update(PlaneId, FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, 200));
	Manager().FlushPendingStamps();
	ASSERT_TRUE(First->DependencyTracker);
	EXPECT_TRUE(First->DependencyTracker->IsInvalidated());
	Layers = FVoxelLayers::Get(World);
	const TSharedRef<const FVoxelHeightSculptPreviousChunk> Third = Cache.Get(*Layers, *Table, Key(Height), FIntPoint(1, 0));
	// First still holds the old chunk, so its address cannot have been reused and differing
	// pointers do mean a new chunk.
	EXPECT_NE(&*Third, &*First);
	EXPECT_NEAR(Third->Heights[17], 200. + 0.25 * 25., 1e-3);
}
