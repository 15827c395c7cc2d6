/*
 * Keeps the registry of plug-ins and loads their modules one phase at a time. RegisterPlugin
 * stores each plug-in as a shared FPlugin, and lookups hand out shared references to the same
 * objects. LoadModulesForEnabledPlugins takes a snapshot of the enabled ones, passes their
 * matching modules to FModuleManager, records the phase and then notifies listeners. The mutex
 * guards the plug-in list.
 */
#include "Interfaces/IPluginManager.h"

#include "Logging/LogMacros.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"

#include <mutex>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogPluginManager, Log, All);

namespace
{
	// Indexed by the value of ELoadingPhase, so the order must follow the enum and each value
	// below Max needs an entry.
	constexpr const TCHAR* LoadingPhaseNames[] = {
		TEXT("EarliestPossible"),
		TEXT("PostConfigInit"),
		TEXT("PostSplashScreen"),
		TEXT("PreEarlyLoadingScreen"),
		TEXT("PreLoadingScreen"),
		TEXT("PreDefault"),
		TEXT("Default"),
		TEXT("PostDefault"),
		TEXT("PostEngineInit"),
		TEXT("None"),
	};

	// Holds what was given at registration. Nothing here changes it afterwards, so the getters
	// take no lock.
	class FPlugin final : public IPlugin
	{
	public:
		FPlugin(const FString& InName, const FString& InBaseDir, const FPluginDescriptor& InDescriptor)
			: Name(InName)
			, BaseDir(InBaseDir)
			, Descriptor(InDescriptor)
		{
		}

		const FString& GetName() const override
		{
			return Name;
		}

		FString GetFriendlyName() const override
		{
			return Descriptor.FriendlyName.IsEmpty() ? Name : Descriptor.FriendlyName;
		}

		const FString& GetBaseDir() const override
		{
			return BaseDir;
		}

		FString GetContentDir() const override
		{
			return FPaths::Combine(BaseDir, FString(TEXT("Content")));
		}

		FString GetMountedAssetPath() const override
		{
			// A plug-in named Foo gets "/Foo/".
			return FString(TEXT("/")) + Name + FString(TEXT("/"));
		}

		bool IsEnabled() const override
		{
			return Descriptor.bEnabledByDefault;
		}

		bool CanContainContent() const override
		{
			return Descriptor.bCanContainContent;
		}

		const FPluginDescriptor& GetDescriptor() const override
		{
			return Descriptor;
		}

	private:
		FString Name;
		FString BaseDir;
		FPluginDescriptor Descriptor;
	};

	class FPluginManager final : public IPluginManager
	{
	public:
		bool RegisterPlugin(const FString& Name, const FString& BaseDir, const FPluginDescriptor& Descriptor) override
		{
			if (Name.IsEmpty())
			{
				UE_LOG(LogPluginManager, Error, TEXT("A plug-in needs a name; registration refused"));
				return false;
			}
			std::scoped_lock Lock(Mutex);
			// The check and the insertion share one lock; otherwise two threads could both find
			// the name free. FindPlugin cannot be used here, as it would lock the same
			// non-recursive mutex again.
			if (FindPluginLocked(Name))
			{
				UE_LOG(LogPluginManager, Error, TEXT("Plug-in \"%s\" is registered twice; the second registration is ignored"), *Name);
				return false;
			}
			Plugins.push_back(MakeShared<FPlugin>(Name, BaseDir, Descriptor));
			return true;
		}

		TSharedPtr<IPlugin> FindPlugin(const FString& Name) override
		{
			std::scoped_lock Lock(Mutex);
			return FindPluginLocked(Name);
		}

		TArray<TSharedRef<IPlugin>> GetEnabledPlugins() override
		{
			std::scoped_lock Lock(Mutex);
			// The references are copied in registration order, so the caller can walk the result
			// after the lock is gone.
			TArray<TSharedRef<IPlugin>> Result;
			for (const TSharedRef<FPlugin>& Plugin : Plugins)
			{
				if (Plugin->IsEnabled())
				{
					Result.Add(Plugin);
				}
			}
			return Result;
		}

		TArray<TSharedRef<IPlugin>> GetDiscoveredPlugins() override
		{
			std::scoped_lock Lock(Mutex);
			TArray<TSharedRef<IPlugin>> Result;
			for (const TSharedRef<FPlugin>& Plugin : Plugins)
			{
				Result.Add(Plugin);
			}
			return Result;
		}

		bool LoadModulesForEnabledPlugins(const ELoadingPhase::Type LoadingPhase) override
		{
			if (LoadingPhase < 0 || LoadingPhase >= ELoadingPhase::Max)
			{
				UE_LOG(LogPluginManager, Error, TEXT("LoadModulesForEnabledPlugins: %d is not a loading phase"), int32(LoadingPhase));
				return false;
			}
			bool bSuccess = true;
			// The list is a copy and the mutex is already released, so a module may register or
			// look up plug-ins while it loads. A plug-in registered during the loop is not part of
			// this pass.
			for (const TSharedRef<IPlugin>& Plugin : GetEnabledPlugins())
			{
				for (const FModuleDescriptor& Module : Plugin->GetDescriptor().Modules)
				{
					if (Module.LoadingPhase != LoadingPhase || !Module.IsLoadedInCurrentConfiguration())
					{
						continue;
					}
					if (!FModuleManager::Get().LoadModule(Module.Name))
					{
						UE_LOG(LogPluginManager, Error, TEXT("Plug-in \"%s\": module \"%s\" failed to load"), *Plugin->GetName(), *Module.Name.ToString());
						// A failure does not end the loop: the remaining modules still load, and
						// the caller learns of it from the result.
						bSuccess = false;
					}
				}
			}
			// Set before the broadcast so that a listener asking for the last completed phase gets
			// this one. A phase with failed modules counts as completed too.
			LastCompletedPhase = LoadingPhase;
			LoadingPhaseCompleteEvent.Broadcast(LoadingPhase, bSuccess);
			return bSuccess;
		}

		ELoadingPhase::Type GetLastCompletedLoadingPhase() const override
		{
			return LastCompletedPhase;
		}

		FLoadingModulesForPhaseEvent& OnLoadingPhaseComplete() override
		{
			return LoadingPhaseCompleteEvent;
		}

	private:
		// The caller must hold Mutex. Case is ignored, so "Foo" and "foo" are the same plug-in and
		// the second cannot be registered.
		TSharedPtr<IPlugin> FindPluginLocked(const FString& Name)
		{
			for (const TSharedRef<FPlugin>& Plugin : Plugins)
			{
				if (Plugin->GetName().Equals(Name, ESearchCase::IgnoreCase))
				{
					return Plugin;
				}
			}
			return nullptr;
		}

		std::mutex Mutex;
		std::vector<TSharedRef<FPlugin>> Plugins;
		ELoadingPhase::Type LastCompletedPhase = ELoadingPhase::None;
		FLoadingModulesForPhaseEvent LoadingPhaseCompleteEvent;
	};
}

const TCHAR* ELoadingPhase::ToString(const ELoadingPhase::Type Value)
{
	return Value >= 0 && Value < ELoadingPhase::Max ? LoadingPhaseNames[Value] : TEXT("Unknown");
}

ELoadingPhase::Type ELoadingPhase::FromString(const TCHAR* Text)
{
	if (Text)
	{
		const FString Name(Text);
		for (int32 Index = 0; Index < ELoadingPhase::Max; ++Index)
		{
			if (Name.Equals(LoadingPhaseNames[Index], ESearchCase::IgnoreCase))
			{
				return ELoadingPhase::Type(Index);
			}
		}
	}
	// Max stands for null or unmatched text; LoadModulesForEnabledPlugins refuses it as a phase.
	return ELoadingPhase::Max;
}

bool FModuleDescriptor::IsLoadedInCurrentConfiguration() const
{
	// The listed host types are not loaded here. Any other type, including one added to the enum
	// later, falls to the default and is loaded.
	switch (Type)
	{
	case EHostType::Developer:
	case EHostType::DeveloperTool:
	case EHostType::Editor:
	case EHostType::EditorNoCommandlet:
	case EHostType::EditorAndProgram:
	case EHostType::UncookedOnly:
	case EHostType::ClientOnly:
	case EHostType::ClientOnlyNoCommandlet:
		return false;
	default:
		return true;
	}
}

IPluginManager& IPluginManager::Get()
{
	// Allocated once and not deleted, so the manager is still there for code that runs during
	// static destruction.
	static FPluginManager* Manager = new FPluginManager();
	return *Manager;
}
