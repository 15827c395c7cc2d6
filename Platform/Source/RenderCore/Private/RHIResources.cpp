/*
 * Backs buffers and textures with byte arrays in ordinary memory, and implements creating,
 * filling, locking and copying them. The RHICreate functions check sizes and formats before they
 * construct anything, because the constructors compute with what they are given and check nothing.
 * Texture rows are packed without padding, and the update and copy loops reach a texel through
 * GetRowPitch and the format's block size. A refused update, lock or copy logs an error and leaves
 * the bytes as they were.
 */
#include "RHIResources.h"

#include "RHICommandList.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogRHI, Log, All);

FRHIBuffer::FRHIBuffer(const uint32 InSize, const uint32 InStride, const uint32 InUsage, const TCHAR* InName)
	: FRHIResource(InName)
	, Stride(InStride)
	, Usage(InUsage)
{
	Data.SetNumZeroed(int64(InSize));
}

// Skips zeroing because the copy fills the whole array; InitialData has to hold at least InSize
// bytes.
FRHIBuffer::FRHIBuffer(const uint32 InSize, const uint32 InStride, const uint32 InUsage, const TCHAR* InName, const void* InitialData)
	: FRHIResource(InName)
	, Stride(InStride)
	, Usage(InUsage)
{
	Data.SetNumUninitialized(int64(InSize));
	FMemory::Memcpy(Data.GetData(), InitialData, InSize);
}

FRHITexture::FRHITexture(const int32 InSizeX, const int32 InSizeY, const EPixelFormat InFormat, const TCHAR* InName)
	: FRHIResource(InName)
	, SizeX(InSizeX)
	, SizeY(InSizeY)
	, Format(InFormat)
{
	const FPixelFormatInfo& Info = GPixelFormats[Format];
	// Counts blocks, not texels: 8x8 texels in 4x4 blocks of 8 bytes take 2 * 2 * 8 = 32 bytes.
	Data.SetNumZeroed(int64(SizeX / Info.BlockSizeX) * (SizeY / Info.BlockSizeY) * Info.BlockBytes);
}

uint32 FRHITexture::GetRowPitch() const
{
	const FPixelFormatInfo& Info = GPixelFormats[Format];
	return uint32(SizeX / Info.BlockSizeX) * uint32(Info.BlockBytes);
}

FBufferRHIRef RHICreateBuffer(const uint32 Size, const uint32 Stride, const uint32 Usage, const TCHAR* Name)
{
	// A stride of 0 skips the remainder, which would divide by zero. 20 bytes with a stride of 16
	// leave 4 over and are refused.
	if (Size == 0 || (Stride != 0 && Size % Stride != 0))
	{
		UE_LOG(LogRHI, Error, TEXT("RHICreateBuffer %s: %u bytes are not whole elements of %u bytes"), Name ? Name : TEXT(""), Size, Stride);
		return nullptr;
	}
	return new FRHIBuffer(Size, Stride, Usage, Name);
}

FBufferRHIRef RHICreateBuffer(const uint32 Size, const uint32 Stride, const uint32 Usage, const TCHAR* Name, const void* InitialData)
{
	if (!InitialData)
	{
		return RHICreateBuffer(Size, Stride, Usage, Name);
	}
	if (Size == 0 || (Stride != 0 && Size % Stride != 0))
	{
		UE_LOG(LogRHI, Error, TEXT("RHICreateBuffer %s: %u bytes are not whole elements of %u bytes"), Name ? Name : TEXT(""), Size, Stride);
		return nullptr;
	}
	return new FRHIBuffer(Size, Stride, Usage, Name, InitialData);
}

FTextureRHIRef RHICreateTexture2D(const int32 SizeX, const int32 SizeY, const EPixelFormat Format, const TCHAR* Name)
{
	// A format at or above PF_MAX takes the PF_Unknown entry, which keeps the lookup inside the
	// table.
	const FPixelFormatInfo& Info = GPixelFormats[Format < PF_MAX ? Format : PF_Unknown];
	// BlockBytes is tested before the block sizes serve as divisors. The byte limit keeps sizes
	// within uint32: 32768x32768 texels of 4 bytes make 4294967296, one too many.
	if (SizeX <= 0 || SizeY <= 0 || Info.BlockBytes == 0 || SizeX % Info.BlockSizeX != 0 || SizeY % Info.BlockSizeY != 0
		|| int64(SizeX / Info.BlockSizeX) * (SizeY / Info.BlockSizeY) * Info.BlockBytes > int64(0xFFFFFFFF))
	{
		UE_LOG(LogRHI, Error, TEXT("RHICreateTexture2D %s: no %dx%d texture of format %s"), Name ? Name : TEXT(""), SizeX, SizeY, Info.Name);
		return nullptr;
	}
	return new FRHITexture(SizeX, SizeY, Format, Name);
}

void RHIUpdateTexture2D(FRHITexture* Texture, const uint32 MipIndex, const FUpdateTextureRegion2D& Region, const uint32 SourcePitch, const uint8* SourceData)
{
	if (!Texture || !SourceData || MipIndex != 0)
	{
		UE_LOG(LogRHI, Error, TEXT("RHIUpdateTexture2D: no texture, no source or a mip other than 0"));
		return;
	}
	const FPixelFormatInfo& Info = GPixelFormats[Texture->GetFormat()];
	if (Info.BlockSizeX != 1 || Info.BlockSizeY != 1)
	{
		UE_LOG(LogRHI, Error, TEXT("RHIUpdateTexture2D %s: region updates of block-compressed textures are not supported"), *Texture->GetName());
		return;
	}
	// Widened to 64 bits so that a large offset plus a width cannot wrap round and pass the test
	// below.
	const uint64 EndX = uint64(Region.DestX) + Region.Width;
	const uint64 EndY = uint64(Region.DestY) + Region.Height;
	const uint64 RowBytes = uint64(Region.Width) * Info.BlockBytes;
	if (EndX > uint64(Texture->GetSizeX()) || EndY > uint64(Texture->GetSizeY()) || Region.SrcX < 0 || Region.SrcY < 0
		|| (Region.Height > 1 && SourcePitch < RowBytes))
	{
		UE_LOG(LogRHI, Error, TEXT("RHIUpdateTexture2D %s: region %u,%u %ux%u is outside the %dx%d texture"),
			*Texture->GetName(), Region.DestX, Region.DestY, Region.Width, Region.Height, Texture->GetSizeX(), Texture->GetSizeY());
		return;
	}
	const uint32 Pitch = Texture->GetRowPitch();
	for (uint32 Row = 0; Row < Region.Height; ++Row)
	{
		// SourceData is texel 0,0 of the source image, not of the region: SrcX 2, SrcY 1, a pitch
		// of 1024 and 4-byte texels start at byte 1032. Its length is unknown here, so the caller
		// must supply enough rows.
		const uint8* Source = SourceData + uint64(Region.SrcY + Row) * SourcePitch + uint64(Region.SrcX) * Info.BlockBytes;
		uint8* Dest = Texture->GetData() + uint64(Region.DestY + Row) * Pitch + uint64(Region.DestX) * Info.BlockBytes;
		std::memcpy(Dest, Source, RowBytes);
	}
}

void* FRHICommandListBase::LockBuffer(FRHIBuffer* Buffer, const uint32 Offset, const uint32 Size, EResourceLockMode)
{
	// A buffer takes one lock at a time, whatever the mode. The pointer leads into the buffer's
	// own storage, so writes land at once and UnlockBuffer has nothing to copy back.
	if (!Buffer || Buffer->bLocked || uint64(Offset) + Size > Buffer->GetSize())
	{
		UE_LOG(LogRHI, Error, TEXT("LockBuffer: %u bytes at %u are not inside an unlocked buffer"), Size, Offset);
		return nullptr;
	}
	Buffer->bLocked = true;
	return Buffer->GetData() + Offset;
}

void FRHICommandListBase::UnlockBuffer(FRHIBuffer* Buffer)
{
	if (Buffer)
	{
		Buffer->bLocked = false;
	}
}

void FRHICommandListBase::CopyTexture(FRHITexture* Source, FRHITexture* Dest, const FRHICopyTextureInfo& CopyInfo)
{
	const auto Inside = [&](const FRHITexture* Texture, const int32 X, const int32 Y)
	{
		return X >= 0 && Y >= 0 && int64(X) + CopyInfo.SizeX <= Texture->GetSizeX() && int64(Y) + CopyInfo.SizeY <= Texture->GetSizeY();
	};
	// Null pointers are ruled out before Inside dereferences them, and negative sizes before it
	// adds them, since a negative size could pass its upper bounds.
	if (!Source || !Dest || Source->GetFormat() != Dest->GetFormat() || CopyInfo.SizeX < 0 || CopyInfo.SizeY < 0
		|| GPixelFormats[Source->GetFormat()].BlockSizeX != 1 || GPixelFormats[Source->GetFormat()].BlockSizeY != 1
		|| !Inside(Source, CopyInfo.SourcePositionX, CopyInfo.SourcePositionY) || !Inside(Dest, CopyInfo.DestPositionX, CopyInfo.DestPositionY))
	{
		UE_LOG(LogRHI, Error, TEXT("CopyTexture: the rectangle %dx%d does not fit both textures of one uncompressed format"), CopyInfo.SizeX, CopyInfo.SizeY);
		return;
	}
	const int32 BlockBytes = GPixelFormats[Source->GetFormat()].BlockBytes;
	const uint64 RowBytes = uint64(CopyInfo.SizeX) * BlockBytes;
	for (int32 Row = 0; Row < CopyInfo.SizeY; ++Row)
	{
		const uint8* From = Source->GetData() + uint64(CopyInfo.SourcePositionY + Row) * Source->GetRowPitch() + uint64(CopyInfo.SourcePositionX) * BlockBytes;
		uint8* To = Dest->GetData() + uint64(CopyInfo.DestPositionY + Row) * Dest->GetRowPitch() + uint64(CopyInfo.DestPositionX) * BlockBytes;
		// memmove allows the two spans to overlap, as when a texture is shifted sideways onto
		// itself.
		std::memmove(To, From, RowBytes);
	}
}

FShaderResourceViewRHIRef RHICreateShaderResourceView(FRHIBuffer* Buffer, const EPixelFormat Format)
{
	if (!Buffer)
	{
		return nullptr;
	}
	return new FRHIShaderResourceView(Buffer, Format);
}
