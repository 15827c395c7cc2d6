/*
 * Implements a chunk tree of three levels (far, mid, near) in which a parent spans 8 x 8 x 8 child
 * positions and keeps its own tile list beside its children. Loading checks what it reads,
 * clearing half-read parents and zeroing hint positions that fall outside their parent. The key
 * helpers convert between a chunk key, its parent's key and a child index from 0 to 511.
 * BuildFromChildren works from the bottom up, downsampling the children's tile lists into a new
 * parent, so a changed child calls for its mid and then its far chunk to be rebuilt.
 */
#include "Sculpt/Volume/VoxelVolumeSculptChunks.h"
#include "Sculpt/VoxelSculptObjectReferences.h"

namespace
{
	// Hints name positions inside their parent: each component 0 ... 7.
	bool IsChildPosition(const FIntVector& Position)
	{
		// The unsigned cast folds both bounds into one test: -1 becomes 4294967295 and fails it
		// just as 8 does.
		return uint32(Position.X) < 8 && uint32(Position.Y) < 8 && uint32(Position.Z) < 8;
	}

	// A load error in either half clears the other, so a parent is not left with a tile list that
	// describes children it does not have.
	void SerializeParent(FArchive& Ar, FVoxelSculptTileList& TileList, FVoxelVolumeBulkPtrIndexedArray& Children, UScriptStruct* ChildStruct)
	{
		TileList.Serialize(Ar);
		if (Ar.IsError())
		{
			if (Ar.IsLoading())
			{
				Children.Reset();
			}
			return;
		}
		// The children follow the tile list in the stream, so they are read only when the list was
		// read without error and the position can be relied on.
		Children.Serialize(Ar, ChildStruct);
		if (Ar.IsLoading() && Ar.IsError())
		{
			TileList = {};
		}
	}
}

void FVoxelVolumeNearChunk::Serialize(FArchive& Ar)
{
	TileList.Serialize(Ar);
}

void FVoxelVolumeNearChunk::AddReferencedObjects(FReferenceCollector& Collector)
{
	FVoxelSculptObjectReferences::AddLive(*this, Collector);
}

void FVoxelVolumeNearChunk::CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const
{
	TileList.CollectReferencedObjects(Objects);
}

void FVoxelVolumeMidChunk::Serialize(FArchive& Ar)
{
	SerializeParent(Ar, TileList, Children, FVoxelVolumeNearChunk::StaticStruct());
}

void FVoxelVolumeMidChunk::AddReferencedObjects(FReferenceCollector& Collector)
{
	FVoxelSculptObjectReferences::AddLive(*this, Collector);
}

void FVoxelVolumeMidChunk::CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const
{
	FVoxelSculptObjectReferences::CollectFromChildren<FVoxelVolumeNearChunk>(Children, Objects);
	TileList.CollectReferencedObjects(Objects);
}

void FVoxelVolumeFarChunk::Serialize(FArchive& Ar)
{
	SerializeParent(Ar, TileList, Children, FVoxelVolumeMidChunk::StaticStruct());
}

void FVoxelVolumeFarChunk::AddReferencedObjects(FReferenceCollector& Collector)
{
	FVoxelSculptObjectReferences::AddLive(*this, Collector);
}

void FVoxelVolumeFarChunk::CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const
{
	FVoxelSculptObjectReferences::CollectFromChildren<FVoxelVolumeMidChunk>(Children, Objects);
	TileList.CollectReferencedObjects(Objects);
}

void FVoxelVolumeFarChunkHint::Serialize(FArchive& Ar)
{
	Ar << RootHash << FarKey.X << FarKey.Y << FarKey.Z;
}

void FVoxelVolumeMidChunkHint::Serialize(FArchive& Ar)
{
	Ar << RootHash << FarKey.X << FarKey.Y << FarKey.Z << MidKey.X << MidKey.Y << MidKey.Z;
	// FarKey may be any integer, negative ones included, so only MidKey has a range to check. It
	// is zeroed as well as flagged, which keeps the position in range even for a caller that looks
	// at the error late.
	if (Ar.IsLoading() && !IsChildPosition(MidKey))
	{
		Ar.SetError();
		MidKey = FIntVector::ZeroValue;
	}
}

void FVoxelVolumeNearChunkHint::Serialize(FArchive& Ar)
{
	Ar << RootHash << FarKey.X << FarKey.Y << FarKey.Z << MidKey.X << MidKey.Y << MidKey.Z << NearKey.X << NearKey.Y << NearKey.Z;
	// One bad position zeroes both, since NearKey is relative to MidKey and means nothing under
	// another mid chunk.
	if (Ar.IsLoading() && !(IsChildPosition(MidKey) && IsChildPosition(NearKey)))
	{
		Ar.SetError();
		MidKey = FIntVector::ZeroValue;
		NearKey = FIntVector::ZeroValue;
	}
}

// The shift rounds down where a division would round towards zero: -1 >> 3 is -1, while -1 / 8 is
// 0 and would put keys -1 and 1 under the same parent.
FIntVector FVoxelVolumeChunk::GetParentKey(const FIntVector& Key)
{
	return FIntVector(Key.X >> 3, Key.Y >> 3, Key.Z >> 3);
}

// Masking stays in 0 ... 7 for negative keys as well: -1 gives 7, which agrees with GetParentKey
// because -1 * 8 + 7 = -1.
FIntVector FVoxelVolumeChunk::GetChildPosition(const FIntVector& Key)
{
	return FIntVector(Key.X & 7, Key.Y & 7, Key.Z & 7);
}

// X runs fastest, then Y, then Z: position (1, 2, 3) gives 1 + 16 + 192 = 209, and (7, 7, 7) gives
// the largest index, 511.
uint16 FVoxelVolumeChunk::GetChildIndex(const FIntVector& Key)
{
	return uint16((Key.X & 7) + 8 * (Key.Y & 7) + 64 * (Key.Z & 7));
}

// Reverses GetChildIndex: 209 gives 209 & 7 = 1, 26 & 7 = 2 and 3 & 7 = 3. Bits above the lowest
// nine are ignored.
FIntVector FVoxelVolumeChunk::GetChildPositionFromIndex(const uint16 Index)
{
	return FIntVector(Index & 7, (Index >> 3) & 7, (Index >> 6) & 7);
}

FIntVector FVoxelVolumeChunk::GetChildKey(const FIntVector& ParentKey, const uint16 Index)
{
	return ParentKey * 8 + GetChildPositionFromIndex(Index);
}

// The struct must match exactly, and any other one gives null. The result points into Chunk, so
// the caller has to keep Chunk alive while using it.
const FVoxelSculptTileList* FVoxelVolumeChunk::GetTileList(const FVoxelBulkData& Chunk)
{
	const UScriptStruct* Struct = Chunk.GetStruct();
	if (Struct == FVoxelVolumeNearChunk::StaticStruct())
	{
		return &static_cast<const FVoxelVolumeNearChunk&>(Chunk).TileList;
	}
	if (Struct == FVoxelVolumeMidChunk::StaticStruct())
	{
		return &static_cast<const FVoxelVolumeMidChunk&>(Chunk).TileList;
	}
	if (Struct == FVoxelVolumeFarChunk::StaticStruct())
	{
		return &static_cast<const FVoxelVolumeFarChunk&>(Chunk).TileList;
	}
	return nullptr;
}

// Near chunks are leaves and give null here, which is not the same as a parent whose array is
// empty.
const FVoxelVolumeBulkPtrIndexedArray* FVoxelVolumeChunk::GetChildren(const FVoxelBulkData& Chunk)
{
	const UScriptStruct* Struct = Chunk.GetStruct();
	if (Struct == FVoxelVolumeMidChunk::StaticStruct())
	{
		return &static_cast<const FVoxelVolumeMidChunk&>(Chunk).Children;
	}
	if (Struct == FVoxelVolumeFarChunk::StaticStruct())
	{
		return &static_cast<const FVoxelVolumeFarChunk&>(Chunk).Children;
	}
	return nullptr;
}

// An empty array counts as loaded. Ask this before BuildFromChildren when the result must be
// exact, because that method passes over children it cannot read.
bool FVoxelVolumeChunk::AreChildrenLoaded(const FVoxelVolumeBulkPtrIndexedArray& Children)
{
	for (const FVoxelVolumeBulkPtrIndexedArray::FEntry& Entry : Children)
	{
		const TSharedPtr<FVoxelBulkData> Value = Entry.Child.IsNull() ? nullptr : Entry.Child.GetValue();
		if (!Value || Value->HasLoadFailed())
		{
			return false;
		}
	}
	return true;
}

// Children that are not loaded stay in the new parent's Children but add nothing to its tile list,
// so the same children can give different parents depending on what is loaded.
FVoxelBulkPtr FVoxelVolumeChunk::BuildFromChildren(
	const FVoxelVolumeBulkPtrIndexedArray& Children,
	const EVoxelVolumeChunkLevel Level,
	const float ErrorPercentage)
{
	check(Level != EVoxelVolumeChunkLevel::Near);

	// Values keep their tile lists alive while the parent is derived.
	TArray<TSharedPtr<FVoxelBulkData>> Values;
	TArray<TPair<uint16, const FVoxelSculptTileList*>> TileLists;
	Values.Reserve(Children.Num());
	TileLists.Reserve(Children.Num());
	for (const FVoxelVolumeBulkPtrIndexedArray::FEntry& Entry : Children)
	{
		TSharedPtr<FVoxelBulkData> Value = Entry.Child.GetValue();
		if (!Value || Value->HasLoadFailed())
		{
			continue;
		}
		if (const FVoxelSculptTileList* TileList = GetTileList(*Value))
		{
			// TileList was taken from Value before the move. Moving the shared pointer hands over
			// ownership without moving the chunk, so the raw pointer stays good as long as Values
			// does.
			TileLists.Add({Entry.Index, TileList});
			Values.Add(MoveTemp(Value));
		}
	}

	const auto Fill = [&](auto& Chunk)
	{
		Chunk.TileList = FVoxelSculptTileList::Downsample(TileLists, ErrorPercentage);
		Chunk.Children = Children;
	};
	if (Level == EVoxelVolumeChunkLevel::Far)
	{
		const TSharedRef<FVoxelVolumeFarChunk> Chunk = MakeShared<FVoxelVolumeFarChunk>();
		Fill(*Chunk);
		return FVoxelBulkPtr::Create(Chunk);
	}
	const TSharedRef<FVoxelVolumeMidChunk> Chunk = MakeShared<FVoxelVolumeMidChunk>();
	Fill(*Chunk);
	return FVoxelBulkPtr::Create(Chunk);
}
