#pragma once

#include "CoreMinimal.h"
#include "Components/MeshComponent.h"
#include "UObject/ObjectPtr.h"
#include "StaticMeshComponent.generated.h"

class UStaticMesh;

UCLASS()
class UStaticMeshComponent : public UMeshComponent
{
	GENERATED_BODY()

public:
	// Returns whether the mesh changed.
	virtual bool SetStaticMesh(UStaticMesh* NewMesh);
	UStaticMesh* GetStaticMesh() const { return StaticMesh; }

	// An override, else the mesh's material of the slot.
	UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
	int32 GetNumMaterials() const override;
	// The mesh's bounding box placed by the transform.
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

	// Never drawn through the mesh's Nanite data, even when it has some.
	UPROPERTY()
	bool bDisallowNanite = false;

private:
	UPROPERTY()
	TObjectPtr<UStaticMesh> StaticMesh;
};
