#pragma once

#include "RHICommandList.h"

// Sets the pipeline of the draws that follow on RHICmdList.
inline void SetGraphicsPipelineState(FRHICommandListBase& RHICmdList, const FGraphicsPipelineStateInitializer& Initializer, uint32 StencilRef)
{
	RHICmdList.SetGraphicsPipelineState(Initializer, StencilRef);
}
