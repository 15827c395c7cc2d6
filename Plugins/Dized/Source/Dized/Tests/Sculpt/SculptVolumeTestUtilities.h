/*
 * Builds small volume sculpt trees in memory and serves them back as bytes, so that tests can
 * edit, store and reload them. Sample values are packed into a tile list, MakeRoot hangs tile
 * lists under near, mid and far chunks through one Update, and the root comes back as a bulk
 * pointer. For loading tests, FMemoryLoader takes the blobs of a loaded tree first, and
 * MakeUnloadedCopy then gives a root whose chunks have to be fetched from it. A near key counts
 * steps of 8 voxels, so key 64 starts at voxel 512.
 */
#pragma once

#include "SculptHeightTestUtilities.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Serialization/VoxelBulkLoader.h"

// Small builders of volume sculpt trees for the tests.
namespace SculptVolumeTest
{
	using SculptHeightTest::Read;
	using SculptHeightTest::Write;

	// 512 samples of one value.
	inline FVoxelSculptTileList MakePackedTileList(const float Distance)
	{
		float Values[512];
		for (float& Value : Values)
		{
			Value = Distance;
		}
		FVoxelSculptTileList TileList;
		TileList.Values = FVoxelSculptPackedValues::Pack(Values, FIntVector::ZeroValue, FIntVector(8, 8, 8), 0.5f);
		return TileList;
	}

	// The 8 x 8 x 8 samples of Value packed.
	inline TRefCountPtr<const FVoxelSculptPackedValues> PackWindow(const TFunctionRef<float(int32)> Value, const float ErrorPercentage = 0.5f)
	{
		float Values[512];
		for (int32 Index = 0; Index < 512; Index++)
		{
			Values[Index] = Value(Index);
		}
		return FVoxelSculptPackedValues::Pack(Values, FIntVector::ZeroValue, FIntVector(8, 8, 8), ErrorPercentage);
	}

	// Packed values, fully covered by Type, and Channel's default values.
	inline FVoxelSculptTileList MakeFullTileList(const FVoxelMetadataRef& Channel, const FVoxelSurfaceType Type)
	{
		FVoxelSculptTileList TileList;
		// Index % 3 repeats 0, 1, 2, so the packed values vary within the tile.
		TileList.Values = PackWindow([](int32 Index) { return float(Index % 3); });
		float Ones[512];
		TArray<FVoxelSurfaceTypeBlend> Blends;
		Blends.SetNum(512);
		for (int32 Index = 0; Index < 512; Index++)
		{
			Ones[Index] = 1.f;
			Blends[Index] = FVoxelSurfaceTypeBlend::FromType(Type);
		}
		TileList.Surfaces = FVoxelSculptSurfaces::Build(Ones, Blends.GetData(), FIntVector::ZeroValue, FIntVector(8, 8, 8));
		TileList.Metadata.Add({Channel, FVoxelSculptMetadataTile::Build(Ones, *Channel.MakeDefaultBuffer(512), Channel, FIntVector::ZeroValue, FIntVector(8, 8, 8))});
		return TileList;
	}

	inline FVoxelBulkPtr MakeNearPtr(const FVoxelSculptTileList& TileList)
	{
		const TSharedRef<FVoxelVolumeNearChunk> Chunk = MakeShared<FVoxelVolumeNearChunk>();
		Chunk->TileList = TileList;
		return FVoxelBulkPtr::Create(Chunk);
	}

	// The cast is unchecked: Ptr must be loaded and hold a root, not a chunk. The reference does
	// not keep the root alive, so Ptr has to outlive it.
	inline const FVoxelSculptVolumeData& GetRoot(const FVoxelBulkPtr& Ptr)
	{
		return static_cast<const FVoxelSculptVolumeData&>(*Ptr.GetValue());
	}

	// A root of the given near chunks (near key, tile list), built by one edit over their box.
	inline FVoxelBulkPtr MakeRoot(const TArray<TPair<FIntVector, FVoxelSculptTileList>>& Nears, const FVoxelBulkPtr& Base = {})
	{
		FVoxelVolumeNearTileLists TileLists;
		FIntVector Min(MAX_int32);
		FIntVector Max(MIN_int32);
		for (const TPair<FIntVector, FVoxelSculptTileList>& Near : Nears)
		{
			TileLists.Add(Near.Key, Near.Value);
			// Voxel box with an exclusive end: near keys 63 and 64 give 504 to 520. Nears must
			// have an entry, or the box stays inverted.
			Min = Min.ComponentMin(Near.Key * 8);
			Max = Max.ComponentMax(Near.Key * 8 + FIntVector(8));
		}
		const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
		const FVoxelVolumeFarChunkMap Empty;
		// Near chunks of Base that lie inside the box but are missing from Nears are removed, so
		// keys far apart also clear what is between them.
		Root->Chunks = FVoxelSculptVolumeData::Update(Base.IsNull() ? Empty : GetRoot(Base).Chunks, FVoxelIntBox(Min, Max), TileLists, 0.5f);
		// Bounds are derived from Chunks, so this has to follow the update.
		Root->ComputeBounds();
		return FVoxelBulkPtr::Create(Root);
	}

	// ChildKey is the child's own key, not an offset within Parent, and is not checked against
	// Parent. Null when Parent has no such child.
	inline TSharedPtr<FVoxelBulkData> FindChild(const FVoxelBulkPtr& Parent, const FIntVector& ChildKey)
	{
		const FVoxelVolumeBulkPtrIndexedArray* Children = FVoxelVolumeChunk::GetChildren(*Parent.GetValue());
		const FVoxelBulkPtr* Child = Children ? Children->Find(FVoxelVolumeChunk::GetChildIndex(ChildKey)) : nullptr;
		return Child ? Child->GetValue() : nullptr;
	}

	// Bytes by hash, from every chunk of the trees it was given; counts requests.
	class FMemoryLoader : public FVoxelBulkLoader
	{
	public:
		TMap<FVoxelBulkHash, TArray<uint8>> Stored;
		// Counts sync and async requests alike, including those that find nothing.
		std::atomic<int32> NumRequests{0};

		// Recurses from Ptr down, so the whole tree must be loaded.
		void AddTree(const FVoxelBulkPtr& Ptr)
		{
			Stored.Add(Ptr.GetHash(), FVoxelBulkPtr::SerializeToBytes(Ptr));
			const TSharedPtr<FVoxelBulkData> Value = Ptr.GetValue();
			// A root keeps its far chunks in a keyed map, the chunks below in an indexed array,
			// hence two branches.
			if (Ptr.GetStruct() == FVoxelSculptVolumeData::StaticStruct())
			{
				for (const FVoxelVolumeFarChunkMap::FEntry& Entry : static_cast<const FVoxelSculptVolumeData&>(*Value).Chunks)
				{
					AddTree(Entry.Chunk);
				}
			}
			else if (const FVoxelVolumeBulkPtrIndexedArray* Children = FVoxelVolumeChunk::GetChildren(*Value))
			{
				for (const FVoxelVolumeBulkPtrIndexedArray::FEntry& Entry : *Children)
				{
					AddTree(Entry.Child);
				}
			}
		}

		virtual TVoxelFuture<TArray<uint8>> LoadBytesAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) override
		{
			NumRequests++;
			const TArray<uint8>* Bytes = Stored.Find(Hash);
			// A missing hash completes with an empty array, where the sync version returns null.
			return TVoxelFuture<TArray<uint8>>(MakeShared<TArray<uint8>>(Bytes ? *Bytes : TArray<uint8>()));
		}
		virtual TSharedPtr<TArray<uint8>> LoadBytesSync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) override
		{
			NumRequests++;
			const TArray<uint8>* Bytes = Stored.Find(Hash);
			return Bytes ? TSharedPtr<TArray<uint8>>(MakeShared<TArray<uint8>>(*Bytes)) : nullptr;
		}
	};

	// The root read back from its own blob: every chunk below it known by hash only.
	inline FVoxelBulkPtr MakeUnloadedCopy(const FVoxelBulkPtr& Root)
	{
		return FVoxelBulkPtr::CreateFromBytes(FVoxelSculptVolumeData::StaticStruct(), FVoxelBulkPtr::SerializeToBytes(Root));
	}
}
