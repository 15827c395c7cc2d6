/*
 * Reads a flat, keyed layout of height sculpt tiles and rebuilds it as a tree of far, mid and near
 * chunks. ReadLayout runs the section readers in stream order, and they all merge into one map
 * from near key to tile. Read then groups that map by parent key and builds the tree from the
 * bottom up. Sections store their keys first and their entries after, in the same order, so each
 * entry must be consumed whole even when its content is dropped. Data's chunks are replaced only
 * after the whole input has been read without error.
 */
#include "Sculpt/Height/VoxelSculptHeightLegacyRoot.h"
#include "Sculpt/Height/VoxelSculptHeightDiff.h"
#include "Buffers/VoxelBuffer.h"
#include "Metadata/VoxelMetadata.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

namespace
{
	// Near keys whose cells (key * 16 + 15) overflow int32 cannot be placed.
	constexpr int32 MaxNearKey = MAX_int32 / 16 - 1;

	// An archive that reports no positive total size gives MAX_int64, so the size checks pass and
	// bad input is caught by the other tests.
	int64 GetRemaining(FArchive& Ar)
	{
		const int64 Total = Ar.TotalSize();
		return Total > 0 ? FMath::Max<int64>(0, Total - Ar.Tell()) : MAX_int64;
	}

	// An int32 count then the keys; false on a count the input cannot hold or a key out of range.
	bool ReadKeys(FArchive& Ar, TArray<FIntPoint>& Keys)
	{
		int32 Num = 0;
		Ar << Num;
		// A key takes 8 bytes, two int32. The product is made in int64 because a count of
		// 300,000,000 would need 2,400,000,000 bytes, past the int32 range. Checking before SetNum
		// keeps a bad count from causing a huge allocation.
		if (Ar.IsError() || Num < 0 || int64(Num) * 8 > GetRemaining(Ar))
		{
			return false;
		}
		Keys.SetNum(Num);
		for (FIntPoint& Key : Keys)
		{
			Ar << Key.X << Key.Y;
			// Widened first because the absolute value of MIN_int32 does not fit an int32. The
			// largest key let through is 134217726, whose last cell is 134217726 * 16 + 15 =
			// 2147483631, just below MAX_int32.
			if (FMath::Abs(int64(Key.X)) > MaxNearKey || FMath::Abs(int64(Key.Y)) > MaxNearKey)
			{
				return false;
			}
		}
		return !Ar.IsError();
	}

	bool ReadHeightEntries(FArchive& Ar, const TArray<FIntPoint>& Keys, const bool bRelative, TMap<FIntPoint, FVoxelHeightSculptTileList>& Tiles)
	{
		// An entry has a fixed size: 4 bytes for the skipped integer and 256 floats of 4 bytes,
		// 1028 in all.
		if (int64(Keys.Num()) * 1028 > GetRemaining(Ar))
		{
			return false;
		}
		for (const FIntPoint& Key : Keys)
		{
			int32 Unused = 0;
			float Heights[256];
			Ar << Unused;
			Ar.Serialize(Heights, sizeof(Heights));
			if (Ar.IsError())
			{
				return false;
			}
			FVoxelHeightSculptTileList& Tile = Tiles.FindOrAdd(Key);
			// With a repeated key the heights already built win. The later entry has still been
			// read, which keeps the stream aligned.
			if (!Tile.Heights)
			{
				Tile.Heights = FVoxelSculptHeightUtilities::BuildPackedHeights(Heights, FIntPoint::ZeroValue, 16, bRelative, 0.f);
			}
		}
		return true;
	}

	// Entries vary in length with their layer and palette counts, so sizes are checked inside the
	// loop and not once for all keys.
	bool ReadSurfaceEntries(FArchive& Ar, const TArray<FIntPoint>& Keys, TMap<FIntPoint, FVoxelHeightSculptTileList>& Tiles)
	{
		TSet<FIntPoint> Seen;
		for (const FIntPoint& Key : Keys)
		{
			int32 Unused = 0;
			Ar << Unused;
			const TRefCountPtr<FVoxelSculptSurfaceTile> Surface = new FVoxelSculptSurfaceTile();
			Ar.Serialize(Surface->Coverage, 256);
			int32 NumLayers = 0;
			Ar << NumLayers;
			// A layer is 256 index bytes and 256 weight bytes, hence 512.
			if (Ar.IsError() || NumLayers < 0 || int64(NumLayers) * 512 > GetRemaining(Ar))
			{
				return false;
			}
			Surface->Layers.SetNum(NumLayers);
			for (FVoxelSculptSurfaceTile::FLayer& Layer : Surface->Layers)
			{
				Ar.Serialize(Layer.Index, 256);
				Ar.Serialize(Layer.Weight, 256);
			}
			int32 NumPalette = 0;
			Ar << NumPalette;
			// Layers refer to the palette by a one-byte index, so more than 256 types could not be
			// addressed.
			if (Ar.IsError() || NumPalette < 0 || NumPalette > 256 || NumPalette > GetRemaining(Ar))
			{
				return false;
			}
			Surface->Palette.SetNum(NumPalette);
			for (FVoxelSurfaceType& Type : Surface->Palette)
			{
				Ar << Type;
			}
			if (Ar.IsError())
			{
				return false;
			}
			for (const FVoxelSculptSurfaceTile::FLayer& Layer : Surface->Layers)
			{
				for (int32 Index = 0; Index < 256; Index++)
				{
					// An index matters only where its weight is not zero. With a palette of 3,
					// index 3 at weight 1 rejects the input, while index 3 at weight 0 is
					// accepted.
					if (Layer.Weight[Index] != 0 && Layer.Index[Index] >= NumPalette)
					{
						return false;
					}
				}
			}
			bool bAlreadySeen = false;
			Seen.Add(Key, &bAlreadySeen);
			// The key is marked as seen even when its entry has no layers, so a later duplicate
			// cannot supply a surface in its place.
			if (!bAlreadySeen && NumLayers > 0)
			{
				Tiles.FindOrAdd(Key).SurfaceTypes = Surface;
			}
		}
		return true;
	}

	bool ReadMetadataEntries(FArchive& Ar, const TArray<FIntPoint>& Keys, const FVoxelMetadataRef& Channel, TMap<FIntPoint, FVoxelHeightSculptTileList>& Tiles)
	{
		// A lower bound: 4 bytes for the skipped integer and 256 for alpha. The values that follow
		// have no fixed size here.
		if (int64(Keys.Num()) * 260 > GetRemaining(Ar))
		{
			return false;
		}
		TSet<FIntPoint> Seen;
		for (const FIntPoint& Key : Keys)
		{
			int32 Unused = 0;
			Ar << Unused;
			const TRefCountPtr<FVoxelHeightSculptMetadataTile> Tile = new FVoxelHeightSculptMetadataTile();
			Ar.Serialize(Tile->Alpha, 256);
			Ar << Tile->Values;
			if (Ar.IsError())
			{
				return false;
			}
			// The entry is skipped only after it has been read in full, so the next channel starts
			// at the right position.
			if (!Channel.IsValid())
			{
				continue;
			}
			// A tile needs one value for each of its 16 x 16 cells, of the type its channel holds.
			if (!Tile->Values || Tile->Values->Num() != 256 || Tile->Values->GetInnerType() != Channel.GetInnerType())
			{
				return false;
			}
			bool bAlreadySeen = false;
			Seen.Add(Key, &bAlreadySeen);
			if (!bAlreadySeen)
			{
				Tiles.FindOrAdd(Key).Metadata.Add({Channel, Tile});
			}
		}
		return true;
	}

	bool ReadLayout(FArchive& Ar, const bool bRelative, TMap<FIntPoint, FVoxelHeightSculptTileList>& Tiles)
	{
		int32 First = 0;
		Ar << First;
		if (Ar.IsError())
		{
			return false;
		}
		// The first integer selects the layout. Zero or less means three more integers and then
		// heights alone; a positive value means heights, surfaces and metadata.
		if (First <= 0)
		{
			int32 Unused[3] = {};
			Ar << Unused[0] << Unused[1] << Unused[2];
			TArray<FIntPoint> Keys;
			return ReadKeys(Ar, Keys) && ReadHeightEntries(Ar, Keys, bRelative, Tiles);
		}

		TArray<FIntPoint> Keys;
		if (!ReadKeys(Ar, Keys) || !ReadHeightEntries(Ar, Keys, bRelative, Tiles))
		{
			return false;
		}

		int32 Unused = 0;
		Ar << Unused;
		// Keys is reused: ReadKeys resizes it and overwrites every element, so no key of the
		// height section remains.
		if (!ReadKeys(Ar, Keys) || !ReadSurfaceEntries(Ar, Keys, Tiles))
		{
			return false;
		}

		int32 NumAssets = 0;
		Ar << NumAssets;
		if (Ar.IsError() || NumAssets < 0 || NumAssets > GetRemaining(Ar))
		{
			return false;
		}
		TArray<FVoxelMetadataRef> Channels;
		// All the asset references come before the first channel's entries, so they are collected
		// first and matched to the entries by order.
		for (int32 Index = 0; Index < NumAssets; Index++)
		{
			UObject* Object = nullptr;
			Ar << Object;
			Channels.Add(FVoxelMetadataRef(Cast<UVoxelMetadata>(Object)));
		}
		for (const FVoxelMetadataRef& Channel : Channels)
		{
			Ar << Unused;
			if (!ReadKeys(Ar, Keys) || !ReadMetadataEntries(Ar, Keys, Channel, Tiles))
			{
				return false;
			}
		}
		return !Ar.IsError();
	}
}

// On failure the archive is put in error as well, so a caller that looks only at the archive
// notices it too.
bool FVoxelSculptHeightLegacyRoot::Read(FArchive& Ar, FVoxelSculptHeightData& Data)
{
	using namespace FVoxelSculptHeightUtilities;

	TMap<FIntPoint, FVoxelHeightSculptTileList> Tiles;
	// An unset flag counts as absolute heights.
	const bool bRelative = Data.LegacyRelativeHeights.Get(false);
	bool bOk;
	if (Ar.GetArchiveName() == TEXT("FVoxelArchive"))
	{
		// The proxy reads object references as path strings. With false, it finds objects already
		// in memory and does not load missing ones.
		FObjectAndNameAsStringProxyArchive Proxy(Ar, false);
		bOk = ReadLayout(Proxy, bRelative, Tiles) && !Proxy.IsError();
	}
	else
	{
		bOk = ReadLayout(Ar, bRelative, Tiles);
	}
	if (!bOk || Ar.IsError())
	{
		Ar.SetError();
		return false;
	}

	// Only the far and mid chunks that hold tiles are built: the same tree as a merge over the
	// box of every key, without empty chunks.
	TMap<FIntPoint, TMap<uint8, TArray<FVoxelBulkPtrIndexedArray::FEntry>>> FarToMids;
	for (const TPair<FIntPoint, FVoxelHeightSculptTileList>& Pair : Tiles)
	{
		// A tile may be present in the map and still hold nothing, and it must not produce a
		// chunk.
		if (Pair.Value.IsEmpty())
		{
			continue;
		}
		const TSharedRef<FVoxelHeightNearChunk> Near = MakeShared<FVoxelHeightNearChunk>();
		Near->Tile = Pair.Value;
		const FIntPoint MidKey = GetParentKey(Pair.Key);
		FarToMids.FindOrAdd(GetParentKey(MidKey)).FindOrAdd(GetChildIndex(MidKey)).Add({FVoxelBulkPtr::Create(Near), GetChildIndex(Pair.Key)});
	}

	Data.FarChunks.Reset();
	for (TPair<FIntPoint, TMap<uint8, TArray<FVoxelBulkPtrIndexedArray::FEntry>>>& Far : FarToMids)
	{
		TArray<FVoxelBulkPtrIndexedArray::FEntry> Mids;
		for (TPair<uint8, TArray<FVoxelBulkPtrIndexedArray::FEntry>>& Mid : Far.Value)
		{
			// Map order follows the input, so children are sorted by index to give the same chunk
			// whatever order the keys came in.
			Mid.Value.Sort([](const auto& A, const auto& B) { return A.Index < B.Index; });
			Mids.Add({MakeMidChunk(Mid.Value, 0.f), Mid.Key});
		}
		Mids.Sort([](const auto& A, const auto& B) { return A.Index < B.Index; });
		Data.FarChunks.Add(Far.Key, MakeFarChunk(Mids, 0.f));
	}
	// Far chunks were added in map order, so they are sorted once, after the last one is in.
	ensure(Data.FarChunks.SortAndRebuild());
	// Bounds are computed from the finished tree, so this must come last.
	FVoxelSculptHeightDiffUtilities::ComputeBounds(Data);
	return true;
}
