#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "UObject/ObjectPtr.h"
#include "Render/VoxelBufferPool.h"
#include "Tasks/VoxelFuture.h"
#include "Singletons/VoxelSingleton.h"
#include "Tasks/VoxelSpinLock.h"

#include <atomic>

// GPU data of many small records in a few large square textures used as linear element arrays.
// FVoxelBufferPool (Render/VoxelBufferPool.h) hands out element ranges in size classes;
// FVoxelTexturePool keeps the texture, grows it and uploads queued records once per tick.
//
// 	TSharedRef<FVoxelTexturePool> Pool = MakeShared<FVoxelTexturePool>(TEXT("ChunkIndices"), 4, PF_R32_UINT, 1 << 24);
// 	GVoxelTexturePoolManager->Register(Pool);
// 	const FVoxelBufferPoolAllocation Allocation = Pool->Allocate(Indices.Num());
// 	Pool->Upload(Allocation, MakeByteView(Indices), Owner);   // written at the next game-thread tick
//
// Allocation, freeing and uploading may happen on any thread; ticks run on the game thread and
// the writes on the render thread. An upload's future completes once its write is issued.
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
