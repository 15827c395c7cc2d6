/*
 * Builds common graph steps from FRDGBuilder calls: making a structured buffer with starting data,
 * clearing a buffer, copying one to a readback, and reading dispatch arguments. The added passes
 * do their work when the graph executes; ReadIndirectArguments reads at the moment it is called,
 * so a pass that writes the arguments has to have run by then.
 */
#include "RenderGraphUtils.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogRDGUtils, Log, All);

FRDGBufferRef CreateStructuredBuffer(FRDGBuilder& GraphBuilder, const TCHAR* Name, const uint32 BytesPerElement, const uint32 NumElements,
	const void* InitialData, const uint64 InitialDataSize)
{
	const FRDGBufferDesc Desc = FRDGBufferDesc::CreateStructuredDesc(BytesPerElement, NumElements);
	// Less data than the buffer holds is accepted and fills the front: 32 bytes into 3 elements of
	// 16 leave the last element as the pool supplied it.
	if (InitialDataSize > Desc.GetSize() || (InitialDataSize > 0 && !InitialData))
	{
		UE_LOG(LogRDGUtils, Error, TEXT("%s: %llu bytes of data do not fit %u elements of %u bytes"), Name ? Name : TEXT(""),
			static_cast<unsigned long long>(InitialDataSize), NumElements, BytesPerElement);
		return nullptr;
	}
	FRDGBufferRef Buffer = GraphBuilder.CreateBuffer(Desc, Name);
	if (Buffer && InitialDataSize > 0)
	{
		GraphBuilder.QueueBufferUpload(Buffer, InitialData, InitialDataSize);
	}
	return Buffer;
}

void AddClearUAVPass(FRDGBuilder& GraphBuilder, FRDGBufferUAVRef UAV, const uint32 Value)
{
	if (!UAV || !UAV->Buffer)
	{
		return;
	}
	FRDGBufferRef Buffer = UAV->Buffer;
	GraphBuilder.AddPass(RDG_EVENT_NAME("ClearUAV(%s)", *Buffer->Name), ERDGPassFlags::Compute, [Buffer, Value]
	{
		uint8* Data = Buffer->GetRHI()->GetData();
		const uint64 NumWords = Buffer->GetSize() / 4;
		// A word of four equal bytes (0 above all) is a byte fill, which is many times faster.
		if ((Value & 0xFFu) * 0x01010101u == Value)
		{
			std::memset(Data, int(Value & 0xFFu), NumWords * 4);
			return;
		}
		for (uint64 Index = 0; Index < NumWords; ++Index)
		{
			std::memcpy(Data + Index * 4, &Value, 4);
		}
	});
}

void AddEnqueueCopyPass(FRDGBuilder& GraphBuilder, FRHIGPUBufferReadback* Readback, FRDGBufferRef SourceBuffer, const uint32 NumBytes)
{
	if (!Readback || !SourceBuffer)
	{
		return;
	}
	// The readback is captured as a bare pointer and must live until Execute has run this pass.
	GraphBuilder.AddPass(RDG_EVENT_NAME("EnqueueCopy(%s)", *SourceBuffer->Name), ERDGPassFlags::Readback,
		[Readback, SourceBuffer, NumBytes](FRHICommandListImmediate& RHICmdList) { Readback->EnqueueCopy(RHICmdList, SourceBuffer->GetRHI(), NumBytes); });
}

FIntVector FComputeShaderUtils::Private::ReadIndirectArguments(FRDGBufferRef IndirectArgsBuffer, const uint32 ArgumentOffset)
{
	// Three uint32 counts take 12 bytes: offset 12 fits a 24-byte buffer, while offset 16 would
	// end at 28 and gives zero groups.
	if (uint64(ArgumentOffset) + 12 > IndirectArgsBuffer->GetSize())
	{
		UE_LOG(LogRDGUtils, Error, TEXT("%s: indirect arguments at byte %u lie past its end"), *IndirectArgsBuffer->Name, ArgumentOffset);
		return FIntVector(0, 0, 0);
	}
	uint32 Counts[3];
	std::memcpy(Counts, IndirectArgsBuffer->GetRHI()->GetData() + ArgumentOffset, sizeof(Counts));
	// A group count that does not fit an int32 is more than any dispatch can launch.
	for (uint32& Count : Counts)
	{
		Count = FMath::Min(Count, uint32(MAX_int32));
	}
	return FIntVector(int32(Counts[0]), int32(Counts[1]), int32(Counts[2]));
}
