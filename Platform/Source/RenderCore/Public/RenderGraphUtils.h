#pragma once

#include "CoreTypes.h"
#include "GlobalShader.h"
#include "RHIGPUReadback.h"
#include "RenderGraphBuilder.h"

// Passes and buffers most graphs need: buffers made with data, clears, readback copies and
// indirect compute dispatch.
//
// 	FRDGBufferRef Items = CreateStructuredBuffer(GraphBuilder, TEXT("Items"), 16, Num, Data, Num * 16);
// 	AddClearUAVPass(GraphBuilder, GraphBuilder.CreateUAV(Counts, PF_R32_UINT), 0);
// 	FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Work"), Shader, Parameters, ArgsBuffer, 0);
// 	AddEnqueueCopyPass(GraphBuilder, &Readback, Items, NumBytes);
//
// Everything runs when the graph executes, in recording order: an indirect dispatch reads its
// group counts then, after the passes before it wrote them, and a readback copies the bytes the
// buffer holds at that point.

// A structured buffer whose first InitialDataSize bytes are InitialData; null (with an error) when the data does not fit.
FRDGBufferRef CreateStructuredBuffer(FRDGBuilder& GraphBuilder, const TCHAR* Name, uint32 BytesPerElement, uint32 NumElements,
	const void* InitialData, uint64 InitialDataSize);

// Fills every 32-bit word of the view's buffer with Value, whatever the view's format.
void AddClearUAVPass(FRDGBuilder& GraphBuilder, FRDGBufferUAVRef UAV, uint32 Value);

// Copies NumBytes of the buffer (the whole buffer when 0) into the readback when the pass runs.
void AddEnqueueCopyPass(FRDGBuilder& GraphBuilder, FRHIGPUBufferReadback* Readback, FRDGBufferRef SourceBuffer, uint32 NumBytes);

namespace FComputeShaderUtils
{
	namespace Private
	{
		// The three group counts at ArgumentOffset, or zeros (with an error) when they lie outside the buffer.
		FIntVector ReadIndirectArguments(FRDGBufferRef IndirectArgsBuffer, uint32 ArgumentOffset);
	}

	// A compute pass whose group counts are the three uint32 at byte ArgumentOffset of
	// IndirectArgsBuffer, read when the pass runs. A count of 0 runs no group.
	template<typename ShaderType>
	FRDGPass* AddPass(FRDGBuilder& GraphBuilder, FRDGEventName PassName, const TShaderMapRef<ShaderType>& Shader,
		const typename ShaderType::FParameters* Parameters, FRDGBufferRef IndirectArgsBuffer, const uint32 ArgumentOffset)
	{
		if (!Parameters || !IndirectArgsBuffer)
		{
			return nullptr;
		}
		const ShaderType* ShaderPtr = Shader.operator->();
		// The pass notes the counts it read; it learns its own address once added.
		FRDGPass** Self = GraphBuilder.AllocObject<FRDGPass*>(nullptr);
		FRDGPass& Pass = GraphBuilder.AddPass(MoveTemp(PassName), Parameters, ERDGPassFlags::Compute, [ShaderPtr, Parameters, IndirectArgsBuffer, ArgumentOffset, Self]
		{
			(*Self)->GroupCount = Private::ReadIndirectArguments(IndirectArgsBuffer, ArgumentOffset);
			ForEachGroup((*Self)->GroupCount, [&](const FIntVector& GroupId) { ShaderPtr->ExecuteGroup(*Parameters, GroupId); }, GroupsRunInParallel<ShaderType>());
		});
		*Self = &Pass;
		return &Pass;
	}
}
