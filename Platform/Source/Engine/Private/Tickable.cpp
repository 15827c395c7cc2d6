/*
 * Keeps a process-wide list of tickable objects and ticks those belonging to a given world.
 * Construction adds an object and destruction removes it, both under the registry's mutex.
 * TickObjects walks a copy of the list and checks each entry against the live one before touching
 * it.
 */
#include "Tickable.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
	struct FTickableRegistry
	{
		std::recursive_mutex Mutex;
		std::vector<FTickableGameObject*> Objects;
	};

	FTickableRegistry& GetRegistry()
	{
		// Built on first use, so tickables constructed during static initialisation can already
		// register.
		static FTickableRegistry Registry;
		return Registry;
	}
}

FTickableGameObject::FTickableGameObject()
{
	FTickableRegistry& Registry = GetRegistry();
	std::scoped_lock Lock(Registry.Mutex);
	Registry.Objects.push_back(this);
}

FTickableGameObject::~FTickableGameObject()
{
	FTickableRegistry& Registry = GetRegistry();
	std::scoped_lock Lock(Registry.Mutex);
	Registry.Objects.erase(std::remove(Registry.Objects.begin(), Registry.Objects.end(), this), Registry.Objects.end());
}

void FTickableGameObject::TickObjects(UWorld* World, int32 TickType, bool bIsPaused, float DeltaSeconds)
{
	FTickableRegistry& Registry = GetRegistry();
	std::vector<FTickableGameObject*> Snapshot;
	{
		std::scoped_lock Lock(Registry.Mutex);
		// Ticks may add or remove tickables, which would invalidate iterators into the live
		// vector.
		Snapshot = Registry.Objects;
	}
	for (FTickableGameObject* Object : Snapshot)
	{
		// Objects made or destroyed by an earlier tick this frame are not ticked.
		{
			std::scoped_lock Lock(Registry.Mutex);
			if (std::find(Registry.Objects.begin(), Registry.Objects.end(), Object) == Registry.Objects.end())
			{
				continue;
			}
		}
		const ETickableTickType TickableType = Object->GetTickableTickType();
		if (TickableType == ETickableTickType::Never || Object->GetTickableGameObjectWorld() != World)
		{
			continue;
		}
		// IsTickable is consulted for Conditional objects only; the pause test below applies to
		// the others too.
		if (TickableType == ETickableTickType::Conditional && !Object->IsTickable())
		{
			continue;
		}
		if (bIsPaused && !Object->IsTickableWhenPaused())
		{
			continue;
		}
		Object->Tick(DeltaSeconds);
	}
}
