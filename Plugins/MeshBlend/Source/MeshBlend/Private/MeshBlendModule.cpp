/*
 * Registers the plug-in from code and, when the module starts, maps its Shaders directory to a
 * virtual path. The registrant is a namespace-scope object, so it is built during static
 * initialisation, before StartupModule asks the plug-in manager for the same name.
 */
#include "CoreMinimal.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/Paths.h"
#include "Modules/ModuleInterface.h"
#include "Modules/ModuleManager.h"
#include "ShaderCore.h"

namespace
{
	// What the plug-in's descriptor file would hold: one runtime module, loaded after the
	// configuration so that its shader directory is mapped before shaders are looked up.
	FPluginDescriptor MakeMeshBlendPluginDescriptor()
	{
		FPluginDescriptor Descriptor;
		Descriptor.FriendlyName = TEXT("MeshBlend");
		Descriptor.Description = TEXT("Blends intersecting meshes in a post-process pass");
		Descriptor.Category = TEXT("Rendering");
		Descriptor.bCanContainContent = true;
		Descriptor.bEnabledByDefault = true;
		Descriptor.Modules.Add(FModuleDescriptor(FName(TEXT("MeshBlend")), EHostType::Runtime, ELoadingPhase::PostConfigInit));
		return Descriptor;
	}

	FPluginRegistrant GMeshBlendPluginRegistrant(TEXT("MeshBlend"), TEXT("Plugins/MeshBlend"), MakeMeshBlendPluginDescriptor());
}

class FMeshBlendModule : public IModuleInterface
{
public:
	void StartupModule() override
	{
		const FString PluginName(TEXT("MeshBlend"));
		const TSharedPtr<IPlugin> Plugin = IPluginManager::Get().FindPlugin(PluginName);
		// Without the plug-in there is no base directory to map.
		if (!Plugin)
		{
			return;
		}
		// A file in Shaders is then included as /Plugin/MeshBlend/ followed by its name.
		const FString VirtualDirectory = FString::Printf(TEXT("/Plugin/%s"), *PluginName);
		// The engine asserts when a virtual directory is mapped twice, so an existing mapping is
		// kept.
		if (!AllShaderSourceDirectoryMappings().Contains(VirtualDirectory))
		{
			AddShaderSourceDirectoryMapping(VirtualDirectory, FPaths::Combine(Plugin->GetBaseDir(), TEXT("Shaders")));
		}
	}

	void ShutdownModule() override
	{
		ResetAllShaderSourceDirectoryMappings();
	}
};

IMPLEMENT_MODULE(FMeshBlendModule, MeshBlend)
