#pragma once

#include "CoreTypes.h"
#include "Templates/Function.h"

// Moments of the start-up at which registrations made at static initialisation run, in order.
enum class EDelayedRegisterRunPhase : uint8
{
	StartOfEnginePreInit,
	FileSystemReady,
	TaskGraphSystemReady,
	StatSystemReady,
	IniSystemReady,
	EarliestPossiblePluginsLoaded,
	ShaderTypesReady,
	PreObjectSystemReady,
	ObjectSystemReady,
	DeviceProfileManagerReady,
	EndOfEngineInit,
	NumPhases,
};

// Defers a registration made at static initialisation until the start-up reaches a phase. A
// registration for a phase that has already run runs at once.
struct FDelayedAutoRegisterHelper
{
	FDelayedAutoRegisterHelper(EDelayedRegisterRunPhase RunPhase, TFunction<void()> RegistrationFunction, bool bRerunOnLiveCodingReload = false);

	// Runs, in registration order, the registrations of the phase; the start-up calls it once per phase.
	static void RunCallbacks(EDelayedRegisterRunPhase RunPhase);

	static bool HasPhaseRun(EDelayedRegisterRunPhase RunPhase);

	static const TCHAR* GetPhaseName(EDelayedRegisterRunPhase RunPhase);
};
