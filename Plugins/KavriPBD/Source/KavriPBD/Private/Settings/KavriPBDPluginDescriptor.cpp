#include "CoreMinimal.h"
#include "Interfaces/IPluginManager.h"

namespace
{
	// What the plug-in's descriptor file would hold. The module loads after the configuration, so
	// that its start-up maps the shader directory before shaders are looked up.
	FPluginDescriptor MakeKavriPBDPluginDescriptor()
	{
		FPluginDescriptor Descriptor;
		Descriptor.FriendlyName = TEXT("KavriPBD");
		Descriptor.Description = TEXT("Position-based fluid and flesh simulation");
		Descriptor.Category = TEXT("Physics");
		Descriptor.bCanContainContent = true;
		Descriptor.bEnabledByDefault = true;
		Descriptor.Modules.Add(FModuleDescriptor(FName(TEXT("KavriPBD")), EHostType::Runtime, ELoadingPhase::PostConfigInit));
		return Descriptor;
	}

	FPluginRegistrant GKavriPBDPluginRegistrant(TEXT("KavriPBD"), TEXT("Plugins/KavriPBD"), MakeKavriPBDPluginDescriptor());
}
