#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightDiff.h"
#include "Sculpt/Height/VoxelHeightSculptPreviousChunkCache.h"
#include "Trees/VoxelAABBTree2D.h"
#include "Containers/VoxelChunkedArray.h"
#include "Math/VoxelIntBox2D.h"

const FVoxelSculptMetadataTile* FVoxelSculptTileList::FindMetadata(const FVoxelMetadataRef&) const { return nullptr; }
void FVoxelSculptTileList::Serialize(FArchive&) {}
void FVoxelSculptTileList::CollectReferencedObjects(TSet<FVoxelObjectPtr>&) const {}
uint8 FVoxelSculptHeightUtilities::Quantize255(float) { return 0; }
float FVoxelSculptHeightUtilities::DecodeHeight(const FVoxelSculptPackedHeights&, int32) { return 0.f; }
TRefCountPtr<const FVoxelSculptPackedHeights> FVoxelSculptHeightUtilities::BuildPackedHeights(const float*, FIntPoint, int32, bool, float) { return nullptr; }
TRefCountPtr<const FVoxelSculptSurfaceTile> FVoxelSculptHeightUtilities::BuildSurfaceTile(const float*, const FVoxelSurfaceTypeBlend*, FIntPoint, int32) { return nullptr; }
TRefCountPtr<const FVoxelSculptMetadataTile> FVoxelSculptHeightUtilities::BuildMetadataTile(const float*, const FVoxelBuffer&, FIntPoint, int32) { return nullptr; }
FVoxelSculptTileList FVoxelSculptHeightUtilities::BuildParentTile(TConstArrayView<TPair<uint8, FVoxelSculptTileList>>, float) { return {}; }
void FVoxelSculptHeightUtilities::SampleSurface(const FVoxelSculptSurfaceTile&, int32, float& OutCoverage, FVoxelSurfaceTypeBlend&) { OutCoverage = 0.f; }
const FVoxelBulkPtr* FVoxelBulkPtrIndexedArray::Find(uint8) const { return nullptr; }
void FVoxelBulkPtrIndexedArray::Reset() {}
void FVoxelBulkPtrIndexedArray::Add(const FVoxelBulkPtr&, uint8) {}
bool FVoxelBulkPtrIndexedArray::Rebuild() { return true; }
void FVoxelBulkPtrIndexedArray::Serialize(FArchive&, UScriptStruct*) {}
uint32 FVoxelHeightFarChunkMap::HashKey(const FIntPoint&) { return 0; }
const FVoxelBulkPtr* FVoxelHeightFarChunkMap::Find(const FIntPoint&) const { return nullptr; }
void FVoxelHeightFarChunkMap::Reset() {}
void FVoxelHeightFarChunkMap::Reserve(int32) {}
void FVoxelHeightFarChunkMap::Add(const FIntPoint&, const FVoxelBulkPtr&) {}
void FVoxelHeightFarChunkMap::Set(const FIntPoint&, const FVoxelBulkPtr&) {}
void FVoxelHeightFarChunkMap::RemoveNullChunks() {}
bool FVoxelHeightFarChunkMap::SortAndRebuild() { return true; }
void FVoxelHeightNearChunk::Serialize(FArchive&) {}
void FVoxelHeightNearChunk::CollectReferencedObjects(TSet<FVoxelObjectPtr>&) const {}
void FVoxelHeightMidChunk::Serialize(FArchive&) {}
void FVoxelHeightMidChunk::CollectReferencedObjects(TSet<FVoxelObjectPtr>&) const {}
void FVoxelHeightFarChunk::Serialize(FArchive&) {}
void FVoxelHeightFarChunk::CollectReferencedObjects(TSet<FVoxelObjectPtr>&) const {}
void FVoxelSculptHeightData::Serialize(FArchive&) {}
void FVoxelSculptHeightData::CollectReferencedObjects(TSet<FVoxelObjectPtr>&) const {}
void FVoxelHeightFarChunkHint::Serialize(FArchive&) {}
void FVoxelHeightMidChunkHint::Serialize(FArchive&) {}
void FVoxelHeightNearChunkHint::Serialize(FArchive&) {}
FIntPoint FVoxelSculptHeightUtilities::GetParentKey(const FIntPoint& Key) { return Key; }
uint8 FVoxelSculptHeightUtilities::GetChildIndex(const FIntPoint&) { return 0; }
FIntPoint FVoxelSculptHeightUtilities::GetChildKey(const FIntPoint& ParentKey, uint8) { return ParentKey; }
FVoxelBulkPtr FVoxelSculptHeightUtilities::MakeMidChunk(TConstArrayView<FVoxelBulkPtrIndexedArray::FEntry>, float) { return {}; }
FVoxelBulkPtr FVoxelSculptHeightUtilities::MakeFarChunk(TConstArrayView<FVoxelBulkPtrIndexedArray::FEntry>, float) { return {}; }
TSharedRef<const FVoxelAABBTree2D> FVoxelSculptHeightDiffUtilities::ComputeChangedBounds(const FVoxelSculptHeightData&, const FVoxelSculptHeightData&) { return FVoxelAABBTree2D::CreateFromIntBoxes(TVoxelChunkedArray<FVoxelIntBox2D>()); }
TSharedRef<const FVoxelSculptHeightDiff> FVoxelSculptHeightDiffUtilities::ComputeDiff(const FVoxelBulkPtr&, const FVoxelBulkPtr&) { return MakeShared<FVoxelSculptHeightDiff>(); }
FVoxelBulkPtr FVoxelSculptHeightDiffUtilities::ApplyDiff(const FVoxelSculptHeightDiff&, const FVoxelBulkPtr&, float) { return {}; }
void FVoxelSculptHeightDiffUtilities::ComputeBounds(FVoxelSculptHeightData&) {}
bool (*FVoxelHeightSculptPreviousChunkCache::IsOwnStampFunction)(const FVoxelHeightSculptPreviousChunkCache&, const FVoxelStampRuntime&) = nullptr;
bool FVoxelHeightSculptPreviousChunkCache::IsOwnStamp(const FVoxelStampRuntime& Stamp) const { return IsOwnStampFunction && IsOwnStampFunction(*this, Stamp); }
TSharedRef<const FVoxelHeightSculptPreviousChunk> FVoxelHeightSculptPreviousChunkCache::Get(const FVoxelLayers&, const FVoxelSurfaceTypeTable&, const FVoxelWeakStackLayer&, const FIntPoint&) { return MakeShared<FVoxelHeightSculptPreviousChunk>(); }
void FVoxelHeightSculptPreviousChunkCache::ReadLock() {}
void FVoxelHeightSculptPreviousChunkCache::ReadUnlock() {}
void FVoxelHeightSculptPreviousChunkCache::WriteLock() {}
void FVoxelHeightSculptPreviousChunkCache::WriteUnlock() {}
void FVoxelHeightSculptLayerPreviousHeights::GetPreviousHeights(const FIntPoint&, TFunctionRef<void(const float*, int32)> Callback) const { float Heights[256] = {}; Callback(Heights, 256); }
