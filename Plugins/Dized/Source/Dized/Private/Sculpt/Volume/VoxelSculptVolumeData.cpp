/*
 * Keeps a sculpted volume as a sparse tree of three levels: far chunks of 512 voxels a side, mid
 * chunks of 64 and near chunks of 8, the last holding the tile lists. Update rebuilds, bottom up,
 * the chunks an edit box meets and returns a new root map that shares the untouched chunks with
 * the old one. LoadChunks walks the tree top down through asynchronous loads, and GetChangedBounds
 * compares two roots by hash. A chunk may be present but not loaded, so each walk decides what to
 * do on meeting one: keep it, load it, or count its whole extent.
 */
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/VoxelSculptObjectReferences.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Trees/VoxelAABBTree.h"

// Set by a static object in the legacy root code. While it is null, Serialize fails an archive
// whose version is below LatestVersion.
FVoxelSculptVolumeLegacyRootReader GVoxelSculptVolumeLegacyRootReader = nullptr;

namespace
{
	using FVoxelVolumeChunk::FarSize;
	using FVoxelVolumeChunk::MidSize;
	using FVoxelVolumeChunk::NearSize;

	// A far chunk spans 512 voxels a side: keys beyond these put voxel bounds past int32.
	constexpr int32 MinFarKey = -(1 << 22);
	// The last far key ends at (2^22 - 1) * 512 = 2^31 - 512, which fits. One key more would end
	// at 2^31, just past MAX_int32. The lowest key starts exactly at MIN_int32.
	constexpr int32 MaxFarKey = (1 << 22) - 2;

	int64 FloorDiv(const int64 Value, const int64 Divisor)
	{
		// Integer division truncates toward zero, so negative values are rounded by hand:
		// FloorDiv(-1, 8) is -((1 + 7) / 8) = -1, where -1 / 8 would give 0 and put the voxel in
		// the wrong chunk.
		return Value >= 0 ? Value / Divisor : -((-Value + Divisor - 1) / Divisor);
	}
	int64 CeilDiv(const int64 Value, const int64 Divisor)
	{
		// Ceiling by symmetry: CeilDiv(9, 8) is -FloorDiv(-9, 8) = 2.
		return -FloorDiv(-Value, Divisor);
	}

	// Whether [Key * Extent, Key * Extent + Extent) meets Box (half-open), in 64 bits.
	bool ExtentIntersects(const FIntVector& Key, const int64 Extent, const FVoxelIntBox& Box)
	{
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const int64 Min = int64(Key[Axis]) * Extent;
			// Touching faces do not meet: with Extent 8, key 1 starts at 8 and is outside a box
			// whose Max is 8.
			if (!(Min < Box.Max[Axis] && Box.Min[Axis] < Min + Extent))
			{
				return false;
			}
		}
		return true;
	}
	// Whether the chunk's cube lies wholly between Min and Max. False for any key while they still
	// hold the inverted start values of ComputeBounds.
	bool ExtentInside(const FIntVector& Key, const int64 Extent, const FIntVector& Min, const FIntVector& Max)
	{
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const int64 Start = int64(Key[Axis]) * Extent;
			if (!(Min[Axis] <= Start && Start + Extent <= Max[Axis]))
			{
				return false;
			}
		}
		return true;
	}
	// Works in int32, which holds only because far keys are kept between MinFarKey and MaxFarKey.
	void Grow(const FIntVector& Key, const int32 Extent, FIntVector& Min, FIntVector& Max)
	{
		Min = Min.ComponentMin(Key * Extent);
		Max = Max.ComponentMax(Key * Extent + FIntVector(Extent));
	}
	FVoxelBox MakeExtent(const FIntVector& Key, const int32 Extent)
	{
		return FVoxelBox(FVector(Key * Extent), FVector(Key * Extent + FIntVector(Extent)));
	}

	// A present chunk whose load ended; null while unloaded or loading.
	TSharedPtr<FVoxelBulkData> GetLoaded(const FVoxelBulkPtr& Ptr)
	{
		// A load that ended in failure still gives a value here, so callers test HasLoadFailed
		// themselves.
		return Ptr.IsNull() ? nullptr : Ptr.GetValue();
	}

	// Outside the box the old pointer is passed on. Inside it, NearTileLists is the whole new
	// content, not a set of changes.
	FVoxelBulkPtr UpdateNear(const FIntVector& NearKey, const FVoxelBulkPtr* Old, const FVoxelIntBox& EditBox, const FVoxelVolumeNearTileLists& NearTileLists)
	{
		if (!ExtentIntersects(NearKey, NearSize, EditBox))
		{
			return Old ? *Old : FVoxelBulkPtr();
		}
		const FVoxelSculptTileList* TileList = NearTileLists.Find(NearKey);
		if (!TileList)
		{
			// No entry means the edit left this chunk empty: the null result makes the parent
			// leave it out.
			return {};
		}
		const TSharedRef<FVoxelVolumeNearChunk> Chunk = MakeShared<FVoxelVolumeNearChunk>();
		Chunk->TileList = *TileList;
		return FVoxelBulkPtr::Create(Chunk);
	}

	// A mid (Level Mid) or far chunk after the edit; Old may be null.
	FVoxelBulkPtr UpdateParent(
		const FIntVector& Key,
		const EVoxelVolumeChunkLevel Level,
		const FVoxelBulkPtr* Old,
		const FVoxelIntBox& EditBox,
		const FVoxelVolumeNearTileLists& NearTileLists,
		const float ErrorPercentage,
		int32& NumIncomplete)
	{
		const int32 Extent = Level == EVoxelVolumeChunkLevel::Far ? FarSize : MidSize;
		const bool bEdited = ExtentIntersects(Key, Extent, EditBox);
		TSharedPtr<FVoxelBulkData> OldValue;
		if (Old && !Old->IsNull())
		{
			OldValue = GetLoaded(*Old);
			// Counted as incomplete only where the edit reaches. Elsewhere the old pointer is the
			// right result, whatever the chunk holds.
			if (!OldValue || OldValue->HasLoadFailed())
			{
				// Unknown content is kept rather than overwritten.
				NumIncomplete += bEdited ? 1 : 0;
				return *Old;
			}
		}
		// Returning the old pointer here keeps the chunk's hash, and stops the recursion from
		// visiting 512 children for nothing.
		if (!bEdited)
		{
			return Old ? *Old : FVoxelBulkPtr();
		}

		const FVoxelVolumeBulkPtrIndexedArray* OldChildren = OldValue ? FVoxelVolumeChunk::GetChildren(*OldValue) : nullptr;
		FVoxelVolumeBulkPtrIndexedArray Children;
		// All 512 positions are visited, not only those in the box, because the parent's summary
		// is built from every child. Children outside the box come straight back as their old
		// pointers.
		for (int32 Index = 0; Index < 512; Index++)
		{
			const FIntVector ChildKey = FVoxelVolumeChunk::GetChildKey(Key, uint16(Index));
			const FVoxelBulkPtr* OldChild = OldChildren ? OldChildren->Find(uint16(Index)) : nullptr;
			const FVoxelBulkPtr NewChild = Level == EVoxelVolumeChunkLevel::Far
				? UpdateParent(ChildKey, EVoxelVolumeChunkLevel::Mid, OldChild, EditBox, NearTileLists, ErrorPercentage, NumIncomplete)
				: UpdateNear(ChildKey, OldChild, EditBox, NearTileLists);
			if (!NewChild.IsNull())
			{
				Children.Add(NewChild, uint16(Index));
			}
		}
		ensure(Children.Rebuild());
		if (!FVoxelVolumeChunk::AreChildrenLoaded(Children))
		{
			// A summary of the loaded children only would hash unlike the same edit made where
			// all are loaded: peers would diverge.
			NumIncomplete++;
			// Keeping the old chunk also discards the children just rebuilt under it. One unloaded
			// chunk can be counted here and again a level up, so NumIncomplete tells that
			// something was held back, not how many chunks.
			return Old ? *Old : FVoxelBulkPtr();
		}
		return FVoxelVolumeChunk::BuildFromChildren(Children, Level, ErrorPercentage);
	}

	// The loads of one LoadChunks: the result completes when the last load's continuation ends.
	struct FLoadState
	{
		TSharedRef<FVoxelBulkLoader> Loader;
		// In near keys, like RebuildBox. Near chunks outside it may be loaded for a rebuild but
		// are left out of Result.
		FVoxelIntBox Box;
		// Near keys; empty when nothing is rebuilt.
		FVoxelIntBox RebuildBox;
		// Box rounded outward to mid keys: near keys -1 to 9 (exclusive) on an axis give mid keys
		// -1 to 2 (exclusive).
		FIntVector MidMin;
		FIntVector MidMax;
		FVoxelBulkHash RootHash;
		TVoxelPromise<FVoxelVolumeChunkMap> Promise;
		// Filled by continuations on background threads: its Lock guards both the chunks and the
		// failure count until the promise is set.
		TSharedRef<FVoxelVolumeChunkMap> Result = MakeShared<FVoxelVolumeChunkMap>();
		// Starts at 1 for LoadChunks itself. Otherwise a load that ended while others were still
		// being issued would bring the count to zero and complete the promise early.
		std::atomic<int32> NumPending{1};

		explicit FLoadState(const TSharedRef<FVoxelBulkLoader>& InLoader)
			: Loader(InLoader)
		{
		}

		void Release()
		{
			// fetch_sub returns the value before the subtraction, so just the one caller that
			// takes the count from 1 to 0 sets the promise.
			if (NumPending.fetch_sub(1) == 1)
			{
				Promise.Set(Result);
			}
		}
		// Whether a far (Extent 64) or mid (Extent 8) chunk of this key is rebuilt by the edit.
		bool IsRebuilt(const FIntVector& Key, const int64 Extent) const
		{
			// RebuildBox is in near keys, so the extents are too: far key 1 covers near keys 64 to
			// 127, which is voxels 512 to 1023.
			return RebuildBox.IsValid() && ExtentIntersects(Key, Extent, RebuildBox);
		}
		void AddFailed()
		{
			Result->Lock.Lock();
			Result->NumFailedLoads++;
			Result->Lock.Unlock();
		}
	};

	void LoadChunk(const TSharedRef<FLoadState>& State, const FVoxelBulkPtr& Ptr, const TSharedRef<FVoxelBulkHintData>& Hint, TVoxelUniqueFunction<void(const TSharedRef<FVoxelBulkData>&)> OnLoaded)
	{
		// Counted before the load starts and released after OnLoaded returns. OnLoaded may call
		// LoadChunk for children, whose counts are then taken while the parent's is still held, so
		// the total cannot touch zero halfway down the tree.
		State->NumPending.fetch_add(1);
		Ptr.LoadAsync(*State->Loader, Hint).Then(EVoxelTaskThread::Background, [State, OnLoaded = MoveTemp(OnLoaded)](const TSharedRef<FVoxelBulkData>& Value) mutable
		{
			if (Value->HasLoadFailed())
			{
				// The branch ends here: a failed far chunk adds one failure, however many chunks
				// lie below it.
				State->AddFailed();
			}
			else
			{
				OnLoaded(Value);
			}
			State->Release();
		});
	}
}

///////////////////////////////////////////////////////////////////////////////

void FVoxelSculptVolumeData::Serialize(FArchive& Ar)
{
	// Kept so that the legacy reader can start again at the version number.
	const int64 Start = Ar.Tell();
	int32 Version = LatestVersion;
	Ar << Version;
	if (Ar.IsLoading())
	{
		// Cleared before any check, so each error return below leaves an empty root and not a mix
		// of old and new chunks.
		Chunks.Reset();
		Bounds = FVoxelIntBox();
		if (Ar.IsError() || Version > LatestVersion || Version < 0)
		{
			Ar.SetError();
			return;
		}
		if (Version < LatestVersion)
		{
			// The int32 belongs to the old layout.
			if (!GVoxelSculptVolumeLegacyRootReader)
			{
				Ar.SetError();
				return;
			}
			Ar.Seek(Start);
			GVoxelSculptVolumeLegacyRootReader(Ar, *this);
			return;
		}
		int32 Num = 0;
		Ar << Num;
		// A key and at least a 13-byte inline far chunk (or a 16-byte hash) per entry.
		if (Ar.IsError() || Num < 0 || int64(Num) * 25 > FVoxelSculptChunkCore::GetRemaining(Ar))
		{
			Ar.SetError();
			return;
		}
		Chunks.Reserve(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			FIntVector Key;
			FVoxelBulkPtr Chunk;
			Ar << Key.X << Key.Y << Key.Z;
			Chunk.Serialize(Ar, FVoxelVolumeFarChunk::StaticStruct());
			// The range check has to come before ComputeBounds, whose int32 products would
			// overflow on larger keys.
			if (Ar.IsError() ||
				FMath::Min3(Key.X, Key.Y, Key.Z) < MinFarKey ||
				FMath::Max3(Key.X, Key.Y, Key.Z) > MaxFarKey)
			{
				Chunks.Reset();
				Ar.SetError();
				return;
			}
			Chunks.Add(Key, Chunk);
		}
		// The merge in GetChangedBounds depends on sorted entries, so a map that cannot be rebuilt
		// is refused as a bad archive.
		if (!Chunks.SortAndRebuild())
		{
			Chunks.Reset();
			Ar.SetError();
			return;
		}
		// Bounds are not stored in the archive and have to be derived after a load.
		ComputeBounds();
		return;
	}

	int32 Num = Chunks.Num();
	Ar << Num;
	for (const FVoxelVolumeFarChunkMap::FEntry& Entry : Chunks)
	{
		// Copies, because the archive operators take non-const references even when saving.
		FIntVector Key = Entry.Key;
		FVoxelBulkPtr Chunk = Entry.Chunk;
		Ar << Key.X << Key.Y << Key.Z;
		Chunk.Serialize(Ar, FVoxelVolumeFarChunk::StaticStruct());
	}
}

void FVoxelSculptVolumeData::AddReferencedObjects(FReferenceCollector& Collector)
{
	FVoxelSculptObjectReferences::AddLive(*this, Collector);
}

void FVoxelSculptVolumeData::CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const
{
	for (const FVoxelVolumeFarChunkMap::FEntry& Entry : Chunks)
	{
		if (const TSharedPtr<FVoxelBulkData> Value = GetLoaded(Entry.Chunk))
		{
			static_cast<const FVoxelVolumeFarChunk&>(*Value).CollectReferencedObjects(Objects);
		}
	}
}

// EditBox is in voxels. OldChunks is left as it is: the result is a separate map, made first from
// the far keys the box spans, then from the remaining old entries.
FVoxelVolumeFarChunkMap FVoxelSculptVolumeData::Update(
	const FVoxelVolumeFarChunkMap& OldChunks,
	const FVoxelIntBox& EditBox,
	const FVoxelVolumeNearTileLists& NearTileLists,
	const float ErrorPercentage,
	int32* OutNumIncomplete)
{
	int32 NumIncomplete = 0;
	FVoxelVolumeFarChunkMap Result;
	FIntVector FarMin;
	FIntVector FarMax;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		// The upper bound is exclusive, hence MaxFarKey + 1. An edit from -10 to 600 gives
		// FloorDiv = -1 and CeilDiv = 2, so far keys -1, 0 and 1 are visited. The clamp cuts off
		// whatever lies past the key range.
		FarMin[Axis] = int32(FMath::Clamp<int64>(FloorDiv(EditBox.Min[Axis], FarSize), MinFarKey, MaxFarKey + 1));
		FarMax[Axis] = int32(FMath::Clamp<int64>(CeilDiv(EditBox.Max[Axis], FarSize), MinFarKey, MaxFarKey + 1));
	}
	const auto InRange = [&](const FIntVector& Key)
	{
		return FarMin.X <= Key.X && Key.X < FarMax.X && FarMin.Y <= Key.Y && Key.Y < FarMax.Y && FarMin.Z <= Key.Z && Key.Z < FarMax.Z;
	};

	for (int32 Z = FarMin.Z; Z < FarMax.Z; Z++)
	{
		for (int32 Y = FarMin.Y; Y < FarMax.Y; Y++)
		{
			for (int32 X = FarMin.X; X < FarMax.X; X++)
			{
				const FIntVector Key(X, Y, Z);
				const FVoxelBulkPtr Far = UpdateParent(Key, EVoxelVolumeChunkLevel::Far, OldChunks.Find(Key), EditBox, NearTileLists, ErrorPercentage, NumIncomplete);
				if (!Far.IsNull())
				{
					Result.Add(Key, Far);
				}
			}
		}
	}
	for (const FVoxelVolumeFarChunkMap::FEntry& Entry : OldChunks)
	{
		// Keys in range were settled by the loop above: adding them again would duplicate a key or
		// bring back a chunk the edit removed.
		if (!InRange(Entry.Key) && !Entry.Chunk.IsNull())
		{
			Result.Add(Entry.Key, Entry.Chunk);
		}
	}
	ensure(Result.SortAndRebuild());
	// A nonzero count tells the caller that part of the edit was held back.
	if (OutNumIncomplete)
	{
		*OutNumIncomplete = NumIncomplete;
	}
	return Result;
}

// The box may be larger than the stored near chunks, because a chunk that is not loaded or failed
// to load counts with its whole extent.
void FVoxelSculptVolumeData::ComputeBounds()
{
	// Inverted on purpose: the first Grow replaces both, and if nothing grows them the test at the
	// end yields the default box.
	FIntVector Min(MAX_int32);
	FIntVector Max(MIN_int32);
	for (const FVoxelVolumeFarChunkMap::FEntry& Far : Chunks)
	{
		// A chunk already inside the box cannot enlarge it, so its children need no visit.
		if (Far.Chunk.IsNull() || ExtentInside(Far.Key, FarSize, Min, Max))
		{
			continue;
		}
		const TSharedPtr<FVoxelBulkData> FarValue = GetLoaded(Far.Chunk);
		const FVoxelVolumeBulkPtrIndexedArray* MidChildren = FarValue ? FVoxelVolumeChunk::GetChildren(*FarValue) : nullptr;
		if (!MidChildren || FarValue->HasLoadFailed())
		{
			Grow(Far.Key, FarSize, Min, Max);
			continue;
		}
		for (const FVoxelVolumeBulkPtrIndexedArray::FEntry& Mid : *MidChildren)
		{
			const FIntVector MidKey = FVoxelVolumeChunk::GetChildKey(Far.Key, Mid.Index);
			if (ExtentInside(MidKey, MidSize, Min, Max))
			{
				continue;
			}
			const TSharedPtr<FVoxelBulkData> MidValue = GetLoaded(Mid.Child);
			const FVoxelVolumeBulkPtrIndexedArray* NearChildren = MidValue ? FVoxelVolumeChunk::GetChildren(*MidValue) : nullptr;
			if (!NearChildren || MidValue->HasLoadFailed())
			{
				Grow(MidKey, MidSize, Min, Max);
				continue;
			}
			for (const FVoxelVolumeBulkPtrIndexedArray::FEntry& Near : *NearChildren)
			{
				// The index alone places a near chunk, so near chunks need not be loaded for this.
				Grow(FVoxelVolumeChunk::GetChildKey(MidKey, Near.Index), NearSize, Min, Max);
			}
		}
	}
	Bounds = Min.X < Max.X && Min.Y < Max.Y && Min.Z < Max.Z ? FVoxelIntBox(Min, Max) : FVoxelIntBox();
}

// Box and RebuildBox are in near keys. The near chunks in Box go to the result. RebuildBox widens
// the loads to all siblings under the chunks it meets, so that Update can later summarize them.
TVoxelFuture<FVoxelVolumeChunkMap> FVoxelSculptVolumeData::LoadChunks(
	FVoxelBulkLoader& Loader,
	const FVoxelIntBox& Box,
	const FVoxelBulkHash& RootHash,
	const FVoxelIntBox& RebuildBox) const
{
	const FIntVector Size = Box.Max - Box.Min;
	// Multiplied as doubles, since a box of 2048 keys a side already overflows int32. 1024 keys a
	// side make exactly 1073741824 and are refused. The caller then gets a completed, empty map,
	// not an error.
	if (!Box.IsValid() ||
		double(Size.X) * double(Size.Y) * double(Size.Z) >= 1073741824.)
	{
		const TVoxelPromise<FVoxelVolumeChunkMap> Promise;
		Promise.Set(MakeShared<FVoxelVolumeChunkMap>());
		return Promise.GetFuture();
	}

	const TSharedRef<FLoadState> State = MakeShared<FLoadState>(Loader.AsShared());
	State->Box = Box;
	State->RebuildBox = RebuildBox;
	State->RootHash = RootHash;
	FIntVector FarMin;
	FIntVector FarMax;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		// Rounded outward at both levels, so a parent that the box only partly covers is still
		// walked.
		State->MidMin[Axis] = int32(FloorDiv(Box.Min[Axis], 8));
		State->MidMax[Axis] = int32(CeilDiv(Box.Max[Axis], 8));
		FarMin[Axis] = int32(FloorDiv(State->MidMin[Axis], 8));
		FarMax[Axis] = int32(CeilDiv(State->MidMax[Axis], 8));
	}

	const auto ForEachChild = [](const FIntVector& ParentKey, const FIntVector& Min, const FIntVector& Max, const FVoxelVolumeBulkPtrIndexedArray& Children, auto&& Lambda)
	{
		// The children are few compared to the positions of a large box: walk the children.
		for (const FVoxelVolumeBulkPtrIndexedArray::FEntry& Entry : Children)
		{
			const FIntVector Key = FVoxelVolumeChunk::GetChildKey(ParentKey, Entry.Index);
			if (Min.X <= Key.X && Key.X < Max.X && Min.Y <= Key.Y && Key.Y < Max.Y && Min.Z <= Key.Z && Key.Z < Max.Z)
			{
				Lambda(Key, Entry);
			}
		}
	};

	for (const FVoxelVolumeFarChunkMap::FEntry& Far : Chunks)
	{
		const FIntVector FarKey = Far.Key;
		if (Far.Chunk.IsNull() ||
			!(FarMin.X <= FarKey.X && FarKey.X < FarMax.X && FarMin.Y <= FarKey.Y && FarKey.Y < FarMax.Y && FarMin.Z <= FarKey.Z && FarKey.Z < FarMax.Z))
		{
			continue;
		}
		const TSharedRef<FVoxelVolumeFarChunkHint> FarHint = MakeShared<FVoxelVolumeFarChunkHint>();
		FarHint->RootHash = RootHash;
		FarHint->FarKey = FarKey;
		// Captures by value: the continuation may run after this function has returned, and the
		// shared State keeps the loader, boxes and promise alive until the last load ends.
		LoadChunk(State, Far.Chunk, FarHint, [State, FarKey, ForEachChild](const TSharedRef<FVoxelBulkData>& FarValue)
		{
			const FVoxelVolumeBulkPtrIndexedArray* MidChildren = FVoxelVolumeChunk::GetChildren(*FarValue);
			if (!MidChildren)
			{
				return;
			}
			// A rebuilt chunk summarizes every child: all of them are loaded, not only the box's.
			const bool bFarRebuilt = State->IsRebuilt(FarKey, 64);
			ForEachChild(FarKey, bFarRebuilt ? FIntVector(MIN_int32) : State->MidMin, bFarRebuilt ? FIntVector(MAX_int32) : State->MidMax, *MidChildren,
				[&](const FIntVector& MidKey, const FVoxelVolumeBulkPtrIndexedArray::FEntry& Mid)
			{
				const TSharedRef<FVoxelVolumeMidChunkHint> MidHint = MakeShared<FVoxelVolumeMidChunkHint>();
				MidHint->RootHash = State->RootHash;
				MidHint->FarKey = FarKey;
				MidHint->MidKey = FVoxelVolumeChunk::GetChildPosition(MidKey);
				LoadChunk(State, Mid.Child, MidHint, [State, FarKey, MidKey, ForEachChild](const TSharedRef<FVoxelBulkData>& MidValue)
				{
					const FVoxelVolumeBulkPtrIndexedArray* NearChildren = FVoxelVolumeChunk::GetChildren(*MidValue);
					if (!NearChildren)
					{
						return;
					}
					// Same rule one level down: a mid chunk that is rebuilt loads all its near
					// chunks, because UpdateParent keeps the old chunk if one of them is missing.
					const bool bMidRebuilt = State->IsRebuilt(MidKey, 8);
					ForEachChild(MidKey, bMidRebuilt ? FIntVector(MIN_int32) : State->Box.Min, bMidRebuilt ? FIntVector(MAX_int32) : State->Box.Max, *NearChildren,
						[&](const FIntVector& NearKey, const FVoxelVolumeBulkPtrIndexedArray::FEntry& Near)
					{
						const TSharedRef<FVoxelVolumeNearChunkHint> NearHint = MakeShared<FVoxelVolumeNearChunkHint>();
						NearHint->RootHash = State->RootHash;
						NearHint->FarKey = FarKey;
						NearHint->MidKey = FVoxelVolumeChunk::GetChildPosition(MidKey);
						NearHint->NearKey = FVoxelVolumeChunk::GetChildPosition(NearKey);
						LoadChunk(State, Near.Child, NearHint, [State, NearKey](const TSharedRef<FVoxelBulkData>& NearValue)
						{
							// Chunks loaded only for a rebuild stop here: having them in memory
							// was the aim. The struct is compared before the static cast below,
							// which checks nothing itself.
							if (!State->Box.Contains(NearKey) ||
								NearValue->GetStruct() != FVoxelVolumeNearChunk::StaticStruct())
							{
								return;
							}
							FVoxelVolumeChunkMap& Result = *State->Result;
							Result.Lock.Lock();
							if (!Result.Chunks.Find(NearKey))
							{
								Result.Chunks.Add(NearKey, StaticCastSharedRef<const FVoxelVolumeNearChunk>(NearValue));
							}
							Result.Lock.Unlock();
						});
					});
				});
			});
		});
	}
	const TVoxelFuture<FVoxelVolumeChunkMap> Future = State->Promise.GetFuture();
	// Gives up the count held since the start. If no chunk lay in the box, this is the call that
	// completes the promise.
	State->Release();
	return Future;
}

// Starts no load. Null covers an absent key, a chunk not loaded, a failed load and data of another
// struct alike.
TSharedPtr<const FVoxelVolumeFarChunk> FVoxelSculptVolumeData::FindFarChunk(const FIntVector& FarKey) const
{
	const FVoxelBulkPtr* Ptr = Chunks.Find(FarKey);
	if (!Ptr)
	{
		return nullptr;
	}
	const TSharedPtr<FVoxelBulkData> Value = GetLoaded(*Ptr);
	if (!Value || Value->HasLoadFailed() || Value->GetStruct() != FVoxelVolumeFarChunk::StaticStruct())
	{
		return nullptr;
	}
	return StaticCastSharedPtr<const FVoxelVolumeFarChunk>(Value);
}

// Descends only where hashes differ and both sides are loaded; elsewhere the whole chunk is taken.
// A change in one near chunk thus gives a box of 8 voxels a side, and an unloaded far chunk one of
// 512.
TSharedRef<const FVoxelAABBTree> FVoxelSculptVolumeData::GetChangedBounds(const FVoxelSculptVolumeData& Old, const FVoxelSculptVolumeData& New)
{
	TVoxelChunkedArray<FVoxelBox> Boxes;

	// Calls Lambda(Key, OldPtr, NewPtr) once per key of either sorted list, the missing side null.
	const auto MergeChildren = [](const FVoxelVolumeBulkPtrIndexedArray* A, const FVoxelVolumeBulkPtrIndexedArray* B, auto&& Lambda)
	{
		const TConstArrayView<FVoxelVolumeBulkPtrIndexedArray::FEntry> EntriesA = A ? A->GetEntries() : TConstArrayView<FVoxelVolumeBulkPtrIndexedArray::FEntry>();
		const TConstArrayView<FVoxelVolumeBulkPtrIndexedArray::FEntry> EntriesB = B ? B->GetEntries() : TConstArrayView<FVoxelVolumeBulkPtrIndexedArray::FEntry>();
		int32 IndexA = 0;
		int32 IndexB = 0;
		// Takes the lower index of the two heads each time. Indices {3, 7} against {7, 9} give 3
		// with no new side, 7 with both, 9 with no old side. Both lists must be in ascending
		// order.
		while (IndexA < EntriesA.Num() || IndexB < EntriesB.Num())
		{
			if (IndexB >= EntriesB.Num() || (IndexA < EntriesA.Num() && EntriesA[IndexA].Index < EntriesB[IndexB].Index))
			{
				Lambda(EntriesA[IndexA].Index, &EntriesA[IndexA].Child, nullptr);
				IndexA++;
			}
			else if (IndexA >= EntriesA.Num() || EntriesB[IndexB].Index < EntriesA[IndexA].Index)
			{
				Lambda(EntriesB[IndexB].Index, nullptr, &EntriesB[IndexB].Child);
				IndexB++;
			}
			else
			{
				Lambda(EntriesA[IndexA].Index, &EntriesA[IndexA].Child, &EntriesB[IndexB].Child);
				IndexA++;
				IndexB++;
			}
		}
	};
	const auto BothLoaded = [](const FVoxelBulkPtr* A, const FVoxelBulkPtr* B, TSharedPtr<FVoxelBulkData>& OutA, TSharedPtr<FVoxelBulkData>& OutB)
	{
		if (!A || !B || A->IsNull() || B->IsNull())
		{
			return false;
		}
		OutA = GetLoaded(*A);
		OutB = GetLoaded(*B);
		return OutA && OutB && !OutA->HasLoadFailed() && !OutB->HasLoadFailed();
	};
	const auto Same = [](const FVoxelBulkPtr* A, const FVoxelBulkPtr* B)
	{
		// Two null pointers do not count as the same, so doubt leads to a box too many and not to
		// a missed change.
		return A && B && !A->IsNull() && !B->IsNull() && A->GetHash() == B->GetHash();
	};

	const TConstArrayView<FVoxelVolumeFarChunkMap::FEntry> OldFar = Old.Chunks.GetEntries();
	const TConstArrayView<FVoxelVolumeFarChunkMap::FEntry> NewFar = New.Chunks.GetEntries();
	const auto CompareFar = [&](const FIntVector& Key, const FVoxelBulkPtr* A, const FVoxelBulkPtr* B)
	{
		if (Same(A, B))
		{
			return;
		}
		TSharedPtr<FVoxelBulkData> ValueA;
		TSharedPtr<FVoxelBulkData> ValueB;
		// Also the path for a far chunk that was added or removed, where one side is null.
		if (!BothLoaded(A, B, ValueA, ValueB))
		{
			Boxes.Add(MakeExtent(Key, FarSize));
			return;
		}
		MergeChildren(FVoxelVolumeChunk::GetChildren(*ValueA), FVoxelVolumeChunk::GetChildren(*ValueB), [&](const uint16 MidIndex, const FVoxelBulkPtr* MidA, const FVoxelBulkPtr* MidB)
		{
			if (Same(MidA, MidB))
			{
				return;
			}
			const FIntVector MidKey = FVoxelVolumeChunk::GetChildKey(Key, MidIndex);
			TSharedPtr<FVoxelBulkData> MidValueA;
			TSharedPtr<FVoxelBulkData> MidValueB;
			if (!BothLoaded(MidA, MidB, MidValueA, MidValueB))
			{
				Boxes.Add(MakeExtent(MidKey, MidSize));
				return;
			}
			MergeChildren(FVoxelVolumeChunk::GetChildren(*MidValueA), FVoxelVolumeChunk::GetChildren(*MidValueB), [&](const uint16 NearIndex, const FVoxelBulkPtr* NearA, const FVoxelBulkPtr* NearB)
			{
				// The hash decides alone, so near chunks are compared without being loaded.
				if (!Same(NearA, NearB))
				{
					Boxes.Add(MakeExtent(FVoxelVolumeChunk::GetChildKey(MidKey, NearIndex), NearSize));
				}
			});
		});
	};

	int32 IndexA = 0;
	int32 IndexB = 0;
	// The same merge over far keys. KeyLess must be the order in which the chunk maps are sorted,
	// or equal keys would be reported as one removal and one addition.
	while (IndexA < OldFar.Num() || IndexB < NewFar.Num())
	{
		if (IndexB >= NewFar.Num() || (IndexA < OldFar.Num() && FVoxelSculptChunkCore::KeyLess(OldFar[IndexA].Key, NewFar[IndexB].Key)))
		{
			CompareFar(OldFar[IndexA].Key, &OldFar[IndexA].Chunk, nullptr);
			IndexA++;
		}
		else if (IndexA >= OldFar.Num() || FVoxelSculptChunkCore::KeyLess(NewFar[IndexB].Key, OldFar[IndexA].Key))
		{
			CompareFar(NewFar[IndexB].Key, nullptr, &NewFar[IndexB].Chunk);
			IndexB++;
		}
		else
		{
			CompareFar(OldFar[IndexA].Key, &OldFar[IndexA].Chunk, &NewFar[IndexB].Chunk);
			IndexA++;
			IndexB++;
		}
	}
	return FVoxelAABBTree::CreateFromBoxes(Boxes);
}
