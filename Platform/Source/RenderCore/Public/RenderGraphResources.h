#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Math/IntPoint.h"
#include "Misc/EnumClassFlags.h"
#include "RHIResources.h"
#include "RHITextureOptions.h"

// How a pass uses a resource; recorded with the pass, not enforced.
enum class ERHIAccess : uint32
{
	Unknown = 0,
	CopySrc = 1 << 0,
	CopyDest = 1 << 1,
	SRVCompute = 1 << 2,
	SRVGraphics = 1 << 3,
	UAVCompute = 1 << 4,
	UAVGraphics = 1 << 5,
	IndirectArgs = 1 << 6,
	VertexOrIndexBuffer = 1 << 7,
	RTV = 1 << 8,
	DSVRead = 1 << 9,
	DSVWrite = 1 << 10,
	SRVMask = SRVCompute | SRVGraphics,
	UAVMask = UAVCompute | UAVGraphics,
};
ENUM_CLASS_FLAGS(ERHIAccess)

struct FRDGBufferDesc
{
	uint32 BytesPerElement = 1;
	uint32 NumElements = 1;
	uint32 Usage = BUF_None;

	uint64 GetSize() const
	{
		return uint64(BytesPerElement) * NumElements;
	}

	static FRDGBufferDesc CreateBufferDesc(uint32 BytesPerElement, uint32 NumElements)
	{
		return {BytesPerElement, NumElements, BUF_Static | BUF_VertexBuffer | BUF_ShaderResource | BUF_UnorderedAccess};
	}
	static FRDGBufferDesc CreateStructuredDesc(uint32 BytesPerElement, uint32 NumElements)
	{
		return {BytesPerElement, NumElements, BUF_StructuredBuffer | BUF_ShaderResource | BUF_UnorderedAccess};
	}
	static FRDGBufferDesc CreateByteAddressDesc(uint32 NumBytes)
	{
		return {4, NumBytes / 4, BUF_ByteAddressBuffer | BUF_StructuredBuffer | BUF_ShaderResource | BUF_UnorderedAccess};
	}
	static FRDGBufferDesc CreateUploadDesc(uint32 BytesPerElement, uint32 NumElements)
	{
		return {BytesPerElement, NumElements, BUF_ShaderResource};
	}

	bool operator==(const FRDGBufferDesc& Other) const = default;
};

// A buffer that outlives graphs: extracted from one, registered in the next, reused by the pool once unreferenced.
class FRDGPooledBuffer : public FRefCountBase
{
public:
	FRDGPooledBuffer(const FRDGBufferDesc& InDesc, FBufferRHIRef InBuffer)
		: Desc(InDesc)
		, Buffer(MoveTemp(InBuffer))
	{
	}

	const FRDGBufferDesc& GetDesc() const
	{
		return Desc;
	}
	FRHIBuffer* GetRHI() const
	{
		return Buffer.GetReference();
	}
	uint64 GetSize() const
	{
		return Desc.GetSize();
	}

private:
	FRDGBufferDesc Desc;
	FBufferRHIRef Buffer;
};

class FRDGBuffer
{
public:
	FRDGBuffer(const TCHAR* InName, const FRDGBufferDesc& InDesc, TRefCountPtr<FRDGPooledBuffer> InPooled)
		: Name(InName ? InName : TEXT(""))
		, Desc(InDesc)
		, PooledBuffer(MoveTemp(InPooled))
	{
	}

	const FString Name;
	const FRDGBufferDesc Desc;

	uint64 GetSize() const
	{
		return Desc.GetSize();
	}
	FRHIBuffer* GetRHI() const
	{
		return PooledBuffer->GetRHI();
	}
	const TRefCountPtr<FRDGPooledBuffer>& GetPooledBuffer() const
	{
		return PooledBuffer;
	}

private:
	TRefCountPtr<FRDGPooledBuffer> PooledBuffer;
};
using FRDGBufferRef = FRDGBuffer*;

// A typed or structured view of a buffer.
struct FRDGBufferSRV
{
	FRDGBufferRef Buffer = nullptr;
	EPixelFormat Format = PF_Unknown;
};
struct FRDGBufferUAV
{
	FRDGBufferRef Buffer = nullptr;
	EPixelFormat Format = PF_Unknown;
};
using FRDGBufferSRVRef = FRDGBufferSRV*;
using FRDGBufferUAVRef = FRDGBufferUAV*;

// A buffer parameter with the access the pass declares for it.
struct FRDGBufferAccess
{
	FRDGBufferRef Buffer = nullptr;
	ERHIAccess Access = ERHIAccess::Unknown;

	FRDGBufferAccess() = default;
	FRDGBufferAccess(FRDGBufferRef InBuffer, ERHIAccess InAccess)
		: Buffer(InBuffer)
		, Access(InAccess)
	{
	}
	FRDGBufferRef operator->() const
	{
		return Buffer;
	}
	explicit operator bool() const
	{
		return Buffer != nullptr;
	}
};

// One mip and one sample: the only textures the graph makes.
struct FRDGTextureDesc
{
	FIntPoint Extent = FIntPoint(1, 1);
	EPixelFormat Format = PF_Unknown;
	FClearValueBinding ClearValue;
	ETextureCreateFlags Flags = TexCreate_None;
	uint8 NumMips = 1;
	uint8 NumSamples = 1;

	static FRDGTextureDesc Create2D(const FIntPoint& Extent, EPixelFormat Format, const FClearValueBinding& ClearValue = FClearValueBinding(),
		ETextureCreateFlags Flags = TexCreate_None)
	{
		FRDGTextureDesc Desc;
		Desc.Extent = Extent;
		Desc.Format = Format;
		Desc.ClearValue = ClearValue;
		Desc.Flags = Flags;
		return Desc;
	}
};

class FRDGTexture
{
public:
	FRDGTexture(const TCHAR* InName, const FRDGTextureDesc& InDesc, FTextureRHIRef InTexture)
		: Name(InName ? InName : TEXT(""))
		, Desc(InDesc)
		, Texture(MoveTemp(InTexture))
	{
	}

	const FString Name;
	const FRDGTextureDesc Desc;

	FRHITexture* GetRHI() const
	{
		return Texture.GetReference();
	}

private:
	FTextureRHIRef Texture;
};
using FRDGTextureRef = FRDGTexture*;

// A texture a compute shader writes (RWTexture2D); RenderGraphTextureView.h reads and writes it from a C++ body.
struct FRDGTextureUAV
{
	FRDGTextureRef Texture = nullptr;
};
using FRDGTextureUAVRef = FRDGTextureUAV*;

enum class ERenderTargetLoadAction : uint8
{
	ENoAction,
	ELoad,
	EClear,
};

// Which of depth and stencil a pass reads or writes.
enum class FExclusiveDepthStencil : uint8
{
	DepthNop_StencilNop,
	DepthRead_StencilRead,
	DepthWrite_StencilNop,
	DepthWrite_StencilWrite,
};

struct FRenderTargetBinding
{
	FRDGTextureRef Texture = nullptr;
	ERenderTargetLoadAction LoadAction = ERenderTargetLoadAction::ENoAction;

	FRenderTargetBinding() = default;
	FRenderTargetBinding(FRDGTextureRef InTexture, ERenderTargetLoadAction InLoadAction)
		: Texture(InTexture)
		, LoadAction(InLoadAction)
	{
	}
	FRDGTextureRef GetTexture() const
	{
		return Texture;
	}
};

struct FDepthStencilBinding
{
	FRDGTextureRef Texture = nullptr;
	ERenderTargetLoadAction DepthLoadAction = ERenderTargetLoadAction::ENoAction;
	ERenderTargetLoadAction StencilLoadAction = ERenderTargetLoadAction::ENoAction;
	FExclusiveDepthStencil DepthStencilAccess = FExclusiveDepthStencil::DepthNop_StencilNop;

	FDepthStencilBinding() = default;
	FDepthStencilBinding(FRDGTextureRef InTexture, ERenderTargetLoadAction InDepthLoadAction, ERenderTargetLoadAction InStencilLoadAction, FExclusiveDepthStencil InAccess)
		: Texture(InTexture)
		, DepthLoadAction(InDepthLoadAction)
		, StencilLoadAction(InStencilLoadAction)
		, DepthStencilAccess(InAccess)
	{
	}
	FRDGTextureRef GetTexture() const
	{
		return Texture;
	}
};

// The targets of a raster pass: a `RenderTargets` member of its parameters, recorded with the pass.
struct FRenderTargetBindingSlots
{
	FRenderTargetBinding Output[MaxSimultaneousRenderTargets];
	FDepthStencilBinding DepthStencil;

	FRenderTargetBinding& operator[](int32 Index)
	{
		return Output[Index];
	}
	const FRenderTargetBinding& operator[](int32 Index) const
	{
		return Output[Index];
	}
};

// Shader parameters shared by several passes of one graph; the contents live as long as the graph.
template<typename ParameterStructType>
class TRDGUniformBuffer
{
public:
	explicit TRDGUniformBuffer(const ParameterStructType* InParameters)
		: Parameters(InParameters)
	{
	}
	const ParameterStructType* GetParameters() const
	{
		return Parameters;
	}
	const ParameterStructType* operator->() const
	{
		return Parameters;
	}

private:
	const ParameterStructType* Parameters;
};
template<typename ParameterStructType>
using TRDGUniformBufferRef = TRDGUniformBuffer<ParameterStructType>*;

// The process-wide pool buffers are taken from, shared by every graph. Any thread.
class FRDGBufferPool
{
public:
	static FRDGBufferPool& Get();

	// An unreferenced pooled buffer of the same description (its bytes as last written), or a new zeroed one.
	TRefCountPtr<FRDGPooledBuffer> FindFreeBuffer(const FRDGBufferDesc& Desc, const TCHAR* Name);

	// Forgets every buffer no one references.
	void FreeUnusedResources();
	int32 GetNumBuffers() const;
};
