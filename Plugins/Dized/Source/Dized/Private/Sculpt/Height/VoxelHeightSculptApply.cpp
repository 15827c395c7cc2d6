/*
 * Applies one sculpt edit to a chunked height map and produces a new root, leaving the old one
 * unchanged. Chunks form a tree in which a far chunk holds up to 256 mid chunks, a mid chunk up to
 * 256 near chunks, and a near chunk one tile of 16 by 16 samples. Run drives the steps in order:
 * LoadChunks brings the affected part of the tree into memory, MakeState unpacks its tiles into
 * flat sample grids, ApplyModifier lets the modifier edit them, and Build packs the result and
 * calls Merge to rebuild the touched chunks. The outermost ring of tiles in the range is context
 * only and is never rewritten. A chunk that fails to load cancels the whole edit.
 */
#include "Sculpt/Height/VoxelHeightSculptApply.h"
#include "Sculpt/Height/VoxelHeightSculptPreviousChunkCache.h"
#include "Sculpt/Height/VoxelSculptHeightDiff.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Tasks/VoxelParallelFor.h"
#include "Messages/VoxelMessage.h"
#include "PinTypes/VoxelPinType.h"

#include <mutex>

namespace
{
	using namespace FVoxelSculptHeightUtilities;

	// The arithmetic shift rounds towards minus infinity, which negative keys need: -1 gives -1,
	// where -1 / 16 would give 0 and pick the wrong parent.
	int32 FloorDiv16(const int32 Value)
	{
		return Value >> 4;
	}
	// Used for exclusive upper bounds: 16 gives 1, 17 gives 2 and -1 gives 0. The sum is made in
	// 64 bits so that values close to the int32 maximum do not overflow.
	int32 CeilDiv16(const int32 Value)
	{
		return int32((int64(Value) + 15) >> 4);
	}

	// What the continuations of one LoadChunks share.
	struct FLoadJob
	{
		// Guards Loaded, which continuations on several background threads write to. The range
		// fields need no lock because LoadChunks fills them before it starts the first load.
		std::mutex Mutex;
		TSharedRef<FVoxelHeightSculptLoadedChunks> Loaded = MakeShared<FVoxelHeightSculptLoadedChunks>();
		TSharedRef<FVoxelBulkLoader> Loader;
		FVoxelBulkHash RootHash;
		FIntPoint RangeMin;
		FIntPoint RangeMax;
		FIntPoint MidMin;
		FIntPoint MidMax;

		explicit FLoadJob(const TSharedRef<FVoxelBulkLoader>& Loader)
			: Loader(Loader)
		{
		}

		// False for a chunk whose bytes were missing or corrupt: the edit must not treat it as absent.
		bool Record(const FVoxelBulkPtr& Ptr, const TSharedRef<FVoxelBulkData>& Value)
		{
			// The lock is released on return. LoadNear takes the same mutex again afterwards, and
			// std::mutex is not recursive, so the two scopes must not be nested.
			std::lock_guard Lock(Mutex);
			if (Value->HasLoadFailed())
			{
				Loaded->NumFailedChunks++;
				return false;
			}
			Loaded->Chunks.Add(Ptr);
			return true;
		}
	};

	// Half-open test: Min is inside, Max is outside.
	bool InRange(const FIntPoint& Key, const FIntPoint& Min, const FIntPoint& Max)
	{
		return Min.X <= Key.X && Key.X < Max.X && Min.Y <= Key.Y && Key.Y < Max.Y;
	}

	// Loads one near chunk and, when its key is in the requested range, files it under that key
	// for MakeState. Siblings outside the range are only recorded as loaded.
	FVoxelFuture LoadNear(const TSharedRef<FLoadJob>& Job, const FVoxelBulkPtr& Ptr, const FIntPoint& FarKey, const FIntPoint& MidKey, const FIntPoint& NearKey)
	{
		const TSharedRef<FVoxelHeightNearChunkHint> Hint = MakeShared<FVoxelHeightNearChunkHint>();
		Hint->RootHash = Job->RootHash;
		Hint->FarKey = FarKey;
		// The hint holds each key relative to its parent. Keeping the low four bits also works for
		// negative keys: 35 gives 3 and -1 gives 15.
		Hint->MidKey = FIntPoint(MidKey.X & 15, MidKey.Y & 15);
		Hint->NearKey = FIntPoint(NearKey.X & 15, NearKey.Y & 15);

		FVoxelPromise Promise;
		// The capture is by value because the continuation can run after this function has
		// returned and its reference parameters are gone.
		Ptr.LoadAsync(*Job->Loader, Hint).Then(EVoxelTaskThread::Background, [=](const TSharedRef<FVoxelBulkData>& Value)
		{
			if (Job->Record(Ptr, Value) && InRange(NearKey, Job->RangeMin, Job->RangeMax))
			{
				std::lock_guard Lock(Job->Mutex);
				Job->Loaded->NearKeyToChunk.Add(NearKey, StaticCastSharedRef<const FVoxelHeightNearChunk>(Value));
			}
			// Set on failure too. The parent waits for all its children, so a promise left unset
			// would stall the whole load; failures are reported through NumFailedChunks instead.
			Promise.Set();
		});
		return Promise.GetFuture();
	}

	FVoxelFuture LoadMid(const TSharedRef<FLoadJob>& Job, const FVoxelBulkPtr& Ptr, const FIntPoint& FarKey, const FIntPoint& MidKey)
	{
		const TSharedRef<FVoxelHeightMidChunkHint> Hint = MakeShared<FVoxelHeightMidChunkHint>();
		Hint->RootHash = Job->RootHash;
		Hint->FarKey = FarKey;
		Hint->MidKey = FIntPoint(MidKey.X & 15, MidKey.Y & 15);

		FVoxelPromise Promise;
		Ptr.LoadAsync(*Job->Loader, Hint).Then(EVoxelTaskThread::Background, [=](const TSharedRef<FVoxelBulkData>& Value)
		{
			// A mid chunk outside the mid range is needed itself, for the summary of its far
			// chunk, but its near children are not, so the descent stops here.
			if (!Job->Record(Ptr, Value) || !InRange(MidKey, Job->MidMin, Job->MidMax))
			{
				Promise.Set();
				return;
			}
			// Every near child is loaded, not only those of the range: the rebuilt mid chunk's
			// summary tile is made from all of them.
			const FVoxelHeightMidChunk& Mid = static_cast<const FVoxelHeightMidChunk&>(*Value);
			TArray<FVoxelFuture> Futures;
			for (const FVoxelBulkPtrIndexedArray::FEntry& Entry : Mid.Children)
			{
				Futures.Add(LoadNear(Job, Entry.Child, FarKey, MidKey, GetChildKey(MidKey, Entry.Index)));
			}
			// The mid chunk counts as finished only when all its near children are, so the future
			// of LoadChunks covers the whole subtree.
			FVoxelFuture(Futures).Then(EVoxelTaskThread::Inline, [Promise] { Promise.Set(); });
		});
		return Promise.GetFuture();
	}

	// Loads a far chunk and then its mid children. There is no range test here because LoadChunks
	// only asks for far keys that the range touches.
	FVoxelFuture LoadFar(const TSharedRef<FLoadJob>& Job, const FVoxelBulkPtr& Ptr, const FIntPoint& FarKey)
	{
		const TSharedRef<FVoxelHeightFarChunkHint> Hint = MakeShared<FVoxelHeightFarChunkHint>();
		Hint->RootHash = Job->RootHash;
		Hint->FarKey = FarKey;

		FVoxelPromise Promise;
		Ptr.LoadAsync(*Job->Loader, Hint).Then(EVoxelTaskThread::Background, [=](const TSharedRef<FVoxelBulkData>& Value)
		{
			if (!Job->Record(Ptr, Value))
			{
				Promise.Set();
				return;
			}
			// Every mid child is loaded for the same reason as near children of a mid chunk.
			const FVoxelHeightFarChunk& Far = static_cast<const FVoxelHeightFarChunk&>(*Value);
			TArray<FVoxelFuture> Futures;
			for (const FVoxelBulkPtrIndexedArray::FEntry& Entry : Far.Children)
			{
				Futures.Add(LoadMid(Job, Entry.Child, FarKey, GetChildKey(FarKey, Entry.Index)));
			}
			FVoxelFuture(Futures).Then(EVoxelTaskThread::Inline, [Promise] { Promise.Set(); });
		});
		return Promise.GetFuture();
	}

	// Small edits (a brush stroke covers a few dozen tiles) run on the calling worker: handing
	// out tasks costs more than decoding or packing their tiles.
	constexpr int32 MinTilesForParallel = 256;

	// Calls Body once for each tile of the grid, in parallel from 256 tiles up: 16 by 15 tiles run
	// serially, 16 by 16 do not. Body must therefore write only to data of its own tile and must
	// not rely on the order.
	void ForEachTile(const FIntPoint& SizeInTiles, TFunctionRef<void(const FIntPoint&)> Body)
	{
		if (int64(SizeInTiles.X) * SizeInTiles.Y < MinTilesForParallel)
		{
			for (int32 Y = 0; Y < SizeInTiles.Y; Y++)
			{
				for (int32 X = 0; X < SizeInTiles.X; X++)
				{
					Body(FIntPoint(X, Y));
				}
			}
			return;
		}
		Dized::ParallelFor(FVoxelIntBox2D(FIntPoint(0, 0), SizeInTiles), Body);
	}

	// Splits Num items into ranges once they amount to 256 tiles. NumPerTile converts items to
	// tiles: a loop over samples passes 256 and goes parallel at 65536 samples, a loop over tiles
	// passes 1 and goes parallel at 256 entries.
	void ForEachRange(const int64 Num, const int64 NumPerTile, TFunctionRef<void(int64 Start, int64 End)> Body)
	{
		if (Num < MinTilesForParallel * NumPerTile)
		{
			Body(0, Num);
			return;
		}
		Dized::ParallelFor(Num, Body);
	}

	// Copies a tile's 256 consecutive floats into a grid whose rows are RowStride samples long.
	// TileMin is in samples, so tile (2, 1) starts at (32, 16).
	void CopyWindow(const float* Source, float* Grid, const FIntPoint& TileMin, const int32 RowStride)
	{
		for (int32 Y = 0; Y < 16; Y++)
		{
			FMemory::Memcpy(Grid + TileMin.X + (TileMin.Y + Y) * RowStride, Source + 16 * Y, 16 * sizeof(float));
		}
	}

	// Fills a grid of State.NumSamples floats with the heights below the sculpt, or with 0 when
	// there is no source for them. Build subtracts these from the edited heights, so the fallback
	// must match the one MakeState used when it added them.
	void ReadPreviousGrid(const FVoxelHeightSculptApplyState& State, float* Grid)
	{
		ForEachTile(State.SizeInTiles, [&](const FIntPoint& Tile)
		{
			const FIntPoint TileMin = Tile * 16;
			if (!State.PreviousHeights)
			{
				for (int32 Y = 0; Y < 16; Y++)
				{
					for (int32 X = 0; X < 16; X++)
					{
						Grid[State.GetIndex(TileMin.X + X, TileMin.Y + Y)] = 0.f;
					}
				}
				return;
			}
			State.PreviousHeights->GetPreviousHeights(State.Origin + Tile, [&](const float* Heights, const int32 Num)
			{
				check(Num == 256);
				CopyWindow(Heights, Grid, TileMin, State.SizeInSamples.X);
			});
		});
	}

	bool IsSupportedMetadataType(const FVoxelPinType& Type)
	{
		return
			Type == FVoxelPinType::Make<float>() ||
			Type == FVoxelPinType::Make<FLinearColor>();
	}
}

TVoxelFuture<FVoxelHeightSculptLoadedChunks> FVoxelHeightSculptApply::LoadChunks(
	const TSharedRef<const FVoxelSculptHeightData>& Root,
	const TSharedRef<FVoxelBulkLoader>& Loader,
	const FIntPoint& RangeMin,
	const FIntPoint& RangeMax,
	const FVoxelBulkHash& RootHash)
{
	// The area is computed in doubles because int32 extents and their product could overflow.
	// Ranges of 2^30 tiles or more, and empty or inverted ones, give a result with no chunks and
	// no failures.
	if (double(RangeMax.Y - double(RangeMin.Y)) * (double(RangeMax.X) - double(RangeMin.X)) >= 1073741824.0 ||
		RangeMin.X >= RangeMax.X ||
		RangeMin.Y >= RangeMax.Y)
	{
		return TVoxelFuture<FVoxelHeightSculptLoadedChunks>(MakeShared<FVoxelHeightSculptLoadedChunks>());
	}

	const TSharedRef<FLoadJob> Job = MakeShared<FLoadJob>(Loader);
	Job->RootHash = RootHash;
	Job->RangeMin = RangeMin;
	Job->RangeMax = RangeMax;
	// Each level widens the range to whole parents. For X from -3 to 20 exclusive, the mid range
	// is -1 to 2 and the far range is -1 to 1, so far keys -1 and 0 are visited.
	Job->MidMin = FIntPoint(FloorDiv16(RangeMin.X), FloorDiv16(RangeMin.Y));
	Job->MidMax = FIntPoint(CeilDiv16(RangeMax.X), CeilDiv16(RangeMax.Y));
	const FIntPoint FarMin(FloorDiv16(Job->MidMin.X), FloorDiv16(Job->MidMin.Y));
	const FIntPoint FarMax(CeilDiv16(Job->MidMax.X), CeilDiv16(Job->MidMax.Y));

	TArray<FVoxelFuture> Futures;
	for (int32 Y = FarMin.Y; Y < FarMax.Y; Y++)
	{
		for (int32 X = FarMin.X; X < FarMax.X; X++)
		{
			if (const FVoxelBulkPtr* Far = Root->FarChunks.Find(FIntPoint(X, Y)))
			{
				Futures.Add(LoadFar(Job, *Far, FIntPoint(X, Y)));
			}
		}
	}

	TVoxelPromise<FVoxelHeightSculptLoadedChunks> Promise;
	// All continuations have finished by now, so Loaded can be handed out without taking the lock.
	FVoxelFuture(Futures).Then(EVoxelTaskThread::Inline, [Promise, Job]
	{
		Promise.Set(Job->Loaded);
	});
	return Promise.GetFuture();
}

// Unpacks the loaded tiles into grids covering the whole range, border ring included. Tile keys
// become relative to RangeMin, and heights become final ones, with scale, offset and any previous
// heights already applied.
TSharedRef<FVoxelHeightSculptApplyState> FVoxelHeightSculptApply::MakeState(
	const FVoxelHeightSculptLoadedChunks& Loaded,
	const FIntPoint& RangeMin,
	const FIntPoint& RangeMax,
	const FVoxelHeightSculptApplyContext& Context)
{
	const TSharedRef<FVoxelHeightSculptApplyState> StateRef = MakeShared<FVoxelHeightSculptApplyState>();
	FVoxelHeightSculptApplyState& State = *StateRef;
	State.SizeInTiles = RangeMax - RangeMin;
	State.SizeInSamples = State.SizeInTiles * 16;
	State.NumSamples = State.SizeInSamples.X * State.SizeInSamples.Y;
	State.Origin = RangeMin;
	State.HeightScale = Context.HeightScale;
	State.HeightOffset = Context.HeightOffset;
	State.bRelative = Context.bRelative;
	State.PreviousHeights = Context.PreviousHeights;
	State.bLoadFailed = Loaded.HasFailedChunk();

	bool bAnySurface = false;
	for (const auto& It : Loaded.NearKeyToChunk)
	{
		if (!InRange(It.Key, RangeMin, RangeMax) || It.Value->Tile.IsEmpty())
		{
			continue;
		}
		State.Tiles.Add(It.Key - RangeMin, It.Value->Tile);
		bAnySurface |= It.Value->Tile.SurfaceTypes.IsValid();
	}

	// Heights
	State.Heights.SetNumUninitialized(State.NumSamples);
	ForEachTile(State.SizeInTiles, [&](const FIntPoint& Tile)
	{
		const FIntPoint TileMin = Tile * 16;
		const FVoxelHeightSculptTileList* TileList = State.Tiles.Find(Tile);
		const FVoxelSculptPackedHeights* Packed = TileList ? TileList->Heights.GetReference() : nullptr;

		float Previous[256];
		// The heights below are needed where a tile stores none, and everywhere in relative mode,
		// where stored values are differences from them.
		const bool bNeedsPrevious = !Packed || State.bRelative;
		if (bNeedsPrevious)
		{
			if (State.PreviousHeights)
			{
				State.PreviousHeights->GetPreviousHeights(State.Origin + Tile, [&](const float* Heights, const int32 Num)
				{
					check(Num == 256);
					FMemory::Memcpy(Previous, Heights, sizeof(Previous));
				});
			}
			else
			{
				FMemory::Memzero(Previous, sizeof(Previous));
			}
		}

		if (Packed && !State.bRelative)
		{
			// Absolute heights, a row at a time: the codes are read in order, without a call per
			// sample. The same values as the general loop below.
			uint32 Codes[256];
			DecodeCodes(*Packed, Codes);
			const uint32 Mask = Packed->Mask;
			const float Step = Packed->Step;
			const float Offset = Packed->Offset;
			const float HeightScale = State.HeightScale;
			const float HeightOffset = State.HeightOffset;
			for (int32 Y = 0; Y < 16; Y++)
			{
				float* Row = &State.Heights[State.GetIndex(TileMin.X, TileMin.Y + Y)];
				const uint32* RowCodes = Codes + Y * 16;
				for (int32 X = 0; X < 16; X++)
				{
					const uint32 Code = RowCodes[X];
					// At most 25 bits: as signed integers the codes convert to the same floats.
					const float Value = float(int32(Code)) * Step + Offset;
					// The code equal to Mask marks a sample without a height and becomes NaN.
					// Otherwise, with Step 0.5, Offset 10, HeightScale 2 and HeightOffset 1, code
					// 4 decodes to 12 and gives a height of 25.
					Row[X] = Code == Mask ? NAN : Value * HeightScale + HeightOffset;
				}
			}
			return;
		}
		for (int32 Index = 0; Index < 256; Index++)
		{
			float Height;
			if (!Packed)
			{
				Height = Previous[Index];
			}
			else
			{
				const float Value = DecodeHeight(*Packed, Index);
				if (State.bRelative)
				{
					// NaN means no edit here, so the height below shows through. Otherwise a
					// stored 3 with scale 2 and offset 1 adds 7, turning a previous height of 100
					// into 107. Build inverts exactly this formula.
					Height = FMath::IsNaN(Value) ? Previous[Index] : Previous[Index] + (Value * State.HeightScale + State.HeightOffset);
				}
				else
				{
					// In absolute mode a NaN sample stays NaN rather than falling back to the
					// height below.
					Height = FMath::IsNaN(Value) ? Value : Value * State.HeightScale + State.HeightOffset;
				}
			}
			State.Heights[State.GetIndex(TileMin.X + Index % 16, TileMin.Y + Index / 16)] = Height;
		}
	});

	// Surface types
	if (bAnySurface)
	{
		// The surface grids exist only if some tile in range has surface types. Tiles without any
		// keep the zero coverage set here.
		State.bHasSurfaceGrids = true;
		State.Coverage.SetNumZeroed(State.NumSamples);
		State.Blends.SetNum(State.NumSamples);
		ForEachTile(State.SizeInTiles, [&](const FIntPoint& Tile)
		{
			const FVoxelHeightSculptTileList* TileList = State.Tiles.Find(Tile);
			if (!TileList || !TileList->SurfaceTypes)
			{
				return;
			}
			const FIntPoint TileMin = Tile * 16;
			for (int32 Index = 0; Index < 256; Index++)
			{
				const int32 GridIndex = State.GetIndex(TileMin.X + Index % 16, TileMin.Y + Index / 16);
				SampleSurface(*TileList->SurfaceTypes, Index, State.Coverage[GridIndex], State.Blends[GridIndex]);
			}
		});
	}

	// Metadata
	TArray<FVoxelMetadataRef> Channels;
	// Collects each channel once over all tiles, since one grid per channel spans the whole range.
	for (const auto& It : State.Tiles)
	{
		for (const FVoxelHeightSculptMetadataEntry& Entry : It.Value.Metadata)
		{
			Channels.AddUnique(Entry.Metadata);
		}
	}
	for (const FVoxelMetadataRef& Channel : Channels)
	{
		const FVoxelPinType Type = Channel.GetInnerType();
		if (!IsSupportedMetadataType(Type))
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Unsupport metadata type for sculpting: {0}"), Type.ToString());
			// Skipping the channel leaves it without a grid but does not lose it: its entries stay
			// in State.Tiles, and Build copies them into the new tiles unchanged.
			continue;
		}
		FVoxelHeightSculptMetadataGrid& Grid = State.Metadata.Add(Channel);
		Grid.Alphas.SetNumZeroed(State.NumSamples);
		Grid.Values = Channel.MakeDefaultBuffer(State.NumSamples);
		ForEachTile(State.SizeInTiles, [&](const FIntPoint& Tile)
		{
			const FVoxelHeightSculptTileList* TileList = State.Tiles.Find(Tile);
			const FVoxelHeightSculptMetadataTile* MetadataTile = TileList ? TileList->FindMetadata(Channel) : nullptr;
			// A tile without 256 values for this channel keeps the default values and zero alpha
			// in the grid.
			if (!MetadataTile || !MetadataTile->Values || MetadataTile->Values->Num() != 256)
			{
				return;
			}
			const FIntPoint TileMin = Tile * 16;
			for (int32 Y = 0; Y < 16; Y++)
			{
				const int32 Row = State.GetIndex(TileMin.X, TileMin.Y + Y);
				Grid.Values->CopyFrom(*MetadataTile->Values, 16 * Y, Row, 16);
				for (int32 X = 0; X < 16; X++)
				{
					// Alphas are stored as bytes and widened to the range 0 to 1, so 51 becomes
					// 0.2.
					Grid.Alphas[Row + X] = MetadataTile->Alpha[16 * Y + X] / 255.f;
				}
			}
		});
	}

	return StateRef;
}

// Runs the modifier on the grids of State. Does nothing after a failed load or when the range has
// no interior.
void FVoxelHeightSculptApply::ApplyModifier(
	FVoxelHeightSculptApplyState& State,
	const FVoxelHeightModifierRuntime& Runtime,
	const FVoxelHeightSculptApplyContext& Context)
{
	if (State.bLoadFailed || State.SizeInTiles.X < 3 || State.SizeInTiles.Y < 3)
	{
		// No interior tile: nothing may be written.
		return;
	}
	FVoxelHeightModifierContext ModifierContext(State);
	ModifierContext.SizeX = State.SizeInSamples.X;
	ModifierContext.SizeY = State.SizeInSamples.Y;
	ModifierContext.AxisX = Context.CellToWorld.TransformVector(FVector2D(1, 0));
	ModifierContext.AxisY = Context.CellToWorld.TransformVector(FVector2D(0, 1));
	// World position of the grid's first sample. Origin counts tiles, hence the factor 16, and the
	// double constant keeps the product out of int32.
	ModifierContext.Origin = Context.CellToWorld.TransformPoint(FVector2D(16.0 * State.Origin.X, 16.0 * State.Origin.Y));
	ModifierContext.HeightScale = State.HeightScale;
	ModifierContext.HeightOffset = State.HeightOffset;
	// Writable samples exclude one tile on each side: a range of 3 by 3 tiles has 48 samples per
	// axis, of which 16 to 31 may change.
	ModifierContext.Bounds = FVoxelIntBox2D(FIntPoint(16, 16), State.SizeInSamples - FIntPoint(16, 16));
	Runtime.Apply(ModifierContext);
}

// Packs the interior tiles back from the grids that were modified and merges them into a new root.
// Root itself is only read.
TSharedRef<FVoxelSculptHeightData> FVoxelHeightSculptApply::Build(
	const FVoxelHeightSculptApplyState& State,
	const FVoxelSculptHeightData& Root,
	const float Precision)
{
	if (State.bLoadFailed)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Sculpt edit not applied: some chunks of its area failed to load"));
		// The copy shares the chunks of the old root, so the caller gets equivalent content even
		// though nothing was applied.
		const TSharedRef<FVoxelSculptHeightData> SameRoot = MakeShared<FVoxelSculptHeightData>();
		SameRoot->FarChunks = Root.FarChunks;
		SameRoot->Bounds = Root.Bounds;
		SameRoot->LegacyRelativeHeights = Root.LegacyRelativeHeights;
		return SameRoot;
	}

	const FVoxelIntBox2D Interior(FIntPoint(1, 1), State.SizeInTiles - FIntPoint(1, 1));

	TMap<FIntPoint, FVoxelHeightSculptTileList> NewTiles;
	for (int32 Y = Interior.Min.Y; Y < Interior.Max.Y; Y++)
	{
		for (int32 X = Interior.Min.X; X < Interior.Max.X; X++)
		{
			const FVoxelHeightSculptTileList* Tile = State.Tiles.Find(FIntPoint(X, Y));
			// Starting from the old tile carries over whatever the edit did not modify. Tiles
			// without data get an empty entry so that the steps below can fill them.
			NewTiles.Add(FIntPoint(X, Y), Tile ? *Tile : FVoxelHeightSculptTileList());
		}
	}
	// Each parallel task writes its own entry, found before the loop so the map does not change.
	TArray<TPair<FIntPoint, FVoxelHeightSculptTileList*>> Entries;
	for (auto& It : NewTiles)
	{
		Entries.Add({It.Key, &It.Value});
	}

	if (State.bHeightsModified)
	{
		// Works on a copy because State is const. The copy is turned from final heights back into
		// stored values.
		TArray<float> Stored = State.Heights;
		if (State.bRelative)
		{
			TArray<float> Previous;
			Previous.SetNumUninitialized(State.NumSamples);
			ReadPreviousGrid(State, Previous.GetData());
			ForEachRange(State.NumSamples, 256, [&](const int64 Start, const int64 End)
			{
				for (int64 Index = Start; Index < End; Index++)
				{
					const float P = Previous[Index];
					const float H = Stored[Index];
					if (FMath::IsNaN(H))
					{
						continue;
					}
					if (FMath::IsNaN(P))
					{
						// The terrain below is void: the sampler counts it as 0.
						Stored[Index] = (H - State.HeightOffset) / State.HeightScale;
						continue;
					}
					// A height equal to the one below is stored as NaN, meaning no edit. The exact
					// comparison works because MakeState copies unedited heights without
					// arithmetic. For an edited sample, 107 over 100 with offset 1 and scale 2
					// gives back 3.
					Stored[Index] = H == P ? NAN : (H - P - State.HeightOffset) / State.HeightScale;
				}
			});
		}
		else
		{
			ForEachRange(State.NumSamples, 256, [&](const int64 Start, const int64 End)
			{
				for (int64 Index = Start; Index < End; Index++)
				{
					if (!FMath::IsNaN(Stored[Index]))
					{
						// Inverse of the absolute formula in MakeState: 25 with offset 1 and scale
						// 2 becomes 12 again.
						Stored[Index] = (Stored[Index] - State.HeightOffset) / State.HeightScale;
					}
				}
			});
		}
		ForEachRange(Entries.Num(), 1, [&](const int64 Start, const int64 End)
		{
			for (int64 Index = Start; Index < End; Index++)
			{
				Entries[Index].Value->Heights = BuildPackedHeights(Stored.GetData(), Entries[Index].Key * 16, State.SizeInSamples.X, State.bRelative, Precision);
			}
		});
	}

	if (State.bSurfaceTypesModified && State.bHasSurfaceGrids)
	{
		ForEachRange(Entries.Num(), 1, [&](const int64 Start, const int64 End)
		{
			for (int64 Index = Start; Index < End; Index++)
			{
				Entries[Index].Value->SurfaceTypes = BuildSurfaceTile(State.Coverage.GetData(), State.Blends.GetData(), Entries[Index].Key * 16, State.SizeInSamples.X);
			}
		});
	}

	for (const FVoxelMetadataRef& Channel : State.ModifiedMetadata)
	{
		const FVoxelHeightSculptMetadataGrid* Grid = State.Metadata.Find(Channel);
		if (!Grid || !Grid->Values)
		{
			continue;
		}
		ForEachRange(Entries.Num(), 1, [&](const int64 Start, const int64 End)
		{
			for (int64 Index = Start; Index < End; Index++)
			{
				FVoxelHeightSculptTileList& Tile = *Entries[Index].Value;
				// A null tile means that the channel has nothing left to store here, so its entry
				// is removed below instead of being kept with old data.
				const TRefCountPtr<const FVoxelHeightSculptMetadataTile> NewTile = BuildMetadataTile(Grid->Alphas.GetData(), *Grid->Values, Entries[Index].Key * 16, State.SizeInSamples.X);
				const int32 Existing = Tile.Metadata.IndexOfByPredicate([&](const FVoxelHeightSculptMetadataEntry& Entry) { return Entry.Metadata == Channel; });
				if (!NewTile)
				{
					if (Existing != INDEX_NONE)
					{
						Tile.Metadata.RemoveAt(Existing);
					}
				}
				else if (Existing != INDEX_NONE)
				{
					Tile.Metadata[Existing].Tile = NewTile;
				}
				else
				{
					Tile.Metadata.Add({Channel, NewTile});
				}
			}
		});
	}

	TMap<FIntPoint, FVoxelHeightSculptTileList> NewTilesByKey;
	for (auto& It : NewTiles)
	{
		// Merge looks tiles up by absolute near key. Moving the lists out leaves the ones that
		// Entries points to without their content, so this must come after all packing loops.
		NewTilesByKey.Add(It.Key + State.Origin, MoveTemp(It.Value));
	}

	const TSharedRef<FVoxelSculptHeightData> NewRoot = MakeShared<FVoxelSculptHeightData>();
	// The interior in samples, with an exclusive maximum. Origin (4, 4) with 3 by 3 tiles gives
	// (80, 80) to (96, 96), which is the single tile (5, 5).
	const FVoxelIntBox2D CellBox((State.Origin + FIntPoint(1, 1)) * 16, (State.Origin + State.SizeInTiles - FIntPoint(1, 1)) * 16);
	NewRoot->FarChunks = Merge(Root.FarChunks, CellBox, NewTilesByKey, Precision);
	NewRoot->LegacyRelativeHeights = Root.LegacyRelativeHeights;
	// Must follow the merge, as the bounds are those of the new chunks.
	FVoxelSculptHeightDiffUtilities::ComputeBounds(*NewRoot);
	return NewRoot;
}

// Builds a far chunk map in which the tiles inside CellBox are replaced by NewTiles and everything
// else is kept. Chunks that do not touch the box are reused by pointer; those that do are rebuilt
// from near to far. Old chunks are read with GetValue and not loaded here, so they must already be
// in memory for the edit to reach them.
FVoxelHeightFarChunkMap FVoxelHeightSculptApply::Merge(
	const FVoxelHeightFarChunkMap& OldFarChunks,
	const FVoxelIntBox2D& CellBox,
	const TMap<FIntPoint, FVoxelHeightSculptTileList>& NewTiles,
	const float Precision)
{
	const auto Overlaps = [&](const FIntPoint& Key, const int32 Size)
	{
		const FIntPoint Min = Key * Size;
		const FIntPoint Max = Min + FIntPoint(Size, Size);
		// Strict comparisons on half-open boxes: a chunk that merely touches the edge of CellBox
		// does not overlap and is kept as it is.
		return Min.X < CellBox.Max.X && CellBox.Min.X < Max.X && Min.Y < CellBox.Max.Y && CellBox.Min.Y < Max.Y;
	};
	const auto FloorDiv = [](const int32 Value, const int32 Size)
	{
		return int32(FMath::FloorToDouble(double(Value) / Size));
	};
	const auto CeilDiv = [](const int32 Value, const int32 Size)
	{
		return int32(FMath::CeilToDouble(double(Value) / Size));
	};

	FVoxelHeightFarChunkMap Result;
	Result.Reserve(OldFarChunks.Num());
	for (const FVoxelHeightFarChunkMap::FEntry& Entry : OldFarChunks)
	{
		if (!CellBox.IsValid() || !Overlaps(Entry.Key, FarSize))
		{
			Result.Add(Entry.Key, Entry.Chunk);
		}
	}
	if (!CellBox.IsValid())
	{
		// The call can sit inside ensure because ensure evaluates its expression even in builds
		// where the check is disabled.
		ensure(Result.SortAndRebuild());
		return Result;
	}

	// Rebuilds one mid chunk, or returns a null pointer if no child remains. OldMid may be null,
	// in which case only new tiles contribute.
	const auto MergeMid = [&](const FIntPoint& MidKey, const FVoxelHeightMidChunk* OldMid) -> FVoxelBulkPtr
	{
		TArray<FVoxelBulkPtrIndexedArray::FEntry> Children;
		for (int32 Index = 0; Index < 256; Index++)
		{
			const FIntPoint NearKey = GetChildKey(MidKey, uint8(Index));
			if (!Overlaps(NearKey, NearSize))
			{
				if (const FVoxelBulkPtr* Old = OldMid ? OldMid->Children.Find(uint8(Index)) : nullptr)
				{
					Children.Add({*Old, uint8(Index)});
				}
				continue;
			}
			const FVoxelHeightSculptTileList* Tile = NewTiles.Find(NearKey);
			// Inside the box the old child is never consulted, so a missing or empty new tile
			// removes the near chunk. This is how erased tiles disappear from the tree.
			if (!Tile || Tile->IsEmpty())
			{
				continue;
			}
			const TSharedRef<FVoxelHeightNearChunk> Near = MakeShared<FVoxelHeightNearChunk>();
			Near->Tile = *Tile;
			Children.Add({FVoxelBulkPtr::Create(Near), uint8(Index)});
		}
		if (Children.Num() == 0)
		{
			return {};
		}
		return MakeMidChunk(Children, Precision);
	};

	const FIntPoint FarMin(FloorDiv(CellBox.Min.X, FarSize), FloorDiv(CellBox.Min.Y, FarSize));
	const FIntPoint FarMax(CeilDiv(CellBox.Max.X, FarSize), CeilDiv(CellBox.Max.Y, FarSize));
	// Visits the far keys that the first loop left out, so no key is added twice.
	for (int32 FarY = FarMin.Y; FarY < FarMax.Y; FarY++)
	{
		for (int32 FarX = FarMin.X; FarX < FarMax.X; FarX++)
		{
			const FIntPoint FarKey(FarX, FarY);
			const FVoxelBulkPtr* OldFarPtr = OldFarChunks.Find(FarKey);
			const TSharedPtr<FVoxelBulkData> OldFarValue = OldFarPtr ? OldFarPtr->GetValue() : nullptr;
			if (OldFarPtr && !OldFarValue)
			{
				// Not loaded: rebuilding it would drop its content, keep it whole.
				Result.Add(FarKey, *OldFarPtr);
				continue;
			}
			const FVoxelHeightFarChunk* OldFar = static_cast<const FVoxelHeightFarChunk*>(OldFarValue.Get());

			TArray<FVoxelBulkPtrIndexedArray::FEntry> Children;
			for (int32 Index = 0; Index < 256; Index++)
			{
				const FIntPoint MidKey = GetChildKey(FarKey, uint8(Index));
				const FVoxelBulkPtr* OldMidPtr = OldFar ? OldFar->Children.Find(uint8(Index)) : nullptr;
				if (!Overlaps(MidKey, MidSize))
				{
					if (OldMidPtr)
					{
						Children.Add({*OldMidPtr, uint8(Index)});
					}
					continue;
				}
				const TSharedPtr<FVoxelBulkData> OldMidValue = OldMidPtr ? OldMidPtr->GetValue() : nullptr;
				if (OldMidPtr && !OldMidValue)
				{
					// The same rule one level down: an unloaded mid chunk is kept whole, and new
					// tiles that fall under it are not merged.
					Children.Add({*OldMidPtr, uint8(Index)});
					continue;
				}
				const FVoxelBulkPtr NewMid = MergeMid(MidKey, static_cast<const FVoxelHeightMidChunk*>(OldMidValue.Get()));
				if (NewMid)
				{
					Children.Add({NewMid, uint8(Index)});
				}
			}
			// A far chunk whose children are all gone is left out of the map rather than stored
			// empty.
			if (Children.Num() > 0)
			{
				Result.Add(FarKey, MakeFarChunk(Children, Precision));
			}
		}
	}
	ensure(Result.SortAndRebuild());
	return Result;
}

// Runs the whole edit asynchronously. On success the result carries NewRoot; after a failed load
// it carries bFailedToLoad and NewRoot stays unset, which ApplyInRange relies on.
TVoxelFuture<FVoxelHeightSculptApplyResult> FVoxelHeightSculptApply::Run(
	const TSharedRef<const FVoxelSculptHeightData>& Root,
	const TSharedRef<FVoxelBulkLoader>& Loader,
	const FVoxelBulkHash& RootHash,
	const FIntPoint& RangeMin,
	const FIntPoint& RangeMax,
	const FVoxelHeightSculptApplyContext& Context,
	const TSharedRef<const FVoxelHeightModifierRuntime>& Runtime)
{
	TVoxelPromise<FVoxelHeightSculptApplyResult> Promise;
	LoadChunks(Root, Loader, RangeMin, RangeMax, RootHash).Then(EVoxelTaskThread::Background,
		[=](const TSharedRef<FVoxelHeightSculptLoadedChunks>& Loaded)
	{
		const TSharedRef<FVoxelHeightSculptApplyResult> Result = MakeShared<FVoxelHeightSculptApplyResult>();
		if (Loaded->HasFailedChunk())
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Sculpt edit not applied: some chunks of its area failed to load"));
			Result->bFailedToLoad = true;
			Promise.Set(Result);
			return;
		}
		const TSharedRef<FVoxelHeightSculptApplyState> State = MakeState(*Loaded, RangeMin, RangeMax, Context);
		ApplyModifier(*State, *Runtime, Context);
		Result->NewRoot = Build(*State, *Root, Context.Precision);
		Promise.Set(Result);
	});
	return Promise.GetFuture();
}

namespace
{
	// The actor's runtime reaches the application through this hook: the new root, or the
	// unchanged one when the edit was not applied.
	TVoxelFuture<FVoxelBulkData> ApplyInRange(
		const TSharedRef<const FVoxelSculptHeightData>& Root,
		const TSharedRef<FVoxelBulkLoader>& Loader,
		const FVoxelHeightSculptApplyContext& Context,
		const FVoxelBulkHash& RootHash,
		const FIntPoint& MinNearKey,
		const FIntPoint& MaxNearKey,
		const TSharedRef<FVoxelHeightModifierRuntime>& ModifierRuntime)
	{
		TVoxelPromise<FVoxelBulkData> Promise;
		FVoxelHeightSculptApply::Run(Root, Loader, RootHash, MinNearKey, MaxNearKey, Context, ModifierRuntime).Then(EVoxelTaskThread::Inline,
			[Promise, Root](const TSharedRef<FVoxelHeightSculptApplyResult>& Result)
		{
			if (Result->NewRoot)
			{
				Promise.Set(Result->NewRoot.ToSharedRef());
				return;
			}
			// The cast only satisfies the promise's non-const type. The root is still shared with
			// its other holders and must not be modified through it.
			Promise.Set(ConstCastSharedRef<FVoxelSculptHeightData>(Root));
		});
		return Promise.GetFuture();
	}

	// Initialising this constant runs the lambda during static initialisation, which installs the
	// hook without an explicit call. The value itself carries no information.
	const bool GRegisterApplyInRange = []
	{
		GVoxelHeightSculptApplyInRange = &ApplyInRange;
		return true;
	}();
}
