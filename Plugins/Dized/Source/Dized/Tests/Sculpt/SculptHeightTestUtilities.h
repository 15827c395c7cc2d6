/*
 * Builds height sculpt trees from the bottom up: constant near tiles are wrapped in bulk pointers,
 * gathered into one mid chunk, then one far chunk, then a root. Other helpers make a tile with
 * surface and metadata layers, round-trip values through the voxel archives, and create the assets
 * those layers refer to.
 */
#pragma once

#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightDiff.h"
#include "Serialization/VoxelArchive.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Metadata/VoxelMetadata.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/UObjectGlobals.h"

// Small builders of height sculpt trees for the tests.
namespace SculptHeightTest
{
	inline TSharedRef<FVoxelHeightNearChunk> MakeNear(const float Height)
	{
		// One value for each cell of a 16 x 16 tile.
		float Values[256];
		for (float& Value : Values)
		{
			Value = Height;
		}
		const TSharedRef<FVoxelHeightNearChunk> Chunk = MakeShared<FVoxelHeightNearChunk>();
		Chunk->Tile.Heights = FVoxelSculptHeightUtilities::BuildPackedHeights(Values, FIntPoint::ZeroValue, 16, false, 1.f);
		return Chunk;
	}

	inline FVoxelBulkPtr MakeNearPtr(const float Height)
	{
		return FVoxelBulkPtr::Create(MakeNear(Height));
	}

	// A root of one far chunk at FarKey, one mid chunk at MidIndex, near tiles by index.
	inline FVoxelBulkPtr MakeRoot(const TArray<TPair<uint8, FVoxelBulkPtr>>& Nears, const FIntPoint FarKey = FIntPoint(0, 0), const uint8 MidIndex = 0)
	{
		TArray<FVoxelBulkPtrIndexedArray::FEntry> NearEntries;
		for (const TPair<uint8, FVoxelBulkPtr>& Near : Nears)
		{
			NearEntries.Add({Near.Value, Near.Key});
		}
		// Callers may list tiles in any order; indices 7 and 2 reach the mid chunk as 2, 7.
		NearEntries.Sort([](const auto& A, const auto& B) { return A.Index < B.Index; });
		const FVoxelBulkPtr Mid = FVoxelSculptHeightUtilities::MakeMidChunk(NearEntries, 1.f);
		const FVoxelBulkPtr Far = FVoxelSculptHeightUtilities::MakeFarChunk({{Mid, MidIndex}}, 1.f);
		const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
		Root->FarChunks.Add(FarKey, Far);
		Root->FarChunks.SortAndRebuild();
		// Needs the far chunks in place, and runs while the root can still be changed, before it
		// is wrapped.
		FVoxelSculptHeightDiffUtilities::ComputeBounds(*Root);
		return FVoxelBulkPtr::Create(Root);
	}

	inline const FVoxelSculptHeightData& GetRoot(const FVoxelBulkPtr& Ptr)
	{
		// Unchecked: Ptr must be loaded and hold a height sculpt root, which has to outlive the
		// returned reference.
		return static_cast<const FVoxelSculptHeightData&>(*Ptr.GetValue());
	}

	// A tile of height 3 everywhere, fully covered by Type, and Channel's default values.
	inline FVoxelHeightSculptTileList MakeFullTile(const FVoxelMetadataRef& Channel, const FVoxelSurfaceType Type)
	{
		// A copy, as the chunk made here is gone after this statement.
		FVoxelHeightSculptTileList Tile = MakeNear(3.f)->Tile;
		float Ones[256];
		TArray<FVoxelSurfaceTypeBlend> Blends;
		Blends.SetNum(256);
		for (int32 Index = 0; Index < 256; Index++)
		{
			// Full coverage, used for both the surface and the metadata tile.
			Ones[Index] = 1.f;
			Blends[Index] = FVoxelSurfaceTypeBlend::FromType(Type);
		}
		Tile.SurfaceTypes = FVoxelSculptHeightUtilities::BuildSurfaceTile(Ones, Blends.GetData(), FIntPoint::ZeroValue, 16);
		Tile.Metadata.Add({Channel, FVoxelSculptHeightUtilities::BuildMetadataTile(Ones, *Channel.MakeDefaultBuffer(256), FIntPoint::ZeroValue, 16)});
		return Tile;
	}

	// Object references as the chunk archives write them: as strings.
	template<typename T>
	TArray64<uint8> Write(T& Value)
	{
		// The proxy turns references into text and passes the bytes on to the writer, so Read has
		// to use the same pair of archives.
		FVoxelArchiveWriter Writer;
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		Value.Serialize(Proxy);
		return Writer.Bytes;
	}
	template<typename T>
	bool Read(const TArray64<uint8>& Bytes, T& Value)
	{
		FVoxelArchiveReader Reader(Bytes);
		FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
		Value.Serialize(Proxy);
		// Leftover bytes count as failure too, which catches a Serialize that reads less than it
		// wrote.
		return !Proxy.IsError() && Reader.IsAtCleanEnd();
	}

	// Assets with the GUIDs that voxel archives store them by.
	inline FVoxelSurfaceType NewSurfaceType()
	{
		UVoxelSurfaceTypeAsset* Asset = NewObject<UVoxelSurfaceTypeAsset>();
		// A fresh GUID per call keeps two assets distinct once stored.
		Asset->Guid = FGuid::NewGuid();
		return FVoxelSurfaceType(Asset);
	}
	template<typename MetadataType>
	FVoxelMetadataRef NewChannel()
	{
		MetadataType* Metadata = NewObject<MetadataType>();
		Metadata->Guid = FGuid::NewGuid();
		return FVoxelMetadataRef(Metadata);
	}
}
