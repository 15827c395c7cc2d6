#include "PCGSamplerMemory.h"
#include "HAL/IConsoleManager.h"

#include <atomic>

namespace
{
	std::atomic<bool> GCheckSamplerMemory = true;
	std::atomic<float> GSamplerMemoryThreshold = 0.8f;

	FAutoConsoleVariableRef CVarCheckSamplerMemory(
		TEXT("pcg.CheckSamplerMemory"),
		GCheckSamplerMemory,
		TEXT("Checks whether the points a sampler would make fit the available memory before making them"));
	FAutoConsoleVariableRef CVarSamplerMemoryThreshold(
		TEXT("pcg.SamplerMemoryThreshold"),
		GSamplerMemoryThreshold,
		TEXT("The share of the available physical memory the points of one sampler may take"));
}

bool PCGSamplerMemory::IsCheckEnabled()
{
	return GCheckSamplerMemory.load(std::memory_order_relaxed);
}

float PCGSamplerMemory::GetThreshold()
{
	return GSamplerMemoryThreshold.load(std::memory_order_relaxed);
}
