#pragma once

#include "CoreMinimal.h"

enum ELevelTick
{
	LEVELTICK_TimeOnly = 0,
	LEVELTICK_ViewportsOnly = 1,
	LEVELTICK_All = 2,
	LEVELTICK_PauseTick = 3,
};

// What kind of program a world runs in.
namespace EWorldType
{
	enum Type
	{
		None,
		Game,
		Editor,
		PIE,
		EditorPreview,
		GamePreview,
		GameRPC,
		Inactive,
	};
}

enum ENetMode
{
	NM_Standalone,
	NM_DedicatedServer,
	NM_ListenServer,
	NM_Client,
	NM_MAX,
};

enum ENetRole : int
{
	ROLE_None,
	ROLE_SimulatedProxy,
	ROLE_AutonomousProxy,
	ROLE_Authority,
	ROLE_MAX,
};

namespace EEndPlayReason
{
	enum Type
	{
		Destroyed,
		LevelTransition,
		EndPlayInEditor,
		RemovedFromWorld,
		Quit,
	};
}

// The phase of a frame a tick function asks to run in; the stand-in keeps it, worlds tick in
// spawn order.
enum ETickingGroup : uint8
{
	TG_PrePhysics,
	TG_StartPhysics,
	TG_DuringPhysics,
	TG_EndPhysics,
	TG_PostPhysics,
	TG_PostUpdateWork,
	TG_LastDemotable,
};

// Whether and how often an actor or component ticks.
struct FTickFunction
{
	ETickingGroup TickGroup = TG_PrePhysics;
	uint8 bCanEverTick : 1;
	uint8 bStartWithTickEnabled : 1;
	uint8 bTickEvenWhenPaused : 1;
	float TickInterval = 0.0f;

	FTickFunction()
		: bCanEverTick(false)
		, bStartWithTickEnabled(true)
		, bTickEvenWhenPaused(false)
	{
	}

	void SetTickFunctionEnable(bool bInEnabled) { bEnabled = bInEnabled ? 1 : 0; bEnabledSet = true; }
	bool IsTickFunctionEnabled() const { return bEnabledSet ? bEnabled != 0 : bStartWithTickEnabled; }

private:
	uint8 bEnabled = 1;
	bool bEnabledSet = false;
};

struct FActorTickFunction : public FTickFunction
{
};

struct FActorComponentTickFunction : public FTickFunction
{
};
