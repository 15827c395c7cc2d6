/*
 * Draws one chunk's mesh from render data shared with its component, and describes the same data
 * to shadows, ray tracing, distance fields and Lumen. The raster and ray tracing paths start from
 * MakeMeshBatch and then narrow the batch with flags. GetViewRelevance sends a view either to the
 * cached batches of DrawStaticElements or to the per-frame ones of GetDynamicMeshElements; both
 * sides test the same conditions, so a chunk is neither drawn twice nor dropped. bRenderMainPass
 * in the render data decides whether this proxy draws the chunk itself or just backs the other
 * representations.
 */
#include "Render/VoxelMeshSceneProxy.h"

#include "MeshCardRepresentation.h"
#include "Materials/Material.h"
#include "Objects/VoxelMaterialRef.h"
#include "RayTracingGeometry.h"
#include "Render/VoxelMeshComponent.h"
#include "Render/VoxelMeshRenderData.h"
#include "Render/VoxelVertexFactory.h"
#include "Render/VoxelRenderConsoleVariables.h"
#include "SceneManagement.h"
#include "SceneView.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelRenderUtilities.h"

namespace
{
	// GetViewRelevance and GetDynamicMeshElements both ask this, so turning on a debug view moves
	// chunks from the static to the dynamic path in one step.
	bool AnyShowVariable()
	{
		return GVoxelRenderShowMeshSections.load(std::memory_order_relaxed) ||
			GVoxelRenderShowRaytracedMeshes.load(std::memory_order_relaxed) ||
			GVoxelRenderShowDistanceFieldMeshes.load(std::memory_order_relaxed);
	}
}

// The component must already have render data, since ToSharedRef asserts on a null pointer. The
// shared reference keeps the buffers alive as long as the proxy, even if the component moves on to
// another mesh.
FVoxelMeshSceneProxy::FVoxelMeshSceneProxy(const UVoxelMeshComponent& Component)
	: FPrimitiveSceneProxy(&Component)
	, Material(Component.GetMaterialRef())
	, LumenMaterial(Component.GetLumenMaterialRef())
	, RenderData(Component.GetRenderData().ToSharedRef())
{
	bSupportsDistanceFieldRepresentation = true;
	bSupportsRuntimeVirtualTexture = true;
	bHasDeformableMesh = false;
	if (RenderData->bLumen)
	{
		bCastsDynamicIndirectShadow = true;
	}
	// Comes after the distance field flag above, which the engine reads when it decides whether
	// Lumen can trace this primitive.
	UpdateVisibleInLumenScene();
	UpdateRuntimeVirtualTextureMaterialTypes();
}

SIZE_T FVoxelMeshSceneProxy::GetTypeHash() const
{
	// The address identifies the proxy class within the process; the value stored there is not
	// used.
	static const uint8 UniquePointer = 0;
	return reinterpret_cast<SIZE_T>(&UniquePointer);
}

uint32 FVoxelMeshSceneProxy::GetMemoryFootprint() const
{
	return uint32(sizeof(*this)) + GetAllocatedSize();
}

// Falls back to the default surface material both for a null reference and for a reference whose
// material is gone. The result can still be null if no default is found, so GetViewRelevance tests
// it.
const FMaterialRenderProxy* FVoxelMeshSceneProxy::GetMaterialProxy(const TSharedPtr<FVoxelMaterialRef>& Ref)
{
	const UMaterialInterface* Interface = Ref ? Ref->GetMaterial() : nullptr;
	if (!Interface)
	{
		Interface = UMaterial::GetDefaultMaterial(MD_Surface);
	}
	return Interface ? Interface->GetRenderProxy() : nullptr;
}

// Describes the whole mesh as a single element. Callers that need a batch for one purpose switch
// off the other passes on the returned copy.
FMeshBatch FVoxelMeshSceneProxy::MakeMeshBatch(const FMaterialRenderProxy* MaterialProxy) const
{
	const uint32 NumIndices = uint32(RenderData->GetNumIndices());

	FMeshBatch Mesh;
	FMeshBatchElement& Element = Mesh.Elements[0];
	Element.IndexBuffer = RenderData->IndexBuffer.GetReference();
	Element.FirstIndex = 0;
	Element.NumPrimitives = NumIndices / 3;
	Element.MinVertexIndex = 0;
	// The index count bounds the vertex range: if each vertex is used by at least one index, 300
	// indices reach vertex 299 at most. An empty mesh gives 0 instead of wrapping the unsigned
	// subtraction.
	Element.MaxVertexIndex = NumIndices > 0 ? NumIndices - 1 : 0;

	Mesh.VertexFactory = RenderData->VertexFactory.Get();
	Mesh.MaterialRenderProxy = MaterialProxy;
	Mesh.LCI = nullptr;
	Mesh.Type = PT_TriangleList;
	Mesh.DepthPriorityGroup = SDPG_World;
	Mesh.bCanApplyViewModeOverrides = true;
	// A mirrored transform flips the triangle winding, so culling is reversed to keep the outer
	// faces visible.
	Mesh.ReverseCulling = IsLocalToWorldDeterminantNegative();
	Mesh.CastRayTracedShadow = CastsDynamicShadow();
	return Mesh;
}

void FVoxelMeshSceneProxy::DrawStaticElements(FStaticPrimitiveDrawInterface* PDI)
{
	// Never culled by screen size: the chunk tree chooses what is drawn.
	constexpr float ScreenSize = MAX_flt;

	if (RenderData->bRenderMainPass)
	{
		PDI->DrawMesh(MakeMeshBatch(GetMaterialProxy(Material)), ScreenSize);
	}
	if (IsVisibleInLumenScene() && !RenderData->bRenderMainPass)
	{
		// Nanite draws the chunk; Lumen still needs a mesh to capture the cards from.
		FMeshBatch Mesh = MakeMeshBatch(GetMaterialProxy(LumenMaterial));
		// Left in the shadow or depth passes, this batch would draw the chunk a second time beside
		// Nanite.
		Mesh.CastShadow = false;
		Mesh.bUseForDepthPass = false;
		Mesh.bUseAsOccluder = false;
		Mesh.bDitheredLODTransition = false;
		Mesh.bRenderToVirtualTexture = false;
		PDI->DrawMesh(Mesh, ScreenSize);
	}
	// A batch carries one virtual texture material type, so each type gets its own. This does not
	// depend on bRenderMainPass: chunks drawn by Nanite also reach the virtual texture through
	// this mesh.
	for (const ERuntimeVirtualTextureMaterialType MaterialType : GetRuntimeVirtualTextureMaterialTypes())
	{
		FMeshBatch Mesh = MakeMeshBatch(GetMaterialProxy(Material));
		Mesh.CastShadow = false;
		Mesh.bUseForMaterial = false;
		Mesh.bUseForDepthPass = false;
		Mesh.bUseAsOccluder = false;
		Mesh.bDitheredLODTransition = false;
		Mesh.bRenderToVirtualTexture = true;
		Mesh.RuntimeVirtualTextureMaterialType = MaterialType;
		PDI->DrawMesh(Mesh, ScreenSize);
	}
}

FLinearColor FVoxelMeshSceneProxy::GetMeshSectionColor(const void* Identity)
{
	// Hashing spreads addresses that lie close together over very different colors, while the same
	// render data keeps its color from frame to frame.
	const uint64 Hash = FVoxelUtilities::MurmurHash64(uint64(reinterpret_cast<UPTRINT>(Identity)));
	return FLinearColor::FromSRGBColor(FColor(uint32(Hash)));
}

void FVoxelMeshSceneProxy::GetDynamicMeshElements(const TArray<const FSceneView*>& Views, const FSceneViewFamily& ViewFamily, const uint32 VisibilityMap, FMeshElementCollector& Collector) const
{
	if (!IsRichView(ViewFamily) && !AnyShowVariable())
	{
		return;
	}
	// With bRenderMainPass off, the mesh appears here just for a debug view whose representation
	// applies to it: ray tracing relevance for one, an existing distance field for the other.
	const bool bDraw =
		RenderData->bRenderMainPass ||
		(GVoxelRenderShowRaytracedMeshes.load(std::memory_order_relaxed) && IsRayTracingRelevant()) ||
		(GVoxelRenderShowDistanceFieldMeshes.load(std::memory_order_relaxed) && RenderData->DistanceField);
	if (!bDraw)
	{
		return;
	}
	for (int32 ViewIndex = 0; ViewIndex < Views.Num(); ViewIndex++)
	{
		// Bit N stands for view N: a mask of 5 draws views 0 and 2 and skips view 1.
		if (!(VisibilityMap & (1u << ViewIndex)))
		{
			continue;
		}
		const FMaterialRenderProxy* MaterialProxy = GetMaterialProxy(Material);
		if (GVoxelRenderShowMeshSections.load(std::memory_order_relaxed))
		{
			if (const FMaterialRenderProxy* Colored = FVoxelUtilities::CreateColoredMaterialRenderProxy(Collector, GetMeshSectionColor(&*RenderData)))
			{
				MaterialProxy = Colored;
			}
		}
		Collector.AddMesh(ViewIndex, MakeMeshBatch(MaterialProxy));
	}
}

FPrimitiveViewRelevance FVoxelMeshSceneProxy::GetViewRelevance(const FSceneView* View) const
{
	FPrimitiveViewRelevance Result = FPrimitiveSceneProxy::GetViewRelevance(View);
	Result.bDrawRelevance = IsShown(View);
	Result.bShadowRelevance = IsShadowCast(View);
	// Static and dynamic relevance are exact opposites. Without a view or a family, the debug
	// variables alone decide.
	const bool bDynamic = (View && View->Family && IsRichView(*View->Family)) || AnyShowVariable();
	Result.bDynamicRelevance = bDynamic;
	Result.bStaticRelevance = !bDynamic;
	// A chunk without a main pass stays relevant for shadows and its other uses but is kept out of
	// the main pass, and the depth pass follows.
	Result.bRenderInMainPass = RenderData->bRenderMainPass && ShouldRenderInMainPass();
	Result.bRenderInDepthPass = Result.bRenderInMainPass && ShouldRenderInDepthPass();

	const FMaterialRenderProxy* MaterialProxy = GetMaterialProxy(Material);
	Result.MaterialRelevance.Material = MaterialProxy ? MaterialProxy->GetMaterialInterface() : nullptr;
	return Result;
}

bool FVoxelMeshSceneProxy::CanBeOccluded() const
{
	// Occlusion lags a frame behind the camera: chunks popping in after a turn or an edit would
	// show holes, so it is opt-in. Nanite chunks are culled by Nanite anyway.
	if (!RenderData->bRenderMainPass)
	{
		return true;
	}
	return GVoxelRenderAllowOcclusion.load(std::memory_order_relaxed);
}

// Common gate of the ray tracing methods. It does not say that geometry exists, so
// GetCachedRayTracingInstance tests that as well.
bool FVoxelMeshSceneProxy::IsRayTracingRelevant() const
{
	return IsVisibleInRayTracing() && !GVoxelRenderDisableRaytracing.load(std::memory_order_relaxed);
}

bool FVoxelMeshSceneProxy::IsRayTracingStaticRelevant() const
{
	return IsRayTracingRelevant();
}

bool FVoxelMeshSceneProxy::HasRayTracingRepresentation() const
{
	return IsRayTracingRelevant();
}

TArray<FRayTracingGeometry*> FVoxelMeshSceneProxy::GetStaticRayTracingGeometries() const
{
	if (!RenderData->RayTracingGeometry)
	{
		return {};
	}
	return {RenderData->RayTracingGeometry.Get()};
}

ERayTracingPrimitiveFlags FVoxelMeshSceneProxy::GetCachedRayTracingInstance(FRayTracingInstance& RayTracingInstance)
{
	if (!IsRayTracingRelevant() || !RenderData->RayTracingGeometry)
	{
		return ERayTracingPrimitiveFlags::Exclude;
	}
	RayTracingInstance.Geometry = RenderData->RayTracingGeometry.Get();
	// Ray hits use the Lumen material, even for a chunk whose raster passes use Material.
	RayTracingInstance.Materials.Add(MakeMeshBatch(GetMaterialProxy(LumenMaterial)));

	ERayTracingPrimitiveFlags Flags = ERayTracingPrimitiveFlags::CacheInstances;
	if (IsRayTracingFarField())
	{
		Flags |= ERayTracingPrimitiveFlags::FarField;
	}
	return Flags;
}

int32 FVoxelMeshSceneProxy::GetRayTracingGeometryGroupHandle() const
{
	return RenderData->RayTracingGeometryGroupHandle;
}

bool FVoxelMeshSceneProxy::HasDistanceFieldRepresentation() const
{
	return RenderData->DistanceField.IsValid();
}

// The raw pointer is owned by the render data and is null when the chunk has no distance field; it
// must not be kept beyond the proxy's life.
void FVoxelMeshSceneProxy::GetDistanceFieldAtlasData(const FDistanceFieldVolumeData*& OutDistanceFieldData, float& SelfShadowBias) const
{
	OutDistanceFieldData = RenderData->DistanceField.Get();
	SelfShadowBias = RenderData->DistanceFieldSelfShadowBias;
}

const FCardRepresentationData* FVoxelMeshSceneProxy::GetMeshCardRepresentation() const
{
	return RenderData->CardRepresentation.Get();
}

// The same flag sets bCastsDynamicIndirectShadow in the constructor, so the two answers have to
// stay in step.
bool FVoxelMeshSceneProxy::HasDynamicIndirectShadowCasterRepresentation() const
{
	return RenderData->bLumen;
}
