#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "NavigationSystemBase.generated.h"

class UWorld;

// A world's navigation system. Headless worlds have none unless one is set: code that builds
// navigation data asks for the world's system and must cope with its absence.
UCLASS(Abstract)
class UNavigationSystemBase : public UObject
{
	GENERATED_BODY()
};

UCLASS()
class UNavigationSystemV1 : public UNavigationSystemBase
{
	GENERATED_BODY()

public:
	// Navigation is built only around navigation invokers, not over the whole navigable bounds.
	bool bGenerateNavigationOnlyAroundNavigationInvokers = false;
};

namespace FNavigationSystem
{
	// The world's navigation system, null when it has none (the headless default).
	UNavigationSystemBase* GetCurrent(const UWorld* World);
	template <typename T>
	T* GetCurrent(const UWorld* World)
	{
		UNavigationSystemBase* System = GetCurrent(World);
		return System && System->IsA(T::StaticClass()) ? static_cast<T*>(System) : nullptr;
	}
	// Stand-in only: gives the world a navigation system (null removes it). The world does not own it.
	void SetCurrent(const UWorld* World, UNavigationSystemBase* System);
}
