// Height edits from loading to the new root: decoding, the modifier, re-encoding and the merge.

#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/SculptHeightTestUtilities.h"
#include "TestGameThread.h"
#include "Sculpt/Height/VoxelHeightSculptApply.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Sculpt/Height/VoxelHeightSculptPreviousChunkCache.h"
#include "Serialization/VoxelBulkLoader.h"

#include <gtest/gtest.h>

using namespace SculptHeightTest;
using namespace FVoxelSculptHeightUtilities;

namespace
{
	// Gives the edit a known terrain to start from. Every near chunk reports the same height, so
	// the expected value of a sample the edit left alone can be written down directly. NearKey is
	// ignored.
	class FConstantPreviousHeights : public FVoxelHeightSculptPreviousHeights
	{
	public:
		float Height = 0.f;

		explicit FConstantPreviousHeights(const float Height)
			: Height(Height)
		{
		}

		virtual void GetPreviousHeights(const FIntPoint& NearKey, TFunctionRef<void(const float* Heights, int32 Num)> Callback) const override
		{
			// One tile is 16 x 16 samples, hence 256. The array lives on the stack, so the pointer
			// handed to Callback is valid only until Callback returns.
			float Heights[256];
			for (float& Value : Heights)
			{
				Value = Height;
			}
			Callback(Heights, 256);
		}
	};

	// Bytes by hash, from every chunk of the roots it was given.
	class FMemoryLoader : public FVoxelBulkLoader
	{
	public:
		// Filled only by AddTree. Both load functions look a hash up here, so a tree that was
		// never added counts as having no bytes.
		TMap<FVoxelBulkHash, TArray<uint8>> Stored;

		// Stores this chunk's own bytes, then recurses into its children: root to far, far to mid,
		// mid to near. A near chunk matches no branch and ends the recursion. Far and mid chunks
		// must hold a loaded value, because their branches dereference it without a null check.
		void AddTree(const FVoxelBulkPtr& Ptr)
		{
			Stored.Add(Ptr.GetHash(), FVoxelBulkPtr::SerializeToBytes(Ptr));
			const TSharedPtr<FVoxelBulkData> Value = Ptr.GetValue();
			if (const FVoxelSculptHeightData* Root = Ptr.GetStruct() == FVoxelSculptHeightData::StaticStruct() ? static_cast<const FVoxelSculptHeightData*>(Value.Get()) : nullptr)
			{
				for (const FVoxelHeightFarChunkMap::FEntry& Entry : Root->FarChunks)
				{
					AddTree(Entry.Chunk);
				}
			}
			else if (Ptr.GetStruct() == FVoxelHeightFarChunk::StaticStruct())
			{
				for (const FVoxelBulkPtrIndexedArray::FEntry& Entry : static_cast<const FVoxelHeightFarChunk&>(*Value).Children)
				{
					AddTree(Entry.Child);
				}
			}
			else if (Ptr.GetStruct() == FVoxelHeightMidChunk::StaticStruct())
			{
				for (const FVoxelBulkPtrIndexedArray::FEntry& Entry : static_cast<const FVoxelHeightMidChunk&>(*Value).Children)
				{
					AddTree(Entry.Child);
				}
			}
		}

		// An unknown hash gives an empty array here, while LoadBytesSync gives null for the same
		// miss.
		virtual TVoxelFuture<TArray<uint8>> LoadBytesAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) override
		{
			const TArray<uint8>* Bytes = Stored.Find(Hash);
			return TVoxelFuture<TArray<uint8>>(MakeShared<TArray<uint8>>(Bytes ? *Bytes : TArray<uint8>()));
		}
		virtual TSharedPtr<TArray<uint8>> LoadBytesSync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) override
		{
			const TArray<uint8>* Bytes = Stored.Find(Hash);
			return Bytes ? TSharedPtr<TArray<uint8>>(MakeShared<TArray<uint8>>(*Bytes)) : nullptr;
		}
	};

	// Fills in only what every test needs and leaves the rest at its defaults. A test that depends
	// on precision, scale or offset sets it on the returned copy before running the edit.
	FVoxelHeightSculptApplyContext MakeContext(const bool bRelative, const float Previous)
	{
		FVoxelHeightSculptApplyContext Context;
		Context.bRelative = bRelative;
		Context.PreviousHeights = MakeShared<FConstantPreviousHeights>(Previous);
		Context.bValid = true;
		return Context;
	}

	// Runs the whole edit over near keys [Min, Max) and waits for it.
	TSharedRef<FVoxelHeightSculptApplyResult> RunEdit(
		const FVoxelBulkPtr& Root,
		const TSharedRef<FVoxelBulkLoader>& Loader,
		const FIntPoint& Min,
		const FIntPoint& Max,
		const FVoxelHeightSculptApplyContext& Context,
		const FVoxelHeightModifier& Modifier)
	{
		// The root itself has to be loaded, since ToSharedRef needs a non-null value. Only the
		// chunks below it may be known by hash alone.
		const TSharedRef<const FVoxelSculptHeightData> RootValue = StaticCastSharedRef<const FVoxelSculptHeightData>(Root.GetValue().ToSharedRef());
		const TVoxelFuture<FVoxelHeightSculptApplyResult> Future = FVoxelHeightSculptApply::Run(
			RootValue, Loader, Root.GetHash(), Min, Max, Context, Modifier.MakeRuntime().ToSharedRef());
		// The game thread is pumped until the future completes, because GetValueChecked on the
		// next line needs a finished result.
		EXPECT_TRUE(FTestGameThread::PumpUntil([&] { return Future.IsComplete(); }));
		return Future.GetValueChecked();
	}

	// The loaded near chunk at a near key, or null.
	const FVoxelHeightNearChunk* FindNear(const FVoxelSculptHeightData& Root, const FIntPoint& NearKey)
	{
		// Walks down from the root: the near key's parent is the mid key, and that key's parent is
		// the far key. Far chunks are looked up by key, mid and near chunks by their child index
		// within the parent. A level that is absent or not loaded ends the walk with null. The
		// returned pointer is owned by Root's tree and must not outlive it.
		const FIntPoint MidKey = GetParentKey(NearKey);
		const FVoxelBulkPtr* Far = Root.FarChunks.Find(GetParentKey(MidKey));
		if (!Far || !Far->GetValue())
		{
			return nullptr;
		}
		const FVoxelBulkPtr* Mid = static_cast<const FVoxelHeightFarChunk&>(*Far->GetValue()).Children.Find(GetChildIndex(MidKey));
		if (!Mid || !Mid->GetValue())
		{
			return nullptr;
		}
		const FVoxelBulkPtr* Near = static_cast<const FVoxelHeightMidChunk&>(*Mid->GetValue()).Children.Find(GetChildIndex(NearKey));
		return Near && Near->GetValue() ? static_cast<const FVoxelHeightNearChunk*>(Near->GetValue().Get()) : nullptr;
	}

	// With no far chunks at all, every sample of an edit starts from the previous heights of the
	// context.
	FVoxelBulkPtr EmptyRoot()
	{
		return FVoxelBulkPtr::Create(MakeShared<FVoxelSculptHeightData>());
	}

	FVoxelFlattenHeightModifier Flatten(const FVector2D& Center, const float Radius, const float TargetHeight)
	{
		FVoxelFlattenHeightModifier Modifier;
		Modifier.Center = Center;
		Modifier.Radius = Radius;
		Modifier.Type = EVoxelLevelToolType::Both;
		Modifier.TargetHeight = TargetHeight;
		// A hard disc: every sample within Radius reaches the target.
		Modifier.Brush.CircularBrushData.Falloff.Amount = 0.f;
		return Modifier;
	}
}

// In absolute mode a touched tile stores all of its samples, including those the disc never
// reached, which keep the previous height of 5. The disc is centred on (16, 16), the corner where
// the four interior tiles meet, so each of them receives a part of it.
TEST(VoxelHeightSculptApplyTest, AbsoluteFlattenStoresTheWholeInterior)
{
	// Near keys -1 ... 2: the interior is tiles 0 and 1 on both axes, cells 0 ... 31.
	const FVoxelHeightSculptApplyContext Context = MakeContext(false, 5.f);
	const TSharedRef<FVoxelHeightSculptApplyResult> Result = RunEdit(
		EmptyRoot(), MakeShared<FVoxelEmptyBulkLoader>(), FIntPoint(-1, -1), FIntPoint(3, 3), Context, Flatten(FVector2D(16, 16), 4.f, 20.f));
	ASSERT_TRUE(Result->NewRoot);
	EXPECT_FALSE(Result->bFailedToLoad);

	for (const FIntPoint Key : {FIntPoint(0, 0), FIntPoint(1, 0), FIntPoint(0, 1), FIntPoint(1, 1)})
	{
		const FVoxelHeightNearChunk* Near = FindNear(*Result->NewRoot, Key);
		ASSERT_TRUE(Near && Near->Tile.Heights) << Key.X << " " << Key.Y;
		for (int32 Index = 0; Index < 256; Index++)
		{
			// Samples run along X first. In tile (1, 0), index 35 is column 3, row 2, which is
			// cell (19, 2).
			const FVector2D Cell(16 * Key.X + Index % 16, 16 * Key.Y + Index / 16);
			// The rim belongs to the disc: cell (20, 16) is exactly 4 away and expects 20.
			const float Expected = FVector2D::Distance(Cell, FVector2D(16, 16)) <= 4.0 ? 20.f : 5.f;
			EXPECT_NEAR(DecodeHeight(*Near->Tile.Heights, Index), Expected, 1e-3f) << Index;
		}
	}
	// The margin is read, never written.
	EXPECT_EQ(FindNear(*Result->NewRoot, FIntPoint(-1, 0)), nullptr);
	// Max is exclusive, so a Max of 3 makes tile 2 the last one read and therefore the margin on
	// the far side.
	EXPECT_EQ(FindNear(*Result->NewRoot, FIntPoint(2, 2)), nullptr);
}

// In relative mode a sample stores its difference from the previous height, and a difference of
// zero is stored as void. With a previous height of 5, a target of 5 leaves nothing to store and a
// target of 7 stores 2.
TEST(VoxelHeightSculptApplyTest, RelativeHeightsEqualToThePreviousStoreVoid)
{
	struct FCase
	{
		float Target;
		bool bStored;
	};
	// A flatten to the terrain's own height changes nothing: no tile keeps heights.
	for (const FCase& Case : {FCase{5.f, false}, FCase{7.f, true}})
	{
		const TSharedRef<FVoxelHeightSculptApplyResult> Result = RunEdit(
			EmptyRoot(), MakeShared<FVoxelEmptyBulkLoader>(), FIntPoint(-1, -1), FIntPoint(3, 3), MakeContext(true, 5.f), Flatten(FVector2D(16, 16), 4.f, Case.Target));
		ASSERT_TRUE(Result->NewRoot);
		if (!Case.bStored)
		{
			// The tile vanishes together with its parents: no empty near, mid or far chunk stays
			// behind in the root.
			EXPECT_EQ(Result->NewRoot->FarChunks.Num(), 0);
			continue;
		}
		const FVoxelHeightNearChunk* Near = FindNear(*Result->NewRoot, FIntPoint(1, 1));
		ASSERT_TRUE(Near && Near->Tile.Heights);
		EXPECT_TRUE(Near->Tile.Heights->bRelative);
		// Index 0 of tile (1, 1) is cell (16, 16), the centre of the disc: 7 - 5 = 2.
		EXPECT_NEAR(DecodeHeight(*Near->Tile.Heights, 0), 2.f, 1e-3f);
		// Outside the disc the sample equals the previous height: void.
		EXPECT_TRUE(FMath::IsNaN(DecodeHeight(*Near->Tile.Heights, 255)));
	}
}

// An edit that leaves the heights alone must not re-encode them, since quantising again could
// shift values and give unchanged terrain a new hash.
TEST(VoxelHeightSculptApplyTest, PaintOnlyKeepsPackedHeightsAndTheRootHash)
{
	// Heights that quantise: a rebuild at another precision would change them.
	const FVoxelBulkPtr Root = MakeRoot({{GetChildIndex(FIntPoint(1, 1)), MakeNearPtr(3.3337f)}});
	const TSharedRef<FMemoryLoader> Loader = MakeShared<FMemoryLoader>();
	// Any chunk the edit asks for by hash has to be found, or the edit would be refused as a
	// failed load.
	Loader->AddTree(Root);

	FVoxelPaintHeightModifier Paint;
	Paint.Center = FVector2D(16, 16);
	Paint.Radius = 8.f;
	Paint.Strength = 1.f;
	// The precision the test tree was built with, so unchanged summary tiles come out the same.
	FVoxelHeightSculptApplyContext Context = MakeContext(false, 0.f);
	Context.Precision = 1.f;
	const TSharedRef<FVoxelHeightSculptApplyResult> Result = RunEdit(Root, Loader, FIntPoint(-1, -1), FIntPoint(3, 3), Context, Paint);
	ASSERT_TRUE(Result->NewRoot);

	const FVoxelHeightNearChunk* Before = FindNear(GetRoot(Root), FIntPoint(1, 1));
	const FVoxelHeightNearChunk* After = FindNear(*Result->NewRoot, FIntPoint(1, 1));
	ASSERT_TRUE(Before && After);
	// Compares pointers, not contents: the new chunk must share the very same packed object. An
	// equal copy would fail here.
	EXPECT_EQ(After->Tile.Heights.GetReference(), Before->Tile.Heights.GetReference());
	// The root refers to its children by hash, so equal root hashes mean that the summary tiles
	// and all chunks below are unchanged as well.
	EXPECT_EQ(FVoxelBulkPtr::Create(Result->NewRoot.ToSharedRef()).GetHash(), Root.GetHash());
}

// Applying an edit on top of a chunk that could not be read would replace its stored heights with
// ones built from the previous terrain. The edit is refused as a whole instead. The disc of radius
// 100 covers the entire interior, whose farthest cell is about 23 from the centre, so any change
// that slipped through would show.
TEST(VoxelHeightSculptApplyTest, AnEditOverAChunkThatFailedToLoadIsNotApplied)
{
	// Built only to obtain a far chunk key and a genuine hash. Far below refers into this tree, so
	// it has to stay alive while Far is used.
	const FVoxelBulkPtr Loaded = MakeRoot({{GetChildIndex(FIntPoint(1, 1)), MakeNearPtr(9.f)}});
	// The same tree with its far chunk known only by hash, and a loader that has no bytes.
	const TSharedRef<FVoxelSculptHeightData> Unloaded = MakeShared<FVoxelSculptHeightData>();
	const FVoxelHeightFarChunkMap::FEntry& Far = GetRoot(Loaded).FarChunks.GetEntries()[0];
	Unloaded->FarChunks.Add(Far.Key, FVoxelBulkPtr::CreateUnloaded(FVoxelHeightFarChunk::StaticStruct(), Far.Chunk.GetHash()));
	// Runs after the last Add and before the root is wrapped and hashed on the next line.
	Unloaded->FarChunks.SortAndRebuild();
	const FVoxelBulkPtr Root = FVoxelBulkPtr::Create(Unloaded);

	const FVoxelHeightSculptApplyContext Context = MakeContext(false, 0.f);
	const TSharedRef<FVoxelHeightSculptApplyResult> Result = RunEdit(
		Root, MakeShared<FVoxelEmptyBulkLoader>(), FIntPoint(-1, -1), FIntPoint(3, 3), Context, Flatten(FVector2D(16, 16), 100.f, 50.f));
	// The two results go together: the flag tells the caller why, and the null root leaves it
	// nothing to swap in.
	EXPECT_TRUE(Result->bFailedToLoad);
	EXPECT_FALSE(Result->NewRoot);

	// Driven step by step, the state runs no modifier and builds the old chunks back.
	const TVoxelFuture<FVoxelHeightSculptLoadedChunks> Future = FVoxelHeightSculptApply::LoadChunks(
		Unloaded, MakeShared<FVoxelEmptyBulkLoader>(), FIntPoint(-1, -1), FIntPoint(3, 3), Root.GetHash());
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return Future.IsComplete(); }));
	// Makes sure the state below really starts from a failed chunk; otherwise the remaining checks
	// would prove nothing.
	ASSERT_TRUE(Future.GetValueChecked()->HasFailedChunk());
	const TSharedRef<FVoxelHeightSculptApplyState> State = FVoxelHeightSculptApply::MakeState(*Future.GetValueChecked(), FIntPoint(-1, -1), FIntPoint(3, 3), Context);
	FVoxelHeightSculptApply::ApplyModifier(*State, *Flatten(FVector2D(16, 16), 100.f, 50.f).MakeRuntime(), Context);
	EXPECT_FALSE(State->bHeightsModified);
	const TSharedRef<FVoxelSculptHeightData> Built = FVoxelHeightSculptApply::Build(*State, *Unloaded, 0.f);
	// The far chunk was never loaded, so an equal hash shows that Build carried it over by
	// reference instead of dropping or rebuilding it.
	EXPECT_EQ(FVoxelBulkPtr::Create(Built).GetHash(), Root.GetHash());
}

TEST(VoxelHeightSculptApplyTest, TwoEditsInARowStartFromEachOther)
{
	// Starts out empty, which is enough for the first edit because an empty root has no chunks to
	// load.
	const TSharedRef<FMemoryLoader> Loader = MakeShared<FMemoryLoader>();
	const FVoxelHeightSculptApplyContext Context = MakeContext(false, 0.f);
	const TSharedRef<FVoxelHeightSculptApplyResult> First = RunEdit(
		EmptyRoot(), Loader, FIntPoint(-1, -1), FIntPoint(3, 3), Context, Flatten(FVector2D(8, 8), 3.f, 10.f));
	ASSERT_TRUE(First->NewRoot);
	const FVoxelBulkPtr FirstRoot = FVoxelBulkPtr::Create(First->NewRoot.ToSharedRef());
	// Must come before the second edit, which may ask for the first edit's chunks by their hashes.
	Loader->AddTree(FirstRoot);

	// The second edit overlaps the first only at its own disc: the first's stays around it.
	FVoxelSculptHeightModifier Raise;
	Raise.Center = FVector2D(24, 24);
	// A tenth of radius 3 is 0.3, and 0.3 x 20 / 3 = 2, the height expected at the centre of this
	// disc.
	Raise.Radius = 3.f;
	// A full-strength dab moves by a tenth of the radius: 2 at Radius 3.
	Raise.Strength = 20.f / 3.f;
	Raise.Brush.CircularBrushData.Falloff.Amount = 0.f;
	const TSharedRef<FVoxelHeightSculptApplyResult> Second = RunEdit(FirstRoot, Loader, FIntPoint(-1, -1), FIntPoint(3, 3), Context, Raise);
	ASSERT_TRUE(Second->NewRoot);
	const FVoxelHeightNearChunk* Near00 = FindNear(*Second->NewRoot, FIntPoint(0, 0));
	const FVoxelHeightNearChunk* Near11 = FindNear(*Second->NewRoot, FIntPoint(1, 1));
	ASSERT_TRUE(Near00 && Near00->Tile.Heights && Near11 && Near11->Tile.Heights);
	// Index 8 * 16 + 8 is column 8, row 8: cell (8, 8) in tile (0, 0) and cell (24, 24) in tile
	// (1, 1), the centres of the two discs.
	EXPECT_NEAR(DecodeHeight(*Near00->Tile.Heights, 8 * 16 + 8), 10.f, 1e-3f);
	EXPECT_NEAR(DecodeHeight(*Near11->Tile.Heights, 8 * 16 + 8), 2.f, 1e-3f);
	// Cell (16, 16) is about 11.3 from both centres, outside either radius of 3, so it keeps the
	// previous height of 0.
	EXPECT_NEAR(DecodeHeight(*Near11->Tile.Heights, 0), 0.f, 1e-3f);
}

// A range this large is turned down before any loading starts, which keeps a mistaken box from
// requesting a billion tiles.
TEST(VoxelHeightSculptApplyTest, HugeRangesLoadNothing)
{
	// The tree holds a chunk inside the requested range, so an empty result comes from the size of
	// the range and not from an empty root.
	const TSharedRef<const FVoxelSculptHeightData> Root = StaticCastSharedRef<const FVoxelSculptHeightData>(
		MakeRoot({{0, MakeNearPtr(1.f)}}).GetValue().ToSharedRef());
	// 32768 x 32768 tiles is 2^30.
	const TVoxelFuture<FVoxelHeightSculptLoadedChunks> Future = FVoxelHeightSculptApply::LoadChunks(
		Root, MakeShared<FVoxelEmptyBulkLoader>(), FIntPoint(0, 0), FIntPoint(32768, 32768), FVoxelBulkHash());
	// Checked without pumping: the future must already be complete when LoadChunks returns.
	ASSERT_TRUE(Future.IsComplete());
	EXPECT_EQ(Future.GetValueChecked()->Chunks.Num(), 0);
	// Turning the range down is not reported as a failed load, so callers cannot tell the two
	// apart by this flag being set.
	EXPECT_FALSE(Future.GetValueChecked()->HasFailedChunk());
}

// Merge replaces what lies in the box and keeps the rest. The old root has one far chunk at (5,
// -3), outside the box, and the new tile lands in far chunk (0, 0), so both must be present
// afterwards.
TEST(VoxelHeightSculptApplyTest, MergeKeepsFarChunksOutsideTheBox)
{
	const FVoxelBulkPtr Root = MakeRoot({{0, MakeNearPtr(1.f)}}, FIntPoint(5, -3));
	const FVoxelHeightFarChunkMap& Old = GetRoot(Root).FarChunks;
	TMap<FIntPoint, FVoxelHeightSculptTileList> Tiles;
	Tiles.Add(FIntPoint(0, 0), MakeNear(4.f)->Tile);
	const FVoxelHeightFarChunkMap Merged = FVoxelHeightSculptApply::Merge(Old, FVoxelIntBox2D(FIntPoint(0, 0), FIntPoint(16, 16)), Tiles, 1.f);
	ASSERT_EQ(Merged.Num(), 2);
	// Sorted by key, X first.
	EXPECT_EQ(Merged.GetEntries()[0].Key, FIntPoint(0, 0));
	EXPECT_EQ(Merged.GetEntries()[1].Key, FIntPoint(5, -3));
	// The same hash means the untouched far chunk was passed through as it was, not rebuilt with
	// the precision given to Merge.
	EXPECT_EQ(Merged.GetEntries()[1].Chunk.GetHash(), Old.GetEntries()[0].Chunk.GetHash());
	// Lookup by key works on the merged map directly, with no further sorting by the caller.
	ASSERT_NE(Merged.Find(FIntPoint(0, 0)), nullptr);
}

// Compares two ways of decoding the same packed tile: the whole-grid decoding in MakeState and
// DecodeHeight for single samples. Both read the quantised data, so the loss from packing does not
// matter and the results can be required to match exactly.
TEST(VoxelHeightSculptApplyTest, DecodedGridsHoldTheStoredHeightsScaled)
{
	struct FCase
	{
		const char* Name;
		float Precision;
		float HeightScale;
		float HeightOffset;
	};
	// Precisions giving codes of a few bits up to the widest, offsets and scales that round.
	const FCase Cases[] = {
		{"coarse", 4.f, 1.f, 0.f},
		{"fine", 0.001f, 1.f, 0.f},
		{"scaled and offset", 0.01f, 2.5f, -17.25f},
		{"lossless", 0.f, 0.3f, 1000.f},
	};
	for (const FCase& Case : Cases)
	{
		// Filled by hand, so MakeState is tested without a loader or a tree.
		FVoxelHeightSculptLoadedChunks Loaded;
		TArray<TRefCountPtr<const FVoxelSculptPackedHeights>> Tiles;
		for (int32 Tile = 0; Tile < 4; Tile++)
		{
			float Values[256];
			for (int32 Index = 0; Index < 256; Index++)
			{
				// Some void samples, and a tile of one value.
				Values[Index] = Index % 37 == 5 ? NAN : Tile == 3 ? 12.5f : 40.f * FMath::Sin(float(Index + 100 * Tile) * 0.37f) + 0.01f * float(Index * Tile);
			}
			const TSharedRef<FVoxelHeightNearChunk> Near = MakeShared<FVoxelHeightNearChunk>();
			Near->Tile.Heights = BuildPackedHeights(Values, FIntPoint(0, 0), 16, false, Case.Precision);
			ASSERT_TRUE(Near->Tile.Heights.IsValid()) << Case.Name;
			// Kept by tile number, so the check loop can decode the same packed object that
			// MakeState reads.
			Tiles.Add(Near->Tile.Heights);
			// Tiles 0 to 3 go to keys (0, 0), (1, 0), (0, 1) and (1, 1).
			Loaded.NearKeyToChunk.Add(FIntPoint(Tile % 2, Tile / 2), Near);
		}
		FVoxelHeightSculptApplyContext Context = MakeContext(false, 0.f);
		Context.HeightScale = Case.HeightScale;
		Context.HeightOffset = Case.HeightOffset;
		// One tile of margin with no chunk: previous heights.
		const TSharedRef<FVoxelHeightSculptApplyState> State = FVoxelHeightSculptApply::MakeState(Loaded, FIntPoint(0, 0), FIntPoint(3, 2), Context);
		for (int32 Tile = 0; Tile < 4; Tile++)
		{
			for (int32 Index = 0; Index < 256; Index++)
			{
				const float Value = DecodeHeight(*Tiles[Tile], Index);
				// Void stays void under any scale and offset. A decoded 12.5 with scale 2.5 and
				// offset -17.25 becomes 14.
				const float Expected = FMath::IsNaN(Value) ? Value : Value * Case.HeightScale + Case.HeightOffset;
				// Turns tile and index into a grid position: tile 3, index 20 is column 16 + 4,
				// row 16 + 1.
				const float Actual = State->Heights[State->GetIndex((Tile % 2) * 16 + Index % 16, (Tile / 2) * 16 + Index / 16)];
				// NaN never equals itself, so void samples need their own test. Other samples use
				// == on purpose, with no tolerance.
				ASSERT_TRUE(FMath::IsNaN(Expected) ? FMath::IsNaN(Actual) : Actual == Expected) << Case.Name << " tile " << Tile << " sample " << Index << ": " << Actual << " for " << Expected;
			}
		}
		for (int32 Index = 0; Index < 256; Index++)
		{
			// Columns 32 to 47 belong to tile (2, 0), which has no chunk. Its previous height of 0
			// must come through without scale or offset; in the last case, applying them would
			// give 1000.
			EXPECT_EQ(State->Heights[State->GetIndex(32 + Index % 16, Index / 16)], 0.f) << Case.Name;
		}
	}
}
