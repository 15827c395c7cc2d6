#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"
#include "ModuleDescriptor.h"
#include "PluginDescriptor.h"
#include "Templates/SharedPointer.h"

// A plug-in known to the plug-in manager.
class IPlugin
{
public:
	virtual ~IPlugin() = default;

	virtual const FString& GetName() const = 0;
	virtual FString GetFriendlyName() const = 0;

	// The plug-in's root directory, as registered ("Plugins/Dized").
	virtual const FString& GetBaseDir() const = 0;

	// GetBaseDir() + "/Content".
	virtual FString GetContentDir() const = 0;

	// "/" + name + "/": where the plug-in's assets mount.
	virtual FString GetMountedAssetPath() const = 0;

	virtual bool IsEnabled() const = 0;
	virtual bool CanContainContent() const = 0;

	virtual const FPluginDescriptor& GetDescriptor() const = 0;
};

// The plug-ins of the program and the loading of their modules by phase. Plug-ins are registered
// in code at static initialisation (FPluginRegistrant), since there are no descriptor files to
// discover.
class IPluginManager
{
public:
	virtual ~IPluginManager() = default;

	static IPluginManager& Get();

	// Adds a plug-in; false (with an error) for an empty name or one already registered.
	virtual bool RegisterPlugin(const FString& Name, const FString& BaseDir, const FPluginDescriptor& Descriptor) = 0;

	// The plug-in of that name (any case), or null.
	virtual TSharedPtr<IPlugin> FindPlugin(const FString& Name) = 0;

	virtual TArray<TSharedRef<IPlugin>> GetEnabledPlugins() = 0;
	virtual TArray<TSharedRef<IPlugin>> GetDiscoveredPlugins() = 0;

	// Loads the modules of the enabled plug-ins that load in this phase, in registration order,
	// then broadcasts OnLoadingPhaseComplete. False when a module failed to load.
	virtual bool LoadModulesForEnabledPlugins(const ELoadingPhase::Type LoadingPhase) = 0;

	// The last phase LoadModulesForEnabledPlugins completed, or None before the first.
	virtual ELoadingPhase::Type GetLastCompletedLoadingPhase() const = 0;

	DECLARE_EVENT_TwoParams(IPluginManager, FLoadingModulesForPhaseEvent, ELoadingPhase::Type /*LoadingPhase*/, bool /*bSuccess*/);
	virtual FLoadingModulesForPhaseEvent& OnLoadingPhaseComplete() = 0;
};

// Registers a plug-in with the plug-in manager at static initialisation.
class FPluginRegistrant
{
public:
	FPluginRegistrant(const TCHAR* Name, const TCHAR* BaseDir, const FPluginDescriptor& Descriptor)
	{
		IPluginManager::Get().RegisterPlugin(FString(Name), FString(BaseDir), Descriptor);
	}
};
