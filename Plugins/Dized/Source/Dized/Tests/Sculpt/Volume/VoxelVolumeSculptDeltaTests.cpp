// What changed between two versions of a volume sculpt, and re-basing one onto another.

#include "Sculpt/SculptVolumeTestUtilities.h"
#include "Sculpt/Volume/VoxelVolumeSculptDelta.h"
#include "Trees/VoxelAABBTree.h"
#include "TestGameThread.h"

using namespace SculptVolumeTest;

namespace
{
	TArray<FVoxelFloatBox> GetBoxes(const FVoxelAABBTree& Tree)
	{
		return Tree.GetElementBounds();
	}
}

TEST(VoxelVolumeSculptDeltaTest, ComparisonsFollowTheChangedChunks)
{
	const FVoxelBulkPtr Base = MakeRoot({{FIntVector(0, 0, 0), MakePackedTileList(2.f)}, {FIntVector(100, 0, 0), MakePackedTileList(2.f)}});

	// A root against itself: nothing.
	EXPECT_TRUE(FVoxelSculptVolumeData::GetChangedBounds(GetRoot(Base), GetRoot(Base))->IsEmpty());
	EXPECT_EQ(FVoxelVolumeSculptDelta::Create(Base, Base)->Entries.Num(), 0);

	// One near chunk differs: one 8-voxel box, one entry per level.
	const FVoxelBulkPtr Edited = MakeRoot({{FIntVector(0, 0, 1), MakePackedTileList(3.f)}}, Base);
	const TArray<FVoxelFloatBox> Boxes = GetBoxes(*FVoxelSculptVolumeData::GetChangedBounds(GetRoot(Base), GetRoot(Edited)));
	ASSERT_EQ(Boxes.Num(), 1);
	EXPECT_EQ(Boxes[0].Min, FVector4f(0, 0, 8, 0));
	EXPECT_EQ(Boxes[0].Max, FVector4f(8, 8, 16, 0));
	const TSharedRef<const FVoxelVolumeSculptDelta> Delta = FVoxelVolumeSculptDelta::Create(Base, Edited);
	EXPECT_EQ(Delta->OldHash, Base.GetHash());
	ASSERT_EQ(Delta->Entries.Num(), 1);
	ASSERT_EQ(Delta->Entries[0].Children.Num(), 1);
	ASSERT_EQ(Delta->Entries[0].Children[0].Children.Num(), 1);
	EXPECT_EQ(Delta->Entries[0].Children[0].Children[0].ChildIndex, 64);
	EXPECT_TRUE(Delta->Entries[0].Children[0].Children[0].OldHash.IsNull());

	// On its own old root a delta gives its new root, without rebuilding.
	EXPECT_EQ(FVoxelVolumeSculptDelta::Apply(*Delta, Base, 0.5f).GetHash(), Edited.GetHash());

	// Removing the only far chunk: its whole box, and applying removes the key.
	const FVoxelBulkPtr Single = MakeRoot({{FIntVector(0, 0, 0), MakePackedTileList(2.f)}});
	const TSharedRef<FVoxelSculptVolumeData> EmptyData = MakeShared<FVoxelSculptVolumeData>();
	const FVoxelBulkPtr Empty = FVoxelBulkPtr::Create(EmptyData);
	const TArray<FVoxelFloatBox> Removed = GetBoxes(*FVoxelSculptVolumeData::GetChangedBounds(GetRoot(Single), *EmptyData));
	ASSERT_EQ(Removed.Num(), 1);
	EXPECT_EQ(Removed[0].Max, FVector4f(512, 512, 512, 0));
	const TSharedRef<const FVoxelVolumeSculptDelta> Removal = FVoxelVolumeSculptDelta::Create(Single, Empty);
	ASSERT_EQ(Removal->Entries.Num(), 1);
	EXPECT_TRUE(Removal->Entries[0].NewChunk.IsNull());
	const FVoxelBulkPtr Other = MakeRoot({{FIntVector(200, 0, 0), MakePackedTileList(2.f)}}, Single);
	const FVoxelBulkPtr AppliedRemoval = FVoxelVolumeSculptDelta::Apply(*Removal, Other, 0.5f);
	ASSERT_FALSE(AppliedRemoval.IsNull());
	EXPECT_EQ(GetRoot(AppliedRemoval).Chunks.Find(FIntVector(0, 0, 0)), nullptr);
	EXPECT_NE(GetRoot(AppliedRemoval).Chunks.Find(FIntVector(3, 0, 0)), nullptr);
}

TEST(VoxelVolumeSculptDeltaTest, ADeltaRebasesOntoAnotherVersionOrDoesNotFit)
{
	const FVoxelBulkPtr Base = MakeRoot({{FIntVector(0, 0, 0), MakePackedTileList(2.f)}});
	// The prediction edits near (1, 0, 0); the server meanwhile edited near (2, 0, 0).
	const FVoxelBulkPtr Predicted = MakeRoot({{FIntVector(1, 0, 0), MakePackedTileList(3.f)}}, Base);
	const FVoxelBulkPtr Confirmed = MakeRoot({{FIntVector(2, 0, 0), MakePackedTileList(4.f)}}, Base);
	const TSharedRef<const FVoxelVolumeSculptDelta> Delta = FVoxelVolumeSculptDelta::Create(Base, Predicted);

	const FVoxelBulkPtr Rebased = FVoxelVolumeSculptDelta::Apply(*Delta, Confirmed, 0.5f);
	ASSERT_FALSE(Rebased.IsNull());
	const FVoxelBulkPtr Both = MakeRoot({{FIntVector(1, 0, 0), MakePackedTileList(3.f)}, {FIntVector(2, 0, 0), MakePackedTileList(4.f)}}, Base);
	EXPECT_EQ(Rebased.GetHash(), Both.GetHash());
	EXPECT_EQ(GetRoot(Rebased).Bounds, FVoxelIntBox(FIntVector(0), FIntVector(24, 8, 8)));

	// The near chunk the delta expects is not the current one: no fit.
	const FVoxelBulkPtr Conflicting = MakeRoot({{FIntVector(1, 0, 0), MakePackedTileList(9.f)}}, Base);
	EXPECT_TRUE(FVoxelVolumeSculptDelta::Apply(*Delta, Conflicting, 0.5f).IsNull());
	// A near chunk the delta replaces that the current root lacks: no fit.
	const TSharedRef<const FVoxelVolumeSculptDelta> Replace = FVoxelVolumeSculptDelta::Create(Base, MakeRoot({{FIntVector(0, 0, 0), MakePackedTileList(7.f)}}, Base));
	EXPECT_TRUE(FVoxelVolumeSculptDelta::Apply(*Replace, MakeRoot({{FIntVector(2, 0, 0), MakePackedTileList(4.f)}}), 0.5f).IsNull());

	// A current root whose chunks are known by hash only cannot be descended into.
	EXPECT_TRUE(FVoxelVolumeSculptDelta::Apply(*Delta, MakeUnloadedCopy(Confirmed), 0.5f).IsNull());

	// Loaded down to the mid chunk, whose near children are not: rebuilding the mid chunk from
	// the new child alone would not give the server's hash, so the delta does not fit.
	const TSharedRef<FMemoryLoader> Loader = MakeShared<FMemoryLoader>();
	Loader->AddTree(Confirmed);
	const FVoxelBulkPtr Partial = MakeUnloadedCopy(Confirmed);
	const TVoxelFuture<FVoxelVolumeChunkMap> Read = GetRoot(Partial).LoadChunks(*Loader, FVoxelIntBox(FIntVector(1, 0, 0), FIntVector(2, 1, 1)), Partial.GetHash());
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return Read.IsComplete(); }));
	ASSERT_EQ(Read.GetValueChecked()->Chunks.Num(), 0);
	ASSERT_EQ(Read.GetValueChecked()->NumFailedLoads, 0);
	EXPECT_TRUE(FVoxelVolumeSculptDelta::Apply(*Delta, Partial, 0.5f).IsNull());
	// Loaded whole, it fits again and gives the same root as on the fully known data.
	FVoxelBulkPtr::LoadSyncRecursive(Partial, *Loader);
	EXPECT_EQ(FVoxelVolumeSculptDelta::Apply(*Delta, Partial, 0.5f).GetHash(), Both.GetHash());
}
