/*
 * Builds the render proxy of a static mesh component: it points at the mesh's Nanite resources and
 * makes one section per audited material, in order, widening one displacement range across them
 * all.
 */
#include "NaniteSceneProxy.h"

#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Materials/Material.h"

Nanite::FSceneProxy::FSceneProxy(const FMaterialAudit& MaterialAudit, const UStaticMeshComponent& Component)
	: FPrimitiveSceneProxy(&Component, TEXT("Nanite::FSceneProxy"))
{
	const UStaticMesh* Mesh = Component.GetStaticMesh();
	if (Mesh && Mesh->GetRenderData())
	{
		Resources = Mesh->GetRenderData()->NaniteResourcesPtr.Get();
	}
	for (int32 Index = 0; Index < MaterialAudit.Materials.Num(); Index++)
	{
		FMaterialSection& Section = MaterialSections.AddDefaulted_GetRef();
		Section.MaterialIndex = Index;
		Section.Material = MaterialAudit.Materials[Index];
		if (Section.Material)
		{
			Section.DisplacementScaling = Section.Material->GetDisplacementScaling();
			Section.bHasDisplacement = Section.Material->HasDisplacement();
		}
		const float Magnitude = Section.DisplacementScaling.Magnitude;
		const float Center = Section.DisplacementScaling.Center;
		// Displacement spans -Center * Magnitude to (1 - Center) * Magnitude: magnitude 10 with
		// center 0.25 widens the range to cover -2.5 to 7.5.
		MinMaxMaterialDisplacement.X = FMath::Min(MinMaxMaterialDisplacement.X, -Center * Magnitude);
		MinMaxMaterialDisplacement.Y = FMath::Max(MinMaxMaterialDisplacement.Y, (1.f - Center) * Magnitude);
	}
}

SIZE_T Nanite::FSceneProxy::GetTypeHash() const
{
	static size_t UniquePointer;
	// The static's address is unique within the process, so it can identify this proxy type.
	return reinterpret_cast<size_t>(&UniquePointer);
}

uint32 Nanite::FSceneProxy::GetRuntimeResourceID() const
{
	return Resources ? Resources->RuntimeResourceID : InvalidRuntimeResourceID;
}
