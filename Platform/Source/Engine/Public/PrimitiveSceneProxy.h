#pragma once

#include "CoreMinimal.h"
#include "RHIResources.h"
#include "RHIStaticStates.h"
#include "GlobalShader.h"
#include "Misc/EnumClassFlags.h"
#include "UObject/ObjectPtr.h"
#include "VT/RuntimeVirtualTexture.h"

#include <memory>

// The render thread's side of a primitive component. A component makes its proxy when it is
// registered and again whenever its render state is marked dirty; the proxy copies what it needs
// from the component at creation and never reads the component afterwards. DrawStaticElements
// runs once per proxy, on the render thread, and what it draws is recorded in StaticMeshes, where
// the stand-in renderer (and tests) read the batches back.
//
// 	Component->MarkRenderStateDirty();           // game thread: the old proxy goes, a new one is made
// 	FlushRenderingCommands();
// 	const FPrimitiveSceneProxy* Proxy = Component->SceneProxy;
// 	const FMeshBatch& Batch = Proxy->StaticMeshes[0].Mesh;
//
// Proxies are deleted on the render thread. Queries are render thread only.
class FCardRepresentationData;
class FDistanceFieldVolumeData;
class FMaterialRenderProxy;
class FMeshElementCollector;
class FRayTracingGeometry;
class FSceneView;
class FSceneViewFamily;
class FVertexFactory;
class UMaterialInterface;
class UPrimitiveComponent;

enum ESceneDepthPriorityGroup : uint8
{
	SDPG_World,
	SDPG_Foreground,
};

struct FMeshBatchElement
{
	const FRHIBuffer* IndexBuffer = nullptr;
	uint32 FirstIndex = 0;
	uint32 NumPrimitives = 0;
	uint32 MinVertexIndex = 0;
	uint32 MaxVertexIndex = 0;
};

struct FMeshBatch
{
	TArray<FMeshBatchElement> Elements;
	const FVertexFactory* VertexFactory = nullptr;
	const FMaterialRenderProxy* MaterialRenderProxy = nullptr;
	const void* LCI = nullptr;
	EPrimitiveType Type = PT_TriangleList;
	ESceneDepthPriorityGroup DepthPriorityGroup = SDPG_World;
	ERuntimeVirtualTextureMaterialType RuntimeVirtualTextureMaterialType = ERuntimeVirtualTextureMaterialType::BaseColor;
	bool bCanApplyViewModeOverrides = false;
	bool ReverseCulling = false;
	bool CastShadow = true;
	bool CastRayTracedShadow = true;
	bool bUseForMaterial = true;
	bool bUseForDepthPass = true;
	bool bUseAsOccluder = true;
	bool bDitheredLODTransition = false;
	bool bRenderToVirtualTexture = false;

	FMeshBatch()
	{
		Elements.AddDefaulted(1);
	}
};

// What DrawStaticElements draws into.
class FStaticPrimitiveDrawInterface
{
public:
	virtual ~FStaticPrimitiveDrawInterface() = default;
	virtual void DrawMesh(const FMeshBatch& Mesh, float ScreenSize) = 0;
};

struct FStaticMeshBatchRecord
{
	FMeshBatch Mesh;
	float ScreenSize = 0.f;
};

// Which passes a material takes part in, for a feature level.
struct FMaterialRelevance
{
	const UMaterialInterface* Material = nullptr;
	bool bOpaque = true;
};

struct FPrimitiveViewRelevance
{
	bool bDrawRelevance = false;
	bool bShadowRelevance = false;
	bool bDynamicRelevance = false;
	bool bStaticRelevance = false;
	bool bRenderInMainPass = false;
	bool bRenderInDepthPass = false;
	bool bRenderCustomDepth = false;
	bool bVelocityRelevance = false;
	bool bEditorPrimitiveRelevance = false;
	FMaterialRelevance MaterialRelevance;
};

enum class ERayTracingPrimitiveFlags : uint8
{
	None = 0,
	Exclude = 1 << 1,
	CacheInstances = 1 << 4,
	FarField = 1 << 6,
};
ENUM_CLASS_FLAGS(ERayTracingPrimitiveFlags)

// One ray-tracing instance of a primitive: its geometry and the batches that shade it.
struct FRayTracingInstance
{
	const FRayTracingGeometry* Geometry = nullptr;
	TArray<FMeshBatch> Materials;
};

class FPrimitiveSceneProxy
{
public:
	explicit FPrimitiveSceneProxy(const UPrimitiveComponent* InComponent, FName ResourceName = NAME_None);
	virtual ~FPrimitiveSceneProxy() = default;

	virtual SIZE_T GetTypeHash() const = 0;
	virtual uint32 GetMemoryFootprint() const = 0;
	uint32 GetAllocatedSize() const;

	virtual void DrawStaticElements(FStaticPrimitiveDrawInterface* PDI) {}
	virtual void GetDynamicMeshElements(const TArray<const FSceneView*>& Views, const FSceneViewFamily& ViewFamily, uint32 VisibilityMap, FMeshElementCollector& Collector) const {}
	virtual FPrimitiveViewRelevance GetViewRelevance(const FSceneView* View) const;
	virtual bool CanBeOccluded() const
	{
		return true;
	}

	virtual bool IsRayTracingRelevant() const
	{
		return false;
	}
	virtual bool IsRayTracingStaticRelevant() const
	{
		return false;
	}
	virtual bool HasRayTracingRepresentation() const
	{
		return false;
	}
	virtual TArray<FRayTracingGeometry*> GetStaticRayTracingGeometries() const
	{
		return {};
	}
	virtual ERayTracingPrimitiveFlags GetCachedRayTracingInstance(FRayTracingInstance& RayTracingInstance)
	{
		return ERayTracingPrimitiveFlags::Exclude;
	}
	virtual int32 GetRayTracingGeometryGroupHandle() const
	{
		return -1;
	}

	virtual bool HasDistanceFieldRepresentation() const
	{
		return false;
	}
	virtual void GetDistanceFieldAtlasData(const FDistanceFieldVolumeData*& OutDistanceFieldData, float& SelfShadowBias) const
	{
		OutDistanceFieldData = nullptr;
		SelfShadowBias = 0.f;
	}
	virtual const FCardRepresentationData* GetMeshCardRepresentation() const
	{
		return nullptr;
	}
	virtual bool HasDynamicIndirectShadowCasterRepresentation() const
	{
		return false;
	}

	// Editor state, set on the render thread; a game never selects nor hovers a primitive.
	bool IsSelected() const
	{
		return bSelected;
	}
	bool IsHovered() const
	{
		return bHovered;
	}
	void SetSelection_RenderThread(const bool bInParentSelected, const bool bInIndividuallySelected = false)
	{
		bSelected = bInParentSelected || bInIndividuallySelected;
	}
	void SetHovered_RenderThread(const bool bInHovered)
	{
		bHovered = bInHovered;
	}

	// What the component held when the proxy was made.
	bool IsShown(const FSceneView* View) const
	{
		return bVisible;
	}
	bool IsShadowCast(const FSceneView* View) const
	{
		return bCastShadow;
	}
	bool CastsDynamicShadow() const
	{
		return bCastShadow && bCastDynamicShadow;
	}
	bool ShouldRenderInMainPass() const
	{
		return bRenderInMainPass;
	}
	bool ShouldRenderInDepthPass() const
	{
		return bRenderInMainPass && bRenderInDepthPass;
	}
	bool IsVisibleInRayTracing() const
	{
		return bVisibleInRayTracing;
	}
	bool IsRayTracingFarField() const
	{
		return bRayTracingFarField;
	}
	bool AffectsDynamicIndirectLighting() const
	{
		return bAffectDynamicIndirectLighting;
	}
	bool IsVisibleInLumenScene() const
	{
		return bVisibleInLumenScene;
	}
	bool SupportsDistanceFieldRepresentation() const
	{
		return bSupportsDistanceFieldRepresentation;
	}
	bool SupportsRuntimeVirtualTexture() const
	{
		return bSupportsRuntimeVirtualTexture;
	}
	bool HasDeformableMesh() const
	{
		return bHasDeformableMesh;
	}
	bool CastsDynamicIndirectShadow() const
	{
		return bCastsDynamicIndirectShadow;
	}
	const FMatrix& GetLocalToWorld() const
	{
		return LocalToWorld;
	}
	bool IsLocalToWorldDeterminantNegative() const
	{
		return LocalToWorld.Determinant() < 0.0;
	}
	ERHIFeatureLevel::Type GetFeatureLevel() const
	{
		return FeatureLevel;
	}
	// The material types of the runtime virtual textures the primitive writes, in list order;
	// empty unless the proxy declared support for them.
	const TArray<ERuntimeVirtualTextureMaterialType>& GetRuntimeVirtualTextureMaterialTypes() const
	{
		return RuntimeVirtualTextureMaterialTypes;
	}

	// Recorded by the renderer from the one DrawStaticElements call.
	TArray<FStaticMeshBatchRecord> StaticMeshes;
	int32 NumDrawStaticElementsCalls = 0;

	// Render thread: runs DrawStaticElements once and records what it draws.
	void CacheStaticElements();

protected:
	// From the declared representations: call at the end of a derived constructor.
	void UpdateVisibleInLumenScene();
	void UpdateRuntimeVirtualTextureMaterialTypes();

	bool bSupportsDistanceFieldRepresentation = false;
	bool bSupportsRuntimeVirtualTexture = false;
	bool bHasDeformableMesh = true;
	bool bCastsDynamicIndirectShadow = false;

private:
	FMatrix LocalToWorld;
	ERHIFeatureLevel::Type FeatureLevel;
	bool bSelected = false;
	bool bHovered = false;
	bool bVisible = true;
	bool bCastShadow = true;
	bool bCastDynamicShadow = true;
	bool bRenderInMainPass = true;
	bool bRenderInDepthPass = true;
	bool bVisibleInRayTracing = true;
	bool bRayTracingFarField = false;
	bool bAffectDynamicIndirectLighting = true;
	bool bVisibleInLumenScene = false;
	TArray<TObjectPtr<URuntimeVirtualTexture>> RuntimeVirtualTextures;
	TArray<ERuntimeVirtualTextureMaterialType> RuntimeVirtualTextureMaterialTypes;
};

// Whether primitives draw dynamically in this family's views (editor and debug views).
bool IsRichView(const FSceneViewFamily& ViewFamily);
