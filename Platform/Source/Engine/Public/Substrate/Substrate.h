#pragma once

#include "CoreTypes.h"

// The uniform parameters of the Substrate material model that post-process shaders may read; the
// stand-in renders no Substrate materials, so they hold nothing.
struct FSubstrateGlobalUniformParameters
{
};
