#include "CoreMinimal.h"
#include "Interfaces/IPluginManager.h"

namespace
{
	// What the plug-in's descriptor file would hold: each module of the plug-in and the start-up
	// phase it loads in. The core module loads after the configuration so that its start-up can
	// map the plug-in's shader directory before shaders are looked up.
	FPluginDescriptor MakeDizedPluginDescriptor()
	{
		FPluginDescriptor Descriptor;
		Descriptor.FriendlyName = TEXT("Dized");
		Descriptor.Description = TEXT("Voxel terrain and tools");
		Descriptor.Category = TEXT("Voxel");
		Descriptor.bCanContainContent = true;
		Descriptor.bEnabledByDefault = true;
		Descriptor.Modules.Add(FModuleDescriptor(FName(TEXT("VoxelCore")), EHostType::Runtime, ELoadingPhase::PostConfigInit));
		Descriptor.Modules.Add(FModuleDescriptor(FName(TEXT("VoxelGraph")), EHostType::Runtime, ELoadingPhase::PostConfigInit));
		Descriptor.Modules.Add(FModuleDescriptor(FName(TEXT("Dized")), EHostType::Runtime, ELoadingPhase::PostConfigInit));
		return Descriptor;
	}

	FPluginRegistrant GDizedPluginRegistrant(TEXT("Dized"), TEXT("Plugins/Dized"), MakeDizedPluginDescriptor());
}
