/*
 * Defines the console variables; PCGSamplerMemory reads the two sampler ones at each query, so a
 * change typed in the console counts from the next query on.
 */
#include "PCGConsoleVariables.h"

namespace PCGConsoleVariables
{
	TAutoConsoleVariable<bool> CVarAllowActorReuse(
		TEXT("pcg.Actor.AllowReuse"),
		true,
		TEXT("Reuse the actors of an identical earlier spawn instead of spawning them again"));

	TAutoConsoleVariable<bool> CVarCheckSamplerMemory(
		TEXT("pcg.CheckSamplerMemory"),
		true,
		TEXT("Check that a sampler's points fit in the available memory before making them"));

	// A fraction, not a percentage: 0.8 stands for four fifths.
	TAutoConsoleVariable<float> CVarSamplerMemoryThreshold(
		TEXT("pcg.SamplerMemoryThreshold"),
		0.8f,
		TEXT("Share of the available physical memory a sampler may use"));
}
