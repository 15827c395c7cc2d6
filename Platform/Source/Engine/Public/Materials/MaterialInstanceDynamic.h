#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialInterface.h"
#include "UObject/ObjectPtr.h"
#include "MaterialInstanceDynamic.generated.h"

// A material that overrides some of its parent's parameters.
UCLASS(Abstract)
class UMaterialInstance : public UMaterialInterface
{
	GENERATED_BODY()

public:
	UMaterialInterface* GetParent() const { return Parent; }
	const UMaterialInterface* GetBaseMaterial() const override { return Parent ? Parent->GetBaseMaterial() : nullptr; }
	EBlendMode GetBlendMode() const override { return Parent ? Parent->GetBlendMode() : BlendMode; }
	FDisplacementScaling GetDisplacementScaling() const override { return Parent ? Parent->GetDisplacementScaling() : DisplacementScaling; }

	UPROPERTY()
	TObjectPtr<UMaterialInterface> Parent;
};

// A material instance whose parameters game code sets at run time. The stand-in records the
// values so they can be read back; nothing is rendered with them.
UCLASS()
class UMaterialInstanceDynamic : public UMaterialInstance
{
	GENERATED_BODY()

public:
	// Null without a parent material.
	static UMaterialInstanceDynamic* Create(UMaterialInterface* ParentMaterial, UObject* InOuter, FName Name = NAME_None);

	void SetScalarParameterValue(FName ParameterName, float Value) { ScalarParameterValues.Add(ParameterName, Value); }
	void SetVectorParameterValue(FName ParameterName, const FLinearColor& Value) { VectorParameterValues.Add(ParameterName, Value); }
	// Zero (black) for a parameter never set.
	float K2_GetScalarParameterValue(FName ParameterName) const;
	FLinearColor K2_GetVectorParameterValue(FName ParameterName) const;
	bool HasScalarParameter(FName ParameterName) const { return ScalarParameterValues.Contains(ParameterName); }
	bool HasVectorParameter(FName ParameterName) const { return VectorParameterValues.Contains(ParameterName); }
	void SetTextureParameterValue(FName ParameterName, UTexture* Value) { TextureParameterValues.Add(ParameterName, Value); }
	// Null for a parameter never set.
	UTexture* K2_GetTextureParameterValue(FName ParameterName) const;

	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
	TMap<FName, float> ScalarParameterValues;
	TMap<FName, FLinearColor> VectorParameterValues;
	TMap<FName, UTexture*> TextureParameterValues;
};
