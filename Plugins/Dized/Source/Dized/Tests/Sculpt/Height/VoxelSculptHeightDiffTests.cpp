// Changed bounds, differences and their rebase onto another root.

#include "Sculpt/SculptHeightTestUtilities.h"
#include "Sculpt/Height/VoxelSculptHeightDiff.h"
#include "Containers/VoxelChunkedArray.h"
#include "Math/VoxelIntBox2D.h"
#include "Trees/VoxelAABBTree2D.h"

using namespace SculptHeightTest;
using namespace FVoxelSculptHeightDiffUtilities;

namespace
{
	TArray<FVoxelBox2D> GetBoxes(const FVoxelAABBTree2D& Tree)
	{
		TArray<FVoxelBox2D> Boxes;
		for (const FVoxelAABBTree2D::FLeaf& Leaf : Tree.GetLeaves())
		{
			for (const FVoxelAABBTree2D::FElement& Element : Leaf.Elements)
			{
				Boxes.Add(Element.Bounds);
			}
		}
		return Boxes;
	}

	// The height of sample 0 of the near tile at Index of the only mid chunk, NaN when absent.
	float GetNearHeight(const FVoxelBulkPtr& Root, const uint8 Index)
	{
		const FVoxelBulkPtr& Far = GetRoot(Root).FarChunks.GetEntries()[0].Chunk;
		const FVoxelBulkPtr& Mid = static_cast<const FVoxelHeightFarChunk&>(*Far.GetValue()).Children.GetEntries()[0].Child;
		const FVoxelBulkPtr* Near = static_cast<const FVoxelHeightMidChunk&>(*Mid.GetValue()).Children.Find(Index);
		if (!Near)
		{
			return NAN;
		}
		return FVoxelSculptHeightUtilities::DecodeHeight(*static_cast<const FVoxelHeightNearChunk&>(*Near->GetValue()).Tile.Heights, 0);
	}
}

TEST(VoxelSculptHeightDiffTest, EqualRootsGiveNothing)
{
	const FVoxelBulkPtr Near = MakeNearPtr(1.f);
	const FVoxelBulkPtr A = MakeRoot({{5, Near}});
	const FVoxelBulkPtr B = MakeRoot({{5, Near}});
	ASSERT_EQ(A.GetHash(), B.GetHash());

	EXPECT_TRUE(ComputeChangedBounds(GetRoot(A), GetRoot(B))->IsEmpty());
	const TSharedRef<const FVoxelSculptHeightDiff> Diff = ComputeDiff(A, B);
	EXPECT_EQ(Diff->Entries.Num(), 0);
	EXPECT_EQ(Diff->BaseHash, A.GetHash());
}

TEST(VoxelSculptHeightDiffTest, ChangedBoundsFollowTheLoadedLevels)
{
	const FVoxelBulkPtr Base = MakeRoot({{5, MakeNearPtr(1.f)}, {6, MakeNearPtr(1.f)}}, FIntPoint(1, -1));
	const FVoxelBulkPtr Edited = MakeRoot({{5, MakeNearPtr(1.f)}, {6, MakeNearPtr(2.f)}, {17, MakeNearPtr(2.f)}}, FIntPoint(1, -1));

	const TArray<FVoxelBox2D> Boxes = GetBoxes(*ComputeChangedBounds(GetRoot(Base), GetRoot(Edited)));
	ASSERT_EQ(Boxes.Num(), 2);
	EXPECT_EQ(Boxes[0], FVoxelBox2D(FVector2D(4096 + 96, -4096), FVector2D(4096 + 112, -4096 + 16)));
	EXPECT_EQ(Boxes[1], FVoxelBox2D(FVector2D(4096 + 16, -4096 + 16), FVector2D(4096 + 32, -4096 + 32)));

	// A far chunk known only by its hash counts whole, and the diff records nothing for it.
	const TSharedRef<FVoxelSculptHeightData> Unloaded = MakeShared<FVoxelSculptHeightData>();
	Unloaded->FarChunks.Add(FIntPoint(1, -1), FVoxelBulkPtr::CreateUnloaded(FVoxelHeightFarChunk::StaticStruct(), {1, 2}));
	Unloaded->FarChunks.SortAndRebuild();
	const TArray<FVoxelBox2D> Whole = GetBoxes(*ComputeChangedBounds(*Unloaded, GetRoot(Edited)));
	ASSERT_EQ(Whole.Num(), 1);
	EXPECT_EQ(Whole[0], FVoxelBox2D(FVector2D(4096, -4096), FVector2D(8192, 0)));
	EXPECT_EQ(ComputeDiff(FVoxelBulkPtr::Create(Unloaded), Edited)->Entries.Num(), 0);
}

TEST(VoxelSculptHeightDiffTest, RebaseKeepsBothSidesOrFails)
{
	const FVoxelBulkPtr Base = MakeRoot({{1, MakeNearPtr(1.f)}, {2, MakeNearPtr(1.f)}});
	// The edit changed tile 1; the server's order applied another edit first.
	const FVoxelBulkPtr Edited = MakeRoot({{1, MakeNearPtr(7.f)}, {2, MakeNearPtr(1.f)}});
	const TSharedRef<const FVoxelSculptHeightDiff> Diff = ComputeDiff(Base, Edited);
	ASSERT_EQ(Diff->Entries.Num(), 1);
	ASSERT_EQ(Diff->Entries[0].Children.Num(), 1);
	ASSERT_EQ(Diff->Entries[0].Children[0].Children.Num(), 1);
	EXPECT_EQ(Diff->Entries[0].Children[0].Children[0].Index, 1);

	// On the very base: the stored result.
	EXPECT_EQ(ApplyDiff(*Diff, Base, 1.f).GetHash(), Edited.GetHash());

	// Another tile of the same mid chunk changed on the other side: both changes are kept.
	{
		const FVoxelBulkPtr Other = MakeRoot({{1, MakeNearPtr(1.f)}, {2, MakeNearPtr(9.f)}, {3, MakeNearPtr(4.f)}});
		const FVoxelBulkPtr Rebased = ApplyDiff(*Diff, Other, 1.f);
		ASSERT_FALSE(Rebased.IsNull());
		EXPECT_EQ(GetNearHeight(Rebased, 1), 7.f);
		EXPECT_EQ(GetNearHeight(Rebased, 2), 9.f);
		EXPECT_EQ(GetNearHeight(Rebased, 3), 4.f);
		EXPECT_EQ(GetRoot(Rebased).Bounds.Max.Z, 10.f);
	}
	// The same tile changed on the other side: no rebase.
	{
		const FVoxelBulkPtr Other = MakeRoot({{1, MakeNearPtr(3.f)}, {2, MakeNearPtr(1.f)}});
		EXPECT_TRUE(ApplyDiff(*Diff, Other, 1.f).IsNull());
	}
	// A base chunk to descend into that is not loaded: no rebase.
	{
		const TSharedRef<FVoxelSculptHeightData> Unloaded = MakeShared<FVoxelSculptHeightData>();
		Unloaded->FarChunks.Add(FIntPoint(0, 0), FVoxelBulkPtr::CreateUnloaded(FVoxelHeightFarChunk::StaticStruct(), {1, 2}));
		Unloaded->FarChunks.SortAndRebuild();
		EXPECT_TRUE(ApplyDiff(*Diff, FVoxelBulkPtr::Create(Unloaded), 1.f).IsNull());
	}
}

TEST(VoxelSculptHeightDiffTest, ACreatedFarChunkMeetingAnotherKeepsTheBases)
{
	const FVoxelBulkPtr Empty = FVoxelBulkPtr::Create(MakeShared<FVoxelSculptHeightData>());
	const FVoxelBulkPtr Created = MakeRoot({{1, MakeNearPtr(7.f)}}, FIntPoint(2, 3));
	const TSharedRef<const FVoxelSculptHeightDiff> Diff = ComputeDiff(Empty, Created);
	ASSERT_EQ(Diff->Entries.Num(), 1);
	EXPECT_TRUE(Diff->Entries[0].OldHash.IsNull());
	EXPECT_TRUE(Diff->Entries[0].Children.IsEmpty());

	const FVoxelBulkPtr Other = MakeRoot({{1, MakeNearPtr(3.f)}}, FIntPoint(2, 3));
	const FVoxelBulkPtr Rebased = ApplyDiff(*Diff, Other, 1.f);
	ASSERT_FALSE(Rebased.IsNull());
	EXPECT_EQ(GetRoot(Rebased).FarChunks.GetEntries()[0].Chunk.GetHash(), GetRoot(Other).FarChunks.GetEntries()[0].Chunk.GetHash());

	// Removing it again on a root without it changes nothing.
	const TSharedRef<const FVoxelSculptHeightDiff> Removal = ComputeDiff(Created, Empty);
	ASSERT_EQ(Removal->Entries.Num(), 1);
	EXPECT_TRUE(Removal->Entries[0].NewChunk.IsNull());
	const FVoxelBulkPtr Removed = ApplyDiff(*Removal, Created, 1.f);
	EXPECT_EQ(GetRoot(Removed).FarChunks.Num(), 0);
	EXPECT_EQ(GetRoot(Removed).Bounds, FVoxelBox());
}
