/*
 * Swaps the decal's material for a dynamic instance of it, so a second call passes the first
 * instance as the parent.
 */
#include "Components/DecalComponent.h"

#include "Materials/MaterialInstanceDynamic.h"

UMaterialInstanceDynamic* UDecalComponent::CreateDynamicMaterialInstance()
{
	UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(DecalMaterial, this);
	if (Instance)
	{
		DecalMaterial = Instance;
	}
	return Instance;
}
