#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "UObject/ObjectPtr.h"
#include "DecalComponent.generated.h"

class UMaterialInstanceDynamic;
class UMaterialInterface;

// A material projected along the component's forward axis into a box of DecalSize half extents.
// Nothing is drawn; the stand-in keeps the values and its life span for callers.
UCLASS()
class UDecalComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	UMaterialInterface* GetDecalMaterial() const { return DecalMaterial; }
	void SetDecalMaterial(UMaterialInterface* NewDecalMaterial) { DecalMaterial = NewDecalMaterial; }
	// Seconds until the engine would destroy the decal (0: never); kept, not enforced.
	void SetLifeSpan(float InLifeSpan) { LifeSpan = InLifeSpan; }
	float GetLifeSpan() const { return LifeSpan; }
	// A dynamic instance of the decal's material that replaces it; null without a material.
	UMaterialInstanceDynamic* CreateDynamicMaterialInstance();

	UPROPERTY()
	TObjectPtr<UMaterialInterface> DecalMaterial;

	UPROPERTY()
	FVector DecalSize = FVector(128.0, 256.0, 256.0);

private:
	float LifeSpan = 0.f;
};
