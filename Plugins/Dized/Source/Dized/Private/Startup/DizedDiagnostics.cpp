/*
 * Provides the console side of voxel debugging: switches for traces and status, a command that
 * lists the stamps affecting one position, and a periodic log of what unfinished states wait for.
 * It also hooks start-up work into shared events, so that pending stamps are flushed before a new
 * state begins and a refresh-all rebuilds every live runtime. DumpVoxelValues goes through
 * ParseDumpVoxelValues, which turns text into a request or a reason, and then DumpStamps, which
 * turns the request into lines to log.
 */
#include "Startup/DizedDiagnostics.h"

#include "CoreGlobals.h"
#include "HAL/IConsoleManager.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include "Dependencies/VoxelInvalidationQueue.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelStampTrace.h"
#include "Singletons/VoxelSingleton.h"
#include "Singletons/VoxelWorldSingleton.h"
#include "Stamps/VoxelStampComponentBase.h"
#include "Stamps/VoxelStampManager.h"
#include "Startup/DizedNames.h"
#include "Startup/VoxelConsoleCommands.h"
#include "Startup/VoxelConsoleVariableHelper.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Startup/VoxelStartupFunctions.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/UObjectIterator.h"
#include "Utilities/VoxelCoreUtilities.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"

std::atomic<bool> GVoxelDisableMaxDistance = false;
std::atomic<bool> GVoxelTraceRegion = false;
std::atomic<bool> GVoxelHideTaskCount = false;
std::atomic<bool> GVoxelShowLatency = false;
std::atomic<bool> GVoxelLogStateTime = false;
std::atomic<bool> GVoxelDumpStatus = false;

namespace
{
	FAutoConsoleVariableRef CVarDisableMaxDistance(TEXT("voxel.DisableMaxDistance"), GVoxelDisableMaxDistance, TEXT("If true MaxDistance will be disabled, making stamp follow bounds instead of a more precise MaxDistance"));
	FAutoConsoleVariableRef CVarTraceRegion(TEXT("voxel.TraceRegion"), GVoxelTraceRegion, TEXT("Emit Unreal Insight trace regions when state is started/completed"));
	FAutoConsoleVariableRef CVarHideTaskCount(TEXT("voxel.HideTaskCount"), GVoxelHideTaskCount, TEXT("Hide the debug task count"));
	FAutoConsoleVariableRef CVarShowLatency(TEXT("voxel.ShowLatency"), GVoxelShowLatency, TEXT("Show how long the voxel world takes to update"));
	FAutoConsoleVariableRef CVarLogStateTime(TEXT("voxel.LogStateTime"), GVoxelLogStateTime, TEXT("Show how long the voxel world takes to compute, summing async cost across all threads"));
	FAutoConsoleVariableRef CVarDumpStatus(TEXT("voxel.DumpStatus"), GVoxelDumpStatus, TEXT("Dump status of the voxel world in the log"));

	// Stamps built with or without their maximum distance differ: every runtime starts again.
	[[maybe_unused]] const bool GDisableMaxDistanceRegistered = (FVoxelConsoleVariableHelper::Register([]
	{
		// Holds the value seen by the previous call, starting at the variable's own default, so a
		// call that finds no change broadcasts nothing.
		static bool bLastValue = false;
		const bool bValue = GVoxelDisableMaxDistance.load(std::memory_order_relaxed);
		if (bValue != bLastValue)
		{
			// Stored before the broadcast, so that a nested call made during the refresh sees no
			// change and does not start another one.
			bLastValue = bValue;
			FVoxelUtilities::BroadcastRefreshAll();
		}
	}, TFunction<void()>()), true);

	void DumpVoxelValues(const TArray<FString>& Args, UWorld* World)
	{
		FString Reason;
		const TOptional<FVoxelDumpVoxelValuesRequest> Request = DizedDiagnostics::ParseDumpVoxelValues(Args, Reason);
		// Parsing comes first, so with both bad arguments and no world the reason printed is the
		// one about the arguments.
		if (Request && !World)
		{
			Reason = TEXT("there is no world to look in");
		}
		if (!Request || !World)
		{
			FVoxelUtilities::LogConsoleCommandRefused(TEXT("DumpVoxelValues"), Reason);
			return;
		}
		for (const FString& Line : DizedDiagnostics::DumpStamps(*World, *Request))
		{
			UE_LOG(LogVoxel, Log, TEXT("%s"), *Line);
		}
	}

	FAutoConsoleCommandWithWorldAndArgs CmdDumpVoxelValues(TEXT("DumpVoxelValues"), TEXT("Dump voxel values at a location, use the context menu in editor to get the right command"), FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&DumpVoxelValues));

	bool IsLiveVoxelWorld(const AVoxelWorld& VoxelWorld)
	{
		// Class defaults and archetypes are templates and not actors placed in a world.
		return !VoxelWorld.HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject);
	}

	// Every 10th frame while "voxel.DumpStatus" is on: what the computing state (or, with none, the
	// current one) still waits for.
	class FVoxelStatusDumpSingleton : public FVoxelSingleton
	{
	public:
		void Tick() override
		{
			// The frame counter is tested first, so on nine frames out of ten the flag is not even
			// loaded.
			if (GFrameCounter % 10 != 0 || !GVoxelDumpStatus.load(std::memory_order_relaxed))
			{
				return;
			}
			for (TObjectIterator<AVoxelWorld> It; It; ++It)
			{
				const TSharedPtr<FVoxelWorldRuntime> Runtime = IsLiveVoxelWorld(**It) ? It->GetRuntime() : nullptr;
				// A runtime that has a state and is not computing another one is up to date, so
				// there is nothing to report for it.
				if (!Runtime || (Runtime->State && !Runtime->NewState))
				{
					continue;
				}
				const TSharedPtr<FVoxelState> State = Runtime->NewState ? Runtime->NewState : Runtime->State;
				if (FVoxelTaskContext* Context = State ? State->GetTaskContext() : nullptr)
				{
					Context->LogPromiseCallstacks();
				}
			}
		}
	};
	// Constructing the object is enough: nothing in this file calls Tick or deletes it.
	[[maybe_unused]] FVoxelSingleton* GVoxelStatusDumpSingleton = new FVoxelStatusDumpSingleton();

	// A state starts from the stamps registered before it: each one makes its invalidation queue
	// first thing, on the game thread.
	VOXEL_RUN_ON_STARTUP_GAME(FlushStampsBeforeNewState)
	{
		FVoxelInvalidationQueue::OnPreCreate.AddLambda([]
		{
			// Flushing the stamp managers is game-thread work, so a queue made on another thread
			// goes on without it.
			if (!IsInGameThread())
			{
				return;
			}
			FVoxelStampManager::FlushAllStampManagers();
		});
	}

	VOXEL_RUN_ON_STARTUP_GAME(DiagnosticsFromCommandLine)
	{
		if (FVoxelUtilities::IsDevWorkflow())
		{
			// Writes the same atomic the console variable is bound to. The switch can only turn
			// tracing on; leaving it out keeps the current value.
			GVoxelTraceRegion.store(true);
			UE_LOG(LogVoxel, Display, TEXT("-VoxelDevWorkflow: voxel.TraceRegion is %d: each voxel state keeps a trace region from its start to its end"), GVoxelTraceRegion.load() ? 1 : 0);
		}
		if (FParse::Param(FCommandLine::Get(), TEXT("DumpVoxelStatus")))
		{
			// Has the effect of setting voxel.DumpStatus, so the status singleton starts logging
			// on its next tenth frame.
			GVoxelDumpStatus.store(true);
		}
	}

	VOXEL_RUN_ON_STARTUP_GAME(RecreateRuntimesOnRefreshAll)
	{
		GVoxelOnRefreshAll.AddLambda([]
		{
			// Stamps first, so that the new runtimes start from what the components hold now.
			for (TObjectIterator<UVoxelStampComponentBase> It; It; ++It)
			{
				It->UpdateStamp();
			}
			// The actors are gathered first, so that no runtime is destroyed or created while the
			// object iterator is still walking.
			TArray<AVoxelWorld*> VoxelWorlds;
			for (TObjectIterator<AVoxelWorld> It; It; ++It)
			{
				if (IsLiveVoxelWorld(**It) && It->GetWorld())
				{
					VoxelWorlds.Add(*It);
				}
			}
			for (AVoxelWorld* VoxelWorld : VoxelWorlds)
			{
				// The old runtime goes before the new one is made, so the two are not alive on the
				// actor together.
				VoxelWorld->DestroyRuntime();
				VoxelWorld->CreateRuntime();
			}
		});
	}
}

TOptional<FVoxelDumpVoxelValuesRequest> DizedDiagnostics::ParseDumpVoxelValues(const TArray<FString>& Args, FString& OutReason)
{
	// The console splits arguments at spaces, so the three coordinates count as three: stack,
	// layer, X=, Y= and Z=.
	if (Args.Num() != 5)
	{
		OutReason = FString::Printf(TEXT("takes five arguments, a layer stack, a layer and the position as X=<number> Y=<number> Z=<number>, not %d"), Args.Num());
		return {};
	}
	// Quiet: the reason below is the one line a refusal prints.
	FVoxelDumpVoxelValuesRequest Request;
	// Loads the asset if it is not in memory yet, so the first use of the command can stall the
	// game thread.
	Request.Stack = LoadObject<UVoxelLayerStack>(nullptr, *Args[0], nullptr, LOAD_Quiet | LOAD_NoWarn);
	if (!Request.Stack)
	{
		OutReason = FString::Printf(TEXT("\"%s\" is not a layer stack"), *Args[0]);
		return {};
	}
	Request.Layer = LoadObject<UVoxelLayer>(nullptr, *Args[1], nullptr, LOAD_Quiet | LOAD_NoWarn);
	if (!Request.Layer)
	{
		OutReason = FString::Printf(TEXT("\"%s\" is not a layer"), *Args[1]);
		return {};
	}
	// Joined again because each key is searched for in the whole text. The coordinates may
	// therefore come in any order: "Z=3 X=1 Y=2" gives the position (1, 2, 3).
	const FString Text = Args[2] + TEXT(" ") + Args[3] + TEXT(" ") + Args[4];
	if (!FParse::Value(*Text, TEXT("X="), Request.Position.X) ||
		!FParse::Value(*Text, TEXT("Y="), Request.Position.Y) ||
		!FParse::Value(*Text, TEXT("Z="), Request.Position.Z))
	{
		OutReason = FString::Printf(TEXT("the position must be X=<number> Y=<number> Z=<number>, not \"%s\""), *Text);
		return {};
	}
	return Request;
}

TArray<FString> DizedDiagnostics::DumpStamps(UWorld& World, const FVoxelDumpVoxelValuesRequest& Request)
{
	const TSharedRef<FVoxelLayers> Layers = FVoxelLayers::Get(&World);
	const FVoxelWeakStackLayer Layer = FVoxelWeakStackLayer::Make(Request.Stack, Request.Layer);
	TArray<FString> Lines;
	// Stack and Layer are dereferenced unchecked, so the request must have both set, as
	// ParseDumpVoxelValues guarantees on success. This heading is added before the query, so a
	// position without stamps still gives one line.
	Lines.Add(FString::Printf(TEXT("DumpVoxelValues: %s %s at %s"), *Request.Stack->GetPathName(), *Request.Layer->GetPathName(), *Request.Position.ToString()));
	for (const FVoxelStampTraceRecord& Record : QueryStampsAtPosition(*Layers, Layer, Request.Position, 0))
	{
		// Each line shows the value before and after one stamp. A record without a stamp runtime
		// is printed as Volume.
		Lines.Add(FString::Printf(TEXT("    %s stamp on %s: %f -> %f"),
			Record.StampRuntime && Record.StampRuntime->IsHeight() ? TEXT("Height") : TEXT("Volume"),
			*Record.WeakStackLayer.Layer.GetName(),
			Record.ValueBefore,
			Record.ValueAfter));
	}
	return Lines;
}
