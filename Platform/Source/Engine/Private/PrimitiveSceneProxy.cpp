/*
 * Keeps the render-side copy of a primitive component's state and answers the renderer's questions
 * from it. The constructor takes the transform, flags and virtual textures from the component, and
 * the update methods derive further state from those copies. CacheStaticElements records the mesh
 * batches that DrawStaticElements submits into StaticMeshes, while GetViewRelevance combines the
 * flags with a given view.
 */
#include "PrimitiveSceneProxy.h"

#include "Components/SceneComponent.h"
#include "SceneView.h"

// InComponent must not be null. Values are read once here, so later edits to the component do not
// show in these members by themselves.
FPrimitiveSceneProxy::FPrimitiveSceneProxy(const UPrimitiveComponent* InComponent, FName ResourceName)
	: LocalToWorld(InComponent->GetRenderMatrix())
	, FeatureLevel(GMaxRHIFeatureLevel)
	, bVisible(InComponent->IsVisible())
	, bCastShadow(InComponent->CastShadow)
	, bCastDynamicShadow(InComponent->bCastDynamicShadow)
	, bRenderInMainPass(InComponent->bRenderInMainPass)
	, bRenderInDepthPass(InComponent->bRenderInDepthPass)
	, bVisibleInRayTracing(InComponent->bVisibleInRayTracing)
	, bRayTracingFarField(InComponent->bRayTracingFarField)
	, bAffectDynamicIndirectLighting(InComponent->bAffectDynamicIndirectLighting)
	, RuntimeVirtualTextures(InComponent->RuntimeVirtualTextures)
{
}

uint32 FPrimitiveSceneProxy::GetAllocatedSize() const
{
	// Counts the heap storage of the three arrays, not the proxy object itself.
	return uint32(StaticMeshes.GetAllocatedSize() + RuntimeVirtualTextures.GetAllocatedSize() + RuntimeVirtualTextureMaterialTypes.GetAllocatedSize());
}

FPrimitiveViewRelevance FPrimitiveSceneProxy::GetViewRelevance(const FSceneView* View) const
{
	FPrimitiveViewRelevance Result;
	Result.bDrawRelevance = IsShown(View);
	Result.bShadowRelevance = IsShadowCast(View);
	Result.bStaticRelevance = true;
	Result.bRenderInMainPass = ShouldRenderInMainPass();
	Result.bRenderInDepthPass = ShouldRenderInDepthPass();
	return Result;
}

void FPrimitiveSceneProxy::CacheStaticElements()
{
	struct FRecorder final : FStaticPrimitiveDrawInterface
	{
		TArray<FStaticMeshBatchRecord>& Records;
		explicit FRecorder(TArray<FStaticMeshBatchRecord>& InRecords)
			: Records(InRecords)
		{
		}
		void DrawMesh(const FMeshBatch& Mesh, const float ScreenSize) override
		{
			Records.Add(FStaticMeshBatchRecord{Mesh, ScreenSize});
		}
	};
	// The renderer caches the static batches: they are drawn once per proxy.
	if (NumDrawStaticElementsCalls > 0)
	{
		return;
	}
	// Raised before drawing, so a nested call from DrawStaticElements returns at once and does not
	// record the batches twice.
	NumDrawStaticElementsCalls++;
	FRecorder Recorder(StaticMeshes);
	DrawStaticElements(&Recorder);
}

void FPrimitiveSceneProxy::UpdateVisibleInLumenScene()
{
	// The result is stored, so it must be computed again when one of its inputs changes. Indirect
	// lighting is required, plus either a distance field or mesh cards.
	bVisibleInLumenScene = bAffectDynamicIndirectLighting && (bSupportsDistanceFieldRepresentation || GetMeshCardRepresentation() != nullptr);
}

void FPrimitiveSceneProxy::UpdateRuntimeVirtualTextureMaterialTypes()
{
	RuntimeVirtualTextureMaterialTypes.Reset();
	if (!bSupportsRuntimeVirtualTexture)
	{
		return;
	}
	for (const TObjectPtr<URuntimeVirtualTexture>& Texture : RuntimeVirtualTextures)
	{
		// Null entries are skipped, so indices need not match RuntimeVirtualTextures: for {A,
		// null, B}, B's type lands at index 1.
		if (Texture)
		{
			RuntimeVirtualTextureMaterialTypes.Add(Texture->GetMaterialType());
		}
	}
}

bool IsRichView(const FSceneViewFamily& ViewFamily)
{
	return ViewFamily.bRichView;
}
