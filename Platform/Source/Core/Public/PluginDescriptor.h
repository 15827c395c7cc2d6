#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "ModuleDescriptor.h"

// What a plug-in declares about itself; registered in code (see FPluginRegistrant).
struct FPluginDescriptor
{
	FString FriendlyName;
	FString Description;
	FString Category;
	FString VersionName;
	int32 Version = 1;
	TArray<FModuleDescriptor> Modules;
	bool bCanContainContent = false;
	bool bEnabledByDefault = true;
};
