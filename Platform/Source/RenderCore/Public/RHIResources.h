#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "PixelFormat.h"
#include "RHIStaticStates.h"
#include "Templates/RefCounting.h"

// GPU resources as memory. A buffer is a byte array with an element stride; a 2D texture is one
// mip of texels stored row after row (block rows for compressed formats) with no padding.
//
// 	FBufferRHIRef Buffer = RHICreateBuffer(16 * 100, 16, BUF_StructuredBuffer, TEXT("Points"));
// 	FTextureRHIRef Texture = RHICreateTexture2D(1024, 1024, PF_R32_UINT, TEXT("Pool"));
//
// Resources are reference counted; their bytes are read and written by the render thread (or the
// thread that runs render commands inline). Nothing here locks: callers order their accesses.
enum EBufferUsageFlags : uint32
{
	// The renderer's own bit values: shaders and captures compare usages as numbers.
	BUF_None = 0,
	BUF_Static = 0x0001,
	BUF_Dynamic = 0x0002,
	BUF_UnorderedAccess = 0x0008,
	BUF_ByteAddressBuffer = 0x0020,
	BUF_DrawIndirect = 0x0080,
	BUF_ShaderResource = 0x0100,
	BUF_StructuredBuffer = 0x1000,
	BUF_VertexBuffer = 0x4000,
	BUF_IndexBuffer = 0x8000,
};

enum EResourceLockMode : uint8
{
	RLM_ReadOnly,
	RLM_WriteOnly,
};

class FRHIResource : public FRefCountBase
{
public:
	explicit FRHIResource(const TCHAR* InName)
		: Name(InName ? InName : TEXT(""))
	{
	}
	const FString& GetName() const
	{
		return Name;
	}

private:
	FString Name;
};

class FRHIBuffer : public FRHIResource
{
public:
	FRHIBuffer(uint32 InSize, uint32 InStride, uint32 InUsage, const TCHAR* InName);
	// Filled with the first InSize bytes of InitialData instead of zeros.
	FRHIBuffer(uint32 InSize, uint32 InStride, uint32 InUsage, const TCHAR* InName, const void* InitialData);

	uint32 GetSize() const
	{
		return uint32(Data.Num());
	}
	uint32 GetStride() const
	{
		return Stride;
	}
	uint32 GetUsage() const
	{
		return Usage;
	}
	uint8* GetData()
	{
		return Data.GetData();
	}
	const uint8* GetData() const
	{
		return Data.GetData();
	}

	bool IsLocked() const
	{
		return bLocked;
	}

private:
	TArray<uint8> Data;
	uint32 Stride;
	uint32 Usage;
	bool bLocked = false;

	friend class FRHICommandListBase;
};

// What a texture was made as: its size in texels and its format.
struct FRHITextureDesc
{
	int32 SizeX = 0;
	int32 SizeY = 0;
	EPixelFormat Format = PF_Unknown;
};

class FRHITexture : public FRHIResource
{
public:
	FRHITexture(int32 InSizeX, int32 InSizeY, EPixelFormat InFormat, const TCHAR* InName);

	int32 GetSizeX() const
	{
		return SizeX;
	}
	int32 GetSizeY() const
	{
		return SizeY;
	}
	EPixelFormat GetFormat() const
	{
		return Format;
	}
	FRHITextureDesc GetDesc() const
	{
		return {SizeX, SizeY, Format};
	}
	// Bytes from one row of blocks to the next.
	uint32 GetRowPitch() const;
	uint8* GetData()
	{
		return Data.GetData();
	}
	const uint8* GetData() const
	{
		return Data.GetData();
	}
	int64 GetNumBytes() const
	{
		return Data.Num();
	}

private:
	int32 SizeX;
	int32 SizeY;
	EPixelFormat Format;
	TArray<uint8> Data;
};

using FBufferRHIRef = TRefCountPtr<FRHIBuffer>;
using FTextureRHIRef = TRefCountPtr<FRHITexture>;

// A zero-filled buffer of Size bytes; null when Size is 0 or Stride does not divide it.
FBufferRHIRef RHICreateBuffer(uint32 Size, uint32 Stride, uint32 Usage, const TCHAR* Name);
// The same, holding the first Size bytes of InitialData (an upload at creation, as static buffers are made).
FBufferRHIRef RHICreateBuffer(uint32 Size, uint32 Stride, uint32 Usage, const TCHAR* Name, const void* InitialData);

// A zero-filled texture; null for a size that is not positive or not whole blocks, or over 4 GiB.
FTextureRHIRef RHICreateTexture2D(int32 SizeX, int32 SizeY, EPixelFormat Format, const TCHAR* Name);

// The rectangle of a texture a region update writes, in texels.
struct FUpdateTextureRegion2D
{
	uint32 DestX = 0;
	uint32 DestY = 0;
	int32 SrcX = 0;
	int32 SrcY = 0;
	uint32 Width = 0;
	uint32 Height = 0;

	FUpdateTextureRegion2D() = default;
	FUpdateTextureRegion2D(uint32 InDestX, uint32 InDestY, int32 InSrcX, int32 InSrcY, uint32 InWidth, uint32 InHeight)
		: DestX(InDestX), DestY(InDestY), SrcX(InSrcX), SrcY(InSrcY), Width(InWidth), Height(InHeight)
	{
	}
};

// What a texture copy takes from the source and where it puts it, in texels.
struct FRHICopyTextureInfo
{
	int32 SourcePositionX = 0;
	int32 SourcePositionY = 0;
	int32 DestPositionX = 0;
	int32 DestPositionY = 0;
	int32 SizeX = 0;
	int32 SizeY = 0;
};

// Writes Region of mip 0 from SourceData, whose rows are SourcePitch bytes apart (SrcX/SrcY
// offset into the source). A region outside the texture, another mip, or uncompressed-format
// assumptions that do not hold are refused with an error and write nothing.
void RHIUpdateTexture2D(FRHITexture* Texture, uint32 MipIndex, const FUpdateTextureRegion2D& Region, uint32 SourcePitch, const uint8* SourceData);

// The vertex inputs of a draw; empty for shaders that fetch their own data by vertex and instance id.
class FRHIVertexDeclaration : public FRHIResource
{
public:
	explicit FRHIVertexDeclaration(int32 InNumElements, const TCHAR* InName = nullptr)
		: FRHIResource(InName)
		, NumElements(InNumElements)
	{
	}
	const int32 NumElements;
};

struct FShaderType;

// A shader stage bound to a draw: which global shader type it is.
class FRHIGraphicsShader
{
public:
	explicit FRHIGraphicsShader(const FShaderType& InType, int32 InPermutationId = 0)
		: Type(&InType)
		, PermutationId(InPermutationId)
	{
	}
	const FShaderType* GetType() const
	{
		return Type;
	}
	int32 GetPermutationId() const
	{
		return PermutationId;
	}

private:
	const FShaderType* Type;
	int32 PermutationId;
};
class FRHIVertexShader : public FRHIGraphicsShader
{
	using FRHIGraphicsShader::FRHIGraphicsShader;
};
class FRHIPixelShader : public FRHIGraphicsShader
{
	using FRHIGraphicsShader::FRHIGraphicsShader;
};

struct FBoundShaderStateInput
{
	FRHIVertexDeclaration* VertexDeclarationRHI = nullptr;
	FRHIVertexShader* VertexShaderRHI = nullptr;
	FRHIPixelShader* PixelShaderRHI = nullptr;
};

// Everything a draw's pipeline is made of; recorded with each draw.
struct FGraphicsPipelineStateInitializer
{
	FBoundShaderStateInput BoundShaderState;
	FRHIBlendState* BlendState = nullptr;
	FRHIRasterizerState* RasterizerState = nullptr;
	FRHIDepthStencilState* DepthStencilState = nullptr;
	EPrimitiveType PrimitiveType = PT_TriangleList;
};

// A typed read view of a buffer: how shaders see its elements. Keeps the buffer alive.
class FRHIShaderResourceView : public FRHIResource
{
public:
	FRHIShaderResourceView(FRHIBuffer* InBuffer, EPixelFormat InFormat)
		: FRHIResource(InBuffer ? *InBuffer->GetName() : nullptr)
		, Buffer(InBuffer)
		, Format(InFormat)
	{
	}
	FRHIBuffer* GetBuffer() const
	{
		return Buffer.GetReference();
	}
	EPixelFormat GetFormat() const
	{
		return Format;
	}

private:
	TRefCountPtr<FRHIBuffer> Buffer;
	EPixelFormat Format;
};

using FShaderResourceViewRHIRef = TRefCountPtr<FRHIShaderResourceView>;

// A view of Buffer read as Format; null without a buffer.
FShaderResourceViewRHIRef RHICreateShaderResourceView(FRHIBuffer* Buffer, EPixelFormat Format);

// How a vertex attribute or a ray-tracing segment's positions are stored.
enum EVertexElementType : uint8
{
	VET_None,
	VET_Float1,
	VET_Float2,
	VET_Float3,
	VET_Float4,
	VET_UByte4,
	VET_UInt,
};
