/*
 * Takes one volume sculpt actor through place, sculpt, save-and-clear and load, driven by a world
 * tick delegate that Register adds and Unregister removes. OnWorldTick advances the shared scene
 * clock, then runs the step that is due. What one step leaves for the next lives in GScene: the
 * actor, the stack, the sphere's centre, its hash and the save. The steps after the placing are
 * judged by a hash of the sculpt's data and a distance query on the layer, and each report
 * replaces the scene's summary line.
 */
#include "Scenes/KavriSculptToolScene.h"

#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "Layers/VoxelLayerStack.h"
#include "Misc/CommandLine.h"
#include "Misc/CommandLineSwitches.h"
#include "Misc/CoreDelegates.h"
#include "Misc/Parse.h"
#include "Misc/RunSummary.h"
#include "Query/VoxelQueryBlueprintLibrary.h"
#include "Scenes/KavriSceneClock.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/Volume/VoxelVolumeSculptBlueprintLibrary.h"
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "World/VoxelWorld.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriSculptTool, Log, All);

namespace
{
	FAutoCommandLineSwitch GSculptToolSwitch(TEXT("-SculptTool"), TEXT("sculpt a sphere at the walker through the Blueprint functions, save it, clear it and load it back"));

	// Each step has a frame of its own.
	const FKavriSceneStep GSpawn(TEXT("the volume sculpt"), 2);
	// These fall at 4/30, 6/30 and 8/30 s of game time, so a 60 fps run does them at frames 8, 12
	// and 16.
	const FKavriSceneStep GSphere(TEXT("the sphere"), 4);
	const FKavriSceneStep GSave(TEXT("the save"), 6);
	const FKavriSceneStep GLoad(TEXT("the load"), 8);
	constexpr float SphereRadius = 1000.f;

	// State carried between steps, which run in different frames. The actor and stack are held
	// weakly, so nothing here keeps them alive and each use needs a null check after Get().
	struct FScene
	{
		bool bEnabled = false;
		// Counts only game world ticks that found a voxel world, so it can trail the clock's frame
		// shown in the summary.
		int32 NumFrames = 0;
		TWeakObjectPtr<AVoxelSculptVolume> Sculpt;
		TWeakObjectPtr<UVoxelLayerStack> Stack;
		FVector Center = FVector::ZeroVector;
		FVoxelVolumeSculptSave Save;
		FVoxelBulkHash SphereHash;
	};
	FScene GScene;
	FDelegateHandle GTickHandle;

	AVoxelWorld* FindVoxelWorld(UWorld& World)
	{
		for (TActorIterator<AVoxelWorld> It(&World); It; ++It)
		{
			return *It;
		}
		return nullptr;
	}

	const APawn* FindWalker(UWorld& World)
	{
		for (TActorIterator<APlayerController> It(&World); It; ++It)
		{
			if (const APawn* Walker = It->GetPawn())
			{
				return Walker;
			}
		}
		return nullptr;
	}

	FVoxelBulkHash GetHash(const AVoxelSculptVolume& Sculpt)
	{
		return Sculpt.SculptDataOwner ? Sculpt.SculptDataOwner->Data.GetHash() : FVoxelBulkHash();
	}

	// Queries the volume layer, not the sculpt alone, so a value can still come back once the
	// sculpt is cleared. A missing stack, a failed query and a NaN all give "none".
	FString DistanceAtCenter(UWorld& World)
	{
		UVoxelLayerStack* Stack = GScene.Stack.Get();
		bool bSuccess = false;
		FVoxelQueryResult Result;
		if (Stack && Stack->VolumeLayers.Num() > 0)
		{
			UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayer(bSuccess, Result, &World, FVoxelStackLayer(Stack, Stack->VolumeLayers[0]), GScene.Center, {});
		}
		return bSuccess && !FMath::IsNaN(Result.Value) ? FString::Printf(TEXT("%.1f"), Result.Value) : FString(TEXT("none"));
	}

	// The scene's line in the run's summary, as far as it got, with the step it comes to next; a
	// later step replaces it.
	void ReportStep(const FString& What, const FKavriSceneStep* Next, const FString& Failure = FString())
	{
		FRunSummary::FScene Scene(TEXT("sculpt tool"));
		Scene.What = What;
		Scene.Expect(Failure.IsEmpty(), Failure);
		if (Next)
		{
			Scene.NotReached(Next->Name, Next->GetFrame());
		}
		FRunSummary::Report(Scene);
	}

	// Works on the printed text: "-12.5" is inside, "12.5" and "none" are not, so a query without
	// a result fails the step.
	bool IsInsideMatter(const FString& Distance)
	{
		return Distance.StartsWith(TEXT("-"));
	}

	void Spawn(UWorld& World)
	{
		const AVoxelWorld* VoxelWorld = FindVoxelWorld(World);
		UVoxelLayerStack* Stack = VoxelWorld ? VoxelWorld->LayerStack.Get() : nullptr;
		// Each pointer is null if the one before it is, so the single check on Stamp covers a
		// missing voxel world, stack, layer, actor or stamp.
		AVoxelSculptVolume* Sculpt = Stack && Stack->VolumeLayers.Num() > 0 ? World.SpawnActor<AVoxelSculptVolume>() : nullptr;
		FVoxelVolumeSculptStamp* Stamp = Sculpt ? Sculpt->GetStamp().GetSculptStamp() : nullptr;
		if (!Stamp)
		{
			UE_LOG(LogKavriSculptTool, Display, TEXT("sculpt tool: no volume layer to sculpt"));
			ReportStep(TEXT("no sculpt"), nullptr, TEXT("no volume layer to sculpt"));
			return;
		}
		Stamp->StackOverride = Stack;
		Stamp->Layer = Stack->VolumeLayers[0];
		// Set only on success: while it is null the later steps return early in OnWorldTick, and
		// the failure reported above stays as the scene's last line.
		GScene.Sculpt = Sculpt;
		GScene.Stack = Stack;
		UE_LOG(LogKavriSculptTool, Display, TEXT("sculpt tool: a volume sculpt on %s's volume layer at frame %d"), *Stack->GetName(), GScene.NumFrames);
		ReportStep(TEXT("a volume sculpt placed"), &GSphere);
	}

	void OnWorldTick(UWorld* World, const float DeltaSeconds)
	{
		// Must come before any IsDue, which is false until the clock has ticked in the current
		// engine frame. It precedes the world check, so game time also advances on ticks that are
		// skipped below.
		FKavriSceneClock::Tick(DeltaSeconds);
		if (!World || !World->IsGameWorld() || !FindVoxelWorld(*World))
		{
			return;
		}
		++GScene.NumFrames;
		if (GSpawn.IsDue())
		{
			Spawn(*World);
			return;
		}
		AVoxelSculptVolume* Sculpt = GScene.Sculpt.Get();
		if (!Sculpt)
		{
			return;
		}
		using FLibrary = UVoxelVolumeSculptBlueprintLibrary;
		using FBlueprintOnly = UVoxelVolumeSculptBlueprintLibrary_BlueprintOnly;
		if (GSphere.IsDue())
		{
			const APawn* Walker = FindWalker(*World);
			// Kept for the later steps, which query this same point even if the walker has moved.
			// Without a walker it is the world origin.
			GScene.Center = Walker ? Walker->GetActorLocation() : FVector::ZeroVector;
			FBlueprintOnly::SculptSphere(Sculpt, GScene.Center, SphereRadius, EVoxelSculptMode::Add, 0.f);
			GScene.SphereHash = GetHash(*Sculpt);
			const FString Distance = DistanceAtCenter(*World);
			UE_LOG(LogKavriSculptTool, Display, TEXT("sculpt tool: sphere of radius %.0f at the walker (%s) at frame %d: hash %s; distance at the centre %s"),
				SphereRadius, *GScene.Center.ToString(), GScene.NumFrames, *GScene.SphereHash.ToString(), *Distance);
			ReportStep(TEXT("a sphere sculpted"), &GSave,
				IsInsideMatter(Distance) ? FString() : FString(TEXT("the sphere's centre is not inside matter")));
		}
		if (GSave.IsDue())
		{
			// The save has to be taken before the clear, or it would not hold the sphere. The hash
			// and distance logged below are read after the clear.
			FBlueprintOnly::GetSave(GScene.Save, Sculpt, true);
			const bool bValid = FLibrary::IsValidSave(GScene.Save);
			FLibrary::ClearSculptData(Sculpt);
			ReportStep(TEXT("a sphere sculpted, saved and cleared"), &GLoad,
				bValid ? FString() : FString(TEXT("the save is not valid")));
			UE_LOG(LogKavriSculptTool, Display, TEXT("sculpt tool: saved and cleared at frame %d: save of %lld bytes (compressed %s); hash %s; distance at the centre %s"),
				GScene.NumFrames,
				static_cast<long long>(bValid ? FLibrary::GetSaveSize(GScene.Save) : 0),
				bValid && FLibrary::IsCompressedSave(GScene.Save) ? TEXT("true") : TEXT("false"),
				*GetHash(*Sculpt).ToString(),
				*DistanceAtCenter(*World));
		}
		if (GLoad.IsDue())
		{
			FBlueprintOnly::LoadFromSave(Sculpt, GScene.Save);
			const FVoxelBulkHash Loaded = GetHash(*Sculpt);
			const FString Distance = DistanceAtCenter(*World);
			UE_LOG(LogKavriSculptTool, Display, TEXT("sculpt tool: loaded at frame %d: hash %s (%s the sphere's); distance at the centre %s"),
				GScene.NumFrames,
				*Loaded.ToString(),
				Loaded == GScene.SphereHash ? TEXT("equal to") : TEXT("not"),
				*Distance);
			// The hash is judged first, so if both checks fail the summary names only the hash. A
			// null next step marks the sequence as complete.
			ReportStep(FString::Printf(TEXT("a sphere sculpted, saved, cleared and loaded: the loaded hash %s the sphere's"), Loaded == GScene.SphereHash ? TEXT("is") : TEXT("is not")), nullptr,
				Loaded != GScene.SphereHash ? FString(TEXT("the loaded hash is not the sphere's"))
				: !IsInsideMatter(Distance) ? FString(TEXT("after the load the sphere's centre is not inside matter"))
				: FString());
		}
	}
}

void FKavriSculptToolScene::Register()
{
	GScene = FScene();
	GScene.bEnabled = FParse::Param(FCommandLine::Get(), TEXT("SculptTool"));
	if (!GScene.bEnabled)
	{
		return;
	}
	FRunSummary::Announce(TEXT("sculpt tool"));
	// Stays in the summary if the run ends before the spawn step, with the frame that step is due
	// at.
	ReportStep(TEXT("not placed"), &GSpawn);
	GTickHandle = FWorldDelegates::OnWorldTickStart.AddLambda([](UWorld* World, ELevelTick, const float DeltaSeconds) { OnWorldTick(World, DeltaSeconds); });
}

void FKavriSculptToolScene::Unregister()
{
	if (!GScene.bEnabled)
	{
		return;
	}
	FWorldDelegates::OnWorldTickStart.Remove(GTickHandle);
	GScene = FScene();
}
