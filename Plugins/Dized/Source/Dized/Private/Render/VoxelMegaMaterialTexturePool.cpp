/*
 * Packs arrays of elements into square 2D textures, one element per texel, row after row. Allocate
 * reserves a block and queues its bytes; Tick, on the game thread, takes the queue, grows the
 * texture when needed and passes the writes to the render thread. A block returns to the allocator
 * when the last reference to its allocation goes, and queued uploads hold such references. The set
 * of pools at the end has one for chunk indices, one for materials and one for each distinct
 * metadata with a GPU type, and binds their textures to material instances.
 */
#include "Render/VoxelMegaMaterialTexturePool.h"

#include "Materials/MaterialInstanceDynamic.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelMetadataGPUType.h"
#include "RHIGlobals.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "RenderingThread.h"
#include "UObject/GCObject.h"

#include <bit>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogVoxelMegaMaterialTexturePool, Log, All);

namespace
{
	// Holds the spin lock for the lifetime of the scope, so early returns release it too. Waiting
	// threads spin, so the guarded sections should stay as short as moving or appending to an
	// array.
	class FVoxelPoolSpinLockScope
	{
	public:
		explicit FVoxelPoolSpinLockScope(FVoxelSpinLock& InLock)
			: Lock(InLock)
		{
			Lock.Lock();
		}
		~FVoxelPoolSpinLockScope()
		{
			Lock.Unlock();
		}
		UE_NONCOPYABLE(FVoxelPoolSpinLockScope);

	private:
		FVoxelSpinLock& Lock;
	};

	// Elements a pool may address: the allocator's largest block.
	constexpr int64 MaxPoolElements = int64(1) << 32;

	// Values of 1 or less give 1; otherwise 1225 gives 2048, and 2048 stays 2048.
	int64 RoundUpToPowerOfTwo(const int64 Value)
	{
		return Value <= 1 ? 1 : int64(std::bit_ceil(uint64(Value)));
	}
	int64 RoundDownToPowerOfTwo(const int64 Value)
	{
		return Value <= 1 ? 1 : int64(std::bit_floor(uint64(Value)));
	}
	// The smallest side whose square holds NumElements.
	int64 CeilSqrt(const int64 NumElements)
	{
		// The floating-point root is truncated and may also be slightly off for large counts, so
		// the loops below correct it with integers. For 1500000 elements it gives 1224, whose
		// square is 1498176, and the first loop steps to 1225.
		int64 Side = int64(std::sqrt(double(NumElements)));
		while (Side * Side < NumElements)
		{
			Side++;
		}
		while (Side > 0 && (Side - 1) * (Side - 1) >= NumElements)
		{
			Side--;
		}
		return Side;
	}
	// One past the last element of the block. An empty block counts as one element, matching what
	// Allocate reserves for it.
	int64 BlockEnd(const FVoxelMegaMaterialTexturePoolUpload& Upload)
	{
		return Upload.Allocation->Offset + FMath::Max<int64>(Upload.Allocation->Size, 1);
	}
}

FVoxelMegaMaterialTexturePoolAllocation::FVoxelMegaMaterialTexturePoolAllocation(
	FVoxelMegaMaterialTexturePool& InPool,
	const int64 InOffset,
	const int64 InSize,
	const int64 InPadding,
	const int32 InClassIndex)
	: Pool(&InPool)
	, WeakPool(InPool.AsWeak())
	, Offset(InOffset)
	, Size(InSize)
	, Padding(InPadding)
	, ClassIndex(InClassIndex)
{
}

// The pool may die before its allocations. Pinning the weak pointer keeps it alive during Free, or
// shows that there is no allocator left to return the block to.
FVoxelMegaMaterialTexturePoolAllocation::~FVoxelMegaMaterialTexturePoolAllocation()
{
	if (const TSharedPtr<FVoxelMegaMaterialTexturePool> PinnedPool = WeakPool.Pin())
	{
		PinnedPool->Free(*this);
	}
}

FVoxelMegaMaterialTexturePool::FVoxelMegaMaterialTexturePool(const int32 InBytesPerElement, const EPixelFormat InFormat, const FString& InName)
	: BytesPerElement(InBytesPerElement)
	, Format(InFormat)
	, Name(InName)
	, MaxTextureSize(int64(GetMax2DTextureDimension()))
	, AllocatedMemoryStat(InName + TEXT(" Allocated Memory"))
	, UsedMemoryStat(InName + TEXT(" Used Memory"))
	, PaddingMemoryStat(InName + TEXT(" Padding Memory"))
{
	check(BytesPerElement > 0);
	Allocator.Initialize(MaxPoolElements);
}

TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> FVoxelMegaMaterialTexturePool::Allocate(TSharedPtr<const void> DataOwner, const uint8* Data, const int64 NumBytes)
{
	// Division drops a trailing partial element: 10 bytes at 4 per element make 2 elements.
	// Negative byte counts become 0.
	const int64 Size = FMath::Max<int64>(NumBytes, 0) / BytesPerElement;
	// The allocator refuses empty blocks: take one element and count it as padding.
	const FVoxelBufferPoolAllocation Block = Allocator.Allocate(FMath::Max<int64>(Size, 1));
	if (!Block.IsValid())
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: no block of {1} elements"), Name, FString::Printf(TEXT("%lld"), static_cast<long long>(Size)));
		// A failed allocation still yields an object, with offset and class index -1. It has added
		// nothing to the memory counters and queues no upload.
		return MakeShared<FVoxelMegaMaterialTexturePoolAllocation>(*this, -1, Size, 0, -1);
	}
	// Everything reserved beyond the requested elements counts as padding. For an empty request, a
	// block with Size 1 and Padding 0 gives 1 + 0 - 0 = 1 padding element and no used memory.
	const int64 Padding = Block.Size + Block.Padding - Size;
	UsedMemory.fetch_add(BytesPerElement * Size, std::memory_order_relaxed);
	PaddingMemory.fetch_add(BytesPerElement * Padding, std::memory_order_relaxed);

	const TSharedRef<FVoxelMegaMaterialTexturePoolAllocation> Allocation = MakeShared<FVoxelMegaMaterialTexturePoolAllocation>(*this, Block.Offset, Size, Padding, Block.ClassIndex);
	if (Size > 0 && Data)
	{
		FVoxelMegaMaterialTexturePoolUpload Upload;
		Upload.DataOwner = MoveTemp(DataOwner);
		Upload.Data = Data;
		Upload.NumBytes = NumBytes;
		// This reference keeps the block reserved until the bytes are written or dropped;
		// otherwise it could be handed to another caller while an old write is still queued for
		// it.
		Upload.Allocation = Allocation;
		// The upload is complete before the lock is taken, so only the append happens under it.
		FVoxelPoolSpinLockScope Scope(UploadLock);
		PendingUploads.Add(MoveTemp(Upload));
	}
	return Allocation;
}

void FVoxelMegaMaterialTexturePool::Free(const FVoxelMegaMaterialTexturePoolAllocation& Allocation)
{
	if (!Allocation.IsValid())
	{
		return;
	}
	// Subtracts exactly what Allocate added, so the stored Size and Padding must not change during
	// the allocation's life.
	UsedMemory.fetch_sub(BytesPerElement * Allocation.Size, std::memory_order_relaxed);
	PaddingMemory.fetch_sub(BytesPerElement * Allocation.Padding, std::memory_order_relaxed);

	FVoxelBufferPoolAllocation Block;
	Block.Offset = Allocation.Offset;
	Block.Size = Allocation.Size;
	Block.Padding = Allocation.Padding;
	Block.ClassIndex = Allocation.ClassIndex;
	Allocator.Free(Block);
}

int32 FVoxelMegaMaterialTexturePool::GetNumPendingUploads() const
{
	FVoxelPoolSpinLockScope Scope(UploadLock);
	return PendingUploads.Num();
}

UTexture2D* FVoxelMegaMaterialTexturePool::CreateTexture(const int64 Side) const
{
	UTexture2D* NewTexture = FVoxelTextureUtilities::CreateTexture2D(Name + TEXT("_Texture"), int32(Side), int32(Side), false, TF_Default, Format);
	FVoxelTextureUtilities::RemoveBulkDataAfterUpload(NewTexture);
	return NewTexture;
}

void FVoxelMegaMaterialTexturePool::Tick()
{
	check(IsInGameThread());

	TArray<FVoxelMegaMaterialTexturePoolUpload> Uploads;
	{
		// The queue is taken in one move, so other threads can go on allocating while this tick
		// resizes and uploads.
		FVoxelPoolSpinLockScope Scope(UploadLock);
		Uploads = MoveTemp(PendingUploads);
		PendingUploads.Reset();
	}

	if (!Uploads.IsEmpty())
	{
		const int64 HighWaterMark = Allocator.GetAllocatedSize();
		// Rounded down so that even the largest side is a power of two: the shader receives the
		// size only as a logarithm.
		const int64 LargestSide = RoundDownToPowerOfTwo(FMath::Max<int64>(MaxTextureSize, 1));
		// The side never goes below 1024 and otherwise doubles. A mark of 1500000 elements needs a
		// side of 1225, which becomes 2048.
		int64 Side = FMath::Max<int64>(1024, RoundUpToPowerOfTwo(CeilSqrt(HighWaterMark)));
		if (Side > LargestSide)
		{
			// The high-water mark never falls, so blocks beyond the largest texture never fit: drop
			// their bytes and keep writing the others.
			if (!bReportedOutOfMemory)
			{
				bReportedOutOfMemory = true;
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Out of memory: {0}"), Name);
			}
			Side = LargestSide;
			// A block that straddles the end is dropped whole, as its end is past the capacity.
			// Its allocation stays valid for whoever holds it; only the bytes go.
			Uploads.RemoveAll([Capacity = Side * Side](const FVoxelMegaMaterialTexturePoolUpload& Upload)
			{
				return BlockEnd(Upload) > Capacity;
			});
		}
		UTexture2D* OldTexture = Texture.Get();
		if (!OldTexture || OldTexture->GetSizeX() != Side)
		{
			UTexture2D* NewTexture = CreateTexture(Side);
			if (FVoxelTextureUtilities::CopyIntoGrownTexture(OldTexture, NewTexture))
			{
				// Replaced only after the copy succeeded, so a failed growth leaves the old
				// texture in use with its contents.
				Texture = NewTexture;
			}
			else
			{
				// Nothing is lost: what fits goes to the old texture, the rest waits for a later tick
				// to try growing again.
				UE_LOG(LogVoxelMegaMaterialTexturePool, Error, TEXT("%s: no %lldx%lld texture could be made"), *Name,
					static_cast<long long>(Side), static_cast<long long>(Side));
				// Without an old texture, or one with a resource, the capacity is 0 and every
				// upload is kept for later.
				const int64 OldCapacity = OldTexture && OldTexture->GetResource() ? int64(OldTexture->GetSizeX()) * OldTexture->GetSizeY() : 0;
				TArray<FVoxelMegaMaterialTexturePoolUpload> Kept;
				Uploads.RemoveAll([&](FVoxelMegaMaterialTexturePoolUpload& Upload)
				{
					if (BlockEnd(Upload) <= OldCapacity)
					{
						return false;
					}
					// The block's end is tested before the move, since a moved-from upload no
					// longer has an allocation to read. Returning true then removes the emptied
					// entry.
					Kept.Add(MoveTemp(Upload));
					return true;
				});
				if (!Kept.IsEmpty())
				{
					FVoxelPoolSpinLockScope Scope(UploadLock);
					// Other threads may have queued uploads since the array was taken, so these
					// are appended behind the older ones and the original order holds.
					Kept.Append(MoveTemp(PendingUploads));
					PendingUploads = MoveTemp(Kept);
				}
			}
		}

		if (Texture)
		{
			AllocatedMemory.store(BytesPerElement * int64(Texture->GetSizeX()) * Texture->GetSizeY(), std::memory_order_relaxed);
		}
		const FTextureResource* Resource = Texture ? Texture->GetResource() : nullptr;
		if (Resource && !Uploads.IsEmpty())
		{
			// The command owns its uploads, and with them their data owners and allocations, until
			// it has run. The pool is captured weakly, so a queued command does not keep it alive;
			// if it is gone, the writes are skipped.
			ENQUEUE_RENDER_COMMAND(FVoxelMegaMaterialTexturePoolUpload)([WeakPool = AsWeak(), Target = Resource->TextureRHI, Uploads = MoveTemp(Uploads), BytesPerElementCopy = BytesPerElement](FRHICommandListImmediate&)
			{
				const TSharedPtr<FVoxelMegaMaterialTexturePool> Pool = WeakPool.Pin();
				if (!Pool || !Target)
				{
					return;
				}
				// Assigned on the render thread, just before the first writes to that texture, and
				// not by the game-thread part of Tick.
				Pool->TextureRHI = Target;
				WriteUploads(*Target, BytesPerElementCopy, Uploads);
			});
		}
	}

	// Published on each tick, even without uploads, because frees change the used and padding
	// counters too.
	ReportedAllocatedMemory.store(AllocatedMemory.load(std::memory_order_relaxed), std::memory_order_relaxed);
	ReportedUsedMemory.store(UsedMemory.load(std::memory_order_relaxed), std::memory_order_relaxed);
	ReportedPaddingMemory.store(PaddingMemory.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void FVoxelMegaMaterialTexturePool::WriteUploads(FRHITexture& Target, const int32 BytesPerElement, const TConstArrayView<FVoxelMegaMaterialTexturePoolUpload> Uploads)
{
	const int64 Width = Target.GetSizeX();
	const int64 Capacity = Width * Target.GetSizeY();
	if (Width <= 0)
	{
		return;
	}
	for (const FVoxelMegaMaterialTexturePoolUpload& Upload : Uploads)
	{
		int64 Element = Upload.Allocation->Offset;
		// Whole elements only: a trailing partial element is never written.
		int64 RemainingElements = Upload.NumBytes / BytesPerElement;
		const uint8* Source = Upload.Data;
		while (RemainingElements > 0 && Element < Capacity)
		{
			// A block may start mid-row, so each write stops at the row's end. With a width of
			// 1024, 3000 elements from offset 1000 are written as 24, 1024, 1024 and 928.
			const int64 RowElements = FMath::Min(RemainingElements, Width - Element % Width);
			const FUpdateTextureRegion2D Region(uint32(Element % Width), uint32(Element / Width), 0, 0, uint32(RowElements), 1);
			RHIUpdateTexture2D(&Target, 0, Region, uint32(RowElements * BytesPerElement), Source);
			RemainingElements -= RowElements;
			Element += RowElements;
			Source += RowElements * BytesPerElement;
		}
	}
}

void FVoxelMegaMaterialTexturePool::AddReferencedObjects(FReferenceCollector& Collector)
{
	// The pool is not a UObject, so the owner must forward this call; otherwise the collector
	// would not learn of the texture from the pool.
	Collector.AddReferencedObject(Texture);
}

namespace
{
	TVoxelHashMap<FVoxelMetadataRef, TSharedRef<FVoxelMegaMaterialTexturePool>> MakeMetadataPools(TConstArrayView<FVoxelMetadataRef> MetadataRefs)
	{
		TVoxelHashMap<FVoxelMetadataRef, TSharedRef<FVoxelMegaMaterialTexturePool>> Pools;
		for (const FVoxelMetadataRef& Metadata : MetadataRefs)
		{
			const TOptional<EVoxelMetadataGPUType> GPUType = Metadata.GetGPUType();
			// Metadata without a GPU type gets no pool, and a repeated entry shares the pool made
			// for its first occurrence.
			if (!GPUType.IsSet() || Pools.Contains(Metadata))
			{
				continue;
			}
			// Elements are whole texels: three-component types sit padded in four-component texels.
			const EPixelFormat PixelFormat = GetVoxelMetadataGPUTypePixelFormat(GPUType.GetValue());
			const int32 TexelBytes = FMath::Max<int32>(GPixelFormats[PixelFormat].BlockBytes, 1);
			Pools.Add(Metadata, MakeShared<FVoxelMegaMaterialTexturePool>(TexelBytes, PixelFormat, TEXT("Dized.Metadata.") + Metadata.GetName()));
		}
		return Pools;
	}
}

// MetadataPools is built from the MetadataRefs member, which must therefore stay declared before
// it in the class: members are initialized in declaration order. The sizes 4 and 16 are the texel
// bytes of the two fixed formats and must change with them.
FVoxelMegaMaterialTexturePools::FVoxelMegaMaterialTexturePools(const FVoxelMegaMaterialProxy& Proxy)
	: MetadataRefs(Proxy.GetMetadataIndexToMetadata())
	, ChunkIndicesPool(MakeShared<FVoxelMegaMaterialTexturePool>(4, PF_R32_SINT, TEXT("Dized.ChunkIndices")))
	, MaterialsPool(MakeShared<FVoxelMegaMaterialTexturePool>(16, PF_R32G32B32A32_UINT, TEXT("Dized.Materials")))
	, MetadataPools(MakeMetadataPools(MetadataRefs))
{
}

void FVoxelMegaMaterialTexturePools::Tick()
{
	ChunkIndicesPool->Tick();
	MaterialsPool->Tick();
	for (const auto& Element : MetadataPools)
	{
		Element.Value->Tick();
	}
}

// Binds the textures as they are now. Tick may replace one when it grows, and an instance bound
// earlier keeps the old texture until this runs again.
void FVoxelMegaMaterialTexturePools::BindToMaterial(UMaterialInstanceDynamic* Instance) const
{
	if (!Instance)
	{
		return;
	}
	const auto Bind = [Instance](const FVoxelMegaMaterialTexturePool& Pool, const FName TextureName, const FName SizeName)
	{
		UTexture2D* Texture = Pool.GetTexture();
		// A pool that has uploaded nothing yet has no texture; the instance then keeps its current
		// values for both parameters.
		if (!Texture || Texture->GetSizeX() <= 0)
		{
			return;
		}
		Instance->SetTextureParameterValue(TextureName, Texture);
		// The index of the highest set bit is the exact logarithm, as sides are powers of two:
		// 2048 has 52 leading zeros in 64 bits, and 63 - 52 = 11.
		Instance->SetScalarParameterValue(SizeName, float(63 - std::countl_zero(uint64(Texture->GetSizeX()))));
	};
	Bind(*ChunkIndicesPool, TEXT("VOXEL_ChunkIndices_Texture"), TEXT("VOXEL_ChunkIndices_TextureSizeLog2"));
	Bind(*MaterialsPool, TEXT("VOXEL_Materials_Texture"), TEXT("VOXEL_Materials_TextureSizeLog2"));
	for (int32 Slot = 0; Slot < MetadataRefs.Num(); ++Slot)
	{
		if (const TSharedRef<FVoxelMegaMaterialTexturePool>* Pool = MetadataPools.Find(MetadataRefs[Slot]))
		{
			// The engine stores a name's number plus one, so the conversion makes slot 0 read as
			// VOXEL_Metadata_Texture_0. Slots come from the full list, so an entry without a pool
			// leaves a gap and does not shift later ones.
			Bind(**Pool, FName(TEXT("VOXEL_Metadata_Texture"), NAME_EXTERNAL_TO_INTERNAL(Slot)), FName(TEXT("VOXEL_Metadata_TextureSizeLog2"), NAME_EXTERNAL_TO_INTERNAL(Slot)));
		}
	}
}

void FVoxelMegaMaterialTexturePools::AddReferencedObjects(FReferenceCollector& Collector)
{
	// Each pool's texture has to be reported; one left out could be collected while the pool still
	// points to it.
	ChunkIndicesPool->AddReferencedObjects(Collector);
	MaterialsPool->AddReferencedObjects(Collector);
	for (const auto& Element : MetadataPools)
	{
		Element.Value->AddReferencedObjects(Collector);
	}
}
