// The chunk tree of a volume sculpt: edits, bounds, loading a box, sample plans, stored roots.

#include "Sculpt/SculptVolumeTestUtilities.h"
#include "ChunkTrees/VoxelVolumeChunkTree.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Sculpt/Volume/VoxelSculptSamplePlan.h"
#include "Serialization/VoxelBulkArchives.h"
#include "TestGameThread.h"

using namespace SculptVolumeTest;

namespace
{
	// Gives 0 both for a chunk without a child array and for one whose array is empty. Ptr must be
	// loaded.
	int32 CountChildren(const FVoxelBulkPtr& Ptr)
	{
		const FVoxelVolumeBulkPtrIndexedArray* Children = FVoxelVolumeChunk::GetChildren(*Ptr.GetValue());
		return Children ? Children->Num() : 0;
	}
}

// A far chunk spans 64 near chunks, or 512 voxels, along each axis: near key 63 belongs to far
// chunk 0, 64 to far chunk 1 and -64 to far chunk -1. The steps build on each other, with each
// root serving as the base of a later edit.
TEST(VoxelSculptVolumeDataTest, AnEditRebuildsThePathsItTouches)
{
	// One edited near chunk on an empty root: one far, one mid, one near chunk.
	const FVoxelBulkPtr Root = MakeRoot({{FIntVector(0, 0, 0), MakePackedTileList(2.f)}});
	const FVoxelSculptVolumeData& Data = GetRoot(Root);
	ASSERT_EQ(Data.Chunks.Num(), 1);
	const FVoxelBulkPtr Far = Data.Chunks.GetEntries()[0].Chunk;
	EXPECT_EQ(Data.Chunks.GetEntries()[0].Key, FIntVector(0, 0, 0));
	ASSERT_EQ(CountChildren(Far), 1);
	const FVoxelBulkPtr Mid = FVoxelVolumeChunk::GetChildren(*Far.GetValue())->GetEntries()[0].Child;
	EXPECT_EQ(CountChildren(Mid), 1);
	EXPECT_EQ(Data.Bounds, FVoxelIntBox(FIntVector(0), FIntVector(8)));

	// The same box without content: far and mid stay, childless; no near chunk.
	const TSharedRef<FVoxelSculptVolumeData> Cleared = MakeShared<FVoxelSculptVolumeData>();
	// No base chunks and no tile lists: the box alone makes Update create the far and mid chunk.
	Cleared->Chunks = FVoxelSculptVolumeData::Update({}, FVoxelIntBox(FIntVector(0), FIntVector(8)), {}, 0.5f);
	Cleared->ComputeBounds();
	ASSERT_EQ(Cleared->Chunks.Num(), 1);
	const FVoxelBulkPtr ClearedFar = Cleared->Chunks.GetEntries()[0].Chunk;
	ASSERT_EQ(CountChildren(ClearedFar), 1);
	EXPECT_EQ(CountChildren(FVoxelVolumeChunk::GetChildren(*ClearedFar.GetValue())->GetEntries()[0].Child), 0);
	EXPECT_TRUE(Cleared->Bounds.IsZero());

	// An edit spanning two far chunks rebuilds both and keeps a third by pointer.
	const FVoxelBulkPtr Three = MakeRoot({{FIntVector(63, 0, 0), MakePackedTileList(1.f)}, {FIntVector(-64, 0, 0), MakePackedTileList(1.f)}}, Root);
	const FVoxelBulkPtr* Kept = GetRoot(Three).Chunks.Find(FIntVector(0, 0, 0));
	ASSERT_NE(Kept, nullptr);
	// The hash changes because the edit's box runs from voxel -512 to 512. It covers near chunk
	// (0, 0, 0), which the edit does not list, so far chunk 0 loses that one and gains (63, 0, 0).
	EXPECT_NE(Kept->GetHash(), Far.GetHash());
	// The box is 504 to 520 in X, which meets far chunks 0 and 1 and stays clear of far chunk -1.
	const FVoxelBulkPtr Edited = MakeRoot({{FIntVector(63, 0, 0), MakePackedTileList(3.f)}, {FIntVector(64, 0, 0), MakePackedTileList(3.f)}}, Three);
	const FVoxelSculptVolumeData& EditedData = GetRoot(Edited);
	ASSERT_EQ(EditedData.Chunks.Num(), 3);
	EXPECT_EQ(EditedData.Chunks.Find(FIntVector(-1, 0, 0))->GetHash(), GetRoot(Three).Chunks.Find(FIntVector(-1, 0, 0))->GetHash());
	EXPECT_NE(EditedData.Chunks.Find(FIntVector(0, 0, 0))->GetHash(), Kept->GetHash());
	// Near chunk -64 starts at voxel -512 and near chunk 64 ends at 64 * 8 + 8 = 520.
	EXPECT_EQ(EditedData.Bounds, FVoxelIntBox(FIntVector(-512, 0, 0), FIntVector(520, 8, 8)));

	// A near chunk inside the box but not in the tile lists is removed; one beside it is kept.
	const FVoxelBulkPtr Removed = MakeRoot({{FIntVector(1, 0, 0), MakePackedTileList(5.f)}}, MakeRoot({{FIntVector(0, 0, 0), MakePackedTileList(2.f)}, {FIntVector(1, 0, 0), MakePackedTileList(2.f)}}));
	const TSharedRef<FVoxelSculptVolumeData> Next = MakeShared<FVoxelSculptVolumeData>();
	FVoxelVolumeNearTileLists None;
	// The box 0 to 8 covers just near chunk (0, 0, 0). Its neighbour (1, 0, 0), at voxels 8 to 16,
	// is what the new bounds show.
	Next->Chunks = FVoxelSculptVolumeData::Update(GetRoot(Removed).Chunks, FVoxelIntBox(FIntVector(0), FIntVector(8)), None, 0.5f);
	Next->ComputeBounds();
	EXPECT_EQ(Next->Bounds, FVoxelIntBox(FIntVector(8, 0, 0), FIntVector(16, 8, 8)));
}

TEST(VoxelSculptVolumeDataTest, UnloadedChunksBoundByTheirExtentAndSurviveEdits)
{
	const FVoxelBulkPtr Root = MakeRoot({{FIntVector(64, 0, 0), MakePackedTileList(2.f)}});
	EXPECT_EQ(GetRoot(Root).Bounds, FVoxelIntBox(FIntVector(512, 0, 0), FIntVector(520, 8, 8)));

	// Read back from its blob, far chunk (1, 0, 0) is known by hash only.
	const FVoxelBulkPtr Unloaded = MakeUnloadedCopy(Root);
	ASSERT_FALSE(Unloaded.IsNull());
	EXPECT_EQ(Unloaded.GetHash(), Root.GetHash());
	// With the near chunks unknown, the bounds grow from 8 voxels a side to the whole far chunk:
	// 512 to 1024 in X and 0 to 512 in Y and Z. The hash is the same all the same, so equal hashes
	// do not imply equal bounds.
	EXPECT_EQ(GetRoot(Unloaded).Bounds, FVoxelIntBox(FIntVector(512, 0, 0), FIntVector(1024, 512, 512)));

	// An edit meeting the unloaded far chunk leaves it as it is.
	const FVoxelBulkPtr Edited = MakeRoot({{FIntVector(65, 0, 0), MakePackedTileList(2.f)}}, Unloaded);
	// The equal hash shows that near chunk (65, 0, 0) was not added: the far chunk's children are
	// not known, so it is carried over whole.
	EXPECT_EQ(GetRoot(Edited).Chunks.Find(FIntVector(1, 0, 0))->GetHash(), GetRoot(Root).Chunks.Find(FIntVector(1, 0, 0))->GetHash());
}

TEST(VoxelSculptVolumeDataTest, LoadChunksFetchesTheBoxThroughHints)
{
	// Near chunks 0 and 9 share far chunk 0 but sit in mid chunks 0 and 1, while near chunk -1 has
	// a far chunk of its own. The boxes below can thus tell apart what is skipped at each level.
	const FVoxelBulkPtr Root = MakeRoot({{FIntVector(0, 0, 0), MakePackedTileList(2.f)}, {FIntVector(9, 0, 0), MakePackedTileList(3.f)}, {FIntVector(-1, 0, 0), MakePackedTileList(4.f)}});
	const TSharedRef<FMemoryLoader> Loader = MakeShared<FMemoryLoader>();
	Loader->AddTree(Root);
	const FVoxelBulkPtr Unloaded = MakeUnloadedCopy(Root);

	// Box is in near keys with an exclusive end, not in voxels. Pumping the game thread while
	// waiting lets work queued there run, which a plain blocking wait on this thread would hold
	// up.
	const auto Load = [&](const FVoxelIntBox& Box)
	{
		const TVoxelFuture<FVoxelVolumeChunkMap> Future = GetRoot(Unloaded).LoadChunks(*Loader, Box, Unloaded.GetHash());
		EXPECT_TRUE(FTestGameThread::PumpUntil([&] { return Future.IsComplete(); }));
		return Future.GetValueChecked();
	};

	// 2^30 near chunks load nothing, not even the far chunk.
	const TSharedRef<FVoxelVolumeChunkMap> Huge = Load(FVoxelIntBox(FIntVector(0), FIntVector(1024)));
	EXPECT_EQ(Huge->Chunks.Num(), 0);
	// Has to be checked before the next Load, which does send requests.
	EXPECT_EQ(Loader->NumRequests.load(), 0);
	// One layer fewer in X, 1023 * 1024 * 1024, is below the limit. The box holds near chunks 0
	// and 9 but not -1, hence two.
	EXPECT_EQ(Load(FVoxelIntBox(FIntVector(0), FIntVector(1023, 1024, 1024)))->Chunks.Num(), 2);

	const TSharedRef<FVoxelVolumeChunkMap> Map = Load(FVoxelIntBox(FIntVector(-1, 0, 0), FIntVector(1, 1, 1)));
	EXPECT_EQ(Map->NumFailedLoads, 0);
	ASSERT_EQ(Map->Chunks.Num(), 2);
	ASSERT_NE(Map->Chunks.Find(FIntVector(-1, 0, 0)), nullptr);
	EXPECT_EQ(FVoxelSculptPackedValues::Get(*(*Map->Chunks.Find(FIntVector(-1, 0, 0)))->TileList.GetPacked(), 0), 4.f);
	// Near chunk 9 is under the same far chunk as near chunk 0, yet outside the box, so sharing a
	// far chunk does not bring it in.
	EXPECT_EQ(Map->Chunks.Find(FIntVector(9, 0, 0)), nullptr);

	// A chunk whose bytes are gone (here far chunk (-1, 0, 0)) is counted, not returned.
	const FVoxelBulkPtr Again = MakeUnloadedCopy(Root);
	const TSharedRef<FMemoryLoader> Lossy = MakeShared<FMemoryLoader>();
	Lossy->AddTree(Root);
	// Losing the far chunk hides what is below it, so the failure counts once and not again for
	// the mid and near chunk that were never reached.
	Lossy->Stored.Remove(GetRoot(Root).Chunks.Find(FIntVector(-1, 0, 0))->GetHash());
	// Again is a separate unloaded copy, because chunks that Unloaded has already fetched would
	// not need the missing bytes.
	const TVoxelFuture<FVoxelVolumeChunkMap> Future = GetRoot(Again).LoadChunks(*Lossy, FVoxelIntBox(FIntVector(-1, 0, 0), FIntVector(1, 1, 1)), Again.GetHash());
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return Future.IsComplete(); }));
	EXPECT_EQ(Future.GetValueChecked()->NumFailedLoads, 1);
	EXPECT_EQ(Future.GetValueChecked()->Chunks.Num(), 1);
}

TEST(VoxelSculptVolumeDataTest, SamplePlansListTheChunksOfEachPosition)
{
	// Just two distinct addresses to recognise chunks by; the ints are given no value.
	int32 Chunks[2];
	FVoxelVolumeChunkTree Tree;
	Tree.SetChunk(0, 0, 0, &Chunks[0]);
	Tree.SetChunk(1, 0, 0, &Chunks[1]);

	struct FCase
	{
		FVector3d Position;
		uint8 Mask;
		// Expected pointers in corner order, with X stepping first. A chunk absent from Tree is
		// null but keeps its place.
		TArray<const void*> Chunks;
		FIntVector Base;
	};
	// In these masks bits 1, 2 and 4 mark a sample cell that crosses into the next chunk in X, Y
	// or Z, and 8, 16 and 32 a fraction on that axis. X = 7.5 lies between samples 7 and 8, so it
	// crosses and has a fraction: 1 + 8 = 9. Y = 3.5 stays inside its chunk: 16. All three axes at
	// 7.5 give 63 and 2 * 2 * 2 = 8 chunks. At -0.5 the base rounds down to -1, not towards zero.
	const FCase Cases[] = {
		{FVector3d(7.5, 0, 0), 9, {&Chunks[0], &Chunks[1]}, FIntVector(7, 0, 0)},
		{FVector3d(8, 3.5, 0), 16, {&Chunks[1]}, FIntVector(8, 3, 0)},
		{FVector3d(-0.5, 0, 0), 9, {nullptr, &Chunks[0]}, FIntVector(-1, 0, 0)},
		{FVector3d(7.5, 7.5, 7.5), 63, {&Chunks[0], &Chunks[1], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, FIntVector(7, 7, 7)},
	};
	constexpr int32 NumCases = UE_ARRAY_COUNT(Cases);
	FVoxelDoubleVectorBuffer Positions;
	Positions.Allocate(NumCases);
	for (int32 Index = 0; Index < NumCases; Index++)
	{
		Positions.X.Edit(Index) = Cases[Index].Position.X;
		Positions.Y.Edit(Index) = Cases[Index].Position.Y;
		Positions.Z.Edit(Index) = Cases[Index].Position.Z;
	}
	const FVoxelSculptSamplePlan Plan = FVoxelSculptSamplePlan::Build(Tree, Positions, nullptr, 0.);
	ASSERT_EQ(Plan.Num(), NumCases);
	// Plan.Chunks packs the runs of all positions back to back, so a run's start is the sum of the
	// counts before it. Runs of 2, 1, 2 and 8 start at 0, 2, 3 and 5.
	int32 ChunkIndex = 0;
	for (int32 Index = 0; Index < NumCases; Index++)
	{
		const FCase& Case = Cases[Index];
		SCOPED_TRACE(Index);
		EXPECT_EQ(Plan.Masks[Index], Case.Mask);
		EXPECT_EQ(Plan.Indices[Index], Index);
		EXPECT_EQ(FIntVector(Plan.BaseX[Index], Plan.BaseY[Index], Plan.BaseZ[Index]), Case.Base);
		const int32 NumChunks = FVoxelSculptSamplePlan::GetNumChunks(Plan.Masks[Index]);
		ASSERT_EQ(NumChunks, Case.Chunks.Num());
		for (int32 Corner = 0; Corner < NumChunks; Corner++)
		{
			EXPECT_EQ(Plan.Chunks[ChunkIndex + Corner], Case.Chunks[Corner]) << Corner;
		}
		ChunkIndex += NumChunks;
	}
	EXPECT_EQ(Plan.FracY[1], 0.5f);

	// With a transform: scale 2 and a translation of 4 take 19 to 7.5.
	FVoxelSculptSamplePlan::FTransform Transform;
	// Build applies the transform inversely: (19 - 4) / 2 = 7.5, the X of the first case, so mask
	// 9 and fraction 0.5 come out again.
	Transform.Translation = FVector3d(4, 0, 0);
	Transform.Scale = FVector3f(2.f, 1.f, 1.f);
	FVoxelDoubleVectorBuffer One;
	One.Allocate(1);
	One.X.Edit(0) = 19.;
	One.Y.Edit(0) = 0.;
	One.Z.Edit(0) = 0.;
	const FVoxelSculptSamplePlan Moved = FVoxelSculptSamplePlan::Build(Tree, One, nullptr, Transform, 0.);
	EXPECT_EQ(Moved.Masks[0], 9);
	EXPECT_EQ(Moved.FracX[0], 0.5f);
}

TEST(VoxelSculptVolumeDataTest, RootsRoundTripAndRefuseDamage)
{
	FVoxelSculptVolumeData Empty;
	// The version and the chunk count, each a little-endian int32.
	EXPECT_EQ(Write(Empty), (TArray64<uint8>{7, 0, 0, 0, 0, 0, 0, 0}));

	// The box runs from (-8, 0, 24) to (32, 32, 568), which meets far chunks -1 and 0 in X and 0
	// and 1 in Z.
	const FVoxelBulkPtr Root = MakeRoot({{FIntVector(-1, 0, 70), MakePackedTileList(2.f)}, {FIntVector(3, 3, 3), MakePackedTileList(-1.f)}});
	FVoxelSculptVolumeData& Data = const_cast<FVoxelSculptVolumeData&>(GetRoot(Root));
	const TArray64<uint8> Inline = Write(Data);
	FVoxelSculptVolumeData ReadBack;
	ASSERT_TRUE(Read(Inline, ReadBack));
	// The edit's box spans four far chunks; those without near chunks stay, childless below.
	ASSERT_EQ(ReadBack.Chunks.Num(), 4);
	for (int32 Index = 0; Index < 4; Index++)
	{
		EXPECT_EQ(ReadBack.Chunks.GetEntries()[Index].Chunk.GetHash(), Data.Chunks.GetEntries()[Index].Chunk.GetHash());
	}
	// Equal bounds also show that this form carries the chunks themselves. Known by hash only, the
	// four far chunks would bound to (-512, 0, 0) and (512, 512, 1024).
	EXPECT_EQ(ReadBack.Bounds, Data.Bounds);

	// Every blob of the tree: prefixes are refused, and loading by hash refuses flipped bytes.
	const auto GetChild = [](const FVoxelBulkPtr& Parent, const FIntVector& ChildKey)
	{
		return *FVoxelVolumeChunk::GetChildren(*Parent.GetValue())->Find(FVoxelVolumeChunk::GetChildIndex(ChildKey));
	};
	// One pointer per level: root, far, mid, near. The next two lines find their parent by its
	// index here, so the order matters.
	TArray<FVoxelBulkPtr> Ptrs = {Root, *Data.Chunks.Find(FIntVector(0, 0, 0))};
	Ptrs.Add(GetChild(Ptrs[1], FIntVector(0, 0, 0)));
	Ptrs.Add(GetChild(Ptrs[2], FIntVector(3, 3, 3)));
	for (const FVoxelBulkPtr& Ptr : Ptrs)
	{
		UScriptStruct* Struct = Ptr.GetStruct();
		SCOPED_TRACE(TCHAR_TO_UTF8(*Struct->GetName()));
		const TArray<uint8> Blob = FVoxelBulkPtr::SerializeToBytes(Ptr);
		EXPECT_FALSE(FVoxelBulkPtr::DeserializeOrDefault(Struct, Ptr.GetHash(), &Blob)->HasLoadFailed());
		for (int32 Num = 0; Num < Blob.Num(); Num++)
		{
			// CreateFromBytes is given no hash to compare with, so the reader itself has to notice
			// the missing end.
			EXPECT_TRUE(FVoxelBulkPtr::CreateFromBytes(Struct, TConstArrayView64<uint8>(Blob.GetData(), Num)).IsNull()) << Num;
		}
		// Long blobs are sampled at 300 or more places to bound the time: 700 bytes go in steps of
		// 2, anything below 600 byte by byte.
		for (int32 Index = 0; Index < Blob.Num(); Index += FMath::Max(1, Blob.Num() / 300))
		{
			TArray<uint8> Flipped = Blob;
			// The XOR flips one bit, so the byte differs whatever it held.
			Flipped[Index] ^= 0x40;
			EXPECT_TRUE(FVoxelBulkPtr::DeserializeOrDefault(Struct, Ptr.GetHash(), &Flipped)->HasLoadFailed()) << Index;
		}
		// The original is untouched.
		EXPECT_EQ(FVoxelBulkPtr::SerializeToBytes(Ptr), Blob);
	}

	const FVoxelBulkPtr Far = Data.Chunks.GetEntries()[0].Chunk;
	// Writes the root layout by hand, which allows key orders, repeats and versions that a root
	// built by Update would not give. The same far chunk goes under each key, so the cases differ
	// in keys and version alone.
	const auto WriteRoot = [&](const TArray<FIntVector>& Keys, const int32 Version = 7)
	{
		FVoxelArchiveWriter Writer;
		int32 WrittenVersion = Version;
		int32 Num = Keys.Num();
		Writer << WrittenVersion << Num;
		for (FIntVector Key : Keys)
		{
			FVoxelBulkPtr Chunk = Far;
			Writer << Key.X << Key.Y << Key.Z;
			Chunk.Serialize(Writer, FVoxelVolumeFarChunk::StaticStruct());
		}
		return Writer.Bytes;
	};
	struct FCase
	{
		const char* Name;
		TArray64<uint8> Bytes;
		// -1 expects an archive error and a root left empty.
		int32 NumChunks;
	};
	// A far key is multiplied by 512 to get voxels: 1 << 22 gives 2^31, one past the int32
	// maximum, while -(1 << 22) gives exactly the int32 minimum and is accepted.
	const FCase Cases[] = {
		{"unsorted keys are sorted", WriteRoot({FIntVector(2, 0, 0), FIntVector(-1, 5, 0), FIntVector(-1, -3, 9)}), 3},
		{"a key twice", WriteRoot({FIntVector(2, 0, 0), FIntVector(2, 0, 0)}), -1},
		{"a key whose voxels pass int32", WriteRoot({FIntVector(0, 1 << 22, 0)}), -1},
		{"the lowest key", WriteRoot({FIntVector(0, -(1 << 22), 0)}), 1},
		{"a newer version", WriteRoot({}, 8), -1},
		{"an older version without its reader", WriteRoot({}, 6), -1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FVoxelSculptVolumeData Out;
		FVoxelArchiveReader Reader(Case.Bytes);
		Out.Serialize(Reader);
		EXPECT_EQ(Reader.IsError(), Case.NumChunks < 0);
		EXPECT_EQ(Out.Chunks.Num(), FMath::Max(Case.NumChunks, 0));
	}
	{
		FVoxelSculptVolumeData Out;
		FVoxelArchiveReader Reader(Cases[0].Bytes);
		Out.Serialize(Reader);
		// Keys order by X, then Y: (-1, -3, 9), (-1, 5, 0), (2, 0, 0).
		EXPECT_EQ(Out.Chunks.GetEntries()[0].Key, FIntVector(-1, -3, 9));
		EXPECT_EQ(Out.Chunks.GetEntries()[2].Key, FIntVector(2, 0, 0));
		EXPECT_NE(Out.Chunks.Find(FIntVector(-1, 5, 0)), nullptr);
	}
}
