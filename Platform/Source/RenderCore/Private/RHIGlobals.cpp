/*
 * Keeps the process-wide rendering switch, which starts off and is read atomically.
 */
#include "RHIGlobals.h"

std::atomic<bool> GUsingNullRHI{true};
FRHIGlobals GRHIGlobals;

void SetRenderingEnabled(bool bEnabled)
{
	GUsingNullRHI.store(!bEnabled);
}

bool IsRenderingEnabled()
{
	return !GUsingNullRHI.load();
}
