#include "AI/NavigationSystemBase.h"

#include "Engine/World.h"
#include "UObject/WeakObjectPtr.h"

#include <map>

namespace
{
	// Weak both ways: a destroyed world or system simply answers no system.
	std::map<const UWorld*, TWeakObjectPtr<UNavigationSystemBase>>& GetSystems()
	{
		static std::map<const UWorld*, TWeakObjectPtr<UNavigationSystemBase>> Systems;
		return Systems;
	}
}

UNavigationSystemBase* FNavigationSystem::GetCurrent(const UWorld* World)
{
	const auto It = GetSystems().find(World);
	return It == GetSystems().end() ? nullptr : It->second.Get();
}

void FNavigationSystem::SetCurrent(const UWorld* World, UNavigationSystemBase* System)
{
	if (System)
	{
		GetSystems()[World] = System;
	}
	else
	{
		GetSystems().erase(World);
	}
}
