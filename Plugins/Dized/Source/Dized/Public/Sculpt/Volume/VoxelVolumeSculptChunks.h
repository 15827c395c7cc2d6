#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"
#include "Sculpt/VoxelSculptChunkCore.h"
#include "Sculpt/Volume/VoxelVolumeSculptTileList.h"
#include "VoxelVolumeSculptChunks.generated.h"

// The chunks of a volume sculpt tree. A near chunk holds 8 x 8 x 8 samples one data voxel apart;
// a mid chunk one sample per near child (8 voxels apart, 64 a side); a far chunk one per mid
// child (64 apart, 512 a side). The child at position c (each 0 ... 7) of chunk K has key
// K * 8 + c one level down and child index c.x + 8 c.y + 64 c.z.
//
//     FVoxelVolumeBulkPtrIndexedArray Children;
//     Children.Add(NearPtr, FVoxelVolumeChunk::GetChildIndex(NearKey));
//     ensure(Children.Rebuild());
//     const FVoxelBulkPtr Mid = FVoxelVolumeChunk::BuildFromChildren(Children, EVoxelVolumeChunkLevel::Mid, 0.5f);
//
// Chunks are immutable once wrapped in a bulk pointer and read from any thread. Loading refuses
// (archive error, chunk left empty) what this code would not write: a bad tile list, repeated or
// out-of-range child indices. Hints name the path from the far chunk to the loaded chunk and the
// root whose tree held it.

using FVoxelVolumeBulkPtrIndexedArray = TVoxelBulkPtrIndexedArray<uint16, 512>;

enum class EVoxelVolumeChunkLevel : uint8
{
	Near,
	Mid,
	Far,
};

USTRUCT()
struct FVoxelVolumeNearChunk : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelSculptTileList TileList;

	virtual void Serialize(FArchive& Ar) override;
	// The live objects of CollectReferencedObjects.
	virtual void AddReferencedObjects(FReferenceCollector& Collector) override;
	void CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const;
};

USTRUCT()
struct FVoxelVolumeMidChunk : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelSculptTileList TileList;
	// FVoxelVolumeNearChunk children.
	FVoxelVolumeBulkPtrIndexedArray Children;

	virtual void Serialize(FArchive& Ar) override;
	// The live objects of CollectReferencedObjects.
	virtual void AddReferencedObjects(FReferenceCollector& Collector) override;
	// Loaded children first, then this chunk's own tile list.
	void CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const;
};

USTRUCT()
struct FVoxelVolumeFarChunk : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelSculptTileList TileList;
	// FVoxelVolumeMidChunk children.
	FVoxelVolumeBulkPtrIndexedArray Children;

	virtual void Serialize(FArchive& Ar) override;
	// The live objects of CollectReferencedObjects.
	virtual void AddReferencedObjects(FReferenceCollector& Collector) override;
	// Loaded children first, then this chunk's own tile list.
	void CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const;
};

USTRUCT()
struct FVoxelVolumeFarChunkHint : public FVoxelBulkHintData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelBulkHash RootHash;
	FIntVector FarKey = FIntVector::ZeroValue;

	virtual void Serialize(FArchive& Ar) override;
};

USTRUCT()
struct FVoxelVolumeMidChunkHint : public FVoxelBulkHintData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelBulkHash RootHash;
	FIntVector FarKey = FIntVector::ZeroValue;
	// Inside the far chunk, each 0 ... 7.
	FIntVector MidKey = FIntVector::ZeroValue;

	virtual void Serialize(FArchive& Ar) override;
};

USTRUCT()
struct FVoxelVolumeNearChunkHint : public FVoxelBulkHintData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelBulkHash RootHash;
	FIntVector FarKey = FIntVector::ZeroValue;
	FIntVector MidKey = FIntVector::ZeroValue;
	// Inside the mid chunk, each 0 ... 7.
	FIntVector NearKey = FIntVector::ZeroValue;

	virtual void Serialize(FArchive& Ar) override;
};

namespace FVoxelVolumeChunk
{
	constexpr int32 NearSize = 8;
	constexpr int32 MidSize = 64;
	constexpr int32 FarSize = 512;

	// floor(Key / 8) on every axis.
	FIntVector GetParentKey(const FIntVector& Key);
	// The child position (each 0 ... 7) of Key inside its parent.
	FIntVector GetChildPosition(const FIntVector& Key);
	// x + 8 y + 64 z of the child position of Key.
	uint16 GetChildIndex(const FIntVector& Key);
	FIntVector GetChildPositionFromIndex(uint16 Index);
	// ParentKey * 8 + the child position of Index.
	FIntVector GetChildKey(const FIntVector& ParentKey, uint16 Index);

	// The tile list of a loaded near, mid or far chunk; null for anything else.
	const FVoxelSculptTileList* GetTileList(const FVoxelBulkData& Chunk);
	// The children of a loaded mid or far chunk; null for anything else.
	const FVoxelVolumeBulkPtrIndexedArray* GetChildren(const FVoxelBulkData& Chunk);
	// Whether every child is loaded and was read well.
	bool AreChildrenLoaded(const FVoxelVolumeBulkPtrIndexedArray& Children);

	// A mid (Level Mid: near children) or far (Level Far: mid children) chunk over the sorted
	// children, its tile list derived from theirs, wrapped in a new bulk pointer. Children whose
	// data is not present are listed but not summarized: the result then differs from the chunk
	// built where all are present, so edits check AreChildrenLoaded first.
	FVoxelBulkPtr BuildFromChildren(const FVoxelVolumeBulkPtrIndexedArray& Children, EVoxelVolumeChunkLevel Level, float ErrorPercentage);
}
