#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Serialization/VoxelBulkData.h"
#include "Sculpt/Height/VoxelHeightSculptTileList.h"
#include "VoxelSculptHeightData.generated.h"

// The stored form of a height sculpt: a root mapping far keys to far chunks, each far chunk
// holding up to 256 mid chunks, each mid chunk up to 256 near chunks. A near chunk is one tile
// of 16 x 16 cells; a mid chunk covers 256 x 256 cells and a far chunk 4096 x 4096, each with a
// summary tile of their own. Child index = (Y & 15) * 16 + (X & 15) of the key one level down.
//
//     const FVoxelBulkPtr Mid = FVoxelSculptHeightUtilities::MakeMidChunk({{Near, 0}}, 1.f);
//     const FVoxelBulkPtr Far = FVoxelSculptHeightUtilities::MakeFarChunk({{Mid, 0}}, 1.f);
//     const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
//     Root->FarChunks.Add(FIntPoint(0, 0), Far);
//     Root->FarChunks.SortAndRebuild();
//     FVoxelSculptHeightDiffUtilities::ComputeBounds(*Root);
//
// Records are immutable once shared and read from any thread. Loading refuses what this code
// would not write (the archive's error is set, the record is left empty): repeated child indices
// or far keys, tiles out of range. Children and far keys are kept sorted, as the diff walks need.

// Children of a far or mid chunk in ascending index, with a hash index over Index.
using FVoxelBulkPtrIndexedArray = TVoxelBulkPtrIndexedArray<uint8, 256>;

// Far key to far chunk, sorted by key (X, then Y), with a hash index rebuilt on load and build.
using FVoxelHeightFarChunkMap = TVoxelSculptFarChunkMap<FIntPoint>;

USTRUCT()
struct FVoxelHeightNearChunk : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelHeightSculptTileList Tile;

	virtual void Serialize(FArchive& Ar) override;
	// The live objects of CollectReferencedObjects.
	virtual void AddReferencedObjects(FReferenceCollector& Collector) override;
	void CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const;
};

USTRUCT()
struct FVoxelHeightMidChunk : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelHeightSculptTileList Tile;
	// FVoxelHeightNearChunk children.
	FVoxelBulkPtrIndexedArray Children;

	virtual void Serialize(FArchive& Ar) override;
	// The live objects of CollectReferencedObjects.
	virtual void AddReferencedObjects(FReferenceCollector& Collector) override;
	void CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const;
};

USTRUCT()
struct FVoxelHeightFarChunk : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelHeightSculptTileList Tile;
	// FVoxelHeightMidChunk children.
	FVoxelBulkPtrIndexedArray Children;

	virtual void Serialize(FArchive& Ar) override;
	// The live objects of CollectReferencedObjects.
	virtual void AddReferencedObjects(FReferenceCollector& Collector) override;
	void CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const;
};

USTRUCT()
struct FVoxelSculptHeightData : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	static constexpr int32 LatestVersion = 3;

	FVoxelHeightFarChunkMap FarChunks;
	// Cells in X and Y, local height units in Z; recomputed after loading and every edit.
	FVoxelBox Bounds;
	// Read only when data of the old root layout are converted.
	TOptional<bool> LegacyRelativeHeights;

	// Version 3: far count, then per far chunk its key and pointer. Older layouts are read and
	// converted into chunks.
	virtual void Serialize(FArchive& Ar) override;
	// The live objects of CollectReferencedObjects.
	virtual void AddReferencedObjects(FReferenceCollector& Collector) override;
	void CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const;
};

USTRUCT()
struct FVoxelHeightFarChunkHint : public FVoxelBulkHintData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelBulkHash RootHash;
	FIntPoint FarKey = FIntPoint::ZeroValue;

	virtual void Serialize(FArchive& Ar) override;
};

USTRUCT()
struct FVoxelHeightMidChunkHint : public FVoxelBulkHintData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelBulkHash RootHash;
	FIntPoint FarKey = FIntPoint::ZeroValue;
	// Inside the far chunk, each 0 ... 15.
	FIntPoint MidKey = FIntPoint::ZeroValue;

	virtual void Serialize(FArchive& Ar) override;
};

USTRUCT()
struct FVoxelHeightNearChunkHint : public FVoxelBulkHintData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelBulkHash RootHash;
	FIntPoint FarKey = FIntPoint::ZeroValue;
	FIntPoint MidKey = FIntPoint::ZeroValue;
	// Inside the mid chunk, each 0 ... 15.
	FIntPoint NearKey = FIntPoint::ZeroValue;

	virtual void Serialize(FArchive& Ar) override;
};

namespace FVoxelSculptHeightUtilities
{
	constexpr int32 NearSize = 16;
	constexpr int32 MidSize = 256;
	constexpr int32 FarSize = 4096;

	// floor(Key / 16) on both axes.
	FIntPoint GetParentKey(const FIntPoint& Key);
	// (Y & 15) * 16 + (X & 15).
	uint8 GetChildIndex(const FIntPoint& Key);
	// The key one level down of a child of the chunk at ParentKey.
	FIntPoint GetChildKey(const FIntPoint& ParentKey, uint8 Index);

	// Children are loaded near chunks (mid chunks for MakeFarChunk), in ascending index order.
	FVoxelBulkPtr MakeMidChunk(TConstArrayView<FVoxelBulkPtrIndexedArray::FEntry> Children, float Precision);
	FVoxelBulkPtr MakeFarChunk(TConstArrayView<FVoxelBulkPtrIndexedArray::FEntry> Children, float Precision);
}
