/*
 * Holds functions registered for a startup phase until that phase is run, then calls them in the
 * order they were registered. The constructor queues a function in Pending, or calls it at once
 * when its phase has already run, while RunCallbacks marks the phase and takes its queue. Both
 * look at the flag and the queue under one mutex, but the functions themselves run on the calling
 * thread with the mutex released.
 */
#include "Misc/DelayedAutoRegister.h"

#include "Logging/LogMacros.h"

#include <mutex>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogDelayedRegister, Log, All);

namespace
{
	struct FDelayedRegistrations
	{
		std::recursive_mutex Mutex;
		std::vector<TFunction<void()>> Pending[int32(EDelayedRegisterRunPhase::NumPhases)];
		bool bPhaseRun[int32(EDelayedRegisterRunPhase::NumPhases)] = {};
	};

	// Created on first use: registrations come from static initialisers of any translation unit.
	FDelayedRegistrations& GetRegistrations()
	{
		// Allocated and not deleted, so it stays usable for code that runs while static objects
		// are being destroyed.
		static FDelayedRegistrations* Registrations = new FDelayedRegistrations();
		return *Registrations;
	}

	bool IsValidPhase(EDelayedRegisterRunPhase RunPhase)
	{
		return RunPhase < EDelayedRegisterRunPhase::NumPhases;
	}
}

FDelayedAutoRegisterHelper::FDelayedAutoRegisterHelper(EDelayedRegisterRunPhase RunPhase, TFunction<void()> RegistrationFunction, bool bRerunOnLiveCodingReload)
{
	if (!IsValidPhase(RunPhase) || !RegistrationFunction)
	{
		UE_LOG(LogDelayedRegister, Error, TEXT("Delayed registration refused: it needs a phase below NumPhases and a function"));
		return;
	}
	FDelayedRegistrations& Registrations = GetRegistrations();
	{
		std::scoped_lock Lock(Registrations.Mutex);
		if (!Registrations.bPhaseRun[int32(RunPhase)])
		{
			Registrations.Pending[int32(RunPhase)].push_back(MoveTemp(RegistrationFunction));
			return;
		}
	}
	RegistrationFunction();
}

void FDelayedAutoRegisterHelper::RunCallbacks(EDelayedRegisterRunPhase RunPhase)
{
	if (!IsValidPhase(RunPhase))
	{
		UE_LOG(LogDelayedRegister, Error, TEXT("RunCallbacks: %d is not a registration phase"), int32(RunPhase));
		return;
	}
	FDelayedRegistrations& Registrations = GetRegistrations();
	std::vector<TFunction<void()>> ToRun;
	{
		std::scoped_lock Lock(Registrations.Mutex);
		// Set under the same lock as the swap: an earlier registration is in ToRun, a later one
		// sees the flag and runs itself, so none is lost between the two. Calling again for the
		// same phase finds an empty queue.
		Registrations.bPhaseRun[int32(RunPhase)] = true;
		ToRun.swap(Registrations.Pending[int32(RunPhase)]);
	}
	// Outside the lock: a callback may register more (for this phase they then run at once).
	for (const TFunction<void()>& Function : ToRun)
	{
		Function();
	}
}

bool FDelayedAutoRegisterHelper::HasPhaseRun(EDelayedRegisterRunPhase RunPhase)
{
	if (!IsValidPhase(RunPhase))
	{
		return false;
	}
	FDelayedRegistrations& Registrations = GetRegistrations();
	std::scoped_lock Lock(Registrations.Mutex);
	return Registrations.bPhaseRun[int32(RunPhase)];
}

const TCHAR* FDelayedAutoRegisterHelper::GetPhaseName(EDelayedRegisterRunPhase RunPhase)
{
	// Indexed by the phase value, so the names must stay in the enum's order.
	static constexpr const TCHAR* Names[] = {
		TEXT("StartOfEnginePreInit"),
		TEXT("FileSystemReady"),
		TEXT("TaskGraphSystemReady"),
		TEXT("StatSystemReady"),
		TEXT("IniSystemReady"),
		TEXT("EarliestPossiblePluginsLoaded"),
		TEXT("ShaderTypesReady"),
		TEXT("PreObjectSystemReady"),
		TEXT("ObjectSystemReady"),
		TEXT("DeviceProfileManagerReady"),
		TEXT("EndOfEngineInit"),
	};
	return IsValidPhase(RunPhase) ? Names[int32(RunPhase)] : TEXT("Unknown");
}
