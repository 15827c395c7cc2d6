/*
 * Copies buffers and textures into memory that the caller later reads through Lock. The bytes are
 * taken during EnqueueCopy, so later writes to the source do not show. Lock returns null until the
 * copy may be read, and its pointer refers to the readback's own array, which the next EnqueueCopy
 * replaces.
 */
#include "RHIGPUReadback.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogRHIReadback, Log, All);

std::atomic<bool> GRHIHoldGPUReadbacks{false};
std::atomic<int32> GRHIGPUReadbackLatencyPolls{0};
std::atomic<bool> GRHIFailGPUReadbackLocks{false};

void FRHIGPUBufferReadback::EnqueueCopy(FRHICommandListBase&, FRHIBuffer* SourceBuffer, const uint32 NumBytes)
{
	// Cleared first, so a failed request cannot leave an older copy readable.
	bHasCopy = false;
	PollsUntilReady = FMath::Max(0, GRHIGPUReadbackLatencyPolls.load(std::memory_order_relaxed));
	Bytes.Reset();
	if (!SourceBuffer)
	{
		UE_LOG(LogRHIReadback, Error, TEXT("%s: no buffer to read back"), *Name);
		return;
	}
	// Zero asks for the whole buffer, and larger requests are cut to its size: 100 bytes of a
	// 64-byte buffer copies 64.
	const uint32 Size = NumBytes == 0 ? SourceBuffer->GetSize() : FMath::Min(NumBytes, SourceBuffer->GetSize());
	Bytes.SetNumUninitialized(Size);
	std::memcpy(Bytes.GetData(), SourceBuffer->GetData(), Size);
	bHasCopy = true;
}

const void* FRHIGPUBufferReadback::Lock(const uint32 NumBytes)
{
	// A forced failure returns null without logging, unlike a read that comes too early or asks
	// for too much.
	if (GRHIFailGPUReadbackLocks.load(std::memory_order_relaxed))
	{
		return nullptr;
	}
	if (!bHasCopy || GRHIHoldGPUReadbacks.load(std::memory_order_acquire) || PollsUntilReady > 0 || NumBytes > uint32(Bytes.Num()))
	{
		UE_LOG(LogRHIReadback, Error, TEXT("%s: %u bytes are not ready to read"), *Name, NumBytes);
		return nullptr;
	}
	return Bytes.GetData();
}

void FRHIGPUTextureReadback::EnqueueCopy(FRHICommandListBase&, FRHITexture* SourceTexture)
{
	bHasCopy = false;
	Bytes.Reset();
	RowPitchInPixels = 0;
	if (!SourceTexture)
	{
		UE_LOG(LogRHIReadback, Error, TEXT("%s: no texture to read back"), *Name);
		return;
	}
	const FPixelFormatInfo& Info = GPixelFormats[SourceTexture->GetFormat() < PF_MAX ? SourceTexture->GetFormat() : PF_Unknown];
	// Rows are copied pixel by pixel, so block-compressed formats and the unknown format, with its
	// zero sizes, are refused.
	if (Info.BlockBytes <= 0 || Info.BlockSizeX != 1 || Info.BlockSizeY != 1)
	{
		UE_LOG(LogRHIReadback, Error, TEXT("%s: %s textures cannot be read back"), *Name, Info.Name);
		return;
	}
	const int64 RowBytes = int64(SourceTexture->GetSizeX()) * Info.BlockBytes;
	// Rows are padded to a multiple of 256 bytes. A row of 100 four-byte pixels takes 400 bytes,
	// padded to 512, giving a pitch of 128 pixels.
	const int64 PaddedRowBytes = (RowBytes + 255) / 256 * 256;
	if (PaddedRowBytes * SourceTexture->GetSizeY() > MAX_int32)
	{
		UE_LOG(LogRHIReadback, Error, TEXT("%s: the texture is too large to read back"), *Name);
		return;
	}
	RowPitchInPixels = int32(PaddedRowBytes / Info.BlockBytes);
	Bytes.SetNumZeroed(PaddedRowBytes * SourceTexture->GetSizeY());
	for (int32 Y = 0; Y < SourceTexture->GetSizeY(); Y++)
	{
		// Source rows are tightly packed; the padding stays zero.
		std::memcpy(Bytes.GetData() + Y * PaddedRowBytes, SourceTexture->GetData() + Y * RowBytes, size_t(RowBytes));
	}
	bHasCopy = true;
}

const void* FRHIGPUTextureReadback::Lock(int32& OutRowPitchInPixels)
{
	// Failed locks report a pitch of 0.
	OutRowPitchInPixels = 0;
	if (GRHIFailGPUReadbackLocks.load(std::memory_order_relaxed))
	{
		return nullptr;
	}
	if (!IsReady())
	{
		UE_LOG(LogRHIReadback, Error, TEXT("%s: the texture is not ready to read"), *Name);
		return nullptr;
	}
	OutRowPitchInPixels = RowPitchInPixels;
	return Bytes.GetData();
}
