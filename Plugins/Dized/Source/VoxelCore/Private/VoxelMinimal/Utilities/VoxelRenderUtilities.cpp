/*
 * Helpers for rendering: one resets a component's motion history on the render thread, the other
 * makes a tinted material proxy for one frame.
 */
#include "VoxelMinimal/Utilities/VoxelRenderUtilities.h"

#include "VoxelMinimal/VoxelTaskContext.h"
#include "Components/SceneComponent.h"
#include "Engine/Engine.h"
#include "Materials/Material.h"
#include "SceneInterface.h"
#include "SceneManagement.h"

void FVoxelUtilities::ResetPreviousLocalToWorld(const UPrimitiveComponent& Component)
{
	FSceneInterface* Scene = Component.GetScene();
	if (!Scene)
	{
		return;
	}
	// The id and matrix are captured by value here, so the task does not read the component.
	Dized::AsyncTask(EVoxelTaskThread::RenderThread, [Scene, Id = Component.ComponentId, LocalToWorld = Component.GetRenderMatrix()]
	{
		if (FComponentVelocityData* Entry = Scene->GetVelocityData().Find(Id))
		{
			Entry->LocalToWorld = LocalToWorld;
			// Equal current and previous matrices mean no motion between them.
			Entry->PreviousLocalToWorld = LocalToWorld;
		}
	});
}

FMaterialRenderProxy* FVoxelUtilities::CreateColoredMaterialRenderProxy(FMeshElementCollector& Collector, const FLinearColor& Color, const UMaterialInterface* Material)
{
	if (!Material && GEngine)
	{
		Material = GEngine->DebugMeshMaterial;
	}
	if (!Material)
	{
		return nullptr;
	}
	FColoredMaterialRenderProxy* Proxy = new FColoredMaterialRenderProxy(Material->GetRenderProxy(), Color, FName(TEXT("Color")));
	// The collector takes ownership and deletes the proxy, so callers must not keep it.
	Collector.RegisterOneFrameMaterialProxy(Proxy);
	return Proxy;
}
