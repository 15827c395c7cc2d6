#pragma once

#include "CoreMinimal.h"

// The procedural samplers' guard against grids too large for the machine, set by
// "pcg.CheckSamplerMemory" (on by default) and "pcg.SamplerMemoryThreshold" (the share of the
// available physical memory a grid of points may take, 0.8 by default). Any thread.
//
//     if (PCGSamplerMemory::IsCheckEnabled() && float(Bytes) > PCGSamplerMemory::GetThreshold() * float(Available)) { refuse }
namespace PCGSamplerMemory
{
	PCG_API bool IsCheckEnabled();
	PCG_API float GetThreshold();
}
