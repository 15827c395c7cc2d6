#include "Scenes/KavriCollisionRun.h"
#include "Scenes/KavriNavigationProbe.h"
#include "Scenes/KavriRepeatedLine.h"
#include "Scenes/KavriSceneClock.h"
#include "Scenes/KavriWalkerRoute.h"

#include "Collision/VoxelCollisionComponent.h"
#include "Collision/VoxelCollisionInvokerComponent.h"
#include "Collision/VoxelCollisionInvokers.h"
#include "Collision/VoxelInvokerCollisionSubsystem.h"
#include "CollisionShape.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Misc/CommandLine.h"
#include "Misc/CommandLineSwitches.h"
#include "Misc/CoreDelegates.h"
#include "Misc/Parse.h"
#include "Misc/RunSummary.h"
#include "Misc/TimedWaits.h"
#include "Tasks/VoxelTaskContext.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriCollision, Log, All);

namespace
{
	FAutoCommandLineSwitch GCollisionSwitch(TEXT("-Collision"), TEXT("walk on the voxel terrain's collision: a waiting collision invoker and a capsule sweep each frame"));

	constexpr float InvokerRadius = 1000.f;
	constexpr float CapsuleRadius = 34.f;
	constexpr float CapsuleHalfHeight = 88.f;
	// How far above and below the walker the sweep looks for the ground.
	constexpr double SweepUp = 2000.0;
	constexpr double SweepDown = 20000.0;
	// What a frame waits at most for the voxel world's state to settle.
	constexpr double SettleTimeout = 5.0;

	struct FCollisionRun
	{
		bool bEnabled = false;
		TWeakObjectPtr<UWorld> World;
		TWeakObjectPtr<APawn> Walker;
		TWeakObjectPtr<UVoxelCollisionInvokerComponent> Invoker;
		int32 NumFrames = 0;
		int32 InvokerFrame = -1;
		int32 NumSweepHits = 0;
		int32 NumSweepMisses = 0;
		int32 SynchronousBuildsAtFrame1 = -1;
		TOptional<FIntVector> WalkerChunk;
		// When each chunk's collider was first seen in place (game seconds).
		TMap<FIntVector, double> AppliedTimes;
		// The most colliders one state held in a frame: at exit the newest state may not have
		// taken its components over yet.
		int32 MaxColliders = 0;
		int32 NumChunksEntered = 0;
		int32 NumEnteredWithoutCollider = 0;
		double LeastLead = MAX_dbl;
		double GameTime = 0.0;
		// The walker's navigation invoker, and the paths looked for ahead of it every PathPeriod frames.
		TUniquePtr<FKavriNavigationProbe> Navigation;
		int32 FirstMissFrame = -1;
		// What would repeat every frame, printed once per run of frames.
		FKavriRepeatedLine Misses{[](const FString& Line) { UE_LOG(LogKavriCollision, Display, TEXT("%s"), *Line); }};
		FKavriRepeatedLine Unsettled{[](const FString& Line) { UE_LOG(LogKavriCollision, Display, TEXT("%s"), *Line); }};
	};

	// Game time, as frames at 30 fps: the walker has left the route's lead-in by the first.
	constexpr int32 PathPeriod = 150;
	// How far along its route ahead of the walker the path goes: a point it will walk to, so on
	// the ground the route keeps to, whatever the turns in between.
	constexpr double PathDistance = 2000.0;

	FCollisionRun GRun;
	FDelegateHandle GPreExitHandle;
	FDelegateHandle GTickHandle;

	AVoxelWorld* FindVoxelWorld(UWorld& World)
	{
		for (TActorIterator<AVoxelWorld> It(&World); It; ++It)
		{
			return *It;
		}
		return nullptr;
	}

	FVoxelInvokerCollisionSubsystem* FindCollision(const FVoxelWorldRuntime& Runtime)
	{
		return Runtime.State ? Runtime.State->FindSubsystem<FVoxelInvokerCollisionSubsystem>() : nullptr;
	}

	void AddInvokerToWalker(UWorld& World)
	{
		for (TActorIterator<APlayerController> It(&World); It; ++It)
		{
			APawn* Walker = It->GetPawn();
			if (!Walker || !Walker->GetRootComponent())
			{
				continue;
			}
			UVoxelCollisionInvokerComponent* Invoker = NewObject<UVoxelCollisionInvokerComponent>(Walker, TEXT("CollisionInvoker"));
			Invoker->Radius = InvokerRadius;
			Invoker->bWaitForVoxelWorld = true;
			Invoker->SetWorldLocation(Walker->GetActorLocation());
			Invoker->AttachToComponent(Walker->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
			Invoker->RegisterComponent();
			GRun.Walker = Walker;
			GRun.Invoker = Invoker;
			GRun.InvokerFrame = GRun.NumFrames;
			GRun.Navigation = MakeUnique<FKavriNavigationProbe>(World, *Walker);
			UE_LOG(LogKavriCollision, Display, TEXT("voxel collision: the walker carries a waiting collision invoker (Radius %.0f) at frame %d"), InvokerRadius, GRun.NumFrames);
			return;
		}
	}

	// Whether a state computes, or the collision invokers' chunk set (which starts one).
	bool IsVoxelWorldBusy(const FVoxelWorldRuntime& Runtime)
	{
		if (Runtime.NewState)
		{
			return true;
		}
		const FVoxelInvokerCollisionSubsystem* Collision = Runtime.State ? Runtime.State->FindSubsystem<FVoxelInvokerCollisionSubsystem>() : nullptr;
		if (!Collision || !Collision->View)
		{
			return false;
		}
		if (Collision->View->IsComputing())
		{
			return true;
		}
		// A set published but not yet taken by a state: its state is still to start.
		const TSharedPtr<FVoxelCollisionChunkSet> Chunks = Collision->View->GetPublishedChunks();
		if (!Chunks)
		{
			return true;
		}
		FVoxelScopeLock Lock(Collision->Lock);
		for (const FIntVector& Key : *Chunks)
		{
			if (!Collision->Chunks.Contains(Key))
			{
				return true;
			}
		}
		return false;
	}

	// Pumps the voxel world until nothing computes, or the timeout. The frame is held meanwhile,
	// so the runtime is ticked as the begin-play wait ticks it: a computed state is not held back
	// for a procedural generation, which only goes on in later frames.
	void SettleVoxelWorld(FVoxelWorldRuntime& Runtime)
	{
		// Ticked once at least: an invalidation waiting for the runtime's tick starts its state there.
		const double Start = FPlatformTime::Seconds();
		while (true)
		{
			Runtime.TickWithoutPCGWait();
			bool bAnyProcessed = false;
			FVoxelTaskContext::ProcessAllGameThreadTasks(bAnyProcessed);
			if (!IsVoxelWorldBusy(Runtime))
			{
				GRun.Unsettled.End();
				return;
			}
			if (FPlatformTime::Seconds() - Start >= SettleTimeout)
			{
				FTimedWaits::CountTimeout();
				GRun.Unsettled.Note(GRun.NumFrames, FString::Printf(TEXT("voxel collision: the voxel world did not settle within %.0f s"), SettleTimeout));
				return;
			}
			if (!bAnyProcessed)
			{
				FPlatformProcess::Sleep(0.001f);
			}
		}
	}

	void RecordAppliedColliders(const FVoxelInvokerCollisionSubsystem& Collision)
	{
		FVoxelScopeLock Lock(Collision.Lock);
		int32 NumColliders = 0;
		for (const auto& It : Collision.Components)
		{
			const UVoxelCollisionComponent* Component = It.Value.Get();
			NumColliders += Component && Component->GetCollider() ? 1 : 0;
			if (Component && Component->GetCollider() && !GRun.AppliedTimes.Contains(It.Key))
			{
				GRun.AppliedTimes.Add(It.Key, GRun.GameTime);
			}
		}
		GRun.MaxColliders = FMath::Max(GRun.MaxColliders, NumColliders);
	}

	void FindPathAlongRoute(const APawn& Walker)
	{
		const FVector2D Goal = FKavriWalkerRoute::GetLocation(FKavriWalkerRoute::GetDistance() + PathDistance);
		GRun.Navigation->FindPathTo(FVector(Goal.X, Goal.Y, Walker.GetActorLocation().Z));
	}

	// Stands the walker on the ground under it; false when the sweep finds none.
	bool StandOnGround(UWorld& World, APawn& Walker)
	{
		const FVector Location = Walker.GetActorLocation();
		FCollisionQueryParams Params(FName(TEXT("KavriWalkerFloor")));
		Params.AddIgnoredActor(&Walker);
		FHitResult Hit;
		const bool bHit = World.SweepSingleByChannel(Hit, Location + FVector(0, 0, SweepUp), Location - FVector(0, 0, SweepDown), FQuat::Identity, ECC_Pawn, FCollisionShape::MakeCapsule(CapsuleRadius, CapsuleHalfHeight), Params);
		if (!bHit)
		{
			return false;
		}
		Walker.SetActorLocation(Hit.Location);
		return true;
	}

	void OnWorldTick(UWorld* World, const float DeltaSeconds)
	{
		if (!World || !World->IsGameWorld())
		{
			return;
		}
		FKavriSceneClock::Tick(DeltaSeconds);
		GRun.World = World;
		++GRun.NumFrames;
		GRun.GameTime += DeltaSeconds;
		AVoxelWorld* VoxelWorld = FindVoxelWorld(*World);
		const TSharedPtr<FVoxelWorldRuntime> Runtime = VoxelWorld ? VoxelWorld->GetRuntime() : nullptr;
		if (!Runtime)
		{
			return;
		}
		if (!GRun.Invoker.IsValid())
		{
			AddInvokerToWalker(*World);
			if (GRun.Invoker.IsValid())
			{
				// The frame the invoker appears: it waits for its chunk at once.
				FVoxelCollisionInvokerManager::Get(*World)->Tick();
			}
		}
		APawn* Walker = GRun.Walker.Get();
		if (!Walker)
		{
			return;
		}
		if (GRun.NumFrames == GRun.InvokerFrame + 1)
		{
			GRun.SynchronousBuildsAtFrame1 = FVoxelCollisionInvokerManager::Get(*World)->NumSynchronousBuilds;
		}

		SettleVoxelWorld(*Runtime);
		if (StandOnGround(*World, *Walker))
		{
			GRun.NumSweepHits++;
			GRun.Misses.End();
		}
		else
		{
			GRun.NumSweepMisses++;
			if (GRun.FirstMissFrame < 0)
			{
				GRun.FirstMissFrame = GRun.NumFrames;
				UE_LOG(LogKavriCollision, Display, TEXT("voxel collision: frame %d: the first sweep that hit nothing, under the walker at %s"), GRun.NumFrames, *Walker->GetActorLocation().ToString());
			}
			GRun.Misses.Note(GRun.NumFrames, TEXT("voxel collision: the sweep under the walker hit nothing"));
		}
		// After the sweep: the chunk the walker stands in.
		FVoxelInvokerCollisionSubsystem* Collision = FindCollision(*Runtime);
		if (Collision)
		{
			RecordAppliedColliders(*Collision);
			const FIntVector Chunk = Collision->GetChunkKey(Walker->GetActorLocation());
			if (!GRun.WalkerChunk || *GRun.WalkerChunk != Chunk)
			{
				const bool bFirst = !GRun.WalkerChunk;
				GRun.WalkerChunk = Chunk;
				if (!bFirst)
				{
					GRun.NumChunksEntered++;
					const double* Applied = GRun.AppliedTimes.Find(Chunk);
					// A chunk without surface needs no collider: it is ready as it is.
					const bool bReady = Collision->IsReady({Walker->GetActorLocation()});
					if (Applied)
					{
						GRun.LeastLead = FMath::Min(GRun.LeastLead, GRun.GameTime - *Applied);
					}
					else if (!bReady)
					{
						GRun.NumEnteredWithoutCollider++;
					}
				}
			}
		}

		if (GRun.Navigation && FKavriSceneClock::IsEvery(PathPeriod))
		{
			FindPathAlongRoute(*Walker);
		}
	}

	void Report()
	{
		GRun.Misses.End();
		GRun.Unsettled.End();
		UWorld* World = GRun.World.Get();
		FRunSummary::FScene Scene(TEXT("collision"));
		if (!World || !GRun.Invoker.IsValid())
		{
			UE_LOG(LogKavriCollision, Display, TEXT("voxel collision: the walker got no collision invoker"));
			Scene.What = TEXT("no collision invoker");
			Scene.Expect(GRun.NumFrames == 0, TEXT("the walker got no collision invoker"));
			// The walker gets its invoker on the first frame.
			Scene.NotReached(TEXT("the collision invoker"), 1);
			FRunSummary::Report(Scene);
			FRunSummary::FScene Navigation(TEXT("navigation"));
			Navigation.What = TEXT("no navigation invoker");
			Navigation.Expect(GRun.NumFrames == 0, TEXT("the walker got no navigation invoker"));
			Navigation.NotReached(TEXT("the first path"), FKavriSceneClock::GetFrameAt(PathPeriod));
			FRunSummary::Report(Navigation);
			return;
		}
		const FVoxelCollisionInvokerManager& Manager = *FVoxelCollisionInvokerManager::Get(*World);
		const int32 LaterBuilds = GRun.SynchronousBuildsAtFrame1 < 0 ? 0 : Manager.NumSynchronousBuilds - GRun.SynchronousBuildsAtFrame1;
		UE_LOG(LogKavriCollision, Display, TEXT("voxel collision: %d frames, %d sweeps hit the terrain, %d missed; %d colliders at most; %d synchronous builds (%d after frame 1); %d chunks entered, %d without collider; least lead %.3f s"),
			GRun.NumFrames,
			GRun.NumSweepHits,
			GRun.NumSweepMisses,
			GRun.MaxColliders,
			Manager.NumSynchronousBuilds,
			LaterBuilds,
			GRun.NumChunksEntered,
			GRun.NumEnteredWithoutCollider,
			GRun.LeastLead == MAX_dbl ? 0.0 : GRun.LeastLead);
		Scene.What = FString::Printf(TEXT("ground found under the walker in %d of %d frame(s); %d chunk(s) entered, %d without collider; %d synchronous build(s) after frame 1"),
			GRun.NumSweepHits, GRun.NumSweepHits + GRun.NumSweepMisses, GRun.NumChunksEntered, GRun.NumEnteredWithoutCollider, LaterBuilds);
		Scene.Expect(GRun.NumSweepMisses == 0, FString::Printf(TEXT("%d sweep(s) found no ground, the first at frame %d"), GRun.NumSweepMisses, GRun.FirstMissFrame));
		Scene.Expect(GRun.NumEnteredWithoutCollider == 0, FString::Printf(TEXT("%d chunk(s) entered before their collider"), GRun.NumEnteredWithoutCollider));
		FRunSummary::Report(Scene);
		if (GRun.Navigation)
		{
			GRun.Navigation->PrintSummary();
			FRunSummary::FScene Navigation(TEXT("navigation"));
			// Before PathPeriod the walker is still on the route's lead-in, which the stamp scenes
			// cut and sculpt (the spline's trench, the sculpted sphere): the pocket it stands in
			// may have no walkable way out, so a path from there would say nothing about navigation.
			if (GRun.Navigation->GetNumPathsSearched() == 0)
			{
				Navigation.What = FString::Printf(TEXT("no path requested, %lld tile(s) rebuilt"), (long long)GRun.Navigation->GetTilesRebuilt());
				Navigation.NotReached(TEXT("the first path"), FKavriSceneClock::GetFrameAt(PathPeriod));
			}
			else
			{
				Navigation.What = FString::Printf(TEXT("paths found %d of %d, %lld tile(s) rebuilt"),
					GRun.Navigation->GetNumPathsFound(), GRun.Navigation->GetNumPathsSearched(), (long long)GRun.Navigation->GetTilesRebuilt());
			}
			Navigation.Expect(GRun.Navigation->GetNumPathsFound() == GRun.Navigation->GetNumPathsSearched(),
				FString::Printf(TEXT("%d of %d path(s) not found"), GRun.Navigation->GetNumPathsSearched() - GRun.Navigation->GetNumPathsFound(), GRun.Navigation->GetNumPathsSearched()));
			FRunSummary::Report(Navigation);
			GRun.Navigation.Reset();
		}
	}
}

void FKavriCollisionRun::Register()
{
	GRun = FCollisionRun();
	GRun.bEnabled = FParse::Param(FCommandLine::Get(), TEXT("Collision"));
	if (!GRun.bEnabled)
	{
		return;
	}
	FRunSummary::Announce(TEXT("collision"));
	FRunSummary::Announce(TEXT("navigation"));
	GPreExitHandle = FCoreDelegates::OnEnginePreExit.AddLambda([]() { Report(); });
	GTickHandle = FWorldDelegates::OnWorldTickStart.AddLambda([](UWorld* World, ELevelTick, const float DeltaSeconds) { OnWorldTick(World, DeltaSeconds); });
}

void FKavriCollisionRun::Unregister()
{
	if (!GRun.bEnabled)
	{
		return;
	}
	FCoreDelegates::OnEnginePreExit.Remove(GPreExitHandle);
	FWorldDelegates::OnWorldTickStart.Remove(GTickHandle);
	GRun = FCollisionRun();
}
