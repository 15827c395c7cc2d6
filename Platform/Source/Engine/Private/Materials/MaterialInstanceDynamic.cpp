/*
 * Creates material instances under a parent and answers parameter reads from the instance's own
 * maps. A name missing from its map yields zero, black or null; the getters do not ask the parent.
 */
#include "Materials/MaterialInstanceDynamic.h"

#include "UObject/GCObject.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* ParentMaterial, UObject* InOuter, FName Name)
{
	// A null parent yields null, so callers must check the result.
	if (!ParentMaterial)
	{
		return nullptr;
	}
	UMaterialInstanceDynamic* Instance = NewObject<UMaterialInstanceDynamic>(InOuter ? InOuter : static_cast<UObject*>(GetTransientPackage()), Name);
	Instance->Parent = ParentMaterial;
	return Instance;
}

float UMaterialInstanceDynamic::K2_GetScalarParameterValue(FName ParameterName) const
{
	const float* Value = ScalarParameterValues.Find(ParameterName);
	return Value ? *Value : 0.0f;
}

FLinearColor UMaterialInstanceDynamic::K2_GetVectorParameterValue(FName ParameterName) const
{
	const FLinearColor* Value = VectorParameterValues.Find(ParameterName);
	return Value ? *Value : FLinearColor::Black;
}

UTexture* UMaterialInstanceDynamic::K2_GetTextureParameterValue(FName ParameterName) const
{
	UTexture* const* Value = TextureParameterValues.Find(ParameterName);
	return Value ? *Value : nullptr;
}

void UMaterialInstanceDynamic::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(InThis, Collector);
	UMaterialInstanceDynamic* This = static_cast<UMaterialInstanceDynamic*>(InThis);
	for (TPair<FName, UTexture*>& Pair : This->TextureParameterValues)
	{
		// Iterating by reference hands the collector the map's own pointer, which it may clear,
		// rather than a copy.
		Collector.AddReferencedObject(Pair.Value, This);
	}
}
