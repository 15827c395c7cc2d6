/*
 * Hands out offset ranges grouped by size class and, separately, holds helpers that create, grow
 * and fill textures and graph buffers. The pool deals in offsets, not memory: Allocate reuses a
 * freed offset of the matching class or advances the shared AllocatedSize, and Free puts the
 * offset back on its class's list. Initialize must come first and must not overlap other pool
 * calls, because it replaces the classes without taking a lock.
 */
#include "Render/VoxelBufferPool.h"

#include "HAL/IConsoleManager.h"
#include "RHIGlobals.h"
#include "RenderingThread.h"
#include "UObject/GCObject.h"
#include "UObject/UObjectGlobals.h"
#include "Tasks/VoxelTaskContext.h"

#include <bit>
#include <cmath>
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogVoxelBufferPool, Log, All);

namespace
{
	// Unlocks in the destructor, so the early return inside Allocate's locked block still releases
	// the class lock.
	class FVoxelSpinLockScope
	{
	public:
		explicit FVoxelSpinLockScope(FVoxelSpinLock& InLock)
			: Lock(InLock)
		{
			Lock.Lock();
		}
		~FVoxelSpinLockScope()
		{
			Lock.Unlock();
		}

	private:
		FVoxelSpinLock& Lock;
	};

	// Value must not be zero: 64 leading zeros would give -1. Both callers pass at least 1.
	int32 FloorLog2(const uint64 Value)
	{
		return 63 - std::countl_zero(Value);
	}
	int32 CeilLog2(const uint64 Value)
	{
		return Value <= 1 ? 0 : FloorLog2(Value - 1) + 1;
	}
}

// Picks the class whose size is Num rounded up: to a power of two up to 1024, to a multiple of
// 1024 up to 65536, then to a power of two again. For example, 1500 gives 2 + 9 = 11, which
// GetClassSize turns back into 2048, and 65537 gives 16 + 75 = 91, or 131072. The two functions
// must change together.
int32 FVoxelBufferPool::GetClassIndex(const int64 Num)
{
	check(Num >= 1);
	if (Num <= 1024)
	{
		return CeilLog2(uint64(Num));
	}
	if (Num <= 65536)
	{
		return int32((Num + 1023) >> 10) + 9;
	}
	return FloorLog2(uint64(Num - 1)) + 75;
}

int64 FVoxelBufferPool::GetClassSize(const int32 ClassIndex)
{
	if (ClassIndex <= 10)
	{
		return int64(1) << ClassIndex;
	}
	if (ClassIndex <= 73)
	{
		return int64(ClassIndex - 9) * 1024;
	}
	return int64(1) << (ClassIndex - 74);
}

// MaxSize limits a single request, not the pool's total, and the limit is that of its class: 1000
// falls in class 10, so requests up to 1024 are accepted. Offsets handed out earlier are forgotten
// and will be handed out again.
void FVoxelBufferPool::Initialize(const int64 MaxSize)
{
	AllocatedSize.store(0, std::memory_order_relaxed);
	Classes.Reset();
	if (MaxSize < 1)
	{
		return;
	}
	const int32 NumClasses = GetClassIndex(MaxSize) + 1;
	for (int32 Index = 0; Index < NumClasses; ++Index)
	{
		TUniquePtr<FClass> Class = MakeUnique<FClass>();
		Class->ClassSize = GetClassSize(Index);
		Classes.Add(MoveTemp(Class));
	}
}

FVoxelBufferPoolAllocation FVoxelBufferPool::Allocate(const int64 Num)
{
	if (Num < 1 || GetClassIndex(Num) >= Classes.Num())
	{
		UE_LOG(LogVoxelBufferPool, Error, TEXT("Cannot allocate %lld elements from a pool of %d classes"), static_cast<long long>(Num), Classes.Num());
		return {};
	}
	const int32 ClassIndex = GetClassIndex(Num);
	FClass& Class = *Classes[ClassIndex];

	FVoxelBufferPoolAllocation Allocation;
	Allocation.Size = Num;
	Allocation.Padding = Class.ClassSize - Num;
	Allocation.ClassIndex = ClassIndex;
	{
		FVoxelSpinLockScope Scope(Class.Lock);
		if (!Class.FreeOffsets.IsEmpty())
		{
			Allocation.Offset = Class.FreeOffsets.Pop();
			return Allocation;
		}
	}
	// The atomic add gives each caller a separate range even when threads allocate from different
	// classes, whose locks don't exclude each other. The whole class size is reserved, so the
	// offset can later serve any request of that class.
	Allocation.Offset = AllocatedSize.fetch_add(Class.ClassSize, std::memory_order_relaxed);
	return Allocation;
}

// An allocation must be freed once: a second Free would list the offset twice, and two later
// owners would share the range.
void FVoxelBufferPool::Free(const FVoxelBufferPoolAllocation& Allocation)
{
	if (!Allocation.IsValid() || Allocation.ClassIndex >= Classes.Num())
	{
		return;
	}
	FClass& Class = *Classes[Allocation.ClassIndex];
	FVoxelSpinLockScope Scope(Class.Lock);
	Class.FreeOffsets.Add(Allocation.Offset);
}

UTexture2D* FVoxelTextureUtilities::CreateTexture2D(
	const FString& DebugName,
	const int32 SizeX,
	const int32 SizeY,
	const bool bSRGB,
	const TextureFilter Filter,
	const EPixelFormat PixelFormat,
	const TFunction<void(TArrayView<uint8>)> Initializer,
	UTexture2D* ExistingTexture)
{
	const FPixelFormatInfo& Info = GPixelFormats[PixelFormat < PF_MAX ? PixelFormat : PF_Unknown];
	if (SizeX <= 0 || SizeY <= 0 || Info.BlockBytes == 0 || SizeX % Info.BlockSizeX != 0 || SizeY % Info.BlockSizeY != 0)
	{
		return nullptr;
	}
	// Sizes are counted in blocks, not pixels: a 256x256 format with 4x4 blocks of 8 bytes needs
	// 64 * 64 * 8 = 32768 bytes. The first cast keeps the product from overflowing 32 bits.
	const int64 NumBytes = int64(SizeX / Info.BlockSizeX) * (SizeY / Info.BlockSizeY) * Info.BlockBytes;
	if (NumBytes > int64(0xFFFFFFFF))
	{
		return nullptr;
	}

	UTexture2D* Texture = ExistingTexture;
	if (!Texture)
	{
		const FName Name = MakeUniqueObjectName(GetTransientPackage(), UTexture2D::StaticClass(), FName(*FString::Printf(TEXT("Texture2D_%s"), *DebugName)));
		Texture = NewObject<UTexture2D>(GetTransientPackage(), Name);
	}
	Texture->SRGB = bSRGB;
	Texture->Filter = Filter;

	FTexturePlatformData* PlatformData = new FTexturePlatformData();
	PlatformData->SizeX = SizeX;
	PlatformData->SizeY = SizeY;
	PlatformData->PixelFormat = PixelFormat;
	TUniquePtr<FTexture2DMipMap> Mip = MakeUnique<FTexture2DMipMap>();
	Mip->SizeX = SizeX;
	Mip->SizeY = SizeY;
	Mip->BulkData.Lock(LOCK_READ_WRITE);
	uint8* Bytes = static_cast<uint8*>(Mip->BulkData.Realloc(NumBytes));
	if (!Bytes)
	{
		Mip->BulkData.Unlock();
		// The texture has not been given the platform data yet, so it must be deleted here.
		delete PlatformData;
		return nullptr;
	}
	if (Initializer)
	{
		Initializer(TArrayView<uint8>(Bytes, NumBytes));
	}
	else
	{
		std::memset(Bytes, 0, NumBytes);
	}
	Mip->BulkData.Unlock();
	PlatformData->Mips.Add(MoveTemp(Mip));
	Texture->SetPlatformData(PlatformData);
	Texture->UpdateResource();
	// The render resource took its copy above.
	Texture->GetPlatformData()->Mips[0]->BulkData.RemoveBulkData();
	return Texture;
}

// Copies texels so that each keeps its linear index (row * width + column) in the wider texture.
// Growing from width 256 to 1024 gives a ratio of 4, so old row 5 lands at X 256, Y 1: index 1280
// in both. Returns false only if the new texture has no resource; true can also mean that there
// was nothing suitable to copy.
bool FVoxelTextureUtilities::CopyIntoGrownTexture(UTexture2D* OldTexture, UTexture2D* NewTexture)
{
	const FTextureResource* NewResource = NewTexture ? NewTexture->GetResource() : nullptr;
	if (!NewResource)
	{
		return false;
	}
	const FTextureResource* OldResource = OldTexture ? OldTexture->GetResource() : nullptr;
	if (!OldResource || NewTexture->GetSizeX() % OldTexture->GetSizeX() != 0 || NewTexture->GetSizeY() % OldTexture->GetSizeY() != 0)
	{
		return true;
	}
	ENQUEUE_RENDER_COMMAND(FVoxelTexturePoolGrow)([Old = OldResource->TextureRHI, New = NewResource->TextureRHI](FRHICommandListImmediate& RHICmdList)
	{
		const int32 OldWidth = Old->GetSizeX();
		const int32 Ratio = New->GetSizeX() / OldWidth;
		for (int32 Row = 0; Row < Old->GetSizeY(); ++Row)
		{
			FRHICopyTextureInfo CopyInfo;
			CopyInfo.SourcePositionY = Row;
			CopyInfo.DestPositionX = OldWidth * (Row % Ratio);
			CopyInfo.DestPositionY = Row / Ratio;
			CopyInfo.SizeX = OldWidth;
			CopyInfo.SizeY = 1;
			RHICmdList.CopyTexture(Old, New, CopyInfo);
		}
	});
	return true;
}

// Drops the CPU copy on the game thread after a hop through the render thread. The weak pointer
// lets the texture be collected in the meantime.
void FVoxelTextureUtilities::RemoveBulkDataAfterUpload(UTexture2D* Texture)
{
	if (!Texture)
	{
		return;
	}
	const TWeakObjectPtr<UTexture2D> WeakTexture = Texture;
	Dized::AsyncTask(EVoxelTaskThread::RenderThread, [WeakTexture]
	{
		Dized::AsyncTask(EVoxelTaskThread::GameThread, [WeakTexture]
		{
			UTexture2D* Texture = WeakTexture.Get();
			if (Texture && Texture->GetNumMips() == 1)
			{
				Texture->GetPlatformData()->Mips[0]->BulkData.RemoveBulkData();
			}
		});
	});
}

// Finds the texture only if it is already loaded; otherwise the result is null.
UTexture2D* FVoxelTextureUtilities::GetDefaultTexture()
{
	return FindObject<UTexture2D>(nullptr, TEXT("/Engine/EngineResources/DefaultTexture.DefaultTexture"));
}

void FVoxelUtilities::UploadBuffer(FRDGBuilder& GraphBuilder, FRDGBufferRef Buffer, const void* Data, const int64 NumBytes, TSharedPtr<const void> Owner)
{
	if (!Buffer || NumBytes < 0 || uint64(NumBytes) > Buffer->GetSize() || (NumBytes > 0 && !Data))
	{
		return;
	}
	FVoxelUtilitiesUploadParameters* Parameters = GraphBuilder.AllocParameters<FVoxelUtilitiesUploadParameters>();
	Parameters->TargetBuffer = FRDGBufferAccess(Buffer, ERHIAccess::CopyDest);
	// The pass runs when the graph executes, so the lambda holds Owner to keep Data alive until
	// the copy.
	GraphBuilder.AddPass(RDG_EVENT_NAME("UploadBuffer"), Parameters, ERDGPassFlags::Copy,
		[Parameters, Data, NumBytes, Owner = MoveTemp(Owner)](FRHICommandList& RHICmdList)
	{
		FRHIBuffer* Target = Parameters->TargetBuffer->GetRHI();
		void* Dest = RHICmdList.LockBuffer(Target, 0, uint32(NumBytes), RLM_WriteOnly);
		if (Dest)
		{
			std::memcpy(Dest, Data, NumBytes);
			RHICmdList.UnlockBuffer(Target);
		}
	});
}

void FVoxelUtilities::QueueBufferUpload(FRDGBuilder& GraphBuilder, FRDGBufferRef Buffer, const void* Data, const int64 NumBytes, const TSharedPtr<const void>& Owner)
{
	if (!Buffer || NumBytes < 0 || uint64(NumBytes) > Buffer->GetSize())
	{
		return;
	}
	// The graph copies the bytes when the upload is queued, so Owner need not outlive this call.
	GraphBuilder.QueueBufferUpload(Buffer, Data, uint64(NumBytes));
}

FRDGTextureRef FVoxelUtilities::FindTexture(const FRDGBuilder& GraphBuilder, const TCHAR* Name)
{
	return GraphBuilder.FindTexture(Name);
}

FRDGBufferRef FVoxelUtilities::FindBuffer(const FRDGBuilder& GraphBuilder, const TCHAR* Name)
{
	return GraphBuilder.FindBuffer(Name);
}

void FVoxelTextureUtilities::UpdateTextureRegion2D(FRHICommandListBase&, FRHITexture* Texture, const uint32 MipIndex, const FUpdateTextureRegion2D& Region, const uint32 SourcePitch, const uint8* SourceData)
{
	// The sums are made in 64 bits, since a large 32-bit offset plus a width could wrap to a small
	// value and pass the test.
	if (!Texture || uint64(Region.DestX) + Region.Width > uint64(Texture->GetSizeX()) || uint64(Region.DestY) + Region.Height > uint64(Texture->GetSizeY()))
	{
		return;
	}
	RHIUpdateTexture2D(Texture, MipIndex, Region, SourcePitch, SourceData);
}
