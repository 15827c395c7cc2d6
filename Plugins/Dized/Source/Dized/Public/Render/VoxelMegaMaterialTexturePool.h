#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Engine/Texture2D.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Render/VoxelBufferPool.h"
#include "Tasks/VoxelSpinLock.h"
#include "UObject/ObjectPtr.h"

#include <atomic>

class FVoxelMegaMaterialProxy;
class FVoxelMegaMaterialTexturePool;
class FReferenceCollector;
class UMaterialInstanceDynamic;

// The per-world GPU data of the mega-material: a few large square textures used as linear element
// arrays (element e at texel (e mod W, e div W)), shared by every chunk of the world. Chunks take
// blocks in them; blocks never move, so a block's offset stays valid while the texture grows.
//
//     const TSharedRef<FVoxelMegaMaterialTexturePools> Pools = MakeShared<FVoxelMegaMaterialTexturePools>(*Proxy);
//     const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Block = Pools->MaterialsPool->Allocate(Owner, Bytes, NumBytes);
//     Pools->Tick();                    // game thread, once per render update: grow, then upload
//     Pools->BindToMaterial(Instance);  // the textures and their sizes as material parameters
//
// Allocate runs on any thread; Tick and BindToMaterial on the game thread; the writes run on the
// render thread in the order the ticks enqueued them (a growth copy before the tick's uploads).
// Queued bytes reach the texture at the next tick that can hold them: a tick that cannot make a
// texture keeps them queued, and bytes of blocks beyond the largest texture are dropped, reported
// once per pool. Dropping the last reference to a block frees it, on any thread.

// One block of a pool. Immutable; destroying it returns the block to its pool, when the pool is
// still there.
class FVoxelMegaMaterialTexturePoolAllocation
{
public:
	FVoxelMegaMaterialTexturePool* const Pool;
	const TWeakPtr<FVoxelMegaMaterialTexturePool> WeakPool;
	// First element; -1 when the pool could not hand out a block that large.
	const int64 Offset;
	// Elements asked for, and the elements of the block beyond them.
	const int64 Size;
	const int64 Padding;
	const int32 ClassIndex;

	FVoxelMegaMaterialTexturePoolAllocation(FVoxelMegaMaterialTexturePool& InPool, int64 InOffset, int64 InSize, int64 InPadding, int32 InClassIndex);
	~FVoxelMegaMaterialTexturePoolAllocation();
	UE_NONCOPYABLE(FVoxelMegaMaterialTexturePoolAllocation);

	bool IsValid() const
	{
		return ClassIndex >= 0;
	}
};

struct FVoxelMegaMaterialTexturePoolUpload
{
	// Keeps Data alive until written.
	TSharedPtr<const void> DataOwner;
	const uint8* Data = nullptr;
	int64 NumBytes = 0;
	TSharedPtr<const FVoxelMegaMaterialTexturePoolAllocation> Allocation;
};

class FVoxelMegaMaterialTexturePool : public TSharedFromThis<FVoxelMegaMaterialTexturePool>
{
public:
	const int32 BytesPerElement;
	const EPixelFormat Format;
	const FString Name;
	// The renderer's largest 2D texture side, read at construction.
	const int64 MaxTextureSize;
	const FString AllocatedMemoryStat;
	const FString UsedMemoryStat;
	const FString PaddingMemoryStat;

	FVoxelMegaMaterialTexturePool(int32 BytesPerElement, EPixelFormat Format, const FString& Name);
	virtual ~FVoxelMegaMaterialTexturePool() = default;
	UE_NONCOPYABLE(FVoxelMegaMaterialTexturePool);

	// Any thread. A block of NumBytes / BytesPerElement elements (one element for none), and Data
	// queued for it; DataOwner keeps Data alive and unchanged until written.
	TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Allocate(TSharedPtr<const void> DataOwner, const uint8* Data, int64 NumBytes);

	// Game thread: grows the texture when the high-water mark needs it and sends the queued bytes.
	void Tick();

	// Game thread; null until the first tick with something to upload.
	UTexture2D* GetTexture() const
	{
		return Texture.Get();
	}
	// Render thread: the texture the last upload wrote to; null before (bind a dummy then).
	FRHITexture* GetTextureRHI() const
	{
		return TextureRHI.GetReference();
	}

	// The high-water mark of the allocator, in elements; never decreases.
	int64 GetAllocatedElements() const
	{
		return Allocator.GetAllocatedSize();
	}
	// Bytes of the texture, of blocks in use (asked-for elements) and of their padding.
	int64 GetAllocatedMemory() const
	{
		return AllocatedMemory.load(std::memory_order_relaxed);
	}
	int64 GetUsedMemory() const
	{
		return UsedMemory.load(std::memory_order_relaxed);
	}
	int64 GetPaddingMemory() const
	{
		return PaddingMemory.load(std::memory_order_relaxed);
	}
	// The values as of the last tick, for statistics display.
	int64 GetReportedAllocatedMemory() const
	{
		return ReportedAllocatedMemory.load(std::memory_order_relaxed);
	}
	int64 GetReportedUsedMemory() const
	{
		return ReportedUsedMemory.load(std::memory_order_relaxed);
	}
	int64 GetReportedPaddingMemory() const
	{
		return ReportedPaddingMemory.load(std::memory_order_relaxed);
	}
	int32 GetNumPendingUploads() const;

	void AddReferencedObjects(FReferenceCollector& Collector);

protected:
	// Game thread: a Side × Side transient texture of the pool's format; null when none can be made.
	virtual UTexture2D* CreateTexture(int64 Side) const;

private:
	FVoxelBufferPool Allocator;

	std::atomic<int64> AllocatedMemory{0};
	std::atomic<int64> UsedMemory{0};
	std::atomic<int64> PaddingMemory{0};
	std::atomic<int64> ReportedAllocatedMemory{0};
	std::atomic<int64> ReportedUsedMemory{0};
	std::atomic<int64> ReportedPaddingMemory{0};

	TObjectPtr<UTexture2D> Texture = nullptr;
	// Written on the render thread only.
	FTextureRHIRef TextureRHI;
	bool bReportedOutOfMemory = false;

	mutable FVoxelSpinLock UploadLock;
	TArray<FVoxelMegaMaterialTexturePoolUpload> PendingUploads;

	void Free(const FVoxelMegaMaterialTexturePoolAllocation& Allocation);
	static void WriteUploads(FRHITexture& Target, int32 BytesPerElement, TConstArrayView<FVoxelMegaMaterialTexturePoolUpload> Uploads);

	friend class FVoxelMegaMaterialTexturePoolAllocation;
};

// A world's pools: chunk tables, per-vertex material layers and one pool per metadata slot of the
// mega-material that has a GPU form.
class FVoxelMegaMaterialTexturePools : public TSharedFromThis<FVoxelMegaMaterialTexturePools>
{
public:
	// The proxy's metadata slots at creation: slot k is MetadataRefs[k].
	const TArray<FVoxelMetadataRef> MetadataRefs;
	// "Dized.ChunkIndices": int32 tables of 1 + MetadataRefs.Num() elements.
	const TSharedRef<FVoxelMegaMaterialTexturePool> ChunkIndicesPool;
	// "Dized.Materials": one FVoxelVertexMaterialLayers per vertex.
	const TSharedRef<FVoxelMegaMaterialTexturePool> MaterialsPool;
	// "Dized.Metadata.<name>", in the metadata's GPU format.
	const TVoxelHashMap<FVoxelMetadataRef, TSharedRef<FVoxelMegaMaterialTexturePool>> MetadataPools;

	explicit FVoxelMegaMaterialTexturePools(const FVoxelMegaMaterialProxy& Proxy);

	// Game thread: ticks the chunk-index pool, the materials pool, then every metadata pool.
	void Tick();
	// Game thread: sets the texture and size parameters of every pool that has a texture.
	void BindToMaterial(UMaterialInstanceDynamic* Instance) const;
	void AddReferencedObjects(FReferenceCollector& Collector);
};
