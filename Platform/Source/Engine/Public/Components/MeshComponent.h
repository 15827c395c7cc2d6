#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "UObject/ObjectPtr.h"
#include "MeshComponent.generated.h"

class UMaterialInterface;

// A primitive drawn from a mesh asset, with per-slot material overrides.
UCLASS(Abstract)
class UMeshComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	// Null for a slot without an override.
	UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
	// Negative slots are ignored; the override list grows to reach the slot.
	virtual void SetMaterial(int32 ElementIndex, UMaterialInterface* Material);
	// Every slot draws the mesh's own material again.
	void EmptyOverrideMaterials();
	// Slots the component draws with; the overrides unless the mesh has more.
	int32 GetNumMaterials() const override { return OverrideMaterials.Num(); }

	// The custom primitive data slot the first of the component's materials that binds the scalar
	// parameter reads it from; INDEX_NONE when none does.
	int32 GetCustomPrimitiveDataIndexForScalarParameter(FName ParameterName) const;

	UPROPERTY()
	TArray<TObjectPtr<UMaterialInterface>> OverrideMaterials;

	// Drawn over every section of the mesh, up to its own draw distance (0: no limit).
	UPROPERTY()
	TObjectPtr<UMaterialInterface> OverlayMaterial;
	UPROPERTY()
	float OverlayMaterialMaxDrawDistance = 0.0f;
	UPROPERTY()
	float NanitePixelProgrammableDistance = 0.0f;
};
