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
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/Paths.h"
#include "Misc/RunSummary.h"
#include "Misc/TimedWaits.h"
#include "HAL/PlatformTime.h"
#include "Modules/ModuleManager.h"
#include "RenderingThread.h"
#include "Engine/EngineLoopHooks.h"
#include "UObject/UObjectGlobals.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <sys/resource.h>

// The target that builds the launcher names the program and the game module it loads after the
// plug-ins (kavri_add_launcher in this folder's CMakeLists.txt).
#if !defined(LAUNCH_PROGRAM_NAME) || !defined(LAUNCH_GAME_MODULE)
#error "LAUNCH_PROGRAM_NAME and LAUNCH_GAME_MODULE come from the target that builds the launcher"
#endif
#ifndef LAUNCH_SOURCE_DIR
#error "LAUNCH_SOURCE_DIR, the tree the program is built from, comes from the target that builds the launcher"
#endif

namespace
{
	// Whole and in order beside the log's lines, also where standard output and error reach one file.
	void PrintTo(std::FILE* Stream, const FString& Line)
	{
		const std::string Text = std::string(LAUNCH_PROGRAM_NAME) + ": " + TCHAR_TO_UTF8(*Line);
		WriteConsoleLine(Stream, Text);
		std::fflush(Stream);
	}

	void Print(const FString& Line)
	{
		PrintTo(stdout, Line);
	}

	// Errors go to standard error, like the log's, so that standard output holds what the run did.
	void PrintError(const FString& Line)
	{
		PrintTo(stderr, TEXT("error: ") + Line);
	}

	// The packages the engine and the plug-ins load by name, as the source tree holds them: its
	// content folders and, in each, the package files under it (relative to the tree's root).
	struct FContentFolder
	{
		const TCHAR* Folder;
		const TCHAR* Package;
	};
	constexpr FContentFolder ContentPackages[] = {
#include "LaunchContent.inl"
	};

	constexpr int32 MaxFrames = 999999999;

	// The frame rates a run accepts, in frames per second: the scenes express their steps and
	// checks in game time, and are sound over this range.
	struct FFpsRange
	{
		double Min;
		double Max;
	};
	constexpr FFpsRange FpsRange{1.0, 1000.0};

	// The launcher's own switches; the linked modules register theirs beside the code that reads them.
	FAutoCommandLineSwitch GFramesSwitch(TEXT("-frames=<N>"), TEXT("frames to run, 0 to 999999999 (default 1)"), [](const FString& Value)
	{
		// Digits only: no sign, no blank, no exponent.
		bool bDigits = !Value.IsEmpty();
		for (const TCHAR Char : Value)
		{
			bDigits &= Char >= TEXT('0') && Char <= TEXT('9');
		}
		int32 Frames = -1;
		if (!bDigits || !LexTryParseString(Frames, *Value) || Frames < 0 || Frames > MaxFrames)
		{
			return FString::Printf(TEXT("-frames= needs a whole number of frames from 0 to %d, not %s"), MaxFrames, *FCommandLineSwitches::Quote(Value));
		}
		return FString();
	});
	FAutoCommandLineSwitch GFpsSwitch(TEXT("-fps=<rate>"), *FString::Printf(TEXT("fixed frame rate, %g to %g frames per second (default 30)"), FpsRange.Min, FpsRange.Max), [](const FString& Value)
	{
		// No blank, as for -frames: the number parser would skip it.
		bool bBlank = false;
		for (const TCHAR Char : Value)
		{
			bBlank |= FChar::IsWhitespace(Char);
		}
		double Fps = 0.0;
		if (bBlank || !LexTryParseString(Fps, *Value) || !(Fps >= FpsRange.Min && Fps <= FpsRange.Max))
		{
			return FString::Printf(TEXT("-fps= needs a frame rate from %g to %g frames per second, not %s"), FpsRange.Min, FpsRange.Max, *FCommandLineSwitches::Quote(Value));
		}
		return FString();
	});

	// "a 1, b" as {"a 1", "b"}: the engine's separator between commands is the comma. Empty
	// commands are kept (an empty value is one), for the check to refuse.
	TArray<FString> SplitCommands(const FString& Value)
	{
		TArray<FString> Commands;
		Value.ParseIntoArray(Commands, TEXT(","), false);
		if (Commands.IsEmpty())
		{
			Commands.Add(FString());
		}
		for (FString& Command : Commands)
		{
			Command = Command.TrimStartAndEnd();
		}
		return Commands;
	}

	// Every console command and variable is registered when its module's code is loaded, before
	// anything starts: a command line naming none of them is refused then.
	FAutoCommandLineSwitch GExecCmdsSwitch(TEXT("-ExecCmds=<list>"), TEXT("console commands to run at start, separated by commas (-ExecCmds=\"name value, name\")"), [](const FString& Value)
	{
		for (const FString& Command : SplitCommands(Value))
		{
			FString Name = Command;
			int32 Blank = INDEX_NONE;
			for (int32 Index = 0; Index < Command.Len() && Blank == INDEX_NONE; ++Index)
			{
				Blank = FChar::IsWhitespace(Command[Index]) ? Index : INDEX_NONE;
			}
			if (Blank != INDEX_NONE)
			{
				Name = Command.Left(Blank);
			}
			if (Name.IsEmpty())
			{
				return FString::Printf(TEXT("-ExecCmds= needs console commands separated by commas, not %s"), *FCommandLineSwitches::Quote(Value));
			}
			IConsoleObject* Object = IConsoleManager::Get().FindConsoleObject(*Name, false);
			if (!Object)
			{
				return FString::Printf(TEXT("-ExecCmds=: %s is not a console command or variable"), *FCommandLineSwitches::Quote(Name));
			}
			const IConsoleVariable* Variable = Object->AsVariable();
			if (Variable && Variable->TestFlags(ECVF_ReadOnly) && Blank != INDEX_NONE)
			{
				return FString::Printf(TEXT("-ExecCmds=: the console variable %s is read-only"), *FCommandLineSwitches::Quote(Name));
			}
			// A value the variable's type cannot take, arguments the command refuses: the console
			// would only warn, and the run go on without it.
			const FString Why = IConsoleManager::Get().CheckUserConsoleInput(*Command);
			if (!Why.IsEmpty())
			{
				return FString::Printf(TEXT("-ExecCmds=: %s cannot run: %s"), *FCommandLineSwitches::Quote(Command), *Why);
			}
		}
		return FString();
	});

	// Counts the error-level lines the run logs and keeps the first, for the summary.
	class FErrorLineCount final : public FOutputDevice
	{
	public:
		void Serialize(const TCHAR* Message, const ELogVerbosity::Type Verbosity, const FName& Category) override
		{
			const ELogVerbosity::Type Level = ELogVerbosity::Type(Verbosity & ELogVerbosity::VerbosityMask);
			if (Level != ELogVerbosity::Error && Level != ELogVerbosity::Fatal)
			{
				return;
			}
			std::scoped_lock Lock(Mutex);
			if (Num++ == 0)
			{
				First = FormatLogLine(Message, Verbosity, Category);
			}
		}

		int32 GetNum() const
		{
			std::scoped_lock Lock(Mutex);
			return Num;
		}

		FString GetFirst() const
		{
			std::scoped_lock Lock(Mutex);
			return First;
		}

	private:
		mutable std::mutex Mutex;
		int32 Num = 0;
		FString First;
	};

	FErrorLineCount GErrorLines;

	// The most memory the process held at once, in bytes.
	int64 GetPeakMemory()
	{
		rusage Usage{};
		return getrusage(RUSAGE_SELF, &Usage) == 0 ? int64(Usage.ru_maxrss) * 1024 : 0;
	}

	// The signal that asked the run to stop (SIGINT or SIGTERM), 0 while none has. The handler
	// only records it: the frame loop reads it at each frame boundary, and the run ends on the game
	// thread as a run that reached its last frame does, so that nothing is left half done.
	std::atomic<int> GInterruptSignal{0};
	static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

	void OnInterruptSignal(int Signal)
	{
		int None = 0;
		GInterruptSignal.compare_exchange_strong(None, Signal);
	}

	void HandleInterruptSignals()
	{
		struct sigaction Action{};
		Action.sa_handler = &OnInterruptSignal;
		sigemptyset(&Action.sa_mask);
		// Once each: a second SIGINT (or SIGTERM) ends the process at once, for a shut-down that hangs.
		Action.sa_flags = SA_RESTART | SA_RESETHAND;
		sigaction(SIGINT, &Action, nullptr);
		sigaction(SIGTERM, &Action, nullptr);
	}

	const TCHAR* GetSignalName(int Signal)
	{
		return Signal == SIGINT ? TEXT("SIGINT") : Signal == SIGTERM ? TEXT("SIGTERM") : TEXT("a signal");
	}

	// How often a long run says how far it has got (wall time).
	constexpr double ProgressPeriod = 5.0;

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
	PrintError(FString::Printf(TEXT("%s (%s -help lists the switches)"), *Error, TEXT(LAUNCH_PROGRAM_NAME)));
	return false;
}

bool FEngineLoop::CheckContent(int32 ArgC, char** ArgV)
{
	FCommandLine::BuildFromArgV(TEXT(""), ArgC, ArgV, TEXT(""));
	const FString ProjectDir = FPaths::ProjectDir();
	// Per content folder: its packages and those missing, in the tree's order.
	struct FFolder
	{
		FString Name;
		TArray<FString> Packages;
		TArray<FString> Missing;
	};
	TArray<FFolder> Folders;
	for (const FContentFolder& Content : ContentPackages)
	{
		if (Folders.Num() == 0 || Folders.Last().Name != Content.Folder)
		{
			Folders.Add(FFolder{Content.Folder, {}, {}});
		}
		FFolder& Folder = Folders.Last();
		Folder.Packages.Add(Content.Package);
		if (!FPaths::FileExists(ProjectDir + Content.Package))
		{
			Folder.Missing.Add(Content.Package);
		}
	}
	// Whole folders by name, otherwise the first packages missing.
	TArray<FString> Missing;
	int32 NumMissing = 0;
	for (const FFolder& Folder : Folders)
	{
		NumMissing += Folder.Missing.Num();
		if (Folder.Missing.Num() > 0 && Folder.Missing.Num() == Folder.Packages.Num())
		{
			Missing.Add(FString::Printf(TEXT("%s/ with %d package(s)"), *Folder.Name, Folder.Packages.Num()));
			continue;
		}
		for (const FString& Package : Folder.Missing)
		{
			Missing.Add(Package);
		}
	}
	if (NumMissing == 0)
	{
		return true;
	}
	constexpr int32 MaxNamed = 4;
	FString Named;
	for (int32 Index = 0; Index < Missing.Num() && Index < MaxNamed; ++Index)
	{
		Named += (Index == 0 ? TEXT("") : TEXT(", ")) + Missing[Index];
	}
	if (Missing.Num() > MaxNamed)
	{
		Named += FString::Printf(TEXT(" and %d more"), Missing.Num() - MaxNamed);
	}
	PrintError(FString::Printf(TEXT("the project directory %s lacks the content the run loads (missing: %s); run %s from the repository root, or give it as -ProjectDir=%s"),
		*FCommandLineSwitches::Quote(ProjectDir), *Named, TEXT(LAUNCH_PROGRAM_NAME), TEXT(LAUNCH_SOURCE_DIR)));
	return false;
}

TArray<TFunction<void(float)>>& FEngineLoop::GetWorldTickHooks()
{
	static TArray<TFunction<void(float)>> Hooks;
	return Hooks;
}

bool FEngineLoop::IsInterruptRequested()
{
	return GInterruptSignal.load(std::memory_order_relaxed) != 0;
}

bool FEngineLoop::PreInit(int32 ArgC, char** ArgV)
{
	HandleInterruptSignals();
	GGameThreadId = FPlatformTLS::GetCurrentThreadId();
	GIsGameThreadIdInitialized = true;
	StartTime = FPlatformTime::Seconds();
	GLog->AddOutputDevice(&GErrorLines);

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
			PrintError(FString::Printf(TEXT("the %s module is not linked into this program"), EngineModule));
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
		PrintError(FString::Printf(TEXT("the %s game module is not linked into this program"), TEXT(LAUNCH_GAME_MODULE)));
		return false;
	}

	// Every module is up, so every console command and variable is there; the world is not open
	// yet, so what it reads at start sees the values given.
	FString Commands;
	if (FindArgument(ArgC, ArgV, TEXT("ExecCmds"), Commands))
	{
		for (const FString& Command : SplitCommands(Commands))
		{
			Print(FString::Printf(TEXT("console: %s"), *Command));
			if (!IConsoleManager::Get().ProcessUserConsoleInput(*Command, *GLog, nullptr))
			{
				PrintError(FString::Printf(TEXT("-ExecCmds=: %s is not a console command or variable"), *FCommandLineSwitches::Quote(Command)));
				return false;
			}
		}
	}

	StartRenderingThread();
	Print(TEXT("render thread started (nothing is rendered)"));

	if (!FEngineLoopHooks::Init())
	{
		PrintError(TEXT("the engine could not open its game world"));
		return false;
	}
	GetWorldTickHooks().Add([](float DeltaSeconds) { FEngineLoopHooks::Tick(DeltaSeconds); });
	Print(TEXT("game world opened"));

	FCoreDelegates::OnPostEngineInit.Broadcast();
	GIsRunning = true;
	Print(FString::Printf(TEXT("engine initialised; running %d frame(s) of %.4f s"), NumFramesToRun, FixedDeltaTime));
	FramesStartTime = FPlatformTime::Seconds();
	LastProgressTime = FramesStartTime;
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
	++NumFramesRun;

	// On standard error: standard output stays the same from run to run.
	const double Now = FPlatformTime::Seconds();
	if (Now - LastProgressTime >= ProgressPeriod)
	{
		PrintTo(stderr, FString::Printf(TEXT("frame %d of %d, %.1f frames per second"),
			NumFramesRun, NumFramesToRun, double(NumFramesRun - LastProgressFrame) / (Now - LastProgressTime)));
		LastProgressTime = Now;
		LastProgressFrame = NumFramesRun;
	}
}

int32 FEngineLoop::Exit()
{
	const double FramesSeconds = FPlatformTime::Seconds() - FramesStartTime;
	// Said at once, for a shut-down that takes long; a signal during the shut-down is said at its end.
	bool bSaidInterrupted = false;
	const auto SayInterrupted = [this, &bSaidInterrupted]
	{
		if (!bSaidInterrupted && IsInterruptRequested())
		{
			Print(FString::Printf(TEXT("interrupted at frame %d of %d"), NumFramesRun, NumFramesToRun));
			bSaidInterrupted = true;
		}
	};
	SayInterrupted();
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
	GLog->RemoveOutputDevice(&GErrorLines);

	// Every scene the command line asked for (announced as its module started) and whatever else
	// reported as the world closed; a step the run ended before is named with the frame it ended
	// at. Counted up to here: the exit events' own waits (a state let finish, passes left) count too.
	const TArray<FRunSummary::FScene> Scenes = FRunSummary::GetScenes();
	Print(FString::Printf(TEXT("summary: %d scene(s)"), Scenes.Num()));
	for (const FRunSummary::FScene& Scene : Scenes)
	{
		Print(TEXT("  ") + Scene.ToString(NumFramesRun));
	}
	// Timings on a line of their own: every other line is the same from run to run.
	Print(FString::Printf(TEXT("%d frame(s) in %.3f s, %.3f ms per frame; %.3f s of wall time in all; peak memory %lld MB"),
		NumFramesRun, FramesSeconds, NumFramesRun > 0 ? FramesSeconds * 1000.0 / NumFramesRun : 0.0,
		FPlatformTime::Seconds() - StartTime, static_cast<long long>(GetPeakMemory() / (1024 * 1024))));
	const int32 NumTimeouts = FTimedWaits::GetNumTimeouts();
	Print(FString::Printf(TEXT("%d wait(s) ended by timeout"), NumTimeouts));
	const int32 NumErrorLines = GErrorLines.GetNum();
	Print(NumErrorLines == 0 ? FString(TEXT("0 error line(s) logged"))
		: FString::Printf(TEXT("%d error line(s) logged, the first: %s"), NumErrorLines, *FCommandLineSwitches::Quote(GErrorLines.GetFirst())));
	const int32 NumFailed = FRunSummary::GetNumFailedScenes();
	const bool bFailed = NumFailed > 0 || NumTimeouts > 0 || NumErrorLines > 0;
	SayInterrupted();
	// As a shell reports a process a signal ended: 128 + the signal.
	const int Signal = GInterruptSignal.load();
	const int32 ExitStatus = Signal != 0 ? 128 + Signal : bFailed ? 1 : 0;
	if (Signal != 0)
	{
		PrintError(FString::Printf(TEXT("the run was interrupted by %s at frame %d of %d: %d scene(s) failed, %d wait(s) ended by timeout, %d error line(s) logged (exit status %d)"),
			GetSignalName(Signal), NumFramesRun, NumFramesToRun, NumFailed, NumTimeouts, NumErrorLines, ExitStatus));
	}
	else if (bFailed)
	{
		PrintError(FString::Printf(TEXT("the run failed: %d scene(s) failed, %d wait(s) ended by timeout, %d error line(s) logged (exit status 1)"),
			NumFailed, NumTimeouts, NumErrorLines));
	}
	else
	{
		Print(TEXT("the run succeeded: every scene did what it expects (exit status 0)"));
	}
	Print(TEXT("shut down"));
	GLog->Flush();
	return ExitStatus;
}
