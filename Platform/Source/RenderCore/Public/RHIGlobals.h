#pragma once

#include "CoreTypes.h"

#include <atomic>

/**
 * True while nothing is rendered, as with the null renderer of a dedicated server. It is set by
 * default: Kavri runs headless, and a test that looks at render work turns rendering on.
 * Render commands run either way; only what would reach the screen is switched off.
 */
extern std::atomic<bool> GUsingNullRHI;

/** The switch in readable form: SetRenderingEnabled(true) clears GUsingNullRHI. */
void SetRenderingEnabled(bool bEnabled);
bool IsRenderingEnabled();
