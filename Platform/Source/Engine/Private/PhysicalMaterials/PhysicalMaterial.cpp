/*
 * Creates the shared default physical material on first use and roots it, so garbage collection
 * cannot free it.
 */
#include "PhysicalMaterials/PhysicalMaterial.h"

#include "UObject/UObjectGlobals.h"

UPhysicalMaterial* UPhysicalMaterial::GetDefaultPhysicalMaterial()
{
	static UPhysicalMaterial* Default = nullptr;
	if (!Default)
	{
		Default = NewObject<UPhysicalMaterial>(nullptr, FName(TEXT("DefaultPhysicalMaterial")), RF_Transient);
		Default->AddToRoot();
	}
	return Default;
}
