/*
 * Keeps a sparse list of material overrides by element index and searches the materials for a
 * parameter's custom data slot.
 */
#include "Components/MeshComponent.h"

#include "Materials/MaterialInterface.h"

UMaterialInterface* UMeshComponent::GetMaterial(int32 ElementIndex) const
{
	return OverrideMaterials.IsValidIndex(ElementIndex) ? OverrideMaterials[ElementIndex].Get() : nullptr;
}

void UMeshComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* Material)
{
	if (ElementIndex < 0)
	{
		return;
	}
	if (ElementIndex >= OverrideMaterials.Num())
	{
		// The gap is filled with null: setting element 3 on a one-entry list leaves 1 and 2
		// without an override.
		OverrideMaterials.SetNum(ElementIndex + 1);
	}
	OverrideMaterials[ElementIndex] = Material;
}

void UMeshComponent::EmptyOverrideMaterials()
{
	OverrideMaterials.Reset();
}

int32 UMeshComponent::GetCustomPrimitiveDataIndexForScalarParameter(const FName ParameterName) const
{
	// The lowest element whose material maps the name decides; elements without a material are
	// skipped.
	for (int32 Index = 0; Index < GetNumMaterials(); ++Index)
	{
		if (const UMaterialInterface* Material = GetMaterial(Index))
		{
			if (const int32* DataIndex = Material->ScalarParameterPrimitiveDataIndices.Find(ParameterName))
			{
				return *DataIndex;
			}
		}
	}
	return INDEX_NONE;
}
