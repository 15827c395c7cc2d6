/*
 * Reads the older layout of a sculpted volume, in which distances, surfaces and metadata are
 * separate flat maps over near keys, and converts it to the chunk tree. The maps are first
 * gathered into one entry per near key, then each entry becomes a tile list, and mid and far
 * chunks are built over them bottom up. Counts are checked against the bytes left before memory is
 * reserved for them. A static object at the end puts two readers into global hooks, through which
 * the current serialization code reaches this one.
 */
#include "Sculpt/Volume/VoxelSculptVolumeLegacyRoot.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Buffers/VoxelBuffer.h"
#include "Metadata/VoxelMetadata.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

namespace
{
	using FLegacy = FVoxelSculptVolumeLegacyRoot;

	// Near keys whose voxels (key * 8 + 7) overflow int32 cannot be placed.
	constexpr int32 MaxNearKey = MAX_int32 / 8 - 1;

	int64 GetRemaining(FArchive& Ar)
	{
		const int64 Total = Ar.TotalSize();
		// An archive that reports no total size counts as unlimited. The size checks then pass,
		// and the error flag has to catch input that ends early.
		return Total > 0 ? FMath::Max<int64>(0, Total - Ar.Tell()) : MAX_int64;
	}

	// The header of a map and its keys; false on a count the input cannot hold or a key out of
	// range.
	bool ReadKeys(FArchive& Ar, const int32 ChunkVersion, TArray<FIntVector>& Keys)
	{
		if (ChunkVersion <= 0)
		{
			int32 Header = 0;
			Ar << Header;
			// Two vectors follow for these headers. They are read only to move past them to the
			// key count.
			if (Header <= 1)
			{
				FIntVector Ignored[2];
				Ar << Ignored[0] << Ignored[1];
			}
		}
		int32 Num = 0;
		Ar << Num;
		// A key is three int32, 12 bytes. The product is 64-bit so that a huge count cannot wrap
		// around and pass.
		if (Ar.IsError() || Num < 0 || int64(Num) * 12 > GetRemaining(Ar))
		{
			return false;
		}
		Keys.SetNum(Num);
		for (FIntVector& Key : Keys)
		{
			Ar << Key;
			// Widened before Abs, because the absolute value of MIN_int32 does not fit in int32.
			if (FMath::Abs(int64(Key.X)) > MaxNearKey ||
				FMath::Abs(int64(Key.Y)) > MaxNearKey ||
				FMath::Abs(int64(Key.Z)) > MaxNearKey)
			{
				return false;
			}
		}
		return !Ar.IsError();
	}

	// The fewest bytes one distance payload takes.
	int64 GetMinDistanceSize(const int32 ChunkVersion, const uint8 Form)
	{
		// A near chunk has 8 * 8 * 8 = 512 voxels: one byte each for form 0, one float each for
		// form 1. Other forms hold two floats each, 4096 bytes, plus an int32 in front when
		// ChunkVersion is 0 or less.
		switch (Form)
		{
		case 0: return 512;
		case 1: return 2048;
		default: return 4096 + (ChunkVersion <= 0 ? 4 : 0);
		}
	}

	bool ReadDistanceMap(FArchive& Ar, const int32 ChunkVersion, const uint8 Form, TMap<FIntVector, FLegacy::FNearEntry>& Entries)
	{
		TArray<FIntVector> Keys;
		if (!ReadKeys(Ar, ChunkVersion, Keys) ||
			int64(Keys.Num()) * GetMinDistanceSize(ChunkVersion, Form) > GetRemaining(Ar))
		{
			return false;
		}
		// All keys come first in the stream, then the payloads in the same order.
		for (const FIntVector& Key : Keys)
		{
			FLegacy::FDistances Distances;
			if (!FLegacy::ReadDistances(Ar, ChunkVersion, Form, Distances))
			{
				return false;
			}
			// FindOrAdd joins the maps by key: each of the three map readers fills its own part of
			// the entry. If a key comes twice, the later payload wins.
			Entries.FindOrAdd(Key).Distances = MoveTemp(Distances);
		}
		return true;
	}

	bool ReadSurfaceMap(FArchive& Ar, const int32 ChunkVersion, TMap<FIntVector, FLegacy::FNearEntry>& Entries)
	{
		TArray<FIntVector> Keys;
		// The least an entry takes: 512 alpha bytes and two int32 counts, with no layers and an
		// empty palette.
		if (!ReadKeys(Ar, ChunkVersion, Keys) || int64(Keys.Num()) * (512 + 8) > GetRemaining(Ar))
		{
			return false;
		}
		for (const FIntVector& Key : Keys)
		{
			if (ChunkVersion <= 0)
			{
				int32 Ignored = 0;
				Ar << Ignored;
			}
			const TSharedRef<FLegacy::FSurfaces> Surfaces = MakeShared<FLegacy::FSurfaces>();
			Ar.Serialize(Surfaces->Alpha, 512);
			int32 NumLayers = 0;
			Ar << NumLayers;
			// A layer is 512 index bytes and 512 weight bytes, hence 1024.
			if (Ar.IsError() || NumLayers < 0 || int64(NumLayers) * 1024 > GetRemaining(Ar))
			{
				return false;
			}
			Surfaces->Layers.SetNum(NumLayers);
			for (FLegacy::FSurfaces::FLayer& Layer : Surfaces->Layers)
			{
				Ar.Serialize(Layer.Index, 512);
				Ar.Serialize(Layer.Weight, 512);
			}
			int32 NumPalette = 0;
			Ar << NumPalette;
			// Positions are one byte; a surface type takes at least one byte in any archive.
			if (Ar.IsError() || NumPalette < 0 || NumPalette > 256 || NumPalette > GetRemaining(Ar))
			{
				return false;
			}
			Surfaces->Palette.SetNum(NumPalette);
			for (FVoxelSurfaceType& Type : Surfaces->Palette)
			{
				Ar << Type;
			}
			if (Ar.IsError())
			{
				return false;
			}
			for (const FLegacy::FSurfaces::FLayer& Layer : Surfaces->Layers)
			{
				// Possible only now, as the palette follows the layers in the stream. An index is
				// checked only where its weight is not zero; elsewhere it may hold anything.
				for (int32 Index = 0; Index < 512; Index++)
				{
					if (Layer.Weight[Index] != 0 && Layer.Index[Index] >= NumPalette)
					{
						return false;
					}
				}
			}
			Entries.FindOrAdd(Key).Surfaces = Surfaces;
		}
		return true;
	}

	bool ReadMetadataMap(FArchive& Ar, const int32 ChunkVersion, const FVoxelMetadataRef& Channel, TMap<FIntVector, FLegacy::FNearEntry>& Entries)
	{
		TArray<FIntVector> Keys;
		// Alphas and the buffer's validity flag at least.
		if (!ReadKeys(Ar, ChunkVersion, Keys) || int64(Keys.Num()) * (512 + 4) > GetRemaining(Ar))
		{
			return false;
		}
		for (const FIntVector& Key : Keys)
		{
			if (ChunkVersion <= 0)
			{
				int32 Ignored = 0;
				Ar << Ignored;
			}
			const TSharedRef<FLegacy::FMetadata> Metadata = MakeShared<FLegacy::FMetadata>();
			Ar.Serialize(Metadata->Alpha, 512);
			Ar << Metadata->Values;
			if (Ar.IsError())
			{
				return false;
			}
			// Tested after the payload has been read: skipping earlier would leave the archive in
			// the middle of this entry and misread the next one.
			if (!Channel.IsValid())
			{
				// A channel whose asset is gone: read and dropped.
				continue;
			}
			// The buffer must hold one value per voxel, of the type the channel has now. An asset
			// whose type has changed since the save fails the read.
			if (!Metadata->Values ||
				Metadata->Values->Num() != 512 ||
				Metadata->Values->GetInnerType() != Channel.GetInnerType())
			{
				return false;
			}
			TArray<TPair<FVoxelMetadataRef, TSharedPtr<FLegacy::FMetadata>>>& List = Entries.FindOrAdd(Key).Metadata;
			TPair<FVoxelMetadataRef, TSharedPtr<FLegacy::FMetadata>>* Existing = List.FindByPredicate([&](const auto& Pair) { return Pair.Key == Channel; });
			if (Existing)
			{
				// A tile list holds a channel once: the later entry wins, as for distances.
				Existing->Value = Metadata;
			}
			else
			{
				List.Add({Channel, Metadata});
			}
		}
		return true;
	}

	bool ReadStream(FArchive& Ar, TMap<FIntVector, FLegacy::FNearEntry>& Entries)
	{
		const int64 Start = Ar.Tell();
		int32 Version = 0;
		Ar << Version;
		if (Ar.IsError() || Version > 6)
		{
			return false;
		}

		// Form 0 is one-byte codes, 1 is plain floats and 2 is a pair of float arrays. Versions
		// below 5 store no form and use the pair.
		uint8 Form = 2;
		if (Version == 6)
		{
			Ar << Form;
		}
		else if (Version == 5)
		{
			bool bInt8 = false;
			Ar << bInt8;
			Form = bInt8 ? 0 : 2;
		}
		int32 ChunkVersion = 0;
		if (Version >= 4)
		{
			Ar << ChunkVersion;
		}
		if (Ar.IsError())
		{
			return false;
		}

		// Such a stream holds no maps: the read succeeds with no entries.
		if (Version <= 0)
		{
			return true;
		}
		if (Version == 1)
		{
			// The whole stream is one distance map, whose header is the int32 just read.
			Ar.Seek(Start);
			return ReadDistanceMap(Ar, 0, 2, Entries);
		}

		// The order is fixed by the stream: distances, surfaces, then from version 3 on a list of
		// assets followed by one metadata map for each.
		if (!ReadDistanceMap(Ar, ChunkVersion, Form, Entries) ||
			!ReadSurfaceMap(Ar, ChunkVersion, Entries))
		{
			return false;
		}
		if (Version < 3)
		{
			return true;
		}

		int32 NumAssets = 0;
		Ar << NumAssets;
		// An object reference takes at least four bytes.
		if (Ar.IsError() || NumAssets < 0 || int64(NumAssets) * 4 > GetRemaining(Ar))
		{
			return false;
		}
		TArray<FVoxelMetadataRef> Channels;
		Channels.Reserve(NumAssets);
		for (int32 Index = 0; Index < NumAssets; Index++)
		{
			UObject* Object = nullptr;
			Ar << Object;
			if (Ar.IsError())
			{
				return false;
			}
			// An object that is missing or no metadata still gets a null entry, because its map is
			// in the stream all the same. Leaving it out would pair each later map with the wrong
			// channel.
			Channels.Add(FVoxelMetadataRef(Cast<UVoxelMetadata>(Object)));
		}
		for (const FVoxelMetadataRef& Channel : Channels)
		{
			if (!ReadMetadataMap(Ar, ChunkVersion, Channel, Entries))
			{
				return false;
			}
		}
		return !Ar.IsError();
	}
}

bool FVoxelSculptVolumeLegacyRoot::ReadDistances(FArchive& Ar, const int32 ChunkVersion, const uint8 Form, FDistances& OutDistances)
{
	OutDistances = {};
	if (Form == 0)
	{
		int8 Codes[512];
		Ar.Serialize(Codes, sizeof(Codes));
		if (Ar.IsError())
		{
			return false;
		}
		OutDistances.Add.SetNumUninitialized(512);
		for (int32 Index = 0; Index < 512; Index++)
		{
			// Takes the middle of each step: code 0 gives 0.05435, while -128 and 127 give about
			// -13.859 and 13.859. The range is symmetric and no code decodes to exactly zero.
			OutDistances.Add[Index] = (float(Codes[Index]) + 0.5f) * 0.1087f;
		}
		return true;
	}
	if (Form == 1)
	{
		OutDistances.Add.SetNumUninitialized(512);
		Ar.Serialize(OutDistances.Add.GetData(), 512 * sizeof(float));
		return !Ar.IsError();
	}

	// Stored only when ChunkVersion is 0 or less. Later chunks act as sub version 3, with no
	// validity flag to read and no sign to flip.
	int32 SubVersion = 3;
	if (ChunkVersion <= 0)
	{
		Ar << SubVersion;
	}
	if (SubVersion == 2)
	{
		bool bValid = false;
		Ar << bValid;
		if (Ar.IsLoading() && !bValid)
		{
			Ar.SetError();
		}
	}
	if (Ar.IsError())
	{
		return false;
	}
	OutDistances.bFloatPair = true;
	OutDistances.Add.SetNumUninitialized(512);
	OutDistances.Remove.SetNumUninitialized(512);
	Ar.Serialize(OutDistances.Add.GetData(), 512 * sizeof(float));
	Ar.Serialize(OutDistances.Remove.GetData(), 512 * sizeof(float));
	if (Ar.IsError())
	{
		return false;
	}
	// These chunks store the remove distances with the opposite sign. NaN is passed over, so its
	// bits stay as stored.
	if (SubVersion <= 0)
	{
		for (float& Value : OutDistances.Remove)
		{
			if (!FMath::IsNaN(Value))
			{
				Value = -Value;
			}
		}
	}
	return true;
}

bool FVoxelSculptVolumeLegacyRoot::ReadMaps(FArchive& Ar, TMap<FIntVector, FNearEntry>& OutEntries)
{
	OutEntries.Reset();
	bool bOk;
	// Object references in such an archive are stored as path strings, which the proxy resolves.
	// The proxy has an error state of its own, so it is checked as well.
	if (Ar.GetArchiveName().Equals(TEXT("FVoxelArchive"), ESearchCase::IgnoreCase))
	{
		FObjectAndNameAsStringProxyArchive Proxy(Ar, true);
		bOk = ReadStream(Proxy, OutEntries) && !Proxy.IsError();
	}
	else
	{
		bOk = ReadStream(Ar, OutEntries);
	}
	// All or nothing: entries read before the error are dropped, and the archive is marked as
	// failed for the caller.
	if (!bOk || Ar.IsError())
	{
		Ar.SetError();
		OutEntries.Reset();
		return false;
	}
	return true;
}

TRefCountPtr<const FVoxelSculptValueBlock> FVoxelSculptVolumeLegacyRoot::MakeValues(const FDistances& Distances)
{
	if (!Distances.bFloatPair)
	{
		// Old absolute distances keep every bit they had.
		return FVoxelSculptPackedValues::Pack(Distances.Add.GetData(), FIntVector::ZeroValue, FIntVector(8), 0.f);
	}
	const TRefCountPtr<FVoxelVolumeSculptFloatDistances> Pair = new FVoxelVolumeSculptFloatDistances();
	// The sizes come from the destination, so both source arrays must hold 512 floats, as
	// ReadDistances leaves them for a pair.
	FMemory::Memcpy(Pair->AddDistances, Distances.Add.GetData(), sizeof(Pair->AddDistances));
	FMemory::Memcpy(Pair->RemoveDistances, Distances.Remove.GetData(), sizeof(Pair->RemoveDistances));
	return Pair;
}

FVoxelSculptTileList FVoxelSculptVolumeLegacyRoot::MakeTileList(const FNearEntry& Entry)
{
	FVoxelSculptTileList TileList;
	if (Entry.Distances)
	{
		TileList.Values = MakeValues(*Entry.Distances);
	}
	// Surfaces without a layer are left out of the tile list.
	if (Entry.Surfaces && Entry.Surfaces->Layers.Num() > 0)
	{
		const TRefCountPtr<FVoxelSculptSurfaces> Surfaces = new FVoxelSculptSurfaces();
		FMemory::Memcpy(Surfaces->Alpha, Entry.Surfaces->Alpha, sizeof(Surfaces->Alpha));
		Surfaces->Layers.SetNum(Entry.Surfaces->Layers.Num());
		for (int32 Index = 0; Index < Surfaces->Layers.Num(); Index++)
		{
			FMemory::Memcpy(Surfaces->Layers[Index].Index, Entry.Surfaces->Layers[Index].Index, 512);
			FMemory::Memcpy(Surfaces->Layers[Index].Weight, Entry.Surfaces->Layers[Index].Weight, 512);
		}
		Surfaces->Palette = Entry.Surfaces->Palette;
		TileList.Surfaces = Surfaces;
	}
	for (const TPair<FVoxelMetadataRef, TSharedPtr<FMetadata>>& Pair : Entry.Metadata)
	{
		bool bAny = false;
		for (const uint8 Alpha : Pair.Value->Alpha)
		{
			bAny |= Alpha != 0;
		}
		if (!bAny)
		{
			// Sets nothing: a tile list never holds such a tile.
			continue;
		}
		const TRefCountPtr<FVoxelSculptMetadataTile> Tile = new FVoxelSculptMetadataTile();
		FMemory::Memcpy(Tile->Alpha, Pair.Value->Alpha, sizeof(Tile->Alpha));
		Tile->Values = Pair.Value->Values;
		TileList.Metadata.Add({Pair.Key, Tile});
	}
	return TileList;
}

// Data is emptied first, so after a failed read it is an empty root and the archive is in error.
bool FVoxelSculptVolumeLegacyRoot::Read(FArchive& Ar, FVoxelSculptVolumeData& Data)
{
	using namespace FVoxelVolumeChunk;

	Data.Chunks.Reset();
	Data.Bounds = {};

	TMap<FIntVector, FNearEntry> Entries;
	if (!ReadMaps(Ar, Entries))
	{
		return false;
	}

	// Per far key, per mid key, the near chunks. Only the far and mid chunks that hold a near
	// chunk are built: the tree a rebuild over the box of every key gives, without the empty mid
	// chunks that box would add between scattered keys.
	TMap<FIntVector, TMap<FIntVector, FVoxelVolumeBulkPtrIndexedArray>> FarToMids;
	for (const TPair<FIntVector, FNearEntry>& Pair : Entries)
	{
		FVoxelSculptTileList TileList = MakeTileList(Pair.Value);
		// Possible for an entry whose only content was metadata with zero alpha throughout.
		if (TileList.IsEmpty())
		{
			continue;
		}
		const TSharedRef<FVoxelVolumeNearChunk> Near = MakeShared<FVoxelVolumeNearChunk>();
		Near->TileList = MoveTemp(TileList);
		// Near key (9, 0, 0) belongs to mid key (1, 0, 0), which belongs to far key (0, 0, 0).
		// Missing parents are created on the way.
		const FIntVector MidKey = GetParentKey(Pair.Key);
		FarToMids.FindOrAdd(GetParentKey(MidKey)).FindOrAdd(MidKey).Add(FVoxelBulkPtr::Create(Near), GetChildIndex(Pair.Key));
	}

	for (TPair<FIntVector, TMap<FIntVector, FVoxelVolumeBulkPtrIndexedArray>>& Far : FarToMids)
	{
		FVoxelVolumeBulkPtrIndexedArray Mids;
		for (TPair<FIntVector, FVoxelVolumeBulkPtrIndexedArray>& Mid : Far.Value)
		{
			// The near chunks were added in the order of Entries, not by index, so the array is
			// rebuilt before its parent is made from it. The mid arrays below follow the same
			// rule.
			ensure(Mid.Value.Rebuild());
			Mids.Add(BuildFromChildren(Mid.Value, EVoxelVolumeChunkLevel::Mid, 0.f), GetChildIndex(Mid.Key));
		}
		ensure(Mids.Rebuild());
		Data.Chunks.Add(Far.Key, BuildFromChildren(Mids, EVoxelVolumeChunkLevel::Far, 0.f));
	}
	ensure(Data.Chunks.SortAndRebuild());
	// Has to come last, as it walks the finished chunks.
	Data.ComputeBounds();
	return true;
}

namespace
{
	void ReadLegacyRoot(FArchive& Ar, FVoxelSculptVolumeData& Data)
	{
		// The hook returns nothing: a failure reaches the caller through the archive's error
		// state, which ReadMaps sets.
		FVoxelSculptVolumeLegacyRoot::Read(Ar, Data);
	}

	bool ReadLegacyValues(FArchive& Ar, const int32 TileListVersion, TRefCountPtr<const FVoxelSculptValueBlock>& OutValues)
	{
		OutValues = nullptr;
		// The form byte stands right before the distances. Here the tile list version plays the
		// part of the chunk version.
		uint8 Form = 0;
		Ar << Form;
		FVoxelSculptVolumeLegacyRoot::FDistances Distances;
		if (Ar.IsError() || !FVoxelSculptVolumeLegacyRoot::ReadDistances(Ar, TileListVersion, Form, Distances))
		{
			// ReadDistances can return false without marking the archive, so the error is set
			// here. OutValues stays null.
			Ar.SetError();
			return false;
		}
		OutValues = FVoxelSculptVolumeLegacyRoot::MakeValues(Distances);
		return true;
	}

	// Set before anything can load a sculpt: both hooks are null until then.
	const struct FRegisterLegacyReaders
	{
		// Runs during static initialization, so no other code has to call it.
		FRegisterLegacyReaders()
		{
			GVoxelSculptVolumeLegacyRootReader = &ReadLegacyRoot;
			GVoxelSculptLegacyValuesReader = &ReadLegacyValues;
		}
	} GRegisterLegacyReaders;
}
