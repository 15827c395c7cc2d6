#pragma once

#include "CoreTypes.h"
#include "RHIDefinitions.h"

// What a shader platform can draw. The stand-in renders on the CPU without any of these
// features, so every query answers false and callers switch the feature off.
inline bool DoesPlatformSupportNanite(EShaderPlatform Platform, bool bCheckForProjectSetting = true)
{
	return false;
}

inline bool DoesPlatformSupportLumenGI(EShaderPlatform Platform, bool bSkipProjectCheck = false)
{
	return false;
}

// The platform can trace rays in hardware.
inline bool RHISupportsRayTracing(EShaderPlatform Platform)
{
	return false;
}

// Ray tracing is on in the running renderer.
inline bool IsRayTracingEnabled()
{
	return false;
}
