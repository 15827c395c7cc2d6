/*
 * Samples small height sculpts, built in memory, through the chunk loader and checks the heights,
 * surface types and load requests that come out. A sculpt is a tree: the root maps keys to far
 * chunks, which hold mid chunks, which hold near chunks, each level 16 times finer per axis than
 * the one above. MakeSculpt builds that tree from the leaves up, and Sample runs one Load over an
 * array prefilled with a previous height, so that a point left alone is told from one written.
 * Streaming tests swap the far chunks for bare hashes and drive a test loader by hand. The
 * remaining tests cover the stamp's defaults, stack lookup and runtime bounds, and the key and
 * tile arithmetic behind the lookups.
 */
#include "Query/QueryTestFixture.h"
#include "TestGameThread.h"
#include "Tasks/VoxelTaskContext.h"
#include "ChunkTrees/VoxelHeightChunkTree.h"
#include "Dependencies/VoxelDependency.h"
#include "Messages/VoxelMessage.h"
#include "Sculpt/Height/VoxelHeightSculptChunkLoader.h"
#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "World/VoxelWorld.h"
#include "Engine/World.h"
#include "Sculpt/SculptChunkLoaderTestUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <atomic>
#include <gtest/gtest.h>

namespace
{
	// Heights packed with 16 bits, step 1/16 from -1024: every multiple of 1/16 in range is exact.
	TRefCountPtr<const FVoxelSculptPackedHeights> PackHeights(TFunctionRef<float(int32 X, int32 Y)> Height, const bool bRelative = false)
	{
		FVoxelSculptPackedHeights* Packed = new FVoxelSculptPackedHeights();
		Packed->bRelative = bRelative;
		Packed->BitsPerValue = 16;
		// A code stands for Offset + Code * Step, so 10 is stored as (10 + 1024) * 16 = 16544. The
		// all-ones code is kept for void, which leaves 3071.875 as the highest height; the callers
		// have to stay in range, as nothing clamps here.
		Packed->Offset = -1024.f;
		Packed->Step = 1.f / 16.f;
		Packed->Mask = 0xFFFF;
		Packed->Codes.SetNumZeroed(FVoxelSculptPackedHeights::GetNumWords(16) + 1);
		// With 16 bits a value, each code fills a whole uint16 and the words can be written as a
		// plain array, row by row. Another BitsPerValue would need the codes shifted into place.
		uint16* Codes = reinterpret_cast<uint16*>(Packed->Codes.GetData());
		for (int32 Y = 0; Y < 16; Y++)
		{
			for (int32 X = 0; X < 16; X++)
			{
				const float Value = Height(X, Y);
				Codes[X + 16 * Y] = FMath::IsNaN(Value) ? 0xFFFF : uint16(FMath::RoundToInt32((Value + 1024.f) * 16.f));
			}
		}
		// The reference-counted pointer takes over the raw allocation; nothing else deletes it.
		return TRefCountPtr<const FVoxelSculptPackedHeights>(Packed);
	}

	template <typename ChunkType>
	TSharedRef<ChunkType> MakeChunk()
	{
		return FVoxelUtilities::MakeSharedStruct<ChunkType>(ChunkType::StaticStruct());
	}

	// A sculpt whose near samples are Height(global x, global y), in the near tiles of NearKeys,
	// with mid and far summaries set to Summary (in their own units).
	struct FSculpt
	{
		// The lists below hold the same pointers that are reachable from Root, so that a test can
		// hand single chunks to a loader. Near follows the order of NearKeys; Mid and Far follow
		// map iteration.
		FVoxelBulkPtr Root;
		TArray<FVoxelBulkPtr> Far;
		TArray<FVoxelBulkPtr> Mid;
		TArray<FVoxelBulkPtr> Near;
	};

	// Works upwards, since a parent stores pointers to finished children: near chunks are grouped
	// by mid key, mid chunks by far key, and the far chunks go into the root. Keys in NearKeys
	// have to be distinct, or one parent would get two children at the same index.
	FSculpt MakeSculpt(const TArray<FIntPoint>& NearKeys, TFunctionRef<float(int32 X, int32 Y)> Height, const float Summary, const bool bRelative = false)
	{
		FSculpt Sculpt;
		TMap<FIntPoint, TArray<FVoxelBulkPtrIndexedArray::FEntry>> MidChildren;
		for (const FIntPoint& Key : NearKeys)
		{
			const TSharedRef<FVoxelHeightNearChunk> Near = MakeChunk<FVoxelHeightNearChunk>();
			// Height is asked in global cells: in the tile with key -1, local 15 is cell -1, right
			// beside cell 0 of the next tile.
			Near->Tile.Heights = PackHeights([&](const int32 X, const int32 Y) { return Height(Key.X * 16 + X, Key.Y * 16 + Y); }, bRelative);
			const FVoxelBulkPtr Ptr = FVoxelBulkPtr::Create(Near);
			Sculpt.Near.Add(Ptr);
			// The shift picks the parent and the low four bits the place in it, for negative keys
			// as well. Near key (300, 0) goes to mid key (18, 0) at index 12, as 300 = 18 * 16 +
			// 12.
			MidChildren.FindOrAdd(FIntPoint(Key.X >> 4, Key.Y >> 4)).Add({Ptr, uint8((Key.Y & 15) * 16 + (Key.X & 15))});
		}
		TMap<FIntPoint, TArray<FVoxelBulkPtrIndexedArray::FEntry>> FarChildren;
		for (const auto& It : MidChildren)
		{
			const TSharedRef<FVoxelHeightMidChunk> Mid = MakeChunk<FVoxelHeightMidChunk>();
			Mid->Tile.Heights = PackHeights([&](int32, int32) { return Summary; }, bRelative);
			for (const FVoxelBulkPtrIndexedArray::FEntry& Entry : It.Value)
			{
				Mid->Children.Add(Entry.Child, Entry.Index);
			}
			// Rebuilt once after the last Add and before the chunk is wrapped in its bulk pointer,
			// from where on it is shared as const data.
			Mid->Children.Rebuild();
			const FVoxelBulkPtr Ptr = FVoxelBulkPtr::Create(Mid);
			Sculpt.Mid.Add(Ptr);
			// The same split one level up: mid key (18, 0) goes to far key (1, 0) at index 2.
			FarChildren.FindOrAdd(FIntPoint(It.Key.X >> 4, It.Key.Y >> 4)).Add({Ptr, uint8((It.Key.Y & 15) * 16 + (It.Key.X & 15))});
		}
		const TSharedRef<FVoxelSculptHeightData> Root = MakeChunk<FVoxelSculptHeightData>();
		for (const auto& It : FarChildren)
		{
			const TSharedRef<FVoxelHeightFarChunk> Far = MakeChunk<FVoxelHeightFarChunk>();
			Far->Tile.Heights = PackHeights([&](int32, int32) { return Summary; }, bRelative);
			for (const FVoxelBulkPtrIndexedArray::FEntry& Entry : It.Value)
			{
				Far->Children.Add(Entry.Child, Entry.Index);
			}
			Far->Children.Rebuild();
			const FVoxelBulkPtr Ptr = FVoxelBulkPtr::Create(Far);
			Sculpt.Far.Add(Ptr);
			Root->FarChunks.Add(It.Key, Ptr);
		}
		// The entries arrive in map order, so they are sorted before the root is looked into.
		Root->FarChunks.SortAndRebuild();
		Sculpt.Root = FVoxelBulkPtr::Create(Root);
		return Sculpt;
	}

	// The same root with its far chunks known only by hash.
	TSharedRef<FVoxelSculptHeightData> WithUnloadedFarChunks(const FSculpt& Sculpt)
	{
		const FVoxelSculptHeightData& Source = static_cast<const FVoxelSculptHeightData&>(*Sculpt.Root.GetValue());
		const TSharedRef<FVoxelSculptHeightData> Root = MakeChunk<FVoxelSculptHeightData>();
		for (const FVoxelHeightFarChunkMap::FEntry& Entry : Source.FarChunks)
		{
			// Keeping the original hash lets a loader that was given the original chunk answer a
			// request for this one. Only the far chunks are carried over; other fields of the root
			// keep their defaults.
			Root->FarChunks.Add(Entry.Key, FVoxelBulkPtr::CreateUnloaded(FVoxelHeightFarChunk::StaticStruct(), Entry.Chunk.GetHash()));
		}
		Root->FarChunks.SortAndRebuild();
		return Root;
	}

	struct FLoadArgs
	{
		EVoxelHeightBlendMode BlendMode = EVoxelHeightBlendMode::Override;
		bool bApplyOnVoid = false;
		// The finest level that may be read: 2 is near, 1 mid and 0 far.
		int32 Level = 2;
		// At 1 a world position equals a cell position, which keeps the expected values in the
		// tests easy to follow. The stamp's own default is 100.
		float ScaleXY = 1.f;
		FVoxelBulkHash RootHash;
	};
}

// Runs the loader directly on hand-made data, without a sculpt actor or stamp, so that each load
// argument can be varied alone.
class VoxelHeightSculptChunkLoader : public FQueryTest
{
protected:
	// Heights after one Load at the given world positions, starting from Previous.
	TArray<float> Sample(const FVoxelSculptHeightData& Data, const TSharedPtr<FVoxelBulkLoader>& Loader, FVoxelDependencyCollector& Collector,
		const TArray<FVector2d>& Points, const FLoadArgs& Args = {}, const float Previous = NAN)
	{
		// Kept in a member because the query is given a reference to the layers, which have to
		// stay alive while it is used.
		Layers = FVoxelLayers::Get(World);
		const FVoxelQuery Query(0, *Layers, *Table, Collector);
		TArray<float> Heights;
		// Load writes only where the sculpt has an answer, so an untouched entry still holds
		// Previous. Tests pass a value no sample can give, such as -7, to recognise those points;
		// the default NaN stands for void.
		Heights.Init(Previous, Points.Num());
		// The sparse query writes into Heights itself, which is how the result comes back. The
		// empty surface type array and the false leave surface types out.
		FVoxelHeightSparseQuery Sparse = FVoxelHeightSparseQuery::Create(Query, Heights, {}, nullptr, Positions2D(Points), false, {});
		FVoxelHeightSculptChunkLoader::Load(Data, Loader, Sparse, FVoxelHeightTransform(), EVoxelStampBehavior::AffectAll,
			Args.BlendMode, Args.ScaleXY, Args.bApplyOnVoid, Args.Level, Args.RootHash);
		return Heights;
	}
	TArray<float> Sample(const FSculpt& Sculpt, const TArray<FVector2d>& Points, const FLoadArgs& Args = {}, const float Previous = NAN)
	{
		// No loader is needed: every chunk made by MakeSculpt is already in memory.
		return Sample(static_cast<const FVoxelSculptHeightData&>(*Sculpt.Root.GetValue()), nullptr, FVoxelDependencyCollector::Null, Points, Args, Previous);
	}
};

TEST(VoxelHeightSculptStamp, DefaultsAndLevelsByLOD)
{
	const FVoxelHeightSculptStamp Stamp;
	EXPECT_EQ(Stamp.BlendMode, EVoxelHeightBlendMode::Override);
	EXPECT_EQ(Stamp.ScaleXY, 100.f);
	EXPECT_EQ(Stamp.TargetPrecision, 1.f);
	EXPECT_EQ(Stamp.NearMaxLOD, 3);
	EXPECT_EQ(Stamp.MidMaxLOD, 6);
	EXPECT_TRUE(Stamp.bStoreRelativeHeights);
	EXPECT_FALSE(Stamp.bIsInfinite);
	EXPECT_EQ(Stamp.HeightPaddingMultiplier, 0.1f);

	// Both limits are inclusive: near up to LOD 3, mid for 4 to 6, far from 7 on.
	const int32 Expected[] = {2, 2, 2, 2, 1, 1, 1, 0, 0, 0};
	for (int32 LOD = 0; LOD < 10; LOD++)
	{
		EXPECT_EQ(Stamp.GetLevel(LOD), Expected[LOD]) << LOD;
	}
}

TEST(VoxelHeightSculptChunkLoaderKeys, RangesReachOneKeyPastTheLastSample)
{
	struct FCase
	{
		int32 Lo, Hi;
		int32 Min[3], Max[3]; // far, mid, near
	};
	// Lo and Hi are cells. A key spans 4096, 256 or 16 cells for far, mid and near; Min is Lo
	// divided by that and rounded down, Max the same for Hi plus one. For Hi = 100 the near key is
	// 6, so Max is 7; for Lo = -4097 the keys are -2, -17 and -257, where rounding towards zero
	// would give -1, -16 and -256.
	const FCase Cases[] = {
		{0, 100, {0, 0, 0}, {1, 1, 7}},
		{0, 15, {0, 0, 0}, {1, 1, 1}},
		{-1, 1, {-1, -1, -1}, {1, 1, 1}},
		{-4097, -4096, {-2, -17, -257}, {0, -15, -255}},
		{4095, 4096, {0, 15, 255}, {2, 17, 257}},
	};
	for (const FCase& Case : Cases)
	{
		int32 Min[3];
		int32 Max[3];
		FVoxelHeightSculptChunkLoader::GetKeyRanges(Case.Lo, Case.Hi, Min, Max);
		for (int32 Level = 0; Level < 3; Level++)
		{
			EXPECT_EQ(Min[Level], Case.Min[Level]) << Case.Lo << " " << Case.Hi << " level " << Level;
			EXPECT_EQ(Max[Level], Case.Max[Level]) << Case.Lo << " " << Case.Hi << " level " << Level;
		}
	}
}

TEST(VoxelHeightChunkTreeIterator, CornersFlagsAndCachedLookups)
{
	// Only the addresses are compared, so the values are never set or read. Chunk (1, 1) stays out
	// of the tree to give a null entry in the corner case.
	int32 Tiles[4];
	FVoxelHeightChunkTree Tree;
	Tree.SetChunk(0, 0, &Tiles[0]);
	Tree.SetChunk(1, 0, &Tiles[1]);
	Tree.SetChunk(0, 1, &Tiles[2]);

	struct FCase
	{
		double X, Y;
		uint8 Flags;
		TArray<const void*> Tiles;
	};
	using It = FVoxelHeightChunkTreeIterator;
	// Fractional means that the next cell is needed too, Crosses that this next cell lies in
	// another tile. X = 3.5 uses cells 3 and 4 of one tile; 15.25 uses 15 and 16, so two tiles are
	// listed; crossing on both axes lists four, in the order own, next X, next Y, both. X = -0.5
	// has cell -1 and fraction 0.5, and starts in a tile that does not exist.
	const TArray<FCase> Cases = {
		{3, 4, 0, {&Tiles[0]}},
		{3.5, 4, It::FractionalX, {&Tiles[0]}},
		{15.25, 4, It::FractionalX | It::CrossesX, {&Tiles[0], &Tiles[1]}},
		{3, 15.5, It::FractionalY | It::CrossesY, {&Tiles[0], &Tiles[2]}},
		{15.5, 15.5, It::FractionalX | It::FractionalY | It::CrossesX | It::CrossesY, {&Tiles[0], &Tiles[1], &Tiles[2], nullptr}},
		{-0.5, 2, It::FractionalX | It::CrossesX, {nullptr, &Tiles[0]}},
	};
	TArray<double> X;
	TArray<double> Y;
	for (const FCase& Case : Cases)
	{
		X.Add(Case.X);
		Y.Add(Case.Y);
	}
	FVoxelHeightChunkTreeIterator Iterator;
	Iterator.Build(Tree, X, Y);
	ASSERT_EQ(Iterator.Num(), Cases.Num());
	// Tiles is one flat list over all points, each taking as many entries as its flags say. The
	// count is therefore asserted: a wrong one would shift the entries of every later point.
	int32 Tile = 0;
	for (int32 Index = 0; Index < Cases.Num(); Index++)
	{
		const FCase& Case = Cases[Index];
		EXPECT_EQ(Iterator.Flags[Index], Case.Flags) << Index;
		EXPECT_EQ(Iterator.CellX[Index], FMath::FloorToInt32(Case.X)) << Index;
		EXPECT_FLOAT_EQ(Iterator.FracX[Index], float(Case.X - FMath::FloorToDouble(Case.X))) << Index;
		ASSERT_EQ(It::GetNumTiles(Iterator.Flags[Index]), Case.Tiles.Num()) << Index;
		for (const void* Expected : Case.Tiles)
		{
			EXPECT_EQ(Iterator.Tiles[Tile++], Expected) << Index;
		}
	}

	// Points within one tile look it up once.
	const int64 Before = Tree.GetNumLookups();
	// The counter runs on over the tree's lifetime, so only the difference counts. All five points
	// are whole cells of tile (0, 0) and share a single lookup.
	Iterator.Build(Tree, TArray<double>{1, 2, 3, 4, 5}, TArray<double>{1, 1, 2, 2, 3});
	EXPECT_EQ(Tree.GetNumLookups() - Before, 1);
}

TEST_F(VoxelHeightSculptChunkLoader, LoadedNearChunksInterpolateBilinearly)
{
	// The modulo term changes from cell to cell without being smooth, so a swapped or shifted
	// corner gives a visibly different height. All values are multiples of 0.5, which the packing
	// keeps exactly.
	const auto Height = [](const int32 X, const int32 Y) { return float(X) * 0.5f + float(Y) * 2.f + float((X * Y) % 5); };
	// Four tiles, so that each upper corner used below exists; even (30, 30) stays clear of the
	// outer edge at cell 31.
	const FSculpt Sculpt = MakeSculpt({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, Height, 0.f);
	const auto Bilinear = [&](const double X, const double Y)
	{
		const int32 X0 = FMath::FloorToInt32(X);
		const int32 Y0 = FMath::FloorToInt32(Y);
		const float FX = float(X - X0);
		const float FY = float(Y - Y0);
		return FMath::Lerp(FMath::Lerp(Height(X0, Y0), Height(X0 + 1, Y0), FX), FMath::Lerp(Height(X0, Y0 + 1), Height(X0 + 1, Y0 + 1), FX), FY);
	};
	// Covers whole cells, a fraction on one axis and on both, and interpolation across the tile
	// border in X, in Y and at the corner where all four tiles meet.
	const TArray<FVector2d> Few = {{3, 4}, {3.25, 4}, {3, 4.75}, {7.5, 9.25}, {15.5, 3}, {2, 15.5}, {15.25, 15.75}, {30, 30}};
	// Enough points for the tiles to be decoded once up front: the same values.
	TArray<FVector2d> Many;
	for (int32 Copy = 0; Copy < 32; Copy++)
	{
		Many.Append(Few);
	}
	for (const TArray<FVector2d>* Points : TArray<const TArray<FVector2d>*>{&Few, &Many})
	{
		const TArray<float> Heights = Sample(Sculpt, *Points);
		for (int32 Index = 0; Index < Points->Num(); Index++)
		{
			const FVector2d& Point = (*Points)[Index];
			EXPECT_NEAR(Heights[Index], Bilinear(Point.X, Point.Y), 1e-4f) << Point.X << " " << Point.Y << " of " << Points->Num();
		}
	}
}

// Compares one query over a dense grid with a separate query for each of its points. Both ways
// have to agree bit for bit, including which points are left alone.
TEST_F(VoxelHeightSculptChunkLoader, ManyPointsGiveTheHeightsOfOnePointAtATime)
{
	// Some void samples, so that void corners are read on both paths.
	const auto Height = [](const int32 X, const int32 Y)
	{
		return (X * 7 + Y * 3) % 11 == 0 ? NAN : float(X) * 0.75f - float(Y) * 1.5f + float((X * Y) % 7) * 0.25f;
	};
	struct FCase
	{
		const char* Name;
		TArray<FIntPoint> NearKeys;
		bool bRelative = false;
		float ScaleXY = 1.f;
		float Previous = NAN;
	};
	// Three by three tiles without the middle one, so that points meet a missing tile from all
	// sides.
	const TArray<FIntPoint> Holed = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
	const TArray<FCase> Cases = {
		{"a block with a missing tile", Holed},
		{"negative keys", {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}}},
		{"relative tiles over a previous height", Holed, true, 1.f, 5.f},
		{"scaled", Holed, false, 2.5f, -3.f},
		{"scattered tiles", {{0, 0}, {2, 2}, {-2, 1}}},
	};
	for (const FCase& Case : Cases)
	{
		const FSculpt Sculpt = MakeSculpt(Case.NearKeys, Height, 0.f, Case.bRelative);
		FLoadArgs Args;
		Args.ScaleXY = Case.ScaleXY;
		// Over the tiles and half a tile around them: integers, quarters and thirds of cells, tile
		// edges, and points beyond every tile.
		FIntPoint MinKey = Case.NearKeys[0];
		FIntPoint MaxKey = Case.NearKeys[0];
		for (const FIntPoint& Key : Case.NearKeys)
		{
			MinKey = MinKey.ComponentMin(Key);
			MaxKey = MaxKey.ComponentMax(Key);
		}
		TArray<FVector2d> Points;
		// Y counts quarters of a cell in steps of 3 and X counts thirds, both starting 8 cells
		// before the first tile. For tiles 0 to 2, Y runs from -32 to 224, which is cell -8 to 56.
		// The scale turns cells into world positions, which the load has to undo.
		for (int32 Y = (MinKey.Y * 16 - 8) * 4; Y <= ((MaxKey.Y + 1) * 16 + 8) * 4; Y += 3)
		{
			for (int32 X = (MinKey.X * 16 - 8) * 3; X <= ((MaxKey.X + 1) * 16 + 8) * 3; X++)
			{
				Points.Add(FVector2d(X / 3.0, Y / 4.0) * Case.ScaleXY);
			}
		}
		// Guards the premise of the test: with too few points for the number of tiles, the large
		// query might not take the path that decodes tiles up front, and the two results would
		// agree trivially.
		ASSERT_GE(Points.Num(), 32 * Case.NearKeys.Num());
		const TArray<float> Many = Sample(Sculpt, Points, Args, Case.Previous);
		// Counts points that received a height, since two queries that both wrote nothing would
		// also agree.
		int32 NumWritten = 0;
		for (int32 Index = 0; Index < Points.Num(); Index++)
		{
			const float One = Sample(Sculpt, {Points[Index]}, Args, Case.Previous)[0];
			// NaN never equals itself, so void results are matched separately. Other heights are
			// compared without tolerance.
			const bool bSame = FMath::IsNaN(One) ? FMath::IsNaN(Many[Index]) : One == Many[Index];
			ASSERT_TRUE(bSame) << Case.Name << ": " << Points[Index].X << " " << Points[Index].Y << " gives " << Many[Index] << " for " << One;
			NumWritten += FMath::IsNaN(One) || One == Case.Previous ? 0 : 1;
		}
		// At least a tile's worth of points lands on heights.
		EXPECT_GT(NumWritten, 256) << Case.Name;
	}
}

TEST_F(VoxelHeightSculptChunkLoader, AnUpperCornerInAMissingTileIsNotWritten)
{
	const FSculpt Sculpt = MakeSculpt({{0, 0}}, [](int32, int32) { return 10.f; }, 0.f);
	// (15, 3) is a whole cell and needs no neighbour; (15.5, 3) and (3, 15.5) need cell 16, which
	// lies in a missing tile, so they keep -7. (14.5, 14.5) reaches only up to cell 15 and is
	// written.
	const TArray<float> Heights = Sample(Sculpt, {{15, 3}, {15.5, 3}, {3, 15.5}, {14.5, 14.5}}, {}, -7.f);
	EXPECT_EQ(Heights[0], 10.f);
	EXPECT_EQ(Heights[1], -7.f);
	EXPECT_EQ(Heights[2], -7.f);
	EXPECT_EQ(Heights[3], 10.f);
}

TEST_F(VoxelHeightSculptChunkLoader, BlendModesAndVoid)
{
	// Sample 0 is void; the rest 10, stored relative in the second sculpt.
	const auto Height = [](const int32 X, const int32 Y) { return X == 0 && Y == 0 ? NAN : 10.f; };
	const FSculpt Absolute = MakeSculpt({{0, 0}}, Height, 0.f);
	const FSculpt Relative = MakeSculpt({{0, 0}}, Height, 0.f, true);

	struct FCase
	{
		const FSculpt* Sculpt;
		EVoxelHeightBlendMode Mode;
		bool bApplyOnVoid;
		float Previous;
		float Expected;
	};
	const float Void = NAN;
	// A relative sample is added to the previous height before the blend: 5 + 10 = 15 for
	// Override, while Min then keeps 5. Over void there is nothing to add to, so 10 stands alone.
	// Max leaves void as it is unless bApplyOnVoid is set; Override writes over void without it.
	const FCase Cases[] = {
		{&Absolute, EVoxelHeightBlendMode::Override, false, 30.f, 10.f},
		{&Absolute, EVoxelHeightBlendMode::Max, false, 30.f, 30.f},
		{&Absolute, EVoxelHeightBlendMode::Max, false, 3.f, 10.f},
		{&Absolute, EVoxelHeightBlendMode::Min, false, 3.f, 3.f},
		{&Absolute, EVoxelHeightBlendMode::Max, false, Void, Void},
		{&Absolute, EVoxelHeightBlendMode::Max, true, Void, 10.f},
		{&Relative, EVoxelHeightBlendMode::Override, false, 5.f, 15.f},
		{&Relative, EVoxelHeightBlendMode::Override, false, Void, 10.f},
		{&Relative, EVoxelHeightBlendMode::Max, false, Void, Void},
		{&Relative, EVoxelHeightBlendMode::Max, true, Void, 10.f},
		{&Relative, EVoxelHeightBlendMode::Min, false, 5.f, 5.f},
	};
	for (const FCase& Case : Cases)
	{
		FLoadArgs Args;
		Args.BlendMode = Case.Mode;
		Args.bApplyOnVoid = Case.bApplyOnVoid;
		// (0, 0) is the void sample; (0.5, 0) interpolates with it.
		const TArray<float> Heights = Sample(*Case.Sculpt, {{2, 2}, {0, 0}, {0.5, 0}}, Args, Case.Previous);
		if (FMath::IsNaN(Case.Expected))
		{
			EXPECT_TRUE(FMath::IsNaN(Heights[0])) << int32(Case.Mode) << " " << Case.Previous;
		}
		else
		{
			EXPECT_EQ(Heights[0], Case.Expected) << int32(Case.Mode) << " " << Case.Previous;
		}
		// Neither point may be written in any mode: a single void corner is enough to void the
		// interpolated value at (0.5, 0).
		for (const int32 Index : {1, 2})
		{
			EXPECT_TRUE(FMath::IsNaN(Heights[Index]) ? FMath::IsNaN(Case.Previous) : Heights[Index] == Case.Previous) << "void sample changed the output";
		}
	}
}

TEST_F(VoxelHeightSculptChunkLoader, CoarseLevelsReadTheirSummaries)
{
	// Near samples are 1 and summaries 2, so a read from the wrong level shows up in the result.
	const FSculpt Sculpt = MakeSculpt({{0, 0}}, [](int32, int32) { return 1.f; }, 2.f);
	FLoadArgs Mid;
	Mid.Level = 1;
	FLoadArgs Far;
	Far.Level = 0;
	// Summaries are in units of their cell size: 16 and 256.
	// Far sample 0 sits at cell 128: nearer the origin its lower corner is in the far tile before.
	EXPECT_EQ(Sample(Sculpt, {{200, 200}}, Mid)[0], 32.f);
	// 2 * 256 = 512. Cell 200 lies between far samples 0 and 1, at cells 128 and 384, both in the
	// one far tile.
	EXPECT_EQ(Sample(Sculpt, {{200, 200}}, Far)[0], 512.f);
	// (40 - 128) / 256 is about -0.34, so the lower corner is sample -1 of a far tile that does
	// not exist, and the point stays void.
	EXPECT_TRUE(FMath::IsNaN(Sample(Sculpt, {{40, 40}}, Far)[0]));
}

// Follows a sculpt through streaming: the first query finds nothing, asks for the far chunks and
// registers a dependency; their arrival invalidates it, and the next query reads them while asking
// for finer ones.
TEST_F(VoxelHeightSculptChunkLoader, AnUnloadedSculptRequestsItsFarChunksAndStreamsIn)
{
	// Near key 300 starts at cell 4800, past the 4096 cells of the first far chunk, so the sculpt
	// gets two of them.
	const FSculpt Sculpt = MakeSculpt({{0, 0}, {300, 0}}, [](int32, int32) { return 1.f; }, 2.f);
	ASSERT_EQ(Sculpt.Far.Num(), 2);
	const TSharedRef<FVoxelSculptHeightData> Root = WithUnloadedFarChunks(Sculpt);
	const TSharedRef<FSculptTestChunkLoader> Loader = MakeShared<FSculptTestChunkLoader>();
	for (const FVoxelBulkPtr& Far : Sculpt.Far)
	{
		Loader->Store(Far);
	}

	FVoxelDependencyCollector Collector(TEXT("Test"));
	// Atomic because the invalidation callback may run on another thread than the loop that polls
	// it.
	std::atomic<bool> bInvalidated{false};
	const TArray<FVector2d> Points = {{200, 200}, {4900, 200}};
	const TArray<float> First = Sample(*Root, Loader, Collector, Points, {}, -1.f);
	EXPECT_EQ(First[0], -1.f);
	EXPECT_EQ(First[1], -1.f);
	// One dependency covers both missing chunks, while each chunk gets a request of its own.
	EXPECT_EQ(Collector.NumDependencies(), 1);
	ASSERT_EQ(Loader->Hints.Num(), 2);
	for (const TSharedPtr<FVoxelBulkHintData>& Hint : Loader->Hints)
	{
		ASSERT_TRUE(Hint);
		EXPECT_EQ(Hint->GetStruct(), FVoxelHeightFarChunkHint::StaticStruct());
	}
	// Finalized before the loads complete, so that the callback is in place when the chunks
	// arrive. The tracker is held in a local for the rest of the test.
	const TSharedRef<FVoxelDependencyTracker> Tracker = Collector.Finalize(nullptr, [&](const FVoxelInvalidationToken&) { bInvalidated = true; });

	Loader->CompleteAll();
	EXPECT_TRUE(FTestGameThread::PumpUntil([&] { FVoxelTaskContext::FlushGameThreadTasks(); return bInvalidated.load(); }));

	// The far chunks are in: the next query samples them and asks for their mid children.
	FVoxelDependencyCollector Next(TEXT("Test"));
	const TArray<float> Second = Sample(*Root, Loader, Next, Points, {}, -1.f);
	// The load asks for near heights, but until finer chunks are in, the far summary stands in for
	// them: 2 * 256 = 512.
	EXPECT_EQ(Second[0], 512.f);
	EXPECT_EQ(Second[1], 512.f);
	// The first two hints are the far requests from before, so the check below starts at index 2.
	ASSERT_GT(Loader->Hints.Num(), 2);
	for (int32 Index = 2; Index < Loader->Hints.Num(); Index++)
	{
		EXPECT_EQ(Loader->Hints[Index]->GetStruct(), FVoxelHeightMidChunkHint::StaticStruct());
	}
}

TEST_F(VoxelHeightSculptChunkLoader, AboveMidMaxLODOnlyFarChunksAreRead)
{
	const FSculpt Sculpt = MakeSculpt({{0, 0}}, [](int32, int32) { return 1.f; }, 2.f);
	const FVoxelHeightSculptStamp Stamp;
	const TSharedRef<FSculptTestChunkLoader> Loader = MakeShared<FSculptTestChunkLoader>();
	FLoadArgs Args;
	// One LOD past the mid limit is level 0, the far chunks.
	Args.Level = Stamp.GetLevel(Stamp.MidMaxLOD + 1);
	// Mid and near chunks known only by hash are never asked for at the far level.
	const FVoxelSculptHeightData& Data = static_cast<const FVoxelSculptHeightData&>(*Sculpt.Root.GetValue());
	EXPECT_EQ(Sample(Data, Loader, FVoxelDependencyCollector::Null, {{200, 200}}, Args)[0], 512.f);
	EXPECT_EQ(Loader->Hints.Num(), 0);
}

// A chunk that the loader cannot supply must settle as absent: one request, one message, and no
// dependency afterwards that would keep the world recomputing.
TEST_F(VoxelHeightSculptChunkLoader, AChunkLoadedWithoutDataIsAbsentAndAskedOnce)
{
	const FSculpt Sculpt = MakeSculpt({{0, 0}}, [](int32, int32) { return 1.f; }, 2.f);
	const TSharedRef<FVoxelSculptHeightData> Root = WithUnloadedFarChunks(Sculpt);
	// The loader knows nothing.
	const TSharedRef<FSculptTestChunkLoader> Loader = MakeShared<FSculptTestChunkLoader>();

	int32 NumMessages = 0;
	// Receives the messages sent while it is in scope, so they can be counted.
	FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>&) { NumMessages++; });

	FLoadArgs Args;
	Args.RootHash = Sculpt.Root.GetHash();
	FVoxelDependencyCollector First(TEXT("Test"));
	Sample(*Root, Loader, First, {{40, 40}}, Args, -1.f);
	EXPECT_EQ(Loader->Hints.Num(), 1);
	Loader->CompleteAll();
	// A request that finds no data still ends with the chunk marked as loaded, which is what tells
	// the later passes not to ask again.
	EXPECT_TRUE(FTestGameThread::PumpUntil([&] { FVoxelTaskContext::FlushGameThreadTasks(); return static_cast<const FVoxelSculptHeightData&>(*Root).FarChunks.GetEntries()[0].Chunk.IsLoaded(); }));

	// Several passes, as a repeated request or message might not show in the first one.
	for (int32 Pass = 0; Pass < 3; Pass++)
	{
		FVoxelDependencyCollector Collector(TEXT("Test"));
		EXPECT_EQ(Sample(*Root, Loader, Collector, {{40, 40}}, Args, -1.f)[0], -1.f);
		// Neither asked again nor tracked: nothing would make the world compute again.
		EXPECT_EQ(Collector.NumDependencies(), 0) << Pass;
	}
	EXPECT_EQ(Loader->Hints.Num(), 1);
	EXPECT_EQ(NumMessages, 1);
}

TEST_F(VoxelHeightSculptChunkLoader, FindStackLayerPrefersTheOverrideThenTheFirstWorld)
{
	int32 NumMessages = 0;
	FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>&) { NumMessages++; });

	FVoxelHeightSculptStamp Stamp;
	Stamp.Layer = nullptr;
	// Each failed lookup sends one message and each successful one none; the running count checks
	// both.
	EXPECT_FALSE(Stamp.FindStackLayer(World).IsSet());
	EXPECT_EQ(NumMessages, 1);

	// Height and Stack come from the fixture. The layer is now set, but there is neither an
	// override nor a voxel world to take a stack from, so the lookup still fails.
	Stamp.Layer = Height;
	EXPECT_FALSE(Stamp.FindStackLayer(World).IsSet());
	EXPECT_EQ(NumMessages, 2);

	UVoxelLayerStack* Other = NewStack({New<UVoxelHeightLayer>()}, {});
	AVoxelWorld* First = World->SpawnActor<AVoxelWorld>();
	AVoxelWorld* Second = World->SpawnActor<AVoxelWorld>();
	// The first world's stack lacks the layer and has to be passed over. The second and third both
	// hold it, and the earlier of them is expected.
	First->LayerStack = Other;
	Second->LayerStack = Stack;
	AVoxelWorld* Third = World->SpawnActor<AVoxelWorld>();
	Third->LayerStack = NewStack({Height}, {});
	const TOptional<FVoxelWeakStackLayer> Found = Stamp.FindStackLayer(World);
	ASSERT_TRUE(Found.IsSet());
	EXPECT_EQ(*Found, FVoxelWeakStackLayer::Make(Stack, Height));
	EXPECT_EQ(NumMessages, 2);

	// An override without the layer fails although a world would match.
	Stamp.StackOverride = Other;
	EXPECT_FALSE(Stamp.FindStackLayer(World).IsSet());
	EXPECT_EQ(NumMessages, 3);
	Stamp.StackOverride = Third->LayerStack;
	// With the third world's stack as override the answer changes, although the second world still
	// comes first in the search.
	EXPECT_EQ(*Stamp.FindStackLayer(World), FVoxelWeakStackLayer::Make(Third->LayerStack, Height));
}

TEST(VoxelHeightSculptStampRuntime, EmptySculptsBoundsAndSameData)
{
	const TSharedRef<FVoxelSculptHeightData> EmptyData = MakeChunk<FVoxelSculptHeightData>();
	const FVoxelBulkPtr Empty = FVoxelBulkPtr::Create(EmptyData);
	const TSharedRef<FVoxelSculptHeightData> Data = MakeChunk<FVoxelSculptHeightData>();
	// X and Y are in cells, Z is a height. Only X and Y are scaled by the stamp's 100 below: 32
	// becomes 3200 and -16 becomes -1600, while -1 and 4 stay.
	Data->Bounds = FVoxelBox(FVector(0, -16, -1), FVector(32, 16, 4));
	const FVoxelBulkPtr Root = FVoxelBulkPtr::Create(Data);
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("VoxelSculptHeight"));

	FVoxelHeightSculptStamp Finite;
	FVoxelHeightSculptStamp Infinite;
	Infinite.bIsInfinite = true;
	FVoxelHeightSculptStampRuntime Runtime;

	// An empty finite sculpt takes no part; an empty infinite one has a unit box.
	Runtime.Stamp = &Finite;
	EXPECT_FALSE(Runtime.InitializeFrom({}, Dependency, nullptr, Empty));
	Runtime.Stamp = &Infinite;
	EXPECT_TRUE(Runtime.InitializeFrom({}, Dependency, nullptr, Empty));
	EXPECT_EQ(Runtime.GetLocalBounds(), FVoxelBox(FVector(0, 0, 0), FVector(1, 1, 1)));

	Runtime.Stamp = &Finite;
	ASSERT_TRUE(Runtime.InitializeFrom({}, Dependency, nullptr, Root));
	EXPECT_EQ(Runtime.GetLocalBounds(), FVoxelBox(FVector(0, -1600, -1), FVector(3200, 1600, 4)));
	EXPECT_EQ(Runtime.RootHash, Root.GetHash());

	// Precision only matters to later edits; the levels change what is sampled.
	FVoxelHeightSculptStamp Coarser = Finite;
	Coarser.TargetPrecision = 4.f;
	FVoxelHeightSculptStampRuntime Other;
	Other.Stamp = &Coarser;
	ASSERT_TRUE(Other.InitializeFrom({}, Dependency, nullptr, Root));
	TArray<FVoxelBox> Changed;
	EXPECT_TRUE(Runtime.IsSameData(Other, Changed));
	EXPECT_EQ(Changed.Num(), 0);
	// Other points at Coarser, so this change is seen without initializing it again.
	Coarser.NearMaxLOD = 2;
	EXPECT_FALSE(Runtime.IsSameData(Other, Changed));
}

// Loads a tile that has surface types but no heights, and checks how its coverage mixes them with
// the type already there.
TEST_F(VoxelHeightSculptChunkLoader, PaintedSurfaceTypesBlendByCoverage)
{
	const FVoxelSurfaceType Grass = FVoxelSurfaceType::FromRawValue(2);
	const FVoxelSurfaceType Rock = FVoxelSurfaceType::FromRawValue(4);
	float Coverage[256];
	FVoxelSurfaceTypeBlend Blends[256];
	for (int32 Index = 0; Index < 256; Index++)
	{
		// Columns 0 to 7 are fully covered and 8 to 15 not at all. Rock is given for every sample,
		// so coverage alone decides where it appears.
		Coverage[Index] = (Index % 16) < 8 ? 1.f : 0.f;
		Blends[Index] = FVoxelSurfaceTypeBlend::FromType(Rock);
	}
	const TSharedRef<FVoxelHeightNearChunk> Near = MakeChunk<FVoxelHeightNearChunk>();
	Near->Tile.SurfaceTypes = FVoxelSculptHeightUtilities::BuildSurfaceTile(Coverage, Blends, FIntPoint(0, 0), 16);
	ASSERT_TRUE(Near->Tile.SurfaceTypes.IsValid());
	const TSharedRef<FVoxelHeightMidChunk> Mid = MakeChunk<FVoxelHeightMidChunk>();
	// Index 0 is near tile (0, 0) within its mid chunk. The mid and far chunks get no tiles of
	// their own, so only the near tile can supply an answer.
	Mid->Children.Add(FVoxelBulkPtr::Create(Near), 0);
	Mid->Children.Rebuild();
	const TSharedRef<FVoxelHeightFarChunk> Far = MakeChunk<FVoxelHeightFarChunk>();
	Far->Children.Add(FVoxelBulkPtr::Create(Mid), 0);
	Far->Children.Rebuild();
	const TSharedRef<FVoxelSculptHeightData> Root = MakeChunk<FVoxelSculptHeightData>();
	Root->FarChunks.Add(FIntPoint(0, 0), FVoxelBulkPtr::Create(Far));
	Root->FarChunks.SortAndRebuild();

	Layers = FVoxelLayers::Get(World);
	const FVoxelQuery Query(0, *Layers, *Table, FVoxelDependencyCollector::Null);
	TArray<float> Heights = {1.f, 1.f, 1.f};
	TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
	SurfaceTypes.Init(FVoxelSurfaceTypeBlend::FromType(Grass), 3);
	// Called without the Sample helper, which leaves surface types out. X = 2 is in the covered
	// half, 12 in the uncovered one, and 7.5 midway between column 7 with coverage 1 and column 8
	// with 0.
	const FVoxelHeightSparseQuery Sparse = FVoxelHeightSparseQuery::Create(Query, Heights, SurfaceTypes, nullptr, Positions2D({{2, 2}, {12, 2}, {7.5, 2}}), true, {});
	FVoxelHeightSculptChunkLoader::Load(*Root, nullptr, Sparse, FVoxelHeightTransform(), EVoxelStampBehavior::AffectAll,
		EVoxelHeightBlendMode::Override, 1.f, false, 2, FVoxelBulkHash());

	EXPECT_EQ(SurfaceTypes[0].GetTopLayer().Type, Rock);
	// Exactly one layer: zero coverage must not add Rock with no weight.
	ASSERT_EQ(SurfaceTypes[1].Num(), 1);
	EXPECT_EQ(SurfaceTypes[1].GetTopLayer().Type, Grass);
	// Half covered: both, the heights left alone (the tile has none).
	EXPECT_EQ(SurfaceTypes[2].Num(), 2);
	EXPECT_EQ(Heights[2], 1.f);
}
