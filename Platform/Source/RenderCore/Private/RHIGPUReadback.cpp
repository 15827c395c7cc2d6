#include "RHIGPUReadback.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogRHIReadback, Log, All);

std::atomic<bool> GRHIHoldGPUReadbacks{false};

void FRHIGPUBufferReadback::EnqueueCopy(FRHICommandListBase&, FRHIBuffer* SourceBuffer, const uint32 NumBytes)
{
	bHasCopy = false;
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
	if (!IsReady() || NumBytes > uint32(Bytes.Num()))
	{
		UE_LOG(LogRHIReadback, Error, TEXT("%s: %u bytes are not ready to read"), *Name, NumBytes);
		return nullptr;
	}
	return Bytes.GetData();
}
