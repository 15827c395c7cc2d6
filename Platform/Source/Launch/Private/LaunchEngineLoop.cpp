#include "LaunchEngineLoop.h"

#include "Async/Fundamental/Scheduler.h"
#include "Async/TaskGraphInterfaces.h"
#include "Containers/StringConv.h"
#include "Containers/Ticker.h"
#include "Containers/UnrealString.h"
#include "CoreGlobals.h"
#include "HAL/PlatformTLS.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/CString.h"
#include "Misc/CommandLine.h"
#include "Misc/CommandLineSwitches.h"
#include "Misc/ConfigCacheIni.h"
#include "HAL/IConsoleManager.h"
#include "Misc/CoreDelegates.h"
#include "Misc/DelayedAutoRegister.h"
#include "Misc/TimedWaits.h"
#include "Modules/ModuleManager.h"
#include "RenderingThread.h"
#include "Engine/EngineLoopHooks.h"
#include "UObject/UObjectGlobals.h"

#include <cstdio>

// The target that builds the launcher names the program and the game module it loads after the
// plug-ins (kavri_add_launcher in this folder's CMakeLists.txt).
#if !defined(LAUNCH_PROGRAM_NAME) || !defined(LAUNCH_GAME_MODULE)
#error "LAUNCH_PROGRAM_NAME and LAUNCH_GAME_MODULE come from the target that builds the launcher"
#endif

namespace
{
	void Print(const FString& Line)
	{
		std::printf("%s: %s\n", LAUNCH_PROGRAM_NAME, TCHAR_TO_UTF8(*Line));
		std::fflush(stdout);
	}

	constexpr int32 MaxFrames = 999999999;
	constexpr double MaxFps = 10000.0;

	// The launcher's own switches; the linked modules register theirs beside the code that reads them.
	FAutoCommandLineSwitch GFramesSwitch(TEXT("-frames=<N>"), TEXT("frames to run, 0 to 999999999 (default 1)"), [](const FString& Value)
	{
		int32 Frames = -1;
		if (!LexTryParseString(Frames, *Value) || Frames < 0 || Frames > MaxFrames)
		{
			return FString::Printf(TEXT("-frames= needs a whole number of frames from 0 to %d, not \"%s\""), MaxFrames, *Value);
		}
		return FString();
	});
	FAutoCommandLineSwitch GFpsSwitch(TEXT("-fps=<rate>"), TEXT("fixed frame rate, above 0 and at most 10000 (default 30)"), [](const FString& Value)
	{
		double Fps = 0.0;
		if (!LexTryParseString(Fps, *Value) || !(Fps > 0.0 && Fps <= MaxFps))
		{
			return FString::Printf(TEXT("-fps= needs a frame rate above 0 and at most 10000, not \"%s\""), *Value);
		}
		return FString();
	});

	// The value of "-Name=value" among arguments already checked, which hold each switch at most once.
	bool FindArgument(int32 ArgC, char** ArgV, const TCHAR* Name, FString& OutValue)
	{
		const FString Prefix = FString(TEXT("-")) + Name + TEXT("=");
		for (int32 Index = 1; Index < ArgC; ++Index)
		{
			const FString Argument(UTF8_TO_TCHAR(ArgV[Index]));
			if (Argument.StartsWith(Prefix, ESearchCase::IgnoreCase))
			{
				OutValue = Argument.Mid(Prefix.Len());
				return true;
			}
		}
		return false;
	}

	// The order in which the engine reaches the registration phases and the plug-in loading
	// phases. Plug-in code subscribes to the loading-phase event from a registration phase, so
	// each registration phase must come before the loading phases it waits for.
	enum class EBootStep
	{
		Registration,
		Loading,
	};

	struct FBootStep
	{
		EBootStep Kind;
		int32 Phase;
	};

	constexpr FBootStep BootSteps[] = {
		{EBootStep::Registration, int32(EDelayedRegisterRunPhase::StartOfEnginePreInit)},
		{EBootStep::Registration, int32(EDelayedRegisterRunPhase::FileSystemReady)},
		{EBootStep::Loading, ELoadingPhase::EarliestPossible},
		{EBootStep::Registration, int32(EDelayedRegisterRunPhase::EarliestPossiblePluginsLoaded)},
		{EBootStep::Registration, int32(EDelayedRegisterRunPhase::TaskGraphSystemReady)},
		{EBootStep::Registration, int32(EDelayedRegisterRunPhase::StatSystemReady)},
		{EBootStep::Registration, int32(EDelayedRegisterRunPhase::IniSystemReady)},
		{EBootStep::Loading, ELoadingPhase::PostConfigInit},
		{EBootStep::Loading, ELoadingPhase::PostSplashScreen},
		{EBootStep::Loading, ELoadingPhase::PreEarlyLoadingScreen},
		{EBootStep::Registration, int32(EDelayedRegisterRunPhase::ShaderTypesReady)},
		{EBootStep::Loading, ELoadingPhase::PreLoadingScreen},
		{EBootStep::Registration, int32(EDelayedRegisterRunPhase::PreObjectSystemReady)},
		{EBootStep::Registration, int32(EDelayedRegisterRunPhase::ObjectSystemReady)},
		{EBootStep::Registration, int32(EDelayedRegisterRunPhase::DeviceProfileManagerReady)},
		{EBootStep::Loading, ELoadingPhase::PreDefault},
		{EBootStep::Loading, ELoadingPhase::Default},
		{EBootStep::Loading, ELoadingPhase::PostDefault},
		{EBootStep::Loading, ELoadingPhase::PostEngineInit},
		{EBootStep::Registration, int32(EDelayedRegisterRunPhase::EndOfEngineInit)},
	};
}

bool FEngineLoop::IsHelpRequested(int32 ArgC, char** ArgV)
{
	for (int32 Index = 1; Index < ArgC; ++Index)
	{
		// Switches ignore case elsewhere on the command line, so "-Help" asks for help too.
		if (FCStringAnsi::Stricmp(ArgV[Index], "-help") == 0 || FCStringAnsi::Stricmp(ArgV[Index], "--help") == 0)
		{
			return true;
		}
	}
	return false;
}

void FEngineLoop::PrintHelp()
{
	std::printf("Usage: %s [switches]\n", LAUNCH_PROGRAM_NAME);
	std::printf("\n");
	std::printf("Boots the engine headless, opens the game world, runs a number of fixed-step frames and shuts down,\n");
	std::printf("printing each step. Switches ignore case.\n");
	std::printf("\n");
	// The program's own switches, then those of the linked modules, module by module.
	const auto PrintLine = [](const FString& Usage, const FString& Help)
	{
		FString Line = TEXT("  ") + Usage;
		do
		{
			Line += TEXT(" ");
		}
		while (Line.Len() < 22);
		std::printf("%s%s\n", TCHAR_TO_UTF8(*Line), TCHAR_TO_UTF8(*Help));
	};
	for (const FCommandLineSwitch& Switch : FCommandLineSwitches::GetAll())
	{
		PrintLine(Switch.Usage, Switch.Help);
	}
	PrintLine(TEXT("-help, --help"), TEXT("print this text and exit"));
	std::fflush(stdout);
}

bool FEngineLoop::CheckCommandLine(int32 ArgC, char** ArgV)
{
	const FString Error = FCommandLineSwitches::CheckArguments(ArgC, ArgV);
	if (Error.IsEmpty())
	{
		return true;
	}
	Print(FString::Printf(TEXT("error: %s (%s -help lists the switches)"), *Error, TEXT(LAUNCH_PROGRAM_NAME)));
	return false;
}

TArray<TFunction<void(float)>>& FEngineLoop::GetWorldTickHooks()
{
	static TArray<TFunction<void(float)>> Hooks;
	return Hooks;
}

bool FEngineLoop::PreInit(int32 ArgC, char** ArgV)
{
	GGameThreadId = FPlatformTLS::GetCurrentThreadId();
	GIsGameThreadIdInitialized = true;

	FCommandLine::BuildFromArgV(TEXT(""), ArgC, ArgV, TEXT(""));
	Print(FString::Printf(TEXT("starting (command line: \"%s\")"), FCommandLine::Get()));

	// CheckCommandLine has refused whatever these would not read.
	FString Value;
	if (FindArgument(ArgC, ArgV, TEXT("frames"), Value))
	{
		verify(LexTryParseString(NumFramesToRun, *Value));
	}
	if (FindArgument(ArgC, ArgV, TEXT("fps"), Value))
	{
		double Fps = 0.0;
		verify(LexTryParseString(Fps, *Value));
		FixedDeltaTime = float(1.0 / Fps);
	}

	FModuleManager::Get().OnModulesChanged().AddLambda([](FName ModuleName, EModuleChangeReason Reason) {
		if (Reason == EModuleChangeReason::ModuleLoaded)
		{
			Print(FString::Printf(TEXT("module %s started"), *ModuleName.ToString()));
		}
		else if (Reason == EModuleChangeReason::ModuleUnloaded)
		{
			Print(FString::Printf(TEXT("module %s shut down"), *ModuleName.ToString()));
		}
	});
	IPluginManager::Get().OnLoadingPhaseComplete().AddLambda([](ELoadingPhase::Type LoadingPhase, bool bSuccess) {
		Print(FString::Printf(TEXT("loading phase %s complete%s"), ELoadingPhase::ToString(LoadingPhase), bSuccess ? TEXT("") : TEXT(" (with errors)")));
	});
	for (const TSharedRef<IPlugin>& Plugin : IPluginManager::Get().GetDiscoveredPlugins())
	{
		Print(FString::Printf(TEXT("plug-in %s at %s with %d module(s)"), *Plugin->GetName(), *Plugin->GetBaseDir(), Plugin->GetDescriptor().Modules.Num()));
	}

	// The engine's own modules come first, in dependency order: every plug-in module depends on them.
	for (const TCHAR* EngineModule : {TEXT("Core"), TEXT("CoreUObject"), TEXT("RenderCore"), TEXT("Engine")})
	{
		if (!FModuleManager::Get().LoadModule(FName(EngineModule)))
		{
			Print(FString::Printf(TEXT("error: the %s module is not linked into this program"), EngineModule));
			return false;
		}
	}

	for (const FBootStep& Step : BootSteps)
	{
		if (Step.Kind == EBootStep::Registration)
		{
			if (EDelayedRegisterRunPhase(Step.Phase) == EDelayedRegisterRunPhase::IniSystemReady)
			{
				// The config system reads -ProjectDir= from the command line, so it comes after it.
				FConfigCacheIni::InitializeConfigSystem();
			}
			if (EDelayedRegisterRunPhase(Step.Phase) == EDelayedRegisterRunPhase::ObjectSystemReady)
			{
				// Compiled-in classes, structures and enumerations exist from here on.
				ProcessNewlyLoadedUObjects();
			}
			RunDelayedRegistrations(Step.Phase);
		}
		else
		{
			LoadModulesForPhase(Step.Phase);
		}
	}

	// The project's game module comes after every plug-in it builds on.
	if (!FModuleManager::Get().LoadModule(FName(TEXT(LAUNCH_GAME_MODULE))))
	{
		Print(FString::Printf(TEXT("error: the %s game module is not linked into this program"), TEXT(LAUNCH_GAME_MODULE)));
		return false;
	}

	StartRenderingThread();
	Print(TEXT("render thread started (nothing is rendered)"));

	if (!FEngineLoopHooks::Init())
	{
		Print(TEXT("error: the engine could not open its game world"));
		return false;
	}
	GetWorldTickHooks().Add([](float DeltaSeconds) { FEngineLoopHooks::Tick(DeltaSeconds); });
	Print(TEXT("game world opened"));

	FCoreDelegates::OnPostEngineInit.Broadcast();
	GIsRunning = true;
	Print(FString::Printf(TEXT("engine initialised; running %d frame(s) of %.4f s"), NumFramesToRun, FixedDeltaTime));
	return true;
}

void FEngineLoop::RunDelayedRegistrations(int32 Phase)
{
	const EDelayedRegisterRunPhase RunPhase = EDelayedRegisterRunPhase(Phase);
	if (RunPhase == EDelayedRegisterRunPhase::TaskGraphSystemReady)
	{
		LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
		Scheduler.StartWorkers();
		Print(FString::Printf(TEXT("task scheduler started with %u foreground and %u background workers"),
			Scheduler.GetNumForegroundWorkers(), Scheduler.GetNumBackgroundWorkers()));
	}
	FDelayedAutoRegisterHelper::RunCallbacks(RunPhase);
	Print(FString::Printf(TEXT("registration phase %s done"), FDelayedAutoRegisterHelper::GetPhaseName(RunPhase)));
}

void FEngineLoop::LoadModulesForPhase(int32 LoadingPhase)
{
	IPluginManager::Get().LoadModulesForEnabledPlugins(ELoadingPhase::Type(LoadingPhase));
}

void FEngineLoop::Tick()
{
	FCoreDelegates::OnBeginFrame.Broadcast();
	EnqueueBeginFrameRenderThread();

	FTSTicker::GetCoreTicker().Tick(FixedDeltaTime);
	FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
	IConsoleManager::Get().CallAllConsoleVariableSinks();
	for (const TFunction<void(float)>& Hook : GetWorldTickHooks())
	{
		Hook(FixedDeltaTime);
	}

	EnqueueEndFrameRenderThread();
	// Without it a render thread slower than the game thread lets its queue grow with every frame.
	// Nothing is drawn, so a frame ends once the render thread has run it too: what the next frame
	// reads back from render work (a solver's events, an upload's completion) is then the same on
	// every run, not whatever the render thread had reached.
	FrameEndSync.Sync(false);
	FCoreDelegates::OnEndFrame.Broadcast();
	++GFrameCounter;
}

void FEngineLoop::Exit()
{
	Print(FString::Printf(TEXT("ran %llu frame(s); shutting down"), static_cast<unsigned long long>(GFrameCounter)));
	GIsRunning = false;
	RequestEngineExit(TEXT("main loop finished"));

	FCoreDelegates::OnPreExit.Broadcast();
	FCoreDelegates::OnEnginePreExit.Broadcast();
	// Work queued for the game thread during the last frame or by the exit events still runs.
	FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
	FCoreDelegates::OnExit.Broadcast();

	FEngineLoopHooks::Exit();
	Print(TEXT("game world closed"));

	FlushRenderingCommands();
	StopRenderingThread();
	Print(TEXT("render thread stopped"));

	Print(FString::Printf(TEXT("pre-unloading and shutting down %d module(s) in reverse load order"), FModuleManager::Get().GetLoadedModuleNames().Num()));
	FModuleManager::Get().UnloadModulesAtShutdown();

	LowLevelTasks::FScheduler::Get().StopWorkers();
	Print(TEXT("task scheduler stopped"));
	// Counted up to here: the exit events' own waits (a state let finish, passes left) count too.
	Print(FString::Printf(TEXT("%d wait(s) ended by timeout"), FTimedWaits::GetNumTimeouts()));
	Print(TEXT("shut down"));
}
