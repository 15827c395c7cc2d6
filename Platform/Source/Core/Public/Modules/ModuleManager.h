#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Delegates/Delegate.h"
#include "Misc/AssertionMacros.h"
#include "Modules/ModuleInterface.h"
#include "Templates/Function.h"
#include "UObject/NameTypes.h"

#include <memory>
#include <mutex>
#include <vector>

enum class EModuleChangeReason
{
	ModuleLoaded,
	ModuleUnloaded,
	PluginDirectoryChanged,
};

DECLARE_MULTICAST_DELEGATE_TwoParams(FModulesChangedEvent, FName, EModuleChangeReason);

using FInitializeStaticallyLinkedModule = TFunction<IModuleInterface*()>;

// Creates, starts and shuts down the modules linked into the process. Every module registers a
// factory at static initialisation (IMPLEMENT_MODULE); loading creates the module object once and
// starts it. Game-thread only, except the registration itself.
class FModuleManager
{
public:
	static FModuleManager& Get();

	// Records the factory of a module linked into the process; a second registration of a name is refused.
	void RegisterStaticallyLinkedModule(const FName InModuleName, FInitializeStaticallyLinkedModule InInitializer);

	// The loaded module, loading and starting it first; null (with an error) when no such module is linked.
	IModuleInterface* LoadModule(const FName InModuleName);

	// LoadModule for a module that must exist: a missing one is a fatal error.
	IModuleInterface& LoadModuleChecked(const FName InModuleName);

	template <typename TModuleInterface>
	static TModuleInterface& LoadModuleChecked(const FName InModuleName)
	{
		return static_cast<TModuleInterface&>(Get().LoadModuleChecked(InModuleName));
	}

	template <typename TModuleInterface>
	static TModuleInterface* LoadModulePtr(const FName InModuleName)
	{
		return static_cast<TModuleInterface*>(Get().LoadModule(InModuleName));
	}

	// The module if it is loaded, else null; never loads.
	IModuleInterface* GetModule(const FName InModuleName);

	template <typename TModuleInterface>
	static TModuleInterface& GetModuleChecked(const FName InModuleName)
	{
		IModuleInterface* Module = Get().GetModule(InModuleName);
		checkf(Module, TEXT("Module \"%s\" is not loaded"), *InModuleName.ToString());
		return static_cast<TModuleInterface&>(*Module);
	}

	template <typename TModuleInterface>
	static TModuleInterface* GetModulePtr(const FName InModuleName)
	{
		return static_cast<TModuleInterface*>(Get().GetModule(InModuleName));
	}

	bool IsModuleLoaded(const FName InModuleName) const;

	// Whether a module of that name is linked into the process (loaded or not).
	bool ModuleExists(const TCHAR* ModuleName) const;

	// Pre-unloads, shuts down and deletes one module. False when it is not loaded, or when it does
	// not support dynamic reloading and this is not the shut-down.
	bool UnloadModule(const FName InModuleName, bool bIsShutdown = false);

	// Pre-unloads every loaded module, then shuts every one down, both in reverse load order.
	void UnloadModulesAtShutdown();

	// Loaded modules, in load order.
	TArray<FName> GetLoadedModuleNames() const;

	int32 GetModuleCount() const;

	FModulesChangedEvent& OnModulesChanged()
	{
		return ModulesChangedEvent;
	}

private:
	FModuleManager() = default;

	struct FModuleInfo
	{
		FName Name;
		FInitializeStaticallyLinkedModule Initializer;
		std::unique_ptr<IModuleInterface> Module;
		// Position in the load order; the last loaded unloads first.
		int64 LoadOrder = -1;
	};

	FModuleInfo* FindModule(const FName InModuleName);
	const FModuleInfo* FindModule(const FName InModuleName) const;
	std::vector<FModuleInfo*> GetLoadedInReverseOrder();

	mutable std::recursive_mutex Mutex;
	std::vector<std::unique_ptr<FModuleInfo>> Modules;
	int64 NextLoadOrder = 0;
	FModulesChangedEvent ModulesChangedEvent;
};

// Registers a module's factory with the module manager at static initialisation.
template <typename ModuleClass>
class FStaticallyLinkedModuleRegistrant
{
public:
	explicit FStaticallyLinkedModuleRegistrant(const TCHAR* InModuleName)
	{
		FModuleManager::Get().RegisterStaticallyLinkedModule(FName(InModuleName), []() -> IModuleInterface* { return new ModuleClass(); });
	}
};

#define IMPLEMENT_MODULE(ModuleImplClass, ModuleName) \
	static FStaticallyLinkedModuleRegistrant<ModuleImplClass> ModuleRegistrant##ModuleName(TEXT(#ModuleName));

#define IMPLEMENT_GAME_MODULE(ModuleImplClass, ModuleName) IMPLEMENT_MODULE(ModuleImplClass, ModuleName)

#define IMPLEMENT_PRIMARY_GAME_MODULE(ModuleImplClass, ModuleName, GameName) IMPLEMENT_MODULE(ModuleImplClass, ModuleName)
