/*
 * Keeps the modules linked into the program and creates, starts, stops and destroys them by name.
 * Registration stores only a factory; LoadModule runs it on first request and gives the module a
 * load order, which shut-down follows in reverse. One mutex guards the list and stays held while
 * modules start and stop, so it must allow the same thread to lock it again. Change events are
 * sent after each method has released its own lock.
 */
#include "Modules/ModuleManager.h"

#include "Logging/LogMacros.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogModuleManager, Log, All);

FModuleManager& FModuleManager::Get()
{
	// Created on first use: modules register from static initialisers of any translation unit.
	static FModuleManager* Manager = new FModuleManager();
	return *Manager;
}

// The caller must hold Mutex. Entries are held by unique_ptr and are not removed on unload, so the
// pointer stays valid when the list grows.
FModuleManager::FModuleInfo* FModuleManager::FindModule(const FName InModuleName)
{
	for (const std::unique_ptr<FModuleInfo>& Info : Modules)
	{
		if (Info->Name == InModuleName)
		{
			return Info.get();
		}
	}
	return nullptr;
}

const FModuleManager::FModuleInfo* FModuleManager::FindModule(const FName InModuleName) const
{
	return const_cast<FModuleManager*>(this)->FindModule(InModuleName);
}

void FModuleManager::RegisterStaticallyLinkedModule(const FName InModuleName, FInitializeStaticallyLinkedModule InInitializer)
{
	std::scoped_lock Lock(Mutex);
	if (InModuleName.IsNone() || !InInitializer)
	{
		UE_LOG(LogModuleManager, Error, TEXT("A module needs a name and a factory; registration refused"));
		return;
	}
	if (FindModule(InModuleName))
	{
		UE_LOG(LogModuleManager, Error, TEXT("Module \"%s\" is registered twice; the second registration is ignored"), *InModuleName.ToString());
		return;
	}
	std::unique_ptr<FModuleInfo> Info = std::make_unique<FModuleInfo>();
	Info->Name = InModuleName;
	Info->Initializer = MoveTemp(InInitializer);
	Modules.push_back(MoveTemp(Info));
}

IModuleInterface* FModuleManager::LoadModule(const FName InModuleName)
{
	{
		std::scoped_lock Lock(Mutex);
		FModuleInfo* Info = FindModule(InModuleName);
		if (!Info)
		{
			UE_LOG(LogModuleManager, Error, TEXT("No module named \"%s\" is linked into this program"), *InModuleName.ToString());
			return nullptr;
		}
		// Already loaded: no second start-up and no event. A module still inside StartupModule is
		// returned here too, which ends circular loads.
		if (Info->Module)
		{
			return Info->Module.get();
		}
		IModuleInterface* Module = Info->Initializer();
		// The entry stays registered without a module, so a later call tries the factory again.
		if (!Module)
		{
			UE_LOG(LogModuleManager, Error, TEXT("The factory of module \"%s\" made no module"), *InModuleName.ToString());
			return nullptr;
		}
		// Registered before start-up, so that a module that loads others while starting sees itself loaded.
		Info->Module.reset(Module);
		// Numbered before start-up: if A loads B while starting, A gets 0 and B gets 1, so at
		// shut-down B stops before A, which uses it.
		Info->LoadOrder = NextLoadOrder++;
		Module->StartupModule();
		Module->PostLoadCallback();
	}
	ModulesChangedEvent.Broadcast(InModuleName, EModuleChangeReason::ModuleLoaded);
	// Looked up again, since a listener may have unloaded the module during the broadcast; the
	// result can then be null.
	return GetModule(InModuleName);
}

IModuleInterface& FModuleManager::LoadModuleChecked(const FName InModuleName)
{
	IModuleInterface* Module = LoadModule(InModuleName);
	checkf(Module, TEXT("Module \"%s\" could not be loaded"), *InModuleName.ToString());
	return *Module;
}

IModuleInterface* FModuleManager::GetModule(const FName InModuleName)
{
	std::scoped_lock Lock(Mutex);
	FModuleInfo* Info = FindModule(InModuleName);
	return Info ? Info->Module.get() : nullptr;
}

bool FModuleManager::IsModuleLoaded(const FName InModuleName) const
{
	std::scoped_lock Lock(Mutex);
	const FModuleInfo* Info = FindModule(InModuleName);
	return Info && Info->Module;
}

bool FModuleManager::ModuleExists(const TCHAR* ModuleName) const
{
	std::scoped_lock Lock(Mutex);
	// True for a registered module whether or not it is loaded; IsModuleLoaded tells the two
	// apart.
	return ModuleName && FindModule(FName(ModuleName)) != nullptr;
}

bool FModuleManager::UnloadModule(const FName InModuleName, bool bIsShutdown)
{
	std::unique_ptr<IModuleInterface> Module;
	{
		std::scoped_lock Lock(Mutex);
		FModuleInfo* Info = FindModule(InModuleName);
		if (!Info || !Info->Module)
		{
			return false;
		}
		// During shut-down the module is not asked, because it has to go in any case.
		if (!bIsShutdown && !Info->Module->SupportsDynamicReloading())
		{
			UE_LOG(LogModuleManager, Warning, TEXT("Module \"%s\" does not support unloading before shut-down"), *InModuleName.ToString());
			return false;
		}
		Info->Module->PreUnloadCallback();
		Info->Module->ShutdownModule();
		// Moved out so that the destructor runs after the lock is released, when the manager
		// already reports the module as not loaded. The entry and its factory remain, so it can be
		// loaded again.
		Module = MoveTemp(Info->Module);
		Info->LoadOrder = -1;
	}
	Module.reset();
	ModulesChangedEvent.Broadcast(InModuleName, EModuleChangeReason::ModuleUnloaded);
	return true;
}

// The caller must hold Mutex. Load orders 0, 1, 2 come back as 2, 1, 0.
std::vector<FModuleManager::FModuleInfo*> FModuleManager::GetLoadedInReverseOrder()
{
	std::vector<FModuleInfo*> Loaded;
	for (const std::unique_ptr<FModuleInfo>& Info : Modules)
	{
		if (Info->Module)
		{
			Loaded.push_back(Info.get());
		}
	}
	std::sort(Loaded.begin(), Loaded.end(), [](const FModuleInfo* A, const FModuleInfo* B) { return A->LoadOrder > B->LoadOrder; });
	return Loaded;
}

void FModuleManager::UnloadModulesAtShutdown()
{
	std::vector<FName> Unloaded;
	{
		std::scoped_lock Lock(Mutex);
		const std::vector<FModuleInfo*> Loaded = GetLoadedInReverseOrder();
		// Every module is told before any goes away, so pre-unload work may still use the others.
		for (FModuleInfo* Info : Loaded)
		{
			Info->Module->PreUnloadCallback();
		}
		// A pass of its own, so that no module object is destroyed while another is still shutting
		// down.
		for (FModuleInfo* Info : Loaded)
		{
			Info->Module->ShutdownModule();
		}
		for (FModuleInfo* Info : Loaded)
		{
			Info->Module.reset();
			Info->LoadOrder = -1;
			// Names are collected for the events below, which are sent once every module is gone
			// and the lock is released.
			Unloaded.push_back(Info->Name);
		}
	}
	for (const FName& Name : Unloaded)
	{
		ModulesChangedEvent.Broadcast(Name, EModuleChangeReason::ModuleUnloaded);
	}
}

TArray<FName> FModuleManager::GetLoadedModuleNames() const
{
	std::scoped_lock Lock(Mutex);
	std::vector<FModuleInfo*> Loaded = const_cast<FModuleManager*>(this)->GetLoadedInReverseOrder();
	TArray<FName> Names;
	// Walking the reversed list backwards gives the names in load order.
	for (auto It = Loaded.rbegin(); It != Loaded.rend(); ++It)
	{
		Names.Add((*It)->Name);
	}
	return Names;
}

int32 FModuleManager::GetModuleCount() const
{
	std::scoped_lock Lock(Mutex);
	// Counts registered modules, loaded or not.
	return int32(Modules.size());
}
