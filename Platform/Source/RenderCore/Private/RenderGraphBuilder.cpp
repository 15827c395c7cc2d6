/*
 * Records passes, uploads and extractions, then runs them in one Execute call: uploads first, then
 * the passes in the order they were added, then the extractions. Buffers come from the
 * process-wide FRDGBufferPool, while textures are made afresh. The builder owns the FRDGBuffer and
 * FRDGTexture objects it returns as raw pointers, so those pointers end with it. A pooled buffer
 * becomes free again when the pool holds the last reference.
 */
#include "RenderGraphBuilder.h"

#include <cstring>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogRDG, Log, All);

namespace
{
	struct FBufferPoolState
	{
		mutable std::mutex Mutex;
		TArray<TRefCountPtr<FRDGPooledBuffer>> Buffers;
	};
	FBufferPoolState& GetBufferPoolState()
	{
		static FBufferPoolState State;
		return State;
	}
}

FRDGBufferPool& FRDGBufferPool::Get()
{
	static FRDGBufferPool Pool;
	return Pool;
}

// Name is used when a new buffer is made; a reused one keeps its first name and its old bytes,
// whereas a new one starts zeroed.
TRefCountPtr<FRDGPooledBuffer> FRDGBufferPool::FindFreeBuffer(const FRDGBufferDesc& Desc, const TCHAR* Name)
{
	FBufferPoolState& State = GetBufferPoolState();
	std::scoped_lock Lock(State.Mutex);
	for (const TRefCountPtr<FRDGPooledBuffer>& Buffer : State.Buffers)
	{
		// Only the pool holds it: no graph or owner uses it any more.
		if (Buffer->GetRefCount() == 1 && Buffer->GetDesc() == Desc)
		{
			// The returned reference is taken while the lock is held, so a second caller sees a
			// count above 1 and passes this buffer by.
			return Buffer;
		}
	}
	FBufferRHIRef RHIBuffer = RHICreateBuffer(uint32(Desc.GetSize()), Desc.BytesPerElement, Desc.Usage, Name);
	if (!RHIBuffer)
	{
		return nullptr;
	}
	TRefCountPtr<FRDGPooledBuffer> Buffer(new FRDGPooledBuffer(Desc, MoveTemp(RHIBuffer)));
	State.Buffers.Add(Buffer);
	return Buffer;
}

void FRDGBufferPool::FreeUnusedResources()
{
	FBufferPoolState& State = GetBufferPoolState();
	std::scoped_lock Lock(State.Mutex);
	State.Buffers.RemoveAll([](const TRefCountPtr<FRDGPooledBuffer>& Buffer) { return Buffer->GetRefCount() == 1; });
}

int32 FRDGBufferPool::GetNumBuffers() const
{
	FBufferPoolState& State = GetBufferPoolState();
	std::scoped_lock Lock(State.Mutex);
	return State.Buffers.Num();
}

FRDGBuilder::FRDGBuilder(FRHICommandListImmediate& InRHICmdList, FRDGEventName InName)
	: RHICmdList(InRHICmdList)
	, Name(MoveTemp(InName))
{
}

FRDGBuilder::~FRDGBuilder() = default;

FRDGBufferRef FRDGBuilder::CreateBuffer(const FRDGBufferDesc& Desc, const TCHAR* BufferName)
{
	// The RHI buffer's size is a uint32, so a larger size would be cut short by FindFreeBuffer's
	// cast.
	if (Desc.GetSize() == 0 || Desc.GetSize() > uint64(0xFFFFFFFF))
	{
		UE_LOG(LogRDG, Error, TEXT("%s: buffer %s of %llu bytes cannot be made"), Name.GetTCHAR(), BufferName ? BufferName : TEXT(""),
			static_cast<unsigned long long>(Desc.GetSize()));
		return nullptr;
	}
	TRefCountPtr<FRDGPooledBuffer> Pooled = FRDGBufferPool::Get().FindFreeBuffer(Desc, BufferName);
	if (!Pooled)
	{
		return nullptr;
	}
	Buffers.Add(MakeUnique<FRDGBuffer>(BufferName, Desc, MoveTemp(Pooled)));
	return Buffers.Last().Get();
}

FRDGBufferRef FRDGBuilder::RegisterExternalBuffer(const TRefCountPtr<FRDGPooledBuffer>& PooledBuffer, const TCHAR* BufferName)
{
	if (!PooledBuffer)
	{
		return nullptr;
	}
	// One pooled buffer maps to one graph buffer, so registering it twice gives the same pointer,
	// under the first name.
	for (const TUniquePtr<FRDGBuffer>& Buffer : Buffers)
	{
		if (Buffer->GetPooledBuffer() == PooledBuffer)
		{
			return Buffer.Get();
		}
	}
	Buffers.Add(MakeUnique<FRDGBuffer>(BufferName ? BufferName : *PooledBuffer->GetRHI()->GetName(), PooledBuffer->GetDesc(), PooledBuffer));
	return Buffers.Last().Get();
}

FRDGBufferSRVRef FRDGBuilder::CreateSRV(FRDGBufferRef Buffer, const EPixelFormat Format)
{
	FRDGBufferSRV* View = AllocObject<FRDGBufferSRV>();
	View->Buffer = Buffer;
	View->Format = Format;
	return View;
}

FRDGBufferUAVRef FRDGBuilder::CreateUAV(FRDGBufferRef Buffer, const EPixelFormat Format)
{
	FRDGBufferUAV* View = AllocObject<FRDGBufferUAV>();
	View->Buffer = Buffer;
	View->Format = Format;
	return View;
}

FRDGTextureUAVRef FRDGBuilder::CreateUAV(FRDGTextureRef Texture)
{
	FRDGTextureUAV* View = AllocObject<FRDGTextureUAV>();
	View->Texture = Texture;
	return View;
}

FRDGTextureRef FRDGBuilder::CreateTexture(const FRDGTextureDesc& Desc, const TCHAR* TextureName)
{
	FTextureRHIRef Texture = RHICreateTexture2D(Desc.Extent.X, Desc.Extent.Y, Desc.Format, TextureName);
	if (!Texture)
	{
		return nullptr;
	}
	Textures.Add(MakeUnique<FRDGTexture>(TextureName, Desc, MoveTemp(Texture)));
	return Textures.Last().Get();
}

FRDGTextureRef FRDGBuilder::RegisterExternalTexture(const FTextureRHIRef& Texture, const TCHAR* TextureName)
{
	if (!Texture)
	{
		return nullptr;
	}
	for (const TUniquePtr<FRDGTexture>& Existing : Textures)
	{
		if (Existing->GetRHI() == Texture.GetReference())
		{
			return Existing.Get();
		}
	}
	const FRDGTextureDesc Desc = FRDGTextureDesc::Create2D(FIntPoint(Texture->GetSizeX(), Texture->GetSizeY()), Texture->GetFormat());
	Textures.Add(MakeUnique<FRDGTexture>(TextureName ? TextureName : *Texture->GetName(), Desc, Texture));
	return Textures.Last().Get();
}

FRDGBufferRef FRDGBuilder::FindBuffer(const TCHAR* BufferName) const
{
	// Searched from the newest back, so of several buffers with one name the last added wins; case
	// is ignored.
	for (int32 Index = Buffers.Num() - 1; Index >= 0; --Index)
	{
		if (Buffers[Index]->Name.Equals(BufferName, ESearchCase::IgnoreCase))
		{
			return Buffers[Index].Get();
		}
	}
	return nullptr;
}

FRDGTextureRef FRDGBuilder::FindTexture(const TCHAR* TextureName) const
{
	for (int32 Index = Textures.Num() - 1; Index >= 0; --Index)
	{
		if (Textures[Index]->Name.Equals(TextureName, ESearchCase::IgnoreCase))
		{
			return Textures[Index].Get();
		}
	}
	return nullptr;
}

void FRDGBuilder::QueueBufferUpload(FRDGBufferRef Buffer, const void* Data, const uint64 NumBytes)
{
	if (!Buffer || (NumBytes > 0 && !Data) || NumBytes > Buffer->GetSize())
	{
		UE_LOG(LogRDG, Error, TEXT("%s: an upload of %llu bytes does not fit its buffer"), Name.GetTCHAR(), static_cast<unsigned long long>(NumBytes));
		return;
	}
	// The bytes are copied now, so the caller may free Data on return. Execute writes them before
	// any pass runs, so even passes added earlier than this call see them, and where two uploads
	// to one buffer overlap, the later one wins.
	FUpload& Upload = Uploads.AddDefaulted_GetRef();
	Upload.Buffer = Buffer;
	Upload.Bytes.SetNumUninitialized(int64(NumBytes));
	if (NumBytes > 0)
	{
		std::memcpy(Upload.Bytes.GetData(), Data, NumBytes);
	}
}

void FRDGBuilder::QueueBufferExtraction(FRDGBufferRef Buffer, TRefCountPtr<FRDGPooledBuffer>* OutPooledBuffer)
{
	if (Buffer && OutPooledBuffer)
	{
		// OutPooledBuffer is written at the end of Execute and must stay valid until then.
		Extractions.Add({Buffer, OutPooledBuffer});
	}
}

FRDGPass& FRDGBuilder::AddPassInternal(FRDGEventName PassName, const void* Parameters, const ERDGPassFlags Flags, TUniqueFunction<void(FRHICommandListImmediate&)> Lambda)
{
	checkf(!bExecuted, TEXT("%s: a pass was added after the graph executed"), Name.GetTCHAR());
	TUniquePtr<FRDGPass> Pass = MakeUnique<FRDGPass>();
	Pass->Name = MoveTemp(PassName);
	Pass->Flags = Flags;
	Pass->Parameters = Parameters;
	Pass->Lambda = MoveTemp(Lambda);
	Passes.Add(MoveTemp(Pass));
	return *Passes.Last();
}

void FRDGBuilder::Execute()
{
	if (bExecuted)
	{
		return;
	}
	// Set before the passes run: a pass lambda that adds a pass then fails the check in
	// AddPassInternal instead of growing Passes during the loop over it.
	bExecuted = true;
	for (const FUpload& Upload : Uploads)
	{
		if (Upload.Bytes.Num() > 0)
		{
			std::memcpy(Upload.Buffer->GetRHI()->GetData(), Upload.Bytes.GetData(), Upload.Bytes.Num());
		}
	}
	Uploads.Empty();
	for (const TUniquePtr<FRDGPass>& Pass : Passes)
	{
		// Draws and dispatches issued by the lambda are recorded into this pass's own lists, which
		// is why recording is opened and closed around each call.
		FRHICommandListBase::BeginDrawRecording(&Pass->Draws);
		FRHICommandListBase::BeginDispatchRecording(&Pass->Dispatches);
		Pass->Lambda(RHICmdList);
		FRHICommandListBase::EndDispatchRecording();
		FRHICommandListBase::EndDrawRecording();
		if (Pass->Dispatches.Num() > 0)
		{
			// With several dispatches the last one's count stays: (8, 8, 1) then (4, 4, 1) leaves
			// (4, 4, 1).
			Pass->GroupCount = Pass->Dispatches.Last().GroupCount;
		}
	}
	// The extra reference keeps the buffer out of FindFreeBuffer's reach until the receiver lets
	// it go.
	for (const FExtraction& Extraction : Extractions)
	{
		*Extraction.Out = Extraction.Buffer->GetPooledBuffer();
	}
	Extractions.Empty();
}
