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

// Element ranges of large linear arrays, handed out in size classes, and the texture and buffer
// helpers of the GPU pools. Render/VoxelTexturePool.h keeps such an array in a texture.
//
// 	FVoxelBufferPool Pool;
// 	Pool.Initialize(1 << 24);
// 	const FVoxelBufferPoolAllocation Allocation = Pool.Allocate(Indices.Num());   // invalid when too large
// 	Pool.Free(Allocation);                                                         // its range is reused
//
// Allocate and Free may be called from any thread; Initialize only while nothing else uses the pool.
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
