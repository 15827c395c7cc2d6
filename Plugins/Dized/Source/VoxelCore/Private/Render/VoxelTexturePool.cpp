/*
 * Stores elements in a square texture that is addressed as one long row-by-row array. Upload
 * queues a byte range under PendingLock and returns a future; Tick, on the game thread, drains the
 * queue, replaces the texture when its side no longer fits, and hands the records to a render
 * command that writes them and completes the futures. The manager ticks the registered pools and
 * reports their textures to the garbage collector.
 */
#include "Render/VoxelTexturePool.h"

#include "HAL/IConsoleManager.h"
#include "RHIGlobals.h"
#include "RenderingThread.h"
#include "UObject/GCObject.h"
#include "UObject/UObjectGlobals.h"
#include "Tasks/VoxelTaskContext.h"

#include <cmath>
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogVoxelBufferPool, Log, All);

namespace
{
	// Read by nothing yet: every tick uploads all pending records, whatever their size.
	std::atomic<int32> GVoxelBufferPoolMaxUploadSize{268435456};

	FAutoConsoleVariableRef CVarVoxelBufferPoolMaxUploadSize(
		TEXT("voxel.BufferPool.MaxUploadSize"),
		GVoxelBufferPoolMaxUploadSize,
		TEXT("Max upload size during a single upload"));
}

FVoxelTexturePool::FVoxelTexturePool(const FString& InDebugName, const int32 InBytesPerElement, const EPixelFormat InPixelFormat, const int64 InMaxElements)
	: DebugName(InDebugName)
	, BytesPerElement(InBytesPerElement)
	, PixelFormat(InPixelFormat)
	, MaxElements(InMaxElements)
{
	// Upload and WriteUploads divide by this value.
	check(BytesPerElement > 0);
	Allocator.Initialize(MaxElements);
}

// Bytes are not copied: the record keeps a raw pointer, and Owner must keep that memory alive
// until the future completes. Completion means the pool is done with the bytes, not that they
// reached the texture, since refused and dropped uploads complete as well.
FVoxelFuture FVoxelTexturePool::Upload(const FVoxelBufferPoolAllocation& Allocation, const TConstArrayView<uint8> Bytes, TSharedPtr<const void> Owner)
{
	const int64 NumBytes = Bytes.Num();
	// Padding counts as writable space: 100 elements plus 28 of padding at 4 bytes each accept up
	// to 512 bytes.
	const int64 Capacity = (Allocation.Size + Allocation.Padding) * BytesPerElement;
	if (!Allocation.IsValid() || NumBytes <= 0 || NumBytes % BytesPerElement != 0 || NumBytes > Capacity)
	{
		UE_LOG(LogVoxelBufferPool, Error, TEXT("%s: an upload of %lld bytes does not fill whole %d-byte elements of its %lld-element allocation"),
			*DebugName, static_cast<long long>(NumBytes), BytesPerElement, static_cast<long long>(Allocation.Size + Allocation.Padding));
		const FVoxelPromise Refused;
		Refused.Set();
		return Refused.GetFuture();
	}
	FPendingUpload Upload;
	Upload.Offset = Allocation.Offset;
	Upload.Data = Bytes.GetData();
	Upload.NumBytes = NumBytes;
	Upload.Owner = MoveTemp(Owner);
	const FVoxelFuture Future = Upload.Promise.GetFuture();

	// Counted before the record becomes visible in the queue, so that Tick cannot subtract these
	// bytes before they were added.
	PendingBytes.fetch_add(NumBytes, std::memory_order_relaxed);
	FVoxelScopeLock Scope(PendingLock);
	PendingUploads.Add(MoveTemp(Upload));
	return Future;
}

void FVoxelTexturePool::PublishStats()
{
	PublishedTextureBytes.store(TextureBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
	PublishedAllocatedBytes.store(Allocator.GetAllocatedSize() * BytesPerElement, std::memory_order_relaxed);
	PublishedPendingBytes.store(PendingBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

// Splits each linear range into regions one row high. With a width of 1024, 100 elements at offset
// 1000 become 24 elements at column 1000 of row 0, then 76 at column 0 of row 1.
void FVoxelTexturePool::WriteUploads(FRHITexture& Target, const int32 BytesPerElement, const TArray<FPendingUpload>& Uploads)
{
	const int64 Width = Target.GetSizeX();
	for (const FPendingUpload& Upload : Uploads)
	{
		int64 Element = Upload.Offset;
		int64 Remaining = Upload.NumBytes;
		const uint8* Source = Upload.Data;
		while (Remaining > 0)
		{
			const int64 RowElements = FMath::Min(Remaining / BytesPerElement, Width - Element % Width);
			// A trailing partial element would never be written: stop instead of spinning.
			if (RowElements <= 0)
			{
				break;
			}
			const FUpdateTextureRegion2D Region(uint32(Element % Width), uint32(Element / Width), 0, 0, uint32(RowElements), 1);
			RHIUpdateTexture2D(&Target, 0, Region, uint32(RowElements * BytesPerElement), Source);
			if (RowElements * BytesPerElement >= Remaining)
			{
				break;
			}
			Remaining -= RowElements * BytesPerElement;
			Element += RowElements;
			Source += RowElements * BytesPerElement;
		}
	}
}

void FVoxelTexturePool::Tick()
{
	check(IsInGameThread());

	// The queue is moved out under the lock and processed after it, so threads calling Upload wait
	// only for the move.
	TArray<FPendingUpload> Uploads;
	{
		FVoxelScopeLock Scope(PendingLock);
		Uploads = MoveTemp(PendingUploads);
		PendingUploads.Reset();
	}
	if (Uploads.IsEmpty())
	{
		return;
	}
	int64 DrainedBytes = 0;
	for (const FPendingUpload& Upload : Uploads)
	{
		DrainedBytes += Upload.NumBytes;
	}
	PendingBytes.fetch_sub(DrainedBytes, std::memory_order_relaxed);
	PublishStats();

	// With nothing rendered there is no texture to write: the records are dropped, their waiters released.
	if (GUsingNullRHI.load(std::memory_order_relaxed))
	{
		for (const FPendingUpload& Upload : Uploads)
		{
			Upload.Promise.Set();
		}
		return;
	}

	const int64 NumElements = FMath::Min(Allocator.GetAllocatedSize(), MaxElements);
	const int64 MinSide = int64(std::ceil(std::sqrt(double(NumElements))));
	// The side is a power of two and at least 1024: 3,000,000 elements need a side of 1733, which
	// becomes 2048. The inner Max keeps an empty pool from passing zero to the logarithm.
	const int64 Side = FMath::Max<int64>(1024, int64(1) << FMath::CeilLogTwo64(uint64(FMath::Max<int64>(MinSide, 1))));
	TextureBytes.store(Side * BytesPerElement * Side, std::memory_order_relaxed);

	UTexture2D* OldTexture = Texture.Get();
	if (!OldTexture || OldTexture->GetSizeX() != Side)
	{
		UTexture2D* NewTexture = FVoxelTextureUtilities::CreateTexture2D(DebugName + TEXT("_Texture"), int32(Side), int32(Side), false, TF_Default, PixelFormat);
		FVoxelTextureUtilities::RemoveBulkDataAfterUpload(NewTexture);
		// A new texture without a render resource would drop what the old one holds and every
		// upload after it.
		if (FVoxelTextureUtilities::CopyIntoGrownTexture(OldTexture, NewTexture))
		{
			Texture = NewTexture;
		}
		else
		{
			UE_LOG(LogVoxelBufferPool, Error, TEXT("%s: no %lldx%lld texture could be made; the uploads go to the old one"), *DebugName,
				static_cast<long long>(Side), static_cast<long long>(Side));
		}
	}

	const FTextureResource* Resource = Texture ? Texture->GetResource() : nullptr;
	FTextureRHIRef Target = Resource ? Resource->TextureRHI : nullptr;
	// The command may run after the pool is gone, so it holds the pool weakly, copies the element
	// size and keeps its own reference to the texture. Moving the records in keeps their Owners
	// alive until the writes are done.
	ENQUEUE_RENDER_COMMAND(FVoxelTexturePoolUpload)([WeakPool = AsWeak(), Target = MoveTemp(Target), Uploads = MoveTemp(Uploads), BytesPerElementCopy = BytesPerElement](FRHICommandListImmediate&)
	{
		const TSharedPtr<FVoxelTexturePool> Pool = WeakPool.Pin();
		if (Pool && Target)
		{
			WriteUploads(*Target, BytesPerElementCopy, Uploads);
		}
		// Waiters are released even when the pool went away: their records have nowhere to go.
		for (const FPendingUpload& Upload : Uploads)
		{
			Upload.Promise.Set();
		}
		if (Pool)
		{
			// Publishes again because Tick stores TextureBytes only after its own PublishStats
			// call.
			Pool->PublishStats();
		}
	});
}

void FVoxelTexturePool::AddReferencedObjects(FReferenceCollector& Collector)
{
	// The pool is not a UObject, so without this report the collector could destroy a texture
	// still in use.
	Collector.AddReferencedObject(Texture);
}

FVoxelTexturePoolManager* GVoxelTexturePoolManager = new FVoxelTexturePoolManager();

void FVoxelTexturePoolManager::Register(const TSharedRef<FVoxelTexturePool>& Pool)
{
	FVoxelScopeLock Scope(Lock);
	// Registering a pool twice keeps one entry, so a single Unregister removes it.
	Pools.AddUnique(Pool);
}

void FVoxelTexturePoolManager::Unregister(const TSharedRef<FVoxelTexturePool>& Pool)
{
	FVoxelScopeLock Scope(Lock);
	Pools.Remove(Pool);
}

void FVoxelTexturePoolManager::Tick()
{
	// Held for the whole pass: Register and Unregister on other threads wait until every pool has
	// ticked.
	FVoxelScopeLock Scope(Lock);
	for (const TSharedRef<FVoxelTexturePool>& Pool : Pools)
	{
		Pool->Tick();
	}
}

void FVoxelTexturePoolManager::AddReferencedObjects(FReferenceCollector& Collector)
{
	FVoxelScopeLock Scope(Lock);
	for (const TSharedRef<FVoxelTexturePool>& Pool : Pools)
	{
		Pool->AddReferencedObjects(Collector);
	}
}
