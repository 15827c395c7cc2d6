#pragma once

#include "CoreTypes.h"

#include <atomic>

// True while nothing is rendered, as with the null renderer of a dedicated server. It is set by
// default: Kavri runs headless, and a test that looks at render work turns rendering on.
// Render commands run either way; only what would reach the screen is switched off.
extern std::atomic<bool> GUsingNullRHI;

// The switch in readable form: SetRenderingEnabled(true) clears GUsingNullRHI.
void SetRenderingEnabled(bool bEnabled);
bool IsRenderingEnabled();

// What the running graphics interface reports about its device. The stand-in's device reports
// nothing; a test sets what a device would report.
struct FRHIGlobals
{
	// The pixel shaders of this device can read barycentric coordinates.
	bool SupportsBarycentricsSemantic = false;
	// The largest side of a 2D texture the device can make.
	int32 MaxTextureDimensions = 16384;
	// Renderer features the stand-in never draws; a test switches one on to reach the code that
	// would run with it (see RenderUtils.h).
	bool SupportsNanite = false;
	bool SupportsNaniteTessellation = false;
	bool SupportsLumen = false;
	bool SupportsRayTracing = false;
};
extern FRHIGlobals GRHIGlobals;

inline uint32 GetMax2DTextureDimension()
{
	return uint32(GRHIGlobals.MaxTextureDimensions);
}
