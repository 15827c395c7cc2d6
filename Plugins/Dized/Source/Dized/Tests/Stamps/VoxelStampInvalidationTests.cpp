// Which bounds and levels a batch of stamp changes invalidates.

#include "Stamps/VoxelStampInvalidation.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Startup/DizedDiagnostics.h"

#include <gtest/gtest.h>

namespace
{
	// A height runtime whose bounds and answers are set by the test, so the invalidator can be
	// driven without a real graph or heightmap.
	class FInvalidationHeightRuntime : public FVoxelHeightStampRuntime
	{
	public:
		FVoxelBox Bounds;
		bool bInfinite = false;
		bool bQueryDependencies = false;

		FInvalidationHeightRuntime(const FVoxelHeightStamp& Stamp, const FVoxelBox& InBounds)
			: FVoxelHeightStampRuntime(Stamp)
			, Bounds(InBounds)
		{
		}
		FVoxelBox GetLocalBounds() const override
		{
			return Bounds;
		}
		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			return {Bounds};
		}
		bool IsInfinite() const override
		{
			return bInfinite;
		}
		bool HasQueryDependencies() const override
		{
			return bQueryDependencies;
		}
	};

	// Compares with an older runtime of itself: equal but inside ChangedBoxes.
	class FInvalidationVolumeRuntime : public FVoxelVolumeStampRuntime
	{
	public:
		FVoxelBox Bounds;
		// In the stamp's local space, like Bounds; handed out by IsSameData as the places where
		// the two runtimes differ.
		TArray<FVoxelBox> ChangedBoxes;
		// Set only by the comparable-data test, on the runtimes that replace another; elsewhere
		// the data counts as not comparable.
		bool bComparable = false;

		FInvalidationVolumeRuntime(const FVoxelVolumeStamp& Stamp, const FVoxelBox& InBounds)
			: FVoxelVolumeStampRuntime(Stamp)
			, Bounds(InBounds)
		{
		}
		FVoxelBox GetLocalBounds() const override
		{
			return Bounds;
		}
		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			return {Bounds};
		}
		bool HasComparableData() const override
		{
			return bComparable;
		}
		bool IsSameData(const FVoxelStampRuntime&, TArray<FVoxelBox>& OutLocalBounds) const override
		{
			OutLocalBounds = ChangedBoxes;
			return true;
		}
	};

	TSharedRef<FInvalidationHeightRuntime> Height(const FVoxelBox& Bounds, const int32 LODMin = 0, const int32 LODMax = 20)
	{
		FVoxelHeightStamp Stamp;
		// No padding, so the invalidated box is exactly Bounds, widened only by the max distance
		// given to Process.
		Stamp.HeightPaddingMultiplier = 0;
		Stamp.LODRange = {LODMin, LODMax};
		return MakeShared<FInvalidationHeightRuntime>(Stamp, Bounds);
	}

	TSharedRef<FInvalidationVolumeRuntime> Volume(const FVoxelBox& Bounds, const FVector& Position = FVector::ZeroVector, const int32 Priority = 0, const EVoxelVolumeBlendMode BlendMode = EVoxelVolumeBlendMode::Additive, const int32 LODMin = 0, const int32 LODMax = 20)
	{
		FVoxelVolumeStamp Stamp;
		// No extension, so the tests can reckon with the plain box moved by Position.
		Stamp.BoundsExtensionMultiplier = 0;
		Stamp.Priority = Priority;
		Stamp.BlendMode = BlendMode;
		Stamp.LODRange = {LODMin, LODMax};
		Stamp.Transform.SetTranslation(Position);
		return MakeShared<FInvalidationVolumeRuntime>(Stamp, Bounds);
	}

	// A cube with the same range on all three axes: Box(10, 20) runs from (10, 10, 10) to (20, 20,
	// 20).
	FVoxelBox Box(const double Min, const double Max)
	{
		return FVoxelBox(FVector(Min), FVector(Max));
	}

	// Runs the invalidator on real dependencies, one per level, and observes the result through
	// trackers. The order matters: create the watches, process the changes, then read the flags,
	// as a watch sees only invalidations that come after it.
	class VoxelStampInvalidationTest : public testing::Test
	{
	protected:
		TArray<TSharedRef<FVoxelDependency>> Dependencies;
		// Keeps the trackers alive until the test ends, since Watch gives back only the flag.
		TArray<TSharedRef<FVoxelDependencyTracker>> Trackers;

		void SetUp() override
		{
			for (int32 Level = 0; Level < FVoxelStampInvalidator::NumLODs; Level++)
			{
				Dependencies.Add(FVoxelDependency::Create(FString::Printf(TEXT("VolumeStamps Test LOD=%d"), Level)));
			}
		}

		// A flag set when the box at that level is invalidated.
		TSharedRef<std::atomic<bool>> Watch(const int32 Level, const FVoxelBox& Bounds)
		{
			// Shared by the caller and the callback. It is never set back to false, so a test that
			// processes a second batch needs new watches for it.
			const TSharedRef<std::atomic<bool>> Flag = MakeShared<std::atomic<bool>>(false);
			FVoxelDependencyCollector Collector(TEXT("Test"));
			Collector.AddDependency(*Dependencies[Level], Bounds);
			Trackers.Add(Collector.Finalize(nullptr, [Flag](const FVoxelInvalidationToken&) { *Flag = true; }));
			return Flag;
		}
		// Which levels see the box invalidated, as a string of 21 '0' and '1'.
		TFunction<FString()> WatchLevels(const FVoxelBox& Bounds)
		{
			TArray<TSharedRef<std::atomic<bool>>> Flags;
			for (int32 Level = 0; Level < FVoxelStampInvalidator::NumLODs; Level++)
			{
				Flags.Add(Watch(Level, Bounds));
			}
			// Reads the flags when called, not when created, so it has to be called after Process.
			return [Flags]
			{
				FString Result;
				for (const TSharedRef<std::atomic<bool>>& Flag : Flags)
				{
					Result += *Flag ? TEXT("1") : TEXT("0");
				}
				return Result;
			};
		}
		void Process(const bool bIsHeight, const TArray<FVoxelStampChange>& Changes, const int32 MaxDistance = 0)
		{
			// Both transforms are the identity, so a stamp's box lies in the world where the stamp
			// places it. The max distance defaults to 0, which widens nothing.
			FVoxelStampInvalidator(bIsHeight, MaxDistance, FTransform::Identity, FTransform::Identity, Dependencies).ProcessChanges(Changes);
		}
	};

	// One character for each level with level 0 first, so the length has to match NumLODs.
	const FString AllLevels = TEXT("111111111111111111111");
	const FString NoLevel = TEXT("000000000000000000000");
}

TEST_F(VoxelStampInvalidationTest, AnInfiniteHeightStampInvalidatesEveryLevelEverywhere)
{
	const auto Far = WatchLevels(Box(1e9, 1e9 + 1));
	// Its range of levels 3 to 4 must not matter: an infinite stamp is expected to invalidate all
	// 21 levels.
	const TSharedRef<FInvalidationHeightRuntime> Infinite = Height(FVoxelBox::Infinite, 3, 4);
	Infinite->bInfinite = true;
	Process(true, {{nullptr, Infinite}});
	EXPECT_EQ(Far(), AllLevels);

	// Staying infinite is an ordinary change; ceasing to be one covers everything again.
	const auto Far2 = WatchLevels(Box(1e9, 1e9 + 1));
	// The new box ends at 10, so a hit at 1e9 can only come from the old runtime having been
	// infinite.
	const TSharedRef<FInvalidationHeightRuntime> Finite = Height(Box(0, 10));
	Process(true, {{Infinite, Finite}});
	EXPECT_EQ(Far2(), AllLevels);
}

TEST_F(VoxelStampInvalidationTest, LevelRangesSplitTheLevelsIntoTrees)
{
	// Two stamps at different places: [2, 5] and [0, 20] make the trees 0-1, 2-5 and 6-20.
	const auto Narrow = WatchLevels(Box(0, 10));
	const auto Wide = WatchLevels(Box(1000, 1010));
	Process(false, {{nullptr, Volume(Box(0, 10), FVector::ZeroVector, 0, EVoxelVolumeBlendMode::Additive, 2, 5)}, {nullptr, Volume(Box(1000, 1010))}});
	// Levels 2 to 5 only. The other stamp covers all levels, but its box is about 1000 units away
	// and must not spill over to this one.
	EXPECT_EQ(Narrow(), TEXT("001111000000000000000"));
	EXPECT_EQ(Wide(), AllLevels);
}

TEST_F(VoxelStampInvalidationTest, MovingAStampInvalidatesItsOldAndNewBoundsOnly)
{
	const auto Old = WatchLevels(Box(10, 20));
	const auto New = WatchLevels(Box(510, 520));
	const auto Between = WatchLevels(Box(300, 310));
	// The box 0 to 100 moves to 500 to 600. The watch at 300 lies in neither, so it would be hit
	// if the two were merged into one box from 0 to 600.
	Process(false, {{Volume(Box(0, 100)), Volume(Box(0, 100), FVector(500, 500, 500))}});
	EXPECT_EQ(Old(), AllLevels);
	EXPECT_EQ(New(), AllLevels);
	EXPECT_EQ(Between(), NoLevel);
}

TEST_F(VoxelStampInvalidationTest, HeightLayersWidenByTheirMaxDistance)
{
	struct FCase
	{
		double Z;
		bool bInvalidated;
	};
	TArray<TPair<FCase, TSharedRef<std::atomic<bool>>>> Watches;
	// The stamp spans Z 100 to 200 and the distance is 500, so the invalidated range is -400 to
	// 700. Each pair of cases lies 10 units to either side of one of these ends.
	for (const FCase& Case : {FCase{-390, true}, FCase{-410, false}, FCase{690, true}, FCase{710, false}})
	{
		Watches.Add({Case, Watch(0, FVoxelBox(FVector(0, 0, Case.Z), FVector(1, 1, Case.Z)))});
	}
	Process(true, {{nullptr, Height(FVoxelBox(FVector(-10, -10, 100), FVector(10, 10, 200)))}}, 500);
	for (const auto& It : Watches)
	{
		EXPECT_EQ(*It.Value, It.Key.bInvalidated) << It.Key.Z;
	}

	// A stamp that reads the layers below covers the whole height of its XY.
	const TSharedRef<FInvalidationHeightRuntime> Reader = Height(FVoxelBox(FVector(-10, -10, 100), FVector(10, 10, 200)));
	Reader->bQueryDependencies = true;
	const auto High = Watch(0, FVoxelBox(FVector(0, 0, 1e6), FVector(1, 1, 1e6)));
	// Processed with a max distance of 0, so only the query dependencies can carry the
	// invalidation up to Z = 1e6.
	Process(true, {{nullptr, Reader}});
	EXPECT_TRUE(*High);
}

TEST_F(VoxelStampInvalidationTest, ComparableDataInvalidatesOnlyTheChangedBoxesUnlessPlacementOrBlendingChanged)
{
	const auto Changed = WatchLevels(Box(10, 20));
	const auto Unchanged = WatchLevels(Box(60, 70));
	const TSharedRef<FInvalidationVolumeRuntime> Old = Volume(Box(0, 100));
	const TSharedRef<FInvalidationVolumeRuntime> New = Volume(Box(0, 100));
	New->bComparable = true;
	New->ChangedBoxes = {Box(10, 20)};
	// Placement and blending are equal, so the comparison decides: 10 to 20 is invalidated, while
	// 60 to 70 is left alone although it lies in the stamp's box.
	Process(false, {{Old, New}});
	EXPECT_EQ(Changed(), AllLevels);
	EXPECT_EQ(Unchanged(), NoLevel);

	// A Priority change reorders the stamp everywhere it lies.
	const auto Whole = WatchLevels(Box(60, 70));
	// Reports the same changed box as before but has priority 1 instead of 0, which must override
	// the comparison and invalidate the whole box.
	const TSharedRef<FInvalidationVolumeRuntime> Reordered = Volume(Box(0, 100), FVector::ZeroVector, 1);
	Reordered->bComparable = true;
	Reordered->ChangedBoxes = {Box(10, 20)};
	Process(false, {{New, Reordered}});
	EXPECT_EQ(Whole(), AllLevels);
}

TEST_F(VoxelStampInvalidationTest, AnyIntersectChangeInvalidatesEverything)
{
	// Tries both directions, as an intersection also removes what lies outside its shape: gaining
	// or losing one alters places far from the stamp's box.
	for (const bool bOldIsIntersect : {false, true})
	{
		const auto Far = WatchLevels(Box(1e9, 1e9 + 1));
		const TSharedRef<FInvalidationVolumeRuntime> Old = Volume(Box(0, 10), FVector::ZeroVector, 0, bOldIsIntersect ? EVoxelVolumeBlendMode::Intersect : EVoxelVolumeBlendMode::Additive);
		const TSharedRef<FInvalidationVolumeRuntime> New = Volume(Box(0, 10), FVector(1, 0, 0), 0, bOldIsIntersect ? EVoxelVolumeBlendMode::Additive : EVoxelVolumeBlendMode::Intersect);
		Process(false, {{Old, New}});
		EXPECT_EQ(Far(), AllLevels) << bOldIsIntersect;
	}
}

// A stamp's box is kept from the batch it entered in and read back when it leaves; a layer placed
// elsewhere, or "voxel.DisableMaxDistance" switched in between, must not get the kept box.
TEST_F(VoxelStampInvalidationTest, AStampLeavingIsInvalidatedWhereItLiesNow)
{
	const FTransform Shifted(FVector(1000, 0, 0));
	// Removes the stamp under a layer transform of the test's choice, which Process cannot do as
	// it fixes the identity.
	const auto Leave = [&](const TSharedRef<FInvalidationVolumeRuntime>& Runtime, const FTransform& WorldTransform)
	{
		FVoxelStampInvalidator(false, 0, FTransform::Identity, WorldTransform, Dependencies).ProcessVolumeStampChanges({{Runtime, nullptr}});
	};

	{
		const TSharedRef<FInvalidationVolumeRuntime> Runtime = Volume(Box(0, 100));
		// The entering batch, under the identity transform, is the one whose box is kept. The
		// watches come after it so that they record only the leaving.
		Process(false, {{nullptr, Runtime}});
		const auto Kept = WatchLevels(Box(40, 60));
		// The box 40 to 60 of the stamp, shifted by the layer's 1000 along X.
		const auto Moved = WatchLevels(FVoxelBox(FVector(1040, 40, 40), FVector(1060, 60, 60)));
		Leave(Runtime, Shifted);
		EXPECT_EQ(Kept(), NoLevel) << "the layer moved";
		EXPECT_EQ(Moved(), AllLevels);

		// Back under the first layer transform: worked out again, not the shifted box.
		const auto Again = WatchLevels(Box(40, 60));
		Leave(Runtime, FTransform::Identity);
		EXPECT_EQ(Again(), AllLevels);
	}

	FVoxelVolumeStamp Stamp;
	Stamp.LODRange = {0, 20};
	// Extends the box by its size, 100, while max distances are on.
	Stamp.BoundsExtensionMultiplier = 1;
	const TSharedRef<FInvalidationVolumeRuntime> Extended = MakeShared<FInvalidationVolumeRuntime>(Stamp, Box(0, 100));
	// Enters while the extension applies, so the kept box is the extended one, -100 to 200, which
	// holds the margin watched at -60 to -40.
	Process(false, {{nullptr, Extended}});
	const auto Margin = WatchLevels(Box(-60, -40));
	const auto Inside = WatchLevels(Box(40, 60));
	// This switch is global, so the former value is kept and put back right after the call, before
	// the checks, to leave other tests unaffected.
	const bool bWasDisabled = GVoxelDisableMaxDistance.exchange(true);
	Leave(Extended, FTransform::Identity);
	GVoxelDisableMaxDistance = bWasDisabled;
	EXPECT_EQ(Margin(), NoLevel) << "no extension once max distances are off";
	EXPECT_EQ(Inside(), AllLevels);
}
