/*
 * Runs a voxel world through a headless session and drives the other scenes along with it.
 * Register hooks three engine delegates: after engine init the stamps and the voxel world are
 * spawned, at each world tick OnWorldTick advances the scenes, queries the terrain at the player's
 * pawn and once moves the voxel world, and before exit Report settles what is pending and sums the
 * run up. GRun carries the state between these callbacks. It must outlive Report, which reads it,
 * and is replaced by a fresh one afterwards.
 */
#include "Scenes/KavriVoxelWorldRun.h"
#include "Scenes/KavriSplineStampScene.h"
#include "Scenes/KavriHeightmapStampScene.h"
#include "Scenes/KavriHeightSculptScene.h"
#include "Scenes/KavriVolumeSculptScene.h"
#include "Scenes/KavriScatterScene.h"
#include "Scenes/KavriPCGScene.h"
#include "Scenes/KavriSceneClock.h"

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Scenes/KavriGraphStampScene.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Misc/CommandLine.h"
#include "Misc/CoreDelegates.h"
#include "Misc/Parse.h"
#include "Misc/RunSummary.h"
#include "Misc/TimedWaits.h"
#include "Query/VoxelQueryBlueprintLibrary.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Tasks/VoxelTaskContext.h"
#include "World/VoxelNoClippingComponent.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriVoxelWorld, Log, All);

namespace
{
	const FKavriSceneStep GMove(TEXT("the move"), 30);
	// How often the walker's place is queried (game time, as frames at 30 fps).
	constexpr int32 QueryPeriod = 30;
	// What the report waits at most for a state still computing at exit.
	constexpr double SettleTimeout = 10.0;
	// What a frame waits at most for the walker's no-clipping sample, with the voxel work on the
	// game thread.
	constexpr double SampleTimeout = 10.0;

	// World and actors are held weakly, so each use has to get the pointer again and test it.
	// LayersBeforeMove is a strong reference on purpose: while it keeps the old layers alive no
	// new object can take their address, so comparing pointers in Report tells a rebuild reliably.
	struct FVoxelWorldRun
	{
		TWeakObjectPtr<UWorld> World;
		TWeakObjectPtr<AVoxelWorld> VoxelWorld;
		TSharedPtr<FVoxelLayers> LayersBeforeMove;
		TArray<int32> RenderedStates;
		// Counts the ticks of the run's own world since the voxel world was spawned; anything
		// logged during the spawn carries frame 0.
		int32 NumFrames = 0;
		bool bMoved = false;
		// The player's pawn, kept out of the terrain.
		TWeakObjectPtr<APawn> Walker;
		TWeakObjectPtr<UVoxelNoClippingComponent> NoClipping;
		int32 NumTeleports = 0;
		int32 NumQueries = 0;
		// Queries at the walker that found the terrain there: a layer value, not NaN.
		int32 NumQueriesWithValue = 0;
		// Stays -1 while each query has found terrain.
		int32 FirstQueryFrameWithoutValue = -1;
	};

	FVoxelWorldRun GRun;
	FDelegateHandle GPostEngineInitHandle;
	FDelegateHandle GPreExitHandle;
	FDelegateHandle GTickHandle;

	// Looks at the state the runtime holds now and notes it when its index differs from the last
	// one noted. Seeing 3, 3, 4 gives the list 3, 4. A state that comes and goes between two calls
	// is not seen, so the list can have gaps.
	void RecordRenderedState()
	{
		const AVoxelWorld* VoxelWorld = GRun.VoxelWorld.Get();
		const TSharedPtr<FVoxelWorldRuntime> Runtime = VoxelWorld ? VoxelWorld->GetRuntime() : nullptr;
		if (!Runtime || !Runtime->State)
		{
			return;
		}
		const int32 Index = Runtime->State->Index;
		if (GRun.RenderedStates.Num() == 0 || GRun.RenderedStates.Last() != Index)
		{
			GRun.RenderedStates.Add(Index);
			UE_LOG(LogKavriVoxelWorld, Display, TEXT("voxel world: %s rendered at frame %d"), *Runtime->State->Name.ToString(), GRun.NumFrames);
		}
	}

	void TickStampScenes(UWorld& World)
	{
		// -1 tells the scenes that no state has been rendered yet.
		const int32 RenderedState = GRun.RenderedStates.Num() > 0 ? GRun.RenderedStates.Last() : -1;
		// These scenes are ticked right after the spawn, on each frame and once more from Report,
		// where the frame number is the same as on the last tick.
		FKavriGraphStampScene::Tick(World, GRun.NumFrames, RenderedState);
		FKavriScatterScene::Tick(World, GRun.VoxelWorld.Get(), GRun.NumFrames, RenderedState);
		FKavriPCGScene::Tick(World, GRun.NumFrames);
	}

	// Names the stamps a query listed, in order.
	FString DescribeStamps(const TArray<FVoxelQueryStampResult>& Stamps)
	{
		FString Text;
		for (const FVoxelQueryStampResult& Stamp : Stamps)
		{
			// Each scene answers with an empty string for a stamp that is not its own, so the
			// first name found wins. The component's own name is the fallback, and a null
			// component gets a fixed text.
			FString Name = FKavriGraphStampScene::DescribeStamp(Stamp.StampComponent);
			if (Name.IsEmpty())
			{
				Name = FKavriSplineStampScene::DescribeStamp(Stamp.StampComponent);
			}
			if (Name.IsEmpty())
			{
				Name = FKavriHeightmapStampScene::DescribeStamp(Stamp.StampComponent);
			}
			if (Name.IsEmpty())
			{
				Name = FKavriHeightSculptScene::DescribeStamp(Stamp.StampComponent);
			}
			if (Name.IsEmpty())
			{
				Name = FKavriScatterScene::DescribeStamp(Stamp.StampComponent);
			}
			if (Name.IsEmpty())
			{
				Name = Stamp.StampComponent ? Stamp.StampComponent->GetName() : TEXT("a stamp without component");
			}
			// The first name brings the colon, so an empty list adds nothing and the log line ends
			// at "0 stamp(s)". Two stamps give, for example, ": the spline stamp, Other".
			Text += (Text.IsEmpty() ? TEXT(": ") : TEXT(", ")) + Name;
		}
		return Text;
	}

	void AddNoClippingToWalker(UWorld& World)
	{
		// Takes the first player controller that has a pawn. When none has one yet nothing is
		// stored, and OnWorldTick tries again on the next frame; the same happens when the
		// component is later destroyed.
		for (TActorIterator<APlayerController> It(&World); It; ++It)
		{
			APawn* Walker = It->GetPawn();
			if (!Walker)
			{
				continue;
			}
			// The default stack's volume layer.
			UVoxelNoClippingComponent* NoClipping = NewObject<UVoxelNoClippingComponent>(Walker, TEXT("NoClipping"));
			// The lambda captures nothing and counts in the global GRun, so it holds no pointer
			// that could outlive its target.
			NoClipping->OnTeleported.AddLambda([](FVector, FVector, float) { ++GRun.NumTeleports; });
			NoClipping->AttachToComponent(Walker->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
			NoClipping->SetWorldLocation(Walker->GetActorLocation());
			NoClipping->RegisterComponent();
			GRun.Walker = Walker;
			GRun.NoClipping = NoClipping;
			UE_LOG(LogKavriVoxelWorld, Display, TEXT("voxel world: the walker keeps out of the terrain"));
			return;
		}
	}

	void SpawnVoxelWorld()
	{
		UWorld* World = GEngine ? GEngine->GetGameWorld() : nullptr;
		// Without a game world in play GRun stays empty: OnWorldTick then only advances the clock,
		// and Report states that there was no world to spawn in.
		if (!World || !World->HasBegunPlay())
		{
			return;
		}
		GRun.World = World;
		// Placed stamps register before the voxel world's first state.
		FKavriHeightmapStampScene::SpawnStamp(*World);
		FKavriGraphStampScene::SpawnStamps(*World);
		FKavriScatterScene::SpawnStamp(*World);
		FKavriPCGScene::Spawn(*World);
		// The time taken covers the actor's spawn, begin play included, but not the stamps placed
		// above.
		const double Start = FPlatformTime::Seconds();
		AVoxelWorld* VoxelWorld = World->SpawnActor<AVoxelWorld>();
		GRun.VoxelWorld = VoxelWorld;
		UE_LOG(LogKavriVoxelWorld, Display, TEXT("voxel world: spawned at the origin; begin play returned after %.3f s with IsVoxelWorldReady %s"),
			FPlatformTime::Seconds() - Start, VoxelWorld->IsVoxelWorldReady() ? TEXT("true") : TEXT("false"));
		// A state may already be rendered when begin play returns. It is noted before the scenes
		// are ticked, so that they are given its index at frame 0.
		RecordRenderedState();
		TickStampScenes(*World);
	}

	// The terrain at the walker, on the default stack's volume layer: its distance and the stamps
	// that shape it there.
	void QueryAtWalker(UWorld& World)
	{
		const APawn* Walker = GRun.Walker.Get();
		// Without a pawn the query is not counted at all, so the frames before the player appears
		// do not lower the share of queries that found terrain.
		if (!Walker)
		{
			return;
		}
		const FVector Position = Walker->GetActorLocation();
		bool bLayerSuccess = false;
		FVoxelQueryResult Result;
		UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayer(bLayerSuccess, Result, &World, FVoxelStackLayer(), Position, {});
		bool bStampsSuccess = false;
		TArray<FVoxelQueryStampResult> Stamps;
		UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelStamps(bStampsSuccess, Stamps, &World, FVoxelStackLayer(), Position);
		++GRun.NumQueries;
		// A query that succeeds but returns NaN counts as a miss, the same as one that fails. Only
		// the first miss has its frame kept, for the message in Report.
		if (bLayerSuccess && !FMath::IsNaN(Result.Value))
		{
			++GRun.NumQueriesWithValue;
		}
		else if (GRun.FirstQueryFrameWithoutValue < 0)
		{
			GRun.FirstQueryFrameWithoutValue = GRun.NumFrames;
		}
		UE_LOG(LogKavriVoxelWorld, Display, TEXT("voxel world: at the walker (%s) at frame %d: QueryVoxelLayer bSuccess %s, Value %s; QueryVoxelStamps bSuccess %s, %d stamp(s)%s"),
			*Position.ToString(),
			GRun.NumFrames,
			bLayerSuccess ? TEXT("true") : TEXT("false"),
			FMath::IsNaN(Result.Value) ? TEXT("NaN") : *FString::Printf(TEXT("%f"), Result.Value),
			bStampsSuccess ? TEXT("true") : TEXT("false"),
			Stamps.Num(),
			*DescribeStamps(Stamps));
	}

	void OnWorldTick(UWorld* World, const float DeltaSeconds)
	{
		// The clock is ticked ahead of the world check, so it also gets ticks that NumFrames
		// leaves out. The steps and the query period follow the clock, while the logs print
		// NumFrames.
		FKavriSceneClock::Tick(DeltaSeconds);
		AVoxelWorld* VoxelWorld = GRun.VoxelWorld.Get();
		// The delegate fires for each world that ticks, and only the one the voxel world was
		// spawned in drives the run.
		if (!VoxelWorld || World != GRun.World.Get())
		{
			return;
		}
		++GRun.NumFrames;
		// With the voxel work on the game thread, the walker's no-clipping sample (a background task
		// of its own) is waited for too, before the component looks at it this frame: otherwise the
		// frame it is handled at, and so when the walker is moved, depends on the workers' speed.
		if (IsVoxelNoAsync() && GRun.NoClipping.IsValid() && !FVoxelUtilities::WaitForEngineAsyncTasks(SampleTimeout))
		{
			// A timeout is counted and logged, and the frame then goes on without the sample.
			FTimedWaits::CountTimeout();
			UE_LOG(LogKavriVoxelWorld, Display, TEXT("voxel world: the walker's no-clipping sample did not finish within %.0f s"), SampleTimeout);
		}
		// Comes before the scenes, so that they work with the state rendered by now and not the
		// one from the previous frame.
		RecordRenderedState();
		FKavriSplineStampScene::Tick(*World, GRun.NumFrames, GRun.RenderedStates.Num() > 0 ? GRun.RenderedStates.Last() : 0);
		FKavriHeightmapStampScene::Tick(*World, GRun.NumFrames);
		// The walker is null here until AddNoClippingToWalker below has found one, so this scene
		// first receives it one frame later.
		FKavriHeightSculptScene::Tick(*World, GRun.NumFrames, GRun.Walker.Get());
		FKavriVolumeSculptScene::Tick(*World, GRun.NumFrames);
		// The game's player pawn comes after the voxel world.
		if (!GRun.NoClipping.IsValid())
		{
			AddNoClippingToWalker(*World);
		}
		// The engine's stand-in does not carry attached components along with their parent.
		if (UVoxelNoClippingComponent* NoClipping = GRun.NoClipping.Get(); NoClipping && GRun.Walker.IsValid())
		{
			NoClipping->SetWorldLocation(GRun.Walker->GetActorLocation());
		}
		if (FKavriSceneClock::IsEvery(QueryPeriod))
		{
			// The query comes ahead of the move below, so when both fall on the same frame it is
			// made before the voxel world's location changes.
			QueryAtWalker(*World);
		}
		TickStampScenes(*World);
		if (GMove.IsDue() && !GRun.bMoved)
		{
			GRun.bMoved = true;
			// The layers must be taken before the location changes: taken afterwards they could
			// already be the new ones, and Report would have nothing to compare with.
			GRun.LayersBeforeMove = FVoxelLayers::GetForActor(World, VoxelWorld);
			// From its spawn at the origin this takes the voxel world to (1000, 0, 0).
			VoxelWorld->SetActorLocation(VoxelWorld->GetActorLocation() + FVector(1000.0, 0.0, 0.0));
			UE_LOG(LogKavriVoxelWorld, Display, TEXT("voxel world: moved 1000 units on X at frame %d"), GRun.NumFrames);
		}
	}

	// Runs once before engine exit, while the game world still exists. It first lets the pending
	// state finish, then gives the scenes their last tick and the volume sculpt its end, and only
	// then reads the layers and judges the run.
	void Report()
	{
		UWorld* World = GRun.World.Get();
		AVoxelWorld* VoxelWorld = GRun.VoxelWorld.Get();
		const TSharedPtr<FVoxelWorldRuntime> Runtime = VoxelWorld ? VoxelWorld->GetRuntime() : nullptr;
		FRunSummary::FScene Scene(TEXT("voxel world"));
		// A missing world and a missing runtime are told apart in the message; a voxel world actor
		// that is gone counts as having no runtime.
		if (!World || !Runtime)
		{
			Scene.What = TEXT("no voxel world");
			Scene.Expect(false, World ? TEXT("the voxel world has no runtime") : TEXT("no game world to spawn the voxel world in"));
			FRunSummary::Report(Scene);
			return;
		}
		// A state started in the last frames may still compute: let it finish, as later frames would.
		const double Start = FPlatformTime::Seconds();
		// No frame comes after this one: a state is not held back for a procedural generation.
		while (Runtime->NewState)
		{
			// The limit is tested at the start of each round, so a state that hangs ends the loop
			// after about 10 s and the report is made with what has been rendered.
			if (FPlatformTime::Seconds() - Start >= SettleTimeout)
			{
				FTimedWaits::CountTimeout();
				UE_LOG(LogKavriVoxelWorld, Display, TEXT("voxel world: %s did not finish within %.0f s"), *Runtime->NewState->Name.ToString(), SettleTimeout);
				break;
			}
			Runtime->TickWithoutPCGWait();
			bool bAnyProcessed = false;
			FVoxelTaskContext::ProcessAllGameThreadTasks(bAnyProcessed);
			// Sleeps only when the state is still pending and no task was run, which leaves the
			// processor to the workers without delaying tasks that are ready.
			if (Runtime->NewState && !bAnyProcessed)
			{
				FPlatformProcess::Sleep(0.001f);
			}
		}
		// The loop may have brought in a new state. It is noted first, so that the stamp scenes
		// waiting for a rendered state get their last chance with it.
		RecordRenderedState();
		TickStampScenes(*World);
		FKavriVolumeSculptScene::Finish(*World);

		const TSharedRef<FVoxelLayers> Layers = FVoxelLayers::GetForActor(World, VoxelWorld);
		// The layer keys identify their stack by object index and serial number. Both are compared
		// because an index can be reused for another object, while the serial number tells the two
		// apart.
		const FVoxelObjectPtr Stack(VoxelWorld->LayerStack.Get());
		int32 NumHeight = 0;
		int32 NumVolume = 0;
		for (const auto& Pair : Layers->HeightLayers)
		{
			// The comparison adds 1 for a layer of the voxel world's own stack and 0 for layers of
			// other stacks.
			NumHeight += Pair.Key.Stack.ObjectIndex == Stack.ObjectIndex && Pair.Key.Stack.SerialNumber == Stack.SerialNumber;
		}
		for (const auto& Pair : Layers->VolumeLayers)
		{
			NumVolume += Pair.Key.Stack.ObjectIndex == Stack.ObjectIndex && Pair.Key.Stack.SerialNumber == Stack.SerialNumber;
		}

		FString States;
		for (const int32 Index : GRun.RenderedStates)
		{
			States += FString::Printf(TEXT("%s%d"), States.IsEmpty() ? TEXT("") : TEXT(", "), Index);
		}
		UE_LOG(LogKavriVoxelWorld, Display, TEXT("voxel world after %d frame(s): states rendered %s; layers %s after the move; stack %s: %d height layer(s), %d volume layer(s)"),
			GRun.NumFrames,
			*States,
			GRun.LayersBeforeMove ? (GRun.LayersBeforeMove != Layers ? TEXT("rebuilt") : TEXT("not rebuilt")) : TEXT("never moved,"),
			*Stack.GetName(),
			NumHeight,
			NumVolume);
		if (GRun.NoClipping.IsValid())
		{
			UE_LOG(LogKavriVoxelWorld, Display, TEXT("voxel world: the walker was queried %d time(s) and %s by its no-clipping component"),
				GRun.NumQueries,
				GRun.NumTeleports == 0 ? TEXT("never moved") : *FString::Printf(TEXT("moved %d time(s)"), GRun.NumTeleports));
		}

		// How many states render in between depends on when each is computed: not a figure here.
		Scene.What = FString::Printf(TEXT("%s, layers %s, %d height and %d volume layer(s); %d of %d walker queries found the terrain"),
			GRun.RenderedStates.Num() > 0 ? TEXT("states rendered") : TEXT("no state rendered"),
			GRun.LayersBeforeMove ? (GRun.LayersBeforeMove != Layers ? TEXT("rebuilt after the move") : TEXT("not rebuilt after the move")) : TEXT("never moved"),
			NumHeight, NumVolume, GRun.NumQueriesWithValue, GRun.NumQueries);
		Scene.Expect(GRun.RenderedStates.Num() > 0, TEXT("no state rendered"));
		// Passes when the move never took place; that case is reported as a step not reached
		// further down, not as a failure.
		Scene.Expect(!GRun.LayersBeforeMove || GRun.LayersBeforeMove != Layers, TEXT("the move did not rebuild the layers"));
		// One layer of each kind is the least that passes: 2 height layers and 0 volume layers
		// fail.
		Scene.Expect(NumHeight > 0 && NumVolume > 0, FString::Printf(TEXT("the stack has %d height and %d volume layer(s)"), NumHeight, NumVolume));
		// With no queries made, 0 equals 0 and this passes. The message is built either way, and
		// its frame of -1 is not a real frame.
		Scene.Expect(GRun.NumQueriesWithValue == GRun.NumQueries, FString::Printf(TEXT("%d walker queries found no terrain, the first at frame %d"),
			GRun.NumQueries - GRun.NumQueriesWithValue, GRun.FirstQueryFrameWithoutValue));
		if (!GRun.bMoved)
		{
			Scene.NotReached(GMove.Name, GMove.GetFrame());
		}
		FRunSummary::Report(Scene);
	}
}

// Announces the scenes and reports the two sculpt scenes as not placed, so that a run ending early
// still has a line for them. In the exit callback Report has to run before the resets, because it
// reads GRun and ticks the stamp scenes one last time.
void FKavriVoxelWorldRun::Register()
{
	// The scenes this run holds, as the command line asks for them.
	for (const TCHAR* Scene : {TEXT("voxel world"), TEXT("height sculpt"), TEXT("volume sculpt")})
	{
		FRunSummary::Announce(Scene);
	}
	FKavriHeightSculptScene::ReportNotPlaced();
	FKavriVolumeSculptScene::ReportNotPlaced();
	// The scatter and PCG scenes are announced only when their switch, -Scatter or -PCG, is on the
	// command line.
	if (FParse::Param(FCommandLine::Get(), TEXT("Scatter")))
	{
		FRunSummary::Announce(TEXT("scatter"));
		FRunSummary::Announce(TEXT("scatter cubes"));
	}
	if (FParse::Param(FCommandLine::Get(), TEXT("PCG")))
	{
		FRunSummary::Announce(TEXT("pcg"));
	}
	// The handles are kept because Unregister needs them to remove exactly these lambdas.
	GPostEngineInitHandle = FCoreDelegates::OnPostEngineInit.AddLambda([]() { SpawnVoxelWorld(); });
	// Before the engine closes the game world.
	GPreExitHandle = FCoreDelegates::OnEnginePreExit.AddLambda([]() { Report(); GRun = FVoxelWorldRun(); FKavriGraphStampScene::Reset(); FKavriSplineStampScene::Reset(); FKavriHeightmapStampScene::Reset(); FKavriScatterScene::Reset(); FKavriPCGScene::Reset(); });
	GTickHandle = FWorldDelegates::OnWorldTickStart.AddLambda([](UWorld* World, ELevelTick, const float DeltaSeconds) { OnWorldTick(World, DeltaSeconds); });
}

// Removes the callbacks first, so that none can run on state that has been cleared. The resets
// repeat those of the exit callback, for a run where it never fired.
void FKavriVoxelWorldRun::Unregister()
{
	FCoreDelegates::OnPostEngineInit.Remove(GPostEngineInitHandle);
	FCoreDelegates::OnEnginePreExit.Remove(GPreExitHandle);
	FWorldDelegates::OnWorldTickStart.Remove(GTickHandle);
	GRun = FVoxelWorldRun();
	FKavriGraphStampScene::Reset();
	FKavriSplineStampScene::Reset();
	FKavriHeightmapStampScene::Reset();
	FKavriScatterScene::Reset();
	FKavriPCGScene::Reset();
}
