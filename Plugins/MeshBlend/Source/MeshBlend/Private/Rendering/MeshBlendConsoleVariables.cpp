/*
 * Defines the console variables that switch and tune the blend, each registered with its default
 * when this namespace's objects are constructed. Sizes and minimum sizes come in four tiers named
 * like the blend options.
 */
#include "Rendering/MeshBlendConsoleVariables.h"

namespace MeshBlendCVars
{
	// The view extension finds this by its string name, so the two must change together; if the
	// lookup fails, the pass stays off.
	TAutoConsoleVariable<bool> Enable(TEXT("r.MeshBlend.Enable"), true, TEXT("Enable/Disable the Activator. This command has no effect while the game is running."), ECVF_RenderThreadSafe);
	// Lacks ECVF_RenderThreadSafe, unlike the others, so changes are not kept in step with render
	// commands; read it on the game thread.
	TAutoConsoleVariable<bool> PCG(TEXT("r.MeshBlend.PCG"), true, TEXT("Enable/Disable helper functions that hook into PCG systems."));
	TAutoConsoleVariable<int32> Quality(TEXT("r.MeshBlend.Quality"), 3, TEXT("Low, Medium, High, Epic"), ECVF_Scalability | ECVF_RenderThreadSafe);
	TAutoConsoleVariable<int32> Visualize(TEXT("r.MeshBlend.Visualize"), 0, TEXT(".."), ECVF_RenderThreadSafe);
	TAutoConsoleVariable<float> SmallSize(TEXT("r.MeshBlend.Small.Size"), 6.0f, TEXT(".."), ECVF_RenderThreadSafe);
	TAutoConsoleVariable<float> MediumSize(TEXT("r.MeshBlend.Medium.Size"), 10.0f, TEXT(".."), ECVF_RenderThreadSafe);
	TAutoConsoleVariable<float> LargeSize(TEXT("r.MeshBlend.Large.Size"), 20.0f, TEXT(".."), ECVF_RenderThreadSafe);
	TAutoConsoleVariable<float> ExtraLargeSize(TEXT("r.MeshBlend.ExtraLarge.Size"), 30.0f, TEXT(".."), ECVF_RenderThreadSafe);
	// Each default minimum lies below the default size of its tier, 1.5 against 6 for Small and 5
	// against 30 for Extra Large.
	TAutoConsoleVariable<float> SmallMinSize(TEXT("r.MeshBlend.Small.MinSize"), 1.5f, TEXT(".."), ECVF_RenderThreadSafe);
	TAutoConsoleVariable<float> MediumMinSize(TEXT("r.MeshBlend.Medium.MinSize"), 3.0f, TEXT(".."), ECVF_RenderThreadSafe);
	TAutoConsoleVariable<float> LargeMinSize(TEXT("r.MeshBlend.Large.MinSize"), 3.0f, TEXT(".."), ECVF_RenderThreadSafe);
	TAutoConsoleVariable<float> ExtraLargeMinSize(TEXT("r.MeshBlend.ExtraLarge.MinSize"), 5.0f, TEXT(".."), ECVF_RenderThreadSafe);
	TAutoConsoleVariable<float> NoiseFactor(TEXT("r.MeshBlend.NoiseFactor"), 0.5f, TEXT(".."), ECVF_RenderThreadSafe);
	TAutoConsoleVariable<float> SlopeFactor(TEXT("r.MeshBlend.SlopeFactor"), 2.0f, TEXT(".."), ECVF_RenderThreadSafe);
	TAutoConsoleVariable<int32> FrameDither(TEXT("r.MeshBlend.FrameDither"), 1, TEXT(".."), ECVF_RenderThreadSafe);
}
