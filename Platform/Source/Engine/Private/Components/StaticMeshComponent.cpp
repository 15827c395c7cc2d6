#include "Components/StaticMeshComponent.h"

#include "Engine/StaticMesh.h"

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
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
