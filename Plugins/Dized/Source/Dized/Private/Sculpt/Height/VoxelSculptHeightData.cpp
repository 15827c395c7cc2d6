/*
 * Defines the stored form of a height sculpt: a root maps keys to far chunks, which hold mid
 * chunks, which hold near chunks, up to 16 by 16 children per parent. Near chunks carry the
 * sculpted tile, and each parent carries a tile built from its children's tiles. Reading checks
 * counts and keys before they are used and leaves an empty root on failure. The key helpers
 * convert between a chunk's key, its parent's key and its index in the parent.
 */
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightDiff.h"
#include "Sculpt/Height/VoxelSculptHeightLegacyRoot.h"
#include "Sculpt/VoxelSculptObjectReferences.h"

namespace
{
	int64 GetRemaining(FArchive& Ar)
	{
		const int64 Total = Ar.TotalSize();
		// An archive that does not know its size counts as unlimited, so the count check in the
		// root's Serialize does not reject it.
		return Total > 0 ? FMath::Max<int64>(0, Total - Ar.Tell()) : MAX_int64;
	}

	// Builds a parent from its children. bFar selects both types at once: far parents read mid
	// children, the others read near children, so passing the wrong level would make the casts
	// below invalid.
	FVoxelBulkPtr MakeParentChunk(
		const TConstArrayView<FVoxelBulkPtrIndexedArray::FEntry> Children,
		const float Precision,
		const bool bFar)
	{
		TArray<TPair<uint8, FVoxelHeightSculptTileList>> Tiles;
		Tiles.Reserve(Children.Num());
		for (const FVoxelBulkPtrIndexedArray::FEntry& Entry : Children)
		{
			const TSharedPtr<FVoxelBulkData> Value = Entry.Child.GetValue();
			// Children must be loaded, because the parent's tile is computed from theirs.
			if (!ensure(Value))
			{
				continue;
			}
			const FVoxelHeightSculptTileList& Tile = bFar
				? static_cast<const FVoxelHeightMidChunk&>(*Value).Tile
				: static_cast<const FVoxelHeightNearChunk&>(*Value).Tile;
			Tiles.Add({Entry.Index, Tile});
		}

		// A generic lambda fills both parent kinds, as each has a Tile and Children.
		const auto Fill = [&](auto& Chunk)
		{
			Chunk.Tile = FVoxelSculptHeightUtilities::BuildParentTile(Tiles, Precision);
			for (const FVoxelBulkPtrIndexedArray::FEntry& Entry : Children)
			{
				Chunk.Children.Add(Entry.Child, Entry.Index);
			}
			ensure(Chunk.Children.Rebuild());
		};
		if (bFar)
		{
			const TSharedRef<FVoxelHeightFarChunk> Chunk = MakeShared<FVoxelHeightFarChunk>();
			Fill(*Chunk);
			return FVoxelBulkPtr::Create(Chunk);
		}
		const TSharedRef<FVoxelHeightMidChunk> Chunk = MakeShared<FVoxelHeightMidChunk>();
		Fill(*Chunk);
		return FVoxelBulkPtr::Create(Chunk);
	}
}

///////////////////////////////////////////////////////////////////////////////

void FVoxelHeightNearChunk::Serialize(FArchive& Ar)
{
	bool bReadAsWritten = false;
	Tile.Serialize(Ar, bReadAsWritten);
	if (bReadAsWritten)
	{
		MarkReadAsWritten();
	}
}

void FVoxelHeightNearChunk::AddReferencedObjects(FReferenceCollector& Collector)
{
	FVoxelSculptObjectReferences::AddLive(*this, Collector);
}

void FVoxelHeightNearChunk::CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const
{
	Tile.CollectReferencedObjects(Objects);
}

void FVoxelHeightMidChunk::Serialize(FArchive& Ar)
{
	Tile.Serialize(Ar);
	// After a failed tile the archive position means nothing, so the children are cleared rather
	// than read.
	if (Ar.IsError())
	{
		Children.Reset();
		return;
	}
	Children.Serialize(Ar, FVoxelHeightNearChunk::StaticStruct());
}

void FVoxelHeightMidChunk::AddReferencedObjects(FReferenceCollector& Collector)
{
	FVoxelSculptObjectReferences::AddLive(*this, Collector);
}

void FVoxelHeightMidChunk::CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const
{
	FVoxelSculptObjectReferences::CollectFromChildren<FVoxelHeightNearChunk>(Children, Objects);
	Tile.CollectReferencedObjects(Objects);
}

void FVoxelHeightFarChunk::Serialize(FArchive& Ar)
{
	Tile.Serialize(Ar);
	if (Ar.IsError())
	{
		Children.Reset();
		return;
	}
	Children.Serialize(Ar, FVoxelHeightMidChunk::StaticStruct());
}

void FVoxelHeightFarChunk::AddReferencedObjects(FReferenceCollector& Collector)
{
	FVoxelSculptObjectReferences::AddLive(*this, Collector);
}

void FVoxelHeightFarChunk::CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const
{
	FVoxelSculptObjectReferences::CollectFromChildren<FVoxelHeightMidChunk>(Children, Objects);
	Tile.CollectReferencedObjects(Objects);
}

///////////////////////////////////////////////////////////////////////////////

void FVoxelSculptHeightData::Serialize(FArchive& Ar)
{
	// Kept so that the oldest layouts, which have no separate version number in front, can be read
	// again from their first byte.
	const int64 Start = Ar.Tell();
	int32 Version = LatestVersion;
	Ar << Version;
	if (Ar.IsLoading())
	{
		// Cleared first, so that an early return leaves an empty root and not the previous
		// content.
		FarChunks.Reset();
		Bounds = FVoxelBox();
		if (Ar.IsError())
		{
			return;
		}
		if (Version <= 2)
		{
			// The int32 belongs to the old layout.
			Ar.Seek(Start);
			FVoxelSculptHeightLegacyRoot::Read(Ar, *this);
			return;
		}
		int32 Num = 0;
		Ar << Num;
		// Two int32 and a 16-byte hash at least per entry.
		if (Ar.IsError() || Num < 0 || int64(Num) * 24 > GetRemaining(Ar))
		{
			Ar.SetError();
			return;
		}
		FarChunks.Reserve(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			FIntPoint Key;
			FVoxelBulkPtr Chunk;
			Ar << Key.X << Key.Y;
			Chunk.Serialize(Ar, FVoxelHeightFarChunk::StaticStruct());
			if (Ar.IsError())
			{
				FarChunks.Reset();
				return;
			}
			FarChunks.Add(Key, Chunk);
		}
		if (!FarChunks.SortAndRebuild())
		{
			FarChunks.Reset();
			Ar.SetError();
			return;
		}
		// A far chunk spans 4096 cells a side: keys beyond these put cells past int32.
		for (const FVoxelHeightFarChunkMap::FEntry& Entry : FarChunks)
		{
			// Key -524288 starts at cell -2147483648, the int32 minimum. Key 524287 starts at
			// 2147479552 and its last cell is 2147483647, the int32 maximum.
			if (Entry.Key.X < -524288 || Entry.Key.X > 524287 || Entry.Key.Y < -524288 || Entry.Key.Y > 524287)
			{
				FarChunks.Reset();
				Ar.SetError();
				return;
			}
		}
		// Bounds are not stored, so they are computed again from the chunks after each load.
		FVoxelSculptHeightDiffUtilities::ComputeBounds(*this);
		return;
	}

	int32 Num = FarChunks.Num();
	Ar << Num;
	for (const FVoxelHeightFarChunkMap::FEntry& Entry : FarChunks)
	{
		// Copies, because the archive operators need values they may write to, while the map's
		// entries are const here.
		FIntPoint Key = Entry.Key;
		FVoxelBulkPtr Chunk = Entry.Chunk;
		Ar << Key.X << Key.Y;
		Chunk.Serialize(Ar, FVoxelHeightFarChunk::StaticStruct());
	}
}

void FVoxelSculptHeightData::AddReferencedObjects(FReferenceCollector& Collector)
{
	FVoxelSculptObjectReferences::AddLive(*this, Collector);
}

void FVoxelSculptHeightData::CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const
{
	for (const FVoxelHeightFarChunkMap::FEntry& Entry : FarChunks)
	{
		// Chunks that are not loaded are passed over: their objects are not known here and nothing
		// is loaded for them.
		if (const TSharedPtr<FVoxelBulkData> Value = Entry.Chunk.GetValue())
		{
			static_cast<const FVoxelHeightFarChunk&>(*Value).CollectReferencedObjects(Objects);
		}
	}
}

///////////////////////////////////////////////////////////////////////////////

void FVoxelHeightFarChunkHint::Serialize(FArchive& Ar)
{
	// Hints give the path from the root to the chunk that is wanted, one key per level. Reading
	// and writing share this one line, so the field order is the format.
	Ar << RootHash << FarKey.X << FarKey.Y;
}

void FVoxelHeightMidChunkHint::Serialize(FArchive& Ar)
{
	Ar << RootHash << FarKey.X << FarKey.Y << MidKey.X << MidKey.Y;
}

void FVoxelHeightNearChunkHint::Serialize(FArchive& Ar)
{
	Ar << RootHash << FarKey.X << FarKey.Y << MidKey.X << MidKey.Y << NearKey.X << NearKey.Y;
}

///////////////////////////////////////////////////////////////////////////////

FIntPoint FVoxelSculptHeightUtilities::GetParentKey(const FIntPoint& Key)
{
	// The shift rounds down for negative keys too: 37 gives 2 and -1 gives -1, where a division by
	// 16 would give 0 and merge the parents on both sides of the origin.
	return FIntPoint(Key.X >> 4, Key.Y >> 4);
}

// Index within the parent, row by row, from 0 to 255. Key (37, -1) has low bits 5 and 15, so its
// index is 15 * 16 + 5 = 245.
uint8 FVoxelSculptHeightUtilities::GetChildIndex(const FIntPoint& Key)
{
	return uint8((Key.Y & 15) * 16 + (Key.X & 15));
}

// Inverse of GetParentKey and GetChildIndex taken together: parent (2, -1) with index 245 gives (2
// * 16 + 5, -16 + 15) = (37, -1).
FIntPoint FVoxelSculptHeightUtilities::GetChildKey(const FIntPoint& ParentKey, const uint8 Index)
{
	return FIntPoint(ParentKey.X * 16 + (Index & 15), ParentKey.Y * 16 + (Index >> 4));
}

FVoxelBulkPtr FVoxelSculptHeightUtilities::MakeMidChunk(const TConstArrayView<FVoxelBulkPtrIndexedArray::FEntry> Children, const float Precision)
{
	return MakeParentChunk(Children, Precision, false);
}

FVoxelBulkPtr FVoxelSculptHeightUtilities::MakeFarChunk(const TConstArrayView<FVoxelBulkPtrIndexedArray::FEntry> Children, const float Precision)
{
	return MakeParentChunk(Children, Precision, true);
}
