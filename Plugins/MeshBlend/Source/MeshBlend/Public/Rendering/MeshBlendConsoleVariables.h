#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

// The console variables of mesh blending, created at program start-up. The game thread reads
// Enable and PCG; the blend pass reads the others on the render thread while it is recorded.
namespace MeshBlendCVars
{
	extern MESHBLEND_API TAutoConsoleVariable<bool> Enable;
	extern MESHBLEND_API TAutoConsoleVariable<bool> PCG;
	extern MESHBLEND_API TAutoConsoleVariable<int32> Quality;
	extern MESHBLEND_API TAutoConsoleVariable<int32> Visualize;
	extern MESHBLEND_API TAutoConsoleVariable<float> SmallSize;
	extern MESHBLEND_API TAutoConsoleVariable<float> MediumSize;
	extern MESHBLEND_API TAutoConsoleVariable<float> LargeSize;
	extern MESHBLEND_API TAutoConsoleVariable<float> ExtraLargeSize;
	extern MESHBLEND_API TAutoConsoleVariable<float> SmallMinSize;
	extern MESHBLEND_API TAutoConsoleVariable<float> MediumMinSize;
	extern MESHBLEND_API TAutoConsoleVariable<float> LargeMinSize;
	extern MESHBLEND_API TAutoConsoleVariable<float> ExtraLargeMinSize;
	extern MESHBLEND_API TAutoConsoleVariable<float> NoiseFactor;
	extern MESHBLEND_API TAutoConsoleVariable<float> SlopeFactor;
	extern MESHBLEND_API TAutoConsoleVariable<int32> FrameDither;
}
