/*
 * Derives a component's materials, bounds and scene proxy from its static mesh. A material found
 * by the base class wins over the mesh's own for the same slot, and CreateSceneProxy collects the
 * resolved materials for the Nanite proxy. With no mesh set, bounds and materials come from the
 * base class and no proxy is made.
 */
#include "Components/StaticMeshComponent.h"

#include "DataDrivenShaderPlatformInfo.h"
#include "Engine/StaticMesh.h"
#include "Materials/Material.h"
#include "NaniteSceneProxy.h"
#include "RenderUtils.h"

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
	// Setting the same mesh again reports false, so a caller can tell whether anything changed.
	if (NewMesh == StaticMesh)
	{
		return false;
	}
	StaticMesh = NewMesh;
	return true;
}

UMaterialInterface* UStaticMeshComponent::GetMaterial(const int32 ElementIndex) const
{
	if (UMaterialInterface* Override = Super::GetMaterial(ElementIndex))
	{
		return Override;
	}
	const UStaticMesh* Mesh = StaticMesh;
	return Mesh && Mesh->GetStaticMaterials().IsValidIndex(ElementIndex) ? Mesh->GetStaticMaterials()[ElementIndex].MaterialInterface : nullptr;
}

int32 UStaticMeshComponent::GetNumMaterials() const
{
	const UStaticMesh* Mesh = StaticMesh;
	// The larger count reaches every slot: a base count of 2 and a mesh with 3 materials give 3.
	return FMath::Max(Super::GetNumMaterials(), Mesh ? Mesh->GetStaticMaterials().Num() : 0);
}

FBoxSphereBounds UStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	const UStaticMesh* Mesh = StaticMesh;
	if (!Mesh)
	{
		return Super::CalcBounds(LocalToWorld);
	}
	return FBoxSphereBounds(Mesh->GetBoundingBox().TransformBy(LocalToWorld));
}

bool UStaticMeshComponent::ShouldCreateNaniteProxy() const
{
	const UStaticMesh* Mesh = StaticMesh;
	return Mesh && !bDisallowNanite && Mesh->HasValidNaniteData() && DoesPlatformSupportNanite(GetFeatureLevelShaderPlatform(GMaxRHIFeatureLevel));
}

FPrimitiveSceneProxy* UStaticMeshComponent::CreateSceneProxy()
{
	const UStaticMesh* Mesh = StaticMesh;
	if (!Mesh || !Mesh->GetRenderData())
	{
		return nullptr;
	}
	Nanite::FMaterialAudit Audit;
	for (int32 Index = 0; Index < GetNumMaterials(); Index++)
	{
		UMaterialInterface* Material = GetMaterial(Index);
		// An empty slot gets the default surface material rather than being skipped, which keeps
		// audit entries aligned with slot indexes.
		Audit.Materials.Add(Material ? Material : UMaterial::GetDefaultMaterial(MD_Surface));
	}
	return CreateStaticMeshSceneProxy(Audit, ShouldCreateNaniteProxy());
}

FPrimitiveSceneProxy* UStaticMeshComponent::CreateStaticMeshSceneProxy(Nanite::FMaterialAudit& NaniteMaterials, const bool bCreateNanite)
{
	if (!bCreateNanite)
	{
		return nullptr;
	}
	return new Nanite::FSceneProxy(NaniteMaterials, *this);
}
