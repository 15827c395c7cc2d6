// Stamp trees per layer and level of detail: which levels share a tree, the application order,
// Intersect clipping, relative-height refinement, and the stamp manager's change reports.

#include "Layers/VoxelLayerStamps.h"
#include "Layers/VoxelLayerTracker.h"
#include "Layers/VoxelLayers.h"
#include "Stamps/VoxelStampTree.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Layers/LayerTestUtilities.h"
#include "Stamps/ScopedStampBinding.h"

namespace
{
	class VoxelStampTreeTest : public FLayerTest
	{
	protected:
		FVoxelStampManager& Manager() const
		{
			return FVoxelStampManager::Get(*World);
		}
		// Any type other than the height runtime is looked up as a volume layer. Tests call this
		// right after Register without a flush of their own and still expect the new stamps in the
		// result.
		template <typename RuntimeType>
		TSharedPtr<const RuntimeType> Find(UVoxelLayerStack* Stack, UVoxelLayer* Layer) const
		{
			const TSharedRef<FVoxelLayers> Layers = FVoxelLayers::Get(World);
			FVoxelDependencyCollector Collector(TEXT("Test"));
			const FVoxelWeakStackLayer Key(FVoxelStackLayer(Stack, Layer));
			if constexpr (std::is_same_v<RuntimeType, FVoxelHeightLayerRuntime>)
			{
				return Layers->FindHeightLayer(Key, Collector);
			}
			else
			{
				return Layers->FindVolumeLayer(Key, Collector);
			}
		}
		// The levels at which a new tree starts.
		static TArray<int32> TreeStarts(const TArray<TSharedRef<FVoxelStampTreeFuture>>& Trees)
		{
			TArray<int32> Starts;
			for (int32 Level = 0; Level < Trees.Num(); Level++)
			{
				// Compares addresses, not contents: levels that share a tree hold the same future
				// object.
				if (Level == 0 || &*Trees[Level] != &*Trees[Level - 1])
				{
					Starts.Add(Level);
				}
			}
			return Starts;
		}
		// A tree has one entry per local box, so a runtime with several boxes appears several
		// times here.
		static TArray<const FVoxelStampRuntime*> EntryRuntimes(const FVoxelStampTree& Tree)
		{
			TArray<const FVoxelStampRuntime*> Result;
			for (int32 Index = 0; Index < Tree.NumEntries(); Index++)
			{
				Result.Add(&Tree.GetEntryRuntime(Index));
			}
			return Result;
		}
		// The entries the tree finds anywhere, in entry order.
		static TArray<int32> InTree(const FVoxelStampTree& Tree)
		{
			TArray<int32> Found;
			// Entries whose bounds were clipped to nothing are not found even by an infinite box,
			// which is how tests tell them from entries that take part. The result is sorted
			// because the search need not visit entries in order.
			Tree.Tree.ForEachIntersection(FVoxelFloatBox::FromDouble(FVoxelBox::Infinite), [&](const int32 Index) { Found.Add(Index); });
			Found.Sort();
			return Found;
		}
	};
}

TEST_F(VoxelStampTreeTest, LevelRangesSplitTheTreesAndTheLayerAboveFollows)
{
	UVoxelHeightLayer* Lower = New<UVoxelHeightLayer>();
	UVoxelHeightLayer* Upper = New<UVoxelHeightLayer>();
	UVoxelLayerStack* Stack = NewStack({Lower, Upper}, {});
	const auto Wide = HeightStamp(Lower, MakeBox(FVector(-10), FVector(10)), 0, 20);
	// The range 3..5 includes both ends, so the set of stamps changes at level 3 and again at
	// level 6.
	const auto Narrow = HeightStamp(Lower, MakeBox(FVector(-10), FVector(10)), 3, 5);
	Manager().Register(Wide);
	Manager().Register(Narrow);
	// This stamp spans all levels, so alone it would need one tree. The upper layer still splits
	// at 3 and 6, because each of its trees points to the tree below it.
	Manager().Register(HeightStamp(Upper, MakeBox(FVector(-10), FVector(10)), 0, 20));

	const auto LowerRuntime = Find<FVoxelHeightLayerRuntime>(Stack, Lower);
	const auto UpperRuntime = Find<FVoxelHeightLayerRuntime>(Stack, Upper);
	ASSERT_TRUE(LowerRuntime && UpperRuntime);
	EXPECT_EQ(TreeStarts(LowerRuntime->StampTrees), (TArray<int32>{0, 3, 6}));
	EXPECT_EQ(TreeStarts(UpperRuntime->StampTrees), (TArray<int32>{0, 3, 6}));

	EXPECT_EQ(LowerRuntime->StampTrees[0]->Get()->NumEntries(), 1);
	EXPECT_EQ(LowerRuntime->StampTrees[4]->Get()->NumEntries(), 2);
	EXPECT_EQ(LowerRuntime->StampTrees[20]->Get()->NumEntries(), 1);
	EXPECT_EQ(UpperRuntime->StampTrees[4]->Get()->TreeBelow, LowerRuntime->StampTrees[4]->Get());
	// Levels sharing a tree record the dependency of the level the tree starts at.
	EXPECT_EQ(UpperRuntime->StampTrees[4]->Get()->Dependency, UpperRuntime->StampTrees[3]->Get()->Dependency);

	// A layer whose stamps all span every level builds one tree.
	UVoxelHeightLayer* Alone = New<UVoxelHeightLayer>();
	UVoxelLayerStack* Single = NewStack({Alone}, {});
	Manager().Register(HeightStamp(Alone, MakeBox(FVector(-10), FVector(10)), 0, 20));
	EXPECT_EQ(TreeStarts(Find<FVoxelHeightLayerRuntime>(Single, Alone)->StampTrees), TArray<int32>{0});
}

TEST_F(VoxelStampTreeTest, ApplicationOrderIsPriorityThenBlendThenPositionThenHash)
{
	UVoxelVolumeLayer* Layer = New<UVoxelVolumeLayer>();
	UVoxelLayerStack* Stack = NewStack({}, {Layer});
	// All stamps share one box, so their bounds can't influence the order.
	const FVoxelBox Box = MakeBox(FVector(-1000), FVector(1000));
	const auto AdditiveLow = VolumeStamp(Layer, Box, EVoxelVolumeBlendMode::Additive, 0, FVector(0, 0, -5));
	const auto Subtractive = VolumeStamp(Layer, Box, EVoxelVolumeBlendMode::Subtractive, 0);
	const auto Additive = VolumeStamp(Layer, Box, EVoxelVolumeBlendMode::Additive, 0);
	const auto Intersect = VolumeStamp(Layer, Box, EVoxelVolumeBlendMode::Intersect, 0);
	const auto HighPriority = VolumeStamp(Layer, Box, EVoxelVolumeBlendMode::Intersect, 1);
	// Registered out of order on purpose.
	for (const auto& Runtime : {HighPriority, Additive, Subtractive, Intersect, AdditiveLow})
	{
		Manager().Register(Runtime);
	}
	const TSharedPtr<const FVoxelStampTree> Tree = Find<FVoxelVolumeLayerRuntime>(Stack, Layer)->StampTrees[0]->Get();
	// Priority decides first, so HighPriority comes last although Intersect leads within a
	// priority. At priority 0 the blend modes run Intersect, Additive, Subtractive, and the two
	// additive stamps are ordered by height, -5 before 0.
	EXPECT_EQ(EntryRuntimes(*Tree), (TArray<const FVoxelStampRuntime*>{&*Intersect, &*AdditiveLow, &*Additive, &*Subtractive, &*HighPriority}));

	// Equal in every key but the stamp's values: the stamp hash decides, whatever the registration order.
	UVoxelHeightLayer* Height = New<UVoxelHeightLayer>();
	UVoxelLayerStack* HeightStack = NewStack({Height}, {});
	FVoxelHeightStamp StampA;
	StampA.Layer = Height;
	StampA.Smoothness = 1;
	FVoxelHeightStamp StampB = StampA;
	StampB.Smoothness = 2;
	const auto RuntimeA = MakeShared<FTestHeightStampRuntime>(StampA, FVoxelStampLocalBounds{Box});
	const auto RuntimeB = MakeShared<FTestHeightStampRuntime>(StampB, FVoxelStampLocalBounds{Box});
	ASSERT_NE(RuntimeA->GetStampHash(), RuntimeB->GetStampHash());
	// The hash comes from the stamp's values alone: a second runtime of the same stamp with no
	// boxes has the same hash.
	EXPECT_EQ(RuntimeA->GetStampHash(), MakeShared<FTestHeightStampRuntime>(StampA, FVoxelStampLocalBounds{})->GetStampHash());
	Manager().Register(RuntimeB);
	Manager().Register(RuntimeA);
	const TArray<const FVoxelStampRuntime*> Order = EntryRuntimes(*Find<FVoxelHeightLayerRuntime>(HeightStack, Height)->StampTrees[0]->Get());
	// The expected order is derived from the hashes at run time, so the test doesn't depend on
	// which of them happens to be smaller.
	const bool bALess = RuntimeA->GetStampHash() < RuntimeB->GetStampHash();
	EXPECT_EQ(Order, (TArray<const FVoxelStampRuntime*>{bALess ? &*RuntimeA : &*RuntimeB, bALess ? &*RuntimeB : &*RuntimeA}));
}

// A plain < is false both ways between NaN and any number, which breaks the strict ordering that a
// sort relies on. The comparison has to give NaN a place of its own, after the numbers.
TEST_F(VoxelStampTreeTest, NaNPositionsSortAfterEveryNumber)
{
	UVoxelHeightLayer* Layer = New<UVoxelHeightLayer>();
	UVoxelLayerStack* Stack = NewStack({Layer}, {});
	// Enough stamps for the sort to take its longest paths; every third one sits at NaN.
	TArray<TSharedRef<FTestHeightStampRuntime>> Runtimes;
	for (int32 Index = 0; Index < 300; Index++)
	{
		// The product scatters the heights: index 1 gives 41, index 2 gives 82, index 4 gives 63.
		// The 200 numbers fall on at most 101 values, so equal heights occur too.
		const double Z = Index % 3 == 0 ? NAN : double((Index * 7919) % 101);
		Runtimes.Add(HeightStamp(Layer, MakeBox(FVector(-1), FVector(1)), 0, 20, FVector(0, 0, Z)));
		Manager().Register(Runtimes.Last());
	}
	const TSharedPtr<const FVoxelStampTree> Tree = Find<FVoxelHeightLayerRuntime>(Stack, Layer)->StampTrees[0]->Get();
	ASSERT_EQ(Tree->NumEntries(), 300);
	bool bSeenNaN = false;
	double Previous = -1e300;
	for (int32 Index = 0; Index < Tree->NumEntries(); Index++)
	{
		const double Z = Tree->GetEntryRuntime(Index).GetTransform().GetTranslation().Z;
		if (FMath::IsNaN(Z))
		{
			bSeenNaN = true;
			continue;
		}
		EXPECT_FALSE(bSeenNaN) << "a number after a NaN at entry " << Index;
		// Not a strict comparison, since several stamps share a height.
		EXPECT_GE(Z, Previous);
		Previous = Z;
	}
	// Guards against passing for the wrong reason: without a NaN entry the order check above would
	// prove nothing.
	EXPECT_TRUE(bSeenNaN);
}

TEST_F(VoxelStampTreeTest, IntersectStampsClipTheStampsAppliedBeforeThem)
{
	UVoxelVolumeLayer* Layer = New<UVoxelVolumeLayer>();
	UVoxelLayerStack* Stack = NewStack({}, {Layer});
	const auto Inside = VolumeStamp(Layer, MakeBox(FVector(0), FVector(100)), EVoxelVolumeBlendMode::Additive, 0);
	// The height of 1 places this stamp after Inside, which fixes the entry indices used below.
	const auto Outside = VolumeStamp(Layer, MakeBox(FVector(500), FVector(600)), EVoxelVolumeBlendMode::Additive, 0, FVector(0, 0, 1));
	const auto Cut = VolumeStamp(Layer, MakeBox(FVector(50, 0, 0), FVector(200, 100, 100)), EVoxelVolumeBlendMode::Intersect, 1);
	for (const auto& Runtime : {Inside, Outside, Cut})
	{
		Manager().Register(Runtime);
	}
	const auto Runtime = Find<FVoxelVolumeLayerRuntime>(Stack, Layer);
	const TSharedPtr<const FVoxelStampTree> Tree = Runtime->StampTrees[0]->Get();
	ASSERT_EQ(EntryRuntimes(*Tree), (TArray<const FVoxelStampRuntime*>{&*Inside, &*Outside, &*Cut}));
	// Along X the stamp's 0..100 meets the cut's 50..200 in 50..100. Outside starts at 500 and has
	// no overlap, so its bounds become the zero box.
	EXPECT_EQ(Tree->VolumeEntries[0].Bounds, MakeBox(FVector(50, 0, 0), FVector(100, 100, 100)));
	EXPECT_TRUE(Tree->VolumeEntries[1].Bounds.IsZero());
	// The Intersect stamp acts beyond its bounds: its payload has an infinite extension.
	EXPECT_TRUE(std::isinf(Tree->VolumeEntries[2].Payload.MaxDistance));
	// The clipped-away stamp keeps its entry and index, but it isn't placed in the tree.
	EXPECT_EQ(InTree(*Tree), (TArray<int32>{0, 2}));
	// The layer's bounds reach to 200 along X, the far side of the Intersect stamp, and not just
	// to 100, where the clipped additive stamp ends.
	EXPECT_EQ(Runtime->Bounds, MakeBox(FVector(50, 0, 0), FVector(200, 100, 100)));

	// Two Intersect stamps that do not overlap leave nothing.
	Manager().Register(VolumeStamp(Layer, MakeBox(FVector(1000), FVector(1100)), EVoxelVolumeBlendMode::Intersect, 1));
	EXPECT_TRUE(Find<FVoxelVolumeLayerRuntime>(Stack, Layer)->Bounds.IsZero());
}

// One build over stamps of every shape at once: several boxes, none, another layer kind, two
// Intersect stamps in a row, an infinite stamp, and two positions differing only in the sign of zero.
TEST_F(VoxelStampTreeTest, BuildOverMixedStamps)
{
	UVoxelVolumeLayer* Layer = New<UVoxelVolumeLayer>();
	const TSharedRef<FVoxelLayerTracker> Tracker = FVoxelLayerTracker::Create(World, nullptr);
	// The tree is built directly from a list, without the manager, so the test controls the input
	// order and can hand in a stamp that doesn't belong to this layer.
	const TSharedRef<FVoxelLayerStamps> LayerStamps = MakeShared<FVoxelLayerStamps>(*Tracker, 100000.f, *Layer);
	const auto Cube = [](const double Min, const double Max) { return MakeBox(FVector(Min), FVector(Max)); };

	for (const bool bNegativeZeroFirst : {false, true})
	{
		SCOPED_TRACE(bNegativeZeroFirst);
		// A and B differ in their values (and so in their hashes) and in the sign of their Z.
		const auto A = VolumeStamp(Layer, Cube(0, 100), EVoxelVolumeBlendMode::Additive, 0, FVector(0, 0, bNegativeZeroFirst ? -0.0 : 0.0));
		A->LocalBounds.Add(Cube(300, 400));
		const auto B = VolumeStamp(Layer, Cube(50, 150), EVoxelVolumeBlendMode::Additive, 0, FVector(0, 0, bNegativeZeroFirst ? 0.0 : -0.0));
		// Without boxes it yields no entry, yet it still counts as one of the tree's stamps.
		const auto NoBoxes = VolumeStamp(Layer, Cube(0, 1), EVoxelVolumeBlendMode::Additive, 0, FVector(0, 0, 5));
		NoBoxes->LocalBounds.Reset();
		const auto Height = HeightStamp(New<UVoxelHeightLayer>(), Cube(0, 100));
		const auto FirstCut = VolumeStamp(Layer, Cube(0, 60), EVoxelVolumeBlendMode::Intersect, 1);
		FirstCut->LocalBounds.Add(Cube(350, 360));
		const auto SecondCut = VolumeStamp(Layer, Cube(80, 1000), EVoxelVolumeBlendMode::Intersect, 2);
		const auto Infinite = VolumeStamp(Layer, Cube(0, 10), EVoxelVolumeBlendMode::Additive, 3);
		Infinite->bInfinite = true;
		ASSERT_NE(A->GetStampHash(), B->GetStampHash());

		// The list is deliberately not in application order, and Height is of the wrong kind for a
		// volume layer.
		const TArray<TSharedRef<const FVoxelStampRuntime>> Stamps = {Infinite, SecondCut, A, Height, NoBoxes, FirstCut, B};
		const TSharedRef<const FVoxelStampTree> Tree = FVoxelStampTree::Build(*LayerStamps, 0, Stamps, nullptr);

		// Zeros of either sign are equal: the hash orders A and B.
		const bool bALess = A->GetStampHash() < B->GetStampHash();
		const FVoxelStampRuntime* First = bALess ? &*A : &*B;
		const FVoxelStampRuntime* Second = bALess ? &*B : &*A;
		TArray<const FVoxelStampRuntime*> Expected;
		// A has two boxes and B one, so whichever comes first decides how the first three entries
		// are divided.
		for (int32 Box = 0; Box < First->GetAllLocalBounds().Num(); Box++)
		{
			Expected.Add(First);
		}
		for (int32 Box = 0; Box < Second->GetAllLocalBounds().Num(); Box++)
		{
			Expected.Add(Second);
		}
		Expected.Append({&*FirstCut, &*FirstCut, &*SecondCut, &*Infinite});
		ASSERT_EQ(EntryRuntimes(*Tree), Expected);
		// With A first, its entries are 0 and 1 and B is 2. With B first, B is 0 and A takes 1 and
		// 2.
		const int32 IndexA = bALess ? 0 : 1;
		const int32 IndexB = bALess ? 2 : 0;
		EXPECT_EQ(Tree->VolumeEntries[IndexA].BoxIndex, 0);
		EXPECT_EQ(Tree->VolumeEntries[IndexA + 1].BoxIndex, 1);

		// Each Intersect stamp cuts what comes before it to the union of its boxes; the cuts add up.
		EXPECT_EQ(Tree->VolumeEntries[IndexA].Bounds, Cube(80, 100));
		EXPECT_EQ(Tree->VolumeEntries[IndexA + 1].Bounds, Cube(300, 360));
		EXPECT_EQ(Tree->VolumeEntries[IndexB].Bounds, Cube(80, 150));
		// An Intersect stamp is itself clipped by the later ones: FirstCut's box 0..60 misses
		// 80..1000 and vanishes, while its box 350..360 lies inside and stays whole.
		EXPECT_TRUE(Tree->VolumeEntries[3].Bounds.IsZero());
		EXPECT_EQ(Tree->VolumeEntries[4].Bounds, Cube(350, 360));
		EXPECT_EQ(Tree->VolumeEntries[5].Bounds, Cube(80, 1000));
		// Applied after both cuts because of its priority of 3, so its box isn't clipped.
		EXPECT_EQ(Tree->VolumeEntries[6].Bounds, Cube(0, 10));
		// Only entry 3, clipped to nothing, is left out.
		EXPECT_EQ(InTree(*Tree), (TArray<int32>{0, 1, 2, 4, 5, 6}));
		EXPECT_EQ(Tree->InfiniteEntries, TArray<int32>{6});
		// The stamp of the other kind is dropped; the rest keep their order.
		EXPECT_EQ(Tree->Stamps, (TArray<TSharedRef<const FVoxelStampRuntime>>{Infinite, SecondCut, A, NoBoxes, FirstCut, B}));
	}
}

TEST_F(VoxelStampTreeTest, RelativeHeightStampsTakeTheRangeOfTheShapeStampsBelow)
{
	UVoxelHeightLayer* Lower = New<UVoxelHeightLayer>();
	UVoxelHeightLayer* Upper = New<UVoxelHeightLayer>();
	UVoxelLayerStack* Stack = NewStack({Lower, Upper}, {});
	Manager().Register(HeightStamp(Lower, MakeBox(FVector(-100, -100, 100), FVector(100, 100, 300))));
	const auto Relative = HeightStamp(Upper, MakeBox(FVector(-50, -50, 0), FVector(50, 50, 10)));
	Relative->bRelative = true;
	// Moved 5000 along X, so it overlaps no stamp of the lower layer.
	const auto Elsewhere = HeightStamp(Upper, MakeBox(FVector(-50, -50, 0), FVector(50, 50, 10)), 0, 20, FVector(5000, 0, 0));
	Elsewhere->bRelative = true;
	Manager().Register(Relative);
	Manager().Register(Elsewhere);

	const TSharedPtr<const FVoxelStampTree> Tree = Find<FVoxelHeightLayerRuntime>(Stack, Upper)->StampTrees[0]->Get();
	ASSERT_EQ(Tree->NumEntries(), 2);
	// The test doesn't rely on the order of the two relative stamps; it finds each entry by its
	// runtime.
	const FVoxelStampTree::FHeightEntry& Moved = Tree->HeightEntries[Tree->HeightEntries[0].StampRuntime == &*Relative ? 0 : 1];
	const FVoxelStampTree::FHeightEntry& Kept = Tree->HeightEntries[Tree->HeightEntries[0].StampRuntime == &*Relative ? 1 : 0];
	// The stamp's own range 0..10 is added to the range below it, 100..300: the lowest result is
	// 100 + 0 = 100 and the highest 300 + 10 = 310. The payload must carry the same range as the
	// bounds.
	EXPECT_EQ(Moved.Bounds.Min.Z, 100);
	EXPECT_EQ(Moved.Bounds.Max.Z, 310);
	EXPECT_EQ(Moved.Payload.MinHeight, 100.f);
	EXPECT_EQ(Moved.Payload.MaxHeight, 310.f);
	// Nothing below it: its own bounds.
	EXPECT_EQ(Kept.Bounds.Min.Z, 0);
	EXPECT_EQ(Kept.Bounds.Max.Z, 10);
}

TEST_F(VoxelStampTreeTest, EachLocalBoxIsAnEntry)
{
	UVoxelHeightLayer* Layer = New<UVoxelHeightLayer>();
	UVoxelLayerStack* Stack = NewStack({Layer}, {});
	const auto Runtime = HeightStamp(Layer, MakeBox(FVector(0), FVector(1)));
	Runtime->LocalBounds.Add(MakeBox(FVector(10), FVector(11)));
	// The flag belongs to the whole stamp, so both of its entries are listed as infinite.
	Runtime->bInfinite = true;
	Manager().Register(Runtime);
	const TSharedPtr<const FVoxelStampTree> Tree = Find<FVoxelHeightLayerRuntime>(Stack, Layer)->StampTrees[0]->Get();
	ASSERT_EQ(Tree->NumEntries(), 2);
	EXPECT_EQ(Tree->HeightEntries[0].BoxIndex, 0);
	EXPECT_EQ(Tree->HeightEntries[1].BoxIndex, 1);
	EXPECT_EQ(Tree->HeightEntries[1].Bounds, MakeBox(FVector(10), FVector(11)));
	EXPECT_EQ(Tree->InfiniteEntries, (TArray<int32>{0, 1}));
	// Two entries, but the stamp itself is listed once.
	EXPECT_EQ(Tree->Stamps.Num(), 1);
}

TEST_F(VoxelStampTreeTest, FlushReportsEachChangedLayerThenTheManagerAndInvalidatesOldAndNewBounds)
{
	UVoxelHeightLayer* A = New<UVoxelHeightLayer>();
	UVoxelHeightLayer* B = New<UVoxelHeightLayer>();
	UVoxelLayerStack* Stack = NewStack({A, B}, {});
	FVoxelLayers::Get(World);

	TArray<FString> Events;
	const TSharedRef<FVoxelStampLayerList> ListA = Manager().FindOrAddLayerList(FVoxelObjectPtr(A));
	const FScopedStampBinding ListBinding(ListA, [&](const TConstArrayView<FVoxelStampChange> Changes)
	{
		int32 NumOld = 0;
		int32 NumNew = 0;
		for (const FVoxelStampChange& Change : Changes)
		{
			NumOld += Change.OldRuntime ? 1 : 0;
			NumNew += Change.NewRuntime ? 1 : 0;
		}
		// The text records how many old and new runtimes the changes carry: "A 0 1" is a
		// registration, "A 1 1" an update and "A 1 0" a removal.
		Events.Add(FString::Printf(TEXT("A %d %d"), NumOld, NumNew));
	});
	const FScopedStampBinding ManagerBinding(Manager(), [&] { Events.Add(TEXT("Manager")); });

	const FVoxelStampId Id = Manager().Register(HeightStamp(A, MakeBox(FVector(0), FVector(10))));
	// Registering only queues the change; the listeners hear of it at the flush.
	EXPECT_TRUE(Events.IsEmpty());
	EXPECT_TRUE(Manager().FlushPendingStamps());
	EXPECT_EQ(Events, (TArray<FString>{TEXT("A 0 1"), TEXT("Manager")}));
	// With nothing pending, a flush returns false and adds no event.
	EXPECT_FALSE(Manager().FlushPendingStamps());
	FVoxelLayers::Get(World);

	// Watch both places at level 0: where the stamp was, and where it goes.
	const auto Watch = [&](const FVoxelBox& Box, const TSharedRef<std::atomic<bool>>& Flag)
	{
		FVoxelDependencyCollector Collector(TEXT("Test"));
		const TSharedPtr<const FVoxelHeightLayerRuntime> Runtime = FVoxelLayers::Get(World)->FindHeightLayer(FVoxelWeakStackLayer(EVoxelLayerType::Height, FVoxelObjectPtr(Stack), FVoxelObjectPtr(A)), Collector);
		Collector.AddDependency(*Runtime->StampTrees[0]->Get()->Dependency, Box);
		return Collector.Finalize(nullptr, [Flag](const FVoxelInvalidationToken&) { *Flag = true; });
	};
	const auto OldPlace = MakeShared<std::atomic<bool>>(false);
	const auto NewPlace = MakeShared<std::atomic<bool>>(false);
	const auto Elsewhere = MakeShared<std::atomic<bool>>(false);
	// The stamp moves from 0..10 to 100..110. The first box lies in the old place, the second in
	// the new one and the third in neither.
	const TSharedRef<FVoxelDependencyTracker> T1 = Watch(MakeBox(FVector(1), FVector(2)), OldPlace);
	const TSharedRef<FVoxelDependencyTracker> T2 = Watch(MakeBox(FVector(101), FVector(102)), NewPlace);
	const TSharedRef<FVoxelDependencyTracker> T3 = Watch(MakeBox(FVector(-500), FVector(-400)), Elsewhere);

	Events.Reset();
	Manager().Update(Id, HeightStamp(A, MakeBox(FVector(0), FVector(10)), 0, 20, FVector(100)));
	// Layer B has no listener here. Its change must not show up in A's report, and the manager
	// still reports once for the whole flush.
	Manager().Register(HeightStamp(B, MakeBox(FVector(0), FVector(10))));
	Manager().FlushPendingStamps();
	EXPECT_EQ(Events, (TArray<FString>{TEXT("A 1 1"), TEXT("Manager")}));
	EXPECT_TRUE(*OldPlace);
	EXPECT_TRUE(*NewPlace);
	EXPECT_FALSE(*Elsewhere);

	Events.Reset();
	Manager().Unregister(Id);
	// Unregistering the same id twice is harmless: the flush reports a single removal.
	Manager().Unregister(Id);
	Manager().FlushPendingStamps();
	EXPECT_EQ(Events, (TArray<FString>{TEXT("A 1 0"), TEXT("Manager")}));
	EXPECT_EQ(ListA->Num(), 0);

	// An update of a stamp that is gone registers nothing.
	Manager().Update(Id, HeightStamp(A, MakeBox(FVector(0), FVector(10))));
	EXPECT_FALSE(Manager().FlushPendingStamps());
	EXPECT_EQ(ListA->Num(), 0);
}
