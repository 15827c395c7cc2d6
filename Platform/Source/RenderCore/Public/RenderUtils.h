#pragma once

#include "CoreTypes.h"
#include "RHIDefinitions.h"
#include "RHIGlobals.h"

// What a shader platform can draw. The stand-in renders on the CPU without any of these
// features, so every query answers false (and callers switch the feature off) unless a test
// turned the feature on in GRHIGlobals.
inline bool DoesPlatformSupportNanite(EShaderPlatform Platform, bool bCheckForProjectSetting = true)
{
	return GRHIGlobals.SupportsNanite;
}

// Nanite meshes may be tessellated with their materials' displacement.
inline bool NaniteTessellationSupported()
{
	return GRHIGlobals.SupportsNanite && GRHIGlobals.SupportsNaniteTessellation;
}

inline bool DoesPlatformSupportLumenGI(EShaderPlatform Platform, bool bSkipProjectCheck = false)
{
	return GRHIGlobals.SupportsLumen;
}

// The platform can trace rays in hardware.
inline bool RHISupportsRayTracing(EShaderPlatform Platform)
{
	return GRHIGlobals.SupportsRayTracing;
}

// Ray tracing is on in the running renderer.
inline bool IsRayTracingEnabled()
{
	return GRHIGlobals.SupportsRayTracing;
}
