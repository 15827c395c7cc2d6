/*
 * Collects a material's textures without nulls or duplicates, picks its physical material with a
 * default as fallback, and creates one default material per domain on first request.
 */
#include "Materials/Material.h"
#include "Engine/Texture2D.h"
#include "PhysicalMaterials/PhysicalMaterial.h"
#include "UObject/UObjectGlobals.h"

void UMaterialInterface::GetUsedTextures(TArray<UTexture*>& OutTextures) const
{
	OutTextures.Reset();
	for (UTexture* Texture : UsedTextures)
	{
		if (Texture)
		{
			OutTextures.AddUnique(Texture);
		}
	}
}

UPhysicalMaterial* UMaterialInterface::GetPhysicalMaterial() const
{
	return PhysMaterial ? PhysMaterial.Get() : UPhysicalMaterial::GetDefaultPhysicalMaterial();
}

UMaterial* UMaterial::GetDefaultMaterial(EMaterialDomain Domain)
{
	static UMaterial* Defaults[MD_UI + 1] = {};
	UMaterial*& Default = Defaults[Domain];
	if (!Default)
	{
		Default = NewObject<UMaterial>(nullptr, FName(*FString::Printf(TEXT("DefaultMaterial_%d"), int32(Domain))), RF_Transient);
		// The garbage collector does not see the static array, so rooting keeps the cached object
		// alive.
		Default->AddToRoot();
	}
	return Default;
}
