/*
 * Reads the sampler memory settings from their console variables, from whichever thread is asking.
 */
#include "PCGSamplerMemory.h"
#include "PCGConsoleVariables.h"

bool PCGSamplerMemory::IsCheckEnabled()
{
	return PCGConsoleVariables::CVarCheckSamplerMemory.GetValueOnAnyThread();
}

float PCGSamplerMemory::GetThreshold()
{
	return PCGConsoleVariables::CVarSamplerMemoryThreshold.GetValueOnAnyThread();
}
