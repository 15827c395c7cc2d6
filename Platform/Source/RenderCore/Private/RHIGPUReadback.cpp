#include "RHIGPUReadback.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogRHIReadback, Log, All);

std::atomic<bool> GRHIHoldGPUReadbacks{false};
std::atomic<int32> GRHIGPUReadbackLatencyPolls{0};
std::atomic<bool> GRHIFailGPUReadbackLocks{false};

void FRHIGPUBufferReadback::EnqueueCopy(FRHICommandListBase&, FRHIBuffer* SourceBuffer, const uint32 NumBytes)
{
	bHasCopy = false;
	PollsUntilReady = FMath::Max(0, GRHIGPUReadbackLatencyPolls.load(std::memory_order_relaxed));
	Bytes.Reset();
	if (!SourceBuffer)
	{
		UE_LOG(LogRHIReadback, Error, TEXT("%s: no buffer to read back"), *Name);
		return;
	}
	const uint32 Size = NumBytes == 0 ? SourceBuffer->GetSize() : FMath::Min(NumBytes, SourceBuffer->GetSize());
	Bytes.SetNumUninitialized(Size);
	std::memcpy(Bytes.GetData(), SourceBuffer->GetData(), Size);
	bHasCopy = true;
}

const void* FRHIGPUBufferReadback::Lock(const uint32 NumBytes)
{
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
