/*
 * Defines shared clear values; DepthFar is depth 0, the far end under reversed depth.
 */
#include "RHITextureOptions.h"

const FClearValueBinding FClearValueBinding::Black(FLinearColor(0.f, 0.f, 0.f, 1.f));
const FClearValueBinding FClearValueBinding::Transparent(FLinearColor(0.f, 0.f, 0.f, 0.f));
const FClearValueBinding FClearValueBinding::DepthFar(0.f, 0u);
