#include "KavriVoxelWorldRun.h"

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Misc/CoreDelegates.h"
#include "Tasks/VoxelTaskContext.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriVoxelWorld, Log, All);

namespace
{
	constexpr int32 MoveFrame = 30;
	// What the report waits at most for a state still computing at exit.
	constexpr double SettleTimeout = 10.0;

	struct FVoxelWorldRun
	{
		TWeakObjectPtr<UWorld> World;
		TWeakObjectPtr<AVoxelWorld> VoxelWorld;
		TSharedPtr<FVoxelLayers> LayersBeforeMove;
		TArray<int32> RenderedStates;
		int32 NumFrames = 0;
		bool bMoved = false;
	};

	FVoxelWorldRun GRun;
	FDelegateHandle GPostEngineInitHandle;
	FDelegateHandle GPreExitHandle;
	FDelegateHandle GTickHandle;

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

	void SpawnVoxelWorld()
	{
		UWorld* World = GEngine ? GEngine->GetGameWorld() : nullptr;
		if (!World || !World->HasBegunPlay())
		{
			return;
		}
		GRun.World = World;
		const double Start = FPlatformTime::Seconds();
		AVoxelWorld* VoxelWorld = World->SpawnActor<AVoxelWorld>();
		GRun.VoxelWorld = VoxelWorld;
		UE_LOG(LogKavriVoxelWorld, Display, TEXT("voxel world: spawned at the origin; begin play returned after %.3f s with IsVoxelWorldReady %s"),
			FPlatformTime::Seconds() - Start, VoxelWorld->IsVoxelWorldReady() ? TEXT("true") : TEXT("false"));
		RecordRenderedState();
	}

	void OnWorldTick(UWorld* World)
	{
		AVoxelWorld* VoxelWorld = GRun.VoxelWorld.Get();
		if (!VoxelWorld || World != GRun.World.Get())
		{
			return;
		}
		++GRun.NumFrames;
		RecordRenderedState();
		if (GRun.NumFrames == MoveFrame && !GRun.bMoved)
		{
			GRun.bMoved = true;
			GRun.LayersBeforeMove = FVoxelLayers::GetForActor(World, VoxelWorld);
			VoxelWorld->SetActorLocation(VoxelWorld->GetActorLocation() + FVector(1000.0, 0.0, 0.0));
			UE_LOG(LogKavriVoxelWorld, Display, TEXT("voxel world: moved 1000 units on X at frame %d"), GRun.NumFrames);
		}
	}

	void Report()
	{
		UWorld* World = GRun.World.Get();
		AVoxelWorld* VoxelWorld = GRun.VoxelWorld.Get();
		const TSharedPtr<FVoxelWorldRuntime> Runtime = VoxelWorld ? VoxelWorld->GetRuntime() : nullptr;
		if (!World || !Runtime)
		{
			return;
		}
		// A state started in the last frames may still compute: let it finish, as later frames would.
		const double Start = FPlatformTime::Seconds();
		while (Runtime->NewState && FPlatformTime::Seconds() - Start < SettleTimeout)
		{
			Runtime->Tick();
			bool bAnyProcessed = false;
			FVoxelTaskContext::ProcessAllGameThreadTasks(bAnyProcessed);
			FPlatformProcess::Sleep(0.001f);
		}
		RecordRenderedState();

		const TSharedRef<FVoxelLayers> Layers = FVoxelLayers::GetForActor(World, VoxelWorld);
		const FVoxelObjectPtr Stack(VoxelWorld->LayerStack.Get());
		int32 NumHeight = 0;
		int32 NumVolume = 0;
		for (const auto& Pair : Layers->HeightLayers)
		{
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
	}
}

void FKavriVoxelWorldRun::Register()
{
	GPostEngineInitHandle = FCoreDelegates::OnPostEngineInit.AddLambda([]() { SpawnVoxelWorld(); });
	// Before the engine closes the game world.
	GPreExitHandle = FCoreDelegates::OnEnginePreExit.AddLambda([]() { Report(); GRun = FVoxelWorldRun(); });
	GTickHandle = FWorldDelegates::OnWorldTickStart.AddLambda([](UWorld* World, ELevelTick, float) { OnWorldTick(World); });
}

void FKavriVoxelWorldRun::Unregister()
{
	FCoreDelegates::OnPostEngineInit.Remove(GPostEngineInitHandle);
	FCoreDelegates::OnEnginePreExit.Remove(GPreExitHandle);
	FWorldDelegates::OnWorldTickStart.Remove(GTickHandle);
	GRun = FVoxelWorldRun();
}
