#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "RHICommandList.h"

#include <atomic>

// A copy of a buffer's bytes for the CPU to read once it is ready, as a GPU readback would be a
// frame or more later. The copy is taken when EnqueueCopy runs; it is ready at once unless
// GRHIHoldGPUReadbacks is set, which tests use to keep a readback pending for as long as they want.
//
// 	Readback.EnqueueCopy(RHICmdList, Buffer->GetRHI(), NumBytes);
// 	...
// 	if (Readback.IsReady()) { const void* Data = Readback.Lock(NumBytes); ...; Readback.Unlock(); }
//
// GRHIGPUReadbackLatencyPolls makes each copy answer IsReady false that many times first, as a
// GPU that is some frames behind would; GRHIFailGPUReadbackLocks makes Lock yield nothing.
//
// One readback belongs to one thread at a time (the render thread that enqueues and polls it).
extern std::atomic<bool> GRHIHoldGPUReadbacks;
extern std::atomic<int32> GRHIGPUReadbackLatencyPolls;
extern std::atomic<bool> GRHIFailGPUReadbackLocks;

class FRHIGPUBufferReadback
{
public:
	explicit FRHIGPUBufferReadback(const TCHAR* InName)
		: Name(InName)
	{
	}

	// Copies NumBytes (the whole buffer when 0) from offset 0; a count past the buffer's end is clamped to it.
	void EnqueueCopy(FRHICommandListBase& RHICmdList, FRHIBuffer* SourceBuffer, uint32 NumBytes = 0);

	bool IsReady() const
	{
		if (!bHasCopy || GRHIHoldGPUReadbacks.load(std::memory_order_acquire))
		{
			return false;
		}
		if (PollsUntilReady > 0)
		{
			--PollsUntilReady;
			return false;
		}
		return true;
	}

	// The copied bytes; null (with an error) when not ready or when NumBytes is more than was copied.
	const void* Lock(uint32 NumBytes);
	void Unlock()
	{
	}

	uint32 GetGPUSizeBytes() const
	{
		return uint32(Bytes.Num());
	}

private:
	FString Name;
	TArray<uint8> Bytes;
	bool bHasCopy = false;
	mutable int32 PollsUntilReady = 0;
};

// A copy of a whole 2D texture for the CPU, taken when EnqueueCopy runs, with its rows padded to
// 256 bytes as a GPU lays out a staging texture: Lock gives the row pitch in texels, which may be
// more than the width. Ready at once, unless GRHIHoldGPUReadbacks is set; GRHIFailGPUReadbackLocks
// makes Lock yield nothing. Uncompressed formats only.
//
// 	Readback.EnqueueCopy(RHICmdList, Texture);
// 	int32 RowPitchInPixels = 0;
// 	const uint8* Texels = static_cast<const uint8*>(Readback.Lock(RowPitchInPixels));
// 	...; Readback.Unlock();
class FRHIGPUTextureReadback
{
public:
	explicit FRHIGPUTextureReadback(const TCHAR* InName)
		: Name(InName)
	{
	}

	void EnqueueCopy(FRHICommandListBase& RHICmdList, FRHITexture* SourceTexture);

	bool IsReady() const
	{
		return bHasCopy && !GRHIHoldGPUReadbacks.load(std::memory_order_acquire);
	}

	// The copied rows; null (with an error) when not ready.
	const void* Lock(int32& OutRowPitchInPixels);
	void Unlock()
	{
	}

private:
	FString Name;
	TArray<uint8> Bytes;
	int32 RowPitchInPixels = 0;
	bool bHasCopy = false;
};
