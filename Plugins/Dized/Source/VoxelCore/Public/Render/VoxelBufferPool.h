#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "RenderGraphBuilder.h"
#include "Templates/Function.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "Tasks/VoxelFuture.h"
#include "Singletons/VoxelSingleton.h"
#include "Tasks/VoxelSpinLock.h"

#include <atomic>

// GPU data of many small records in a few large square textures used as linear element arrays.
// FVoxelBufferPool hands out element ranges in size classes; FVoxelTexturePool keeps the texture,
// grows it and uploads queued records once per tick.
//
// 	TSharedRef<FVoxelTexturePool> Pool = MakeShared<FVoxelTexturePool>(TEXT("ChunkIndices"), 4, PF_R32_UINT, 1 << 24);
// 	GVoxelTexturePoolManager->Register(Pool);
// 	const FVoxelBufferPoolAllocation Allocation = Pool->Allocate(Indices.Num());
// 	Pool->Upload(Allocation, MakeByteView(Indices), Owner);   // written at the next game-thread tick
//
// Allocation, freeing and uploading may happen on any thread; ticks run on the game thread and
// the writes on the render thread. An upload's future completes once its write is issued.
struct FVoxelBufferPoolAllocation
{
	int64 Offset = -1;
	int64 Size = 0;
	int64 Padding = 0;
	int32 ClassIndex = -1;

	bool IsValid() const
	{
		return ClassIndex >= 0;
	}
};

class FVoxelBufferPool
{
public:
	// The smallest class that holds Num elements (Num >= 1): powers of two to 1024, multiples of 1024 to 65536, powers of two above.
	static int32 GetClassIndex(int64 Num);
	static int64 GetClassSize(int32 ClassIndex);

	// Makes classes 0 to GetClassIndex(MaxSize); forgets everything handed out before. Not concurrent with anything.
	void Initialize(int64 MaxSize);

	// An invalid allocation (with an error) for Num < 1 or a class above the pool's largest.
	FVoxelBufferPoolAllocation Allocate(int64 Num);
	// Its range is reused by later requests of the same class; invalid allocations are ignored.
	void Free(const FVoxelBufferPoolAllocation& Allocation);

	// The high-water mark of handed-out elements; never shrinks.
	int64 GetAllocatedSize() const
	{
		return AllocatedSize.load(std::memory_order_relaxed);
	}

private:
	struct FClass
	{
		int64 ClassSize = 0;
		FVoxelSpinLock Lock;
		TArray<int64> FreeOffsets;
	};

	std::atomic<int64> AllocatedSize{0};
	TArray<TUniquePtr<FClass>> Classes;
};

class FVoxelTexturePool : public TSharedFromThis<FVoxelTexturePool>
{
public:
	// MaxElements bounds the allocator and the texture; BytesPerElement must be the format's texel size.
	FVoxelTexturePool(const FString& DebugName, int32 BytesPerElement, EPixelFormat PixelFormat, int64 MaxElements);

	FVoxelBufferPoolAllocation Allocate(int64 NumElements)
	{
		return Allocator.Allocate(NumElements);
	}
	void Free(const FVoxelBufferPoolAllocation& Allocation)
	{
		Allocator.Free(Allocation);
	}

	// Queues Bytes for the allocation's elements; Owner keeps them alive until written. A byte count
	// that is not a positive multiple of the element size, or more than the allocation holds, is
	// refused with an error: the future is then complete and nothing is written.
	FVoxelFuture Upload(const FVoxelBufferPoolAllocation& Allocation, TConstArrayView<uint8> Bytes, TSharedPtr<const void> Owner);

	// Game thread, through the manager: grows the texture and sends the pending uploads to the render thread.
	void Tick();

	UTexture2D* GetTexture() const
	{
		return Texture.Get();
	}
	int32 GetBytesPerElement() const
	{
		return BytesPerElement;
	}
	// Published statistics: the texture's bytes, the allocated bytes, the bytes waiting to be uploaded.
	int64 GetTextureBytes() const
	{
		return PublishedTextureBytes.load(std::memory_order_relaxed);
	}
	int64 GetAllocatedBytes() const
	{
		return PublishedAllocatedBytes.load(std::memory_order_relaxed);
	}
	int64 GetPendingUploadBytes() const
	{
		return PublishedPendingBytes.load(std::memory_order_relaxed);
	}

	void AddReferencedObjects(FReferenceCollector& Collector);

private:
	struct FPendingUpload
	{
		int64 Offset = 0;
		const uint8* Data = nullptr;
		int64 NumBytes = 0;
		TSharedPtr<const void> Owner;
		FVoxelPromise Promise;
	};

	const FString DebugName;
	const int32 BytesPerElement;
	const EPixelFormat PixelFormat;
	const int64 MaxElements;
	FVoxelBufferPool Allocator;

	FVoxelSpinLock PendingLock;
	TArray<FPendingUpload> PendingUploads;

	TObjectPtr<UTexture2D> Texture = nullptr;

	std::atomic<int64> TextureBytes{0};
	std::atomic<int64> PendingBytes{0};
	std::atomic<int64> PublishedTextureBytes{0};
	std::atomic<int64> PublishedAllocatedBytes{0};
	std::atomic<int64> PublishedPendingBytes{0};

	void PublishStats();
	static void WriteUploads(FRHITexture& Target, int32 BytesPerElement, const TArray<FPendingUpload>& Uploads);
};

// Ticks every registered pool on the game thread and keeps their textures referenced.
class FVoxelTexturePoolManager : public FVoxelSingleton
{
public:
	void Register(const TSharedRef<FVoxelTexturePool>& Pool);
	void Unregister(const TSharedRef<FVoxelTexturePool>& Pool);

	virtual void Tick() override;
	virtual void AddReferencedObjects(FReferenceCollector& Collector) override;

private:
	FVoxelSpinLock Lock;
	TArray<TSharedRef<FVoxelTexturePool>> Pools;
};
extern FVoxelTexturePoolManager* GVoxelTexturePoolManager;

// The shader parameters of a buffer upload pass.
struct FVoxelUtilitiesUploadParameters
{
	FRDGBufferAccess TargetBuffer;
};

namespace FVoxelTextureUtilities
{
	// A texture with one mip, filled by Initializer (given the mip's bytes) or with zeros, its render
	// resource made and its CPU copy then released. Null for a size that is not positive or not whole
	// blocks of the format, or a mip over 0xFFFFFFFF bytes. Game thread.
	UTexture2D* CreateTexture2D(
		const FString& DebugName,
		int32 SizeX,
		int32 SizeY,
		bool bSRGB,
		TextureFilter Filter,
		EPixelFormat PixelFormat,
		TFunction<void(TArrayView<uint8>)> Initializer = nullptr,
		UTexture2D* ExistingTexture = nullptr);

	// Frees the CPU copy of a one-mip texture's bytes once its render resource has taken them.
	void RemoveBulkDataAfterUpload(UTexture2D* Texture);

	// Readies NewTexture to take OldTexture's place in a pool that grows: when OldTexture has a
	// render resource and both its sides divide NewTexture's, enqueues a render command that copies
	// every element to the same index (old row y to new row y / R at column old width × (y mod R),
	// R the ratio of the widths). False, with nothing enqueued, when NewTexture is null or has no
	// render resource: it could not take what OldTexture holds and must not replace it. Game thread.
	bool CopyIntoGrownTexture(UTexture2D* OldTexture, UTexture2D* NewTexture);

	// "/Engine/EngineResources/DefaultTexture.DefaultTexture", or null when it is not loaded.
	UTexture2D* GetDefaultTexture();

	// Writes Region of the mip; does nothing when the region reaches past the texture's width or height.
	void UpdateTextureRegion2D(FRHICommandListBase& RHICmdList, FRHITexture* Texture, uint32 MipIndex, const FUpdateTextureRegion2D& Region, uint32 SourcePitch, const uint8* SourceData);
}

namespace FVoxelUtilities
{
	// Adds a pass that writes NumBytes from Data at offset 0 of Buffer; Owner keeps Data alive until
	// the pass runs. Nothing is added for a null buffer or one smaller than NumBytes.
	void UploadBuffer(FRDGBuilder& GraphBuilder, FRDGBufferRef Buffer, const void* Data, int64 NumBytes, TSharedPtr<const void> Owner);

	// Uploads NumBytes from Data before the graph's first pass; nothing for a null buffer or one smaller than NumBytes.
	void QueueBufferUpload(FRDGBuilder& GraphBuilder, FRDGBufferRef Buffer, const void* Data, int64 NumBytes, const TSharedPtr<const void>& Owner);

	// The last texture (buffer) of the graph with that debug name, ignoring case; null when there is none.
	FRDGTextureRef FindTexture(const FRDGBuilder& GraphBuilder, const TCHAR* Name);
	FRDGBufferRef FindBuffer(const FRDGBuilder& GraphBuilder, const TCHAR* Name);
}
