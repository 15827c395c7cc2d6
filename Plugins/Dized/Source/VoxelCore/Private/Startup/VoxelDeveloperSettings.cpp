/*
 * Places two settings classes in their settings containers and passes the developer settings'
 * saved values on to console variables.
 */
#include "Startup/VoxelDeveloperSettings.h"
#include "Render/VoxelShaderHooksSettings.h"
#include "HAL/IConsoleManager.h"
#include "UObject/Class.h"
#include "Misc/ConfigCacheIni.h"

UVoxelDeveloperSettings::UVoxelDeveloperSettings(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
	CategoryName = TEXT("Plugins");
}

FName UVoxelDeveloperSettings::GetContainerName() const
{
	return TEXT("Project");
}

void UVoxelDeveloperSettings::PostInitProperties()
{
	Super::PostInitProperties();
	// Done for the class default object only, so that other instances do not apply the section
	// again.
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		ApplyCVarSettingsFromIni(*GetClass()->GetPathName(), *GEngineIni, ECVF_SetBySystemSettingsIni);
	}
}

FName UVoxelShaderHooksSettings::GetContainerName() const
{
	return TEXT("Editor");
}
