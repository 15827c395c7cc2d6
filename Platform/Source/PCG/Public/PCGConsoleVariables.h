#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

// The "pcg." console variables, registered when the module loads and read by name or here:
//
//     if (PCGConsoleVariables::CVarAllowActorReuse.GetValueOnAnyThread()) { ... }
//
// Any thread may read them; the console sets them on the game thread.
namespace PCGConsoleVariables
{
	// "pcg.Actor.AllowReuse" (true): an actor spawn whose inputs and settings are unchanged reuses
	// the actors of the earlier spawn instead of spawning again.
	extern PCG_API TAutoConsoleVariable<bool> CVarAllowActorReuse;
	// "pcg.CheckSamplerMemory" (true): samplers refuse grids the free memory cannot hold.
	extern PCG_API TAutoConsoleVariable<bool> CVarCheckSamplerMemory;
	// "pcg.SamplerMemoryThreshold" (0.8): the share of the available physical memory a sampler may use.
	extern PCG_API TAutoConsoleVariable<float> CVarSamplerMemoryThreshold;
}
