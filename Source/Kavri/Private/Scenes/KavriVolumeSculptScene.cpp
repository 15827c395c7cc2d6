/*
 * Spawns a sculpt actor, adds one sphere to it as a background edit and reports whether the
 * terrain then holds matter at the sphere's centre. Tick moves through spawn, edit, adoption and
 * report, one stage after another, with its progress kept in GScene. Finish takes over when the
 * run closes before the report, waiting for the edit and running the game-thread tasks that later
 * frames would have run. Both end in Report, and bReported keeps that to one time.
 */
#include "Scenes/KavriVolumeSculptScene.h"

#include "Engine/World.h"
#include "Layers/VoxelLayerStack.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Misc/RunSummary.h"
#include "Misc/TimedWaits.h"
#include "Scenes/KavriSceneClock.h"
#include "Query/VoxelQueryBlueprintLibrary.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptChunks.h"
#include "Sculpt/Volume/VoxelVolumeSculptStamp.h"
#include "Tasks/VoxelFuture.h"
#include "Tasks/VoxelTaskContext.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriVolumeSculpt, Log, All);

namespace
{
	const FKavriSceneStep GSpawn(TEXT("the spawn"), 1);
	const FKavriSceneStep GSphere(TEXT("the sphere"), 10);
	// Frames after the edit is adopted before the layer is queried: the stamp's new runtime
	// reaches the world's next state through the game thread's tasks of those frames.
	constexpr int32 SettleFrames = 3;
	// The wall time the edit, background work, may take to be adopted, however many frames run
	// meanwhile; a run that ends first waits for what is left of it.
	constexpr double AdoptTimeout = 30.0;
	constexpr float SphereRadius = 300.f;
	const FVector SphereCenter(4000.0, 4000.0, 0.0);

	// Sculpt stays null when the spawn fails, which stops every later stage. EditStartTime and
	// Edit mean something only once bEditStarted is set, and AdoptedFrame is -1 until the edit is
	// seen complete.
	struct FScene
	{
		TWeakObjectPtr<AVoxelSculptVolume> Sculpt;
		FVoxelFuture Edit;
		bool bEditStarted = false;
		double EditStartTime = 0.0;
		int32 AdoptedFrame = -1;
		bool bReported = false;
	};
	FScene GScene;

	struct FChunkCounts
	{
		int32 Far = 0;
		int32 Mid = 0;
		int32 Near = 0;
	};

	// Counts without loading anything: an entry counts even when its chunk is not loaded, but its
	// children are then left out. One loaded far chunk with two mid entries, of which only one is
	// loaded and has 5 children, gives far 1, mid 2, near 5.
	FChunkCounts CountChunks(const FVoxelSculptVolumeData& Data)
	{
		FChunkCounts Counts;
		for (const auto& FarEntry : Data.Chunks)
		{
			Counts.Far++;
			const TSharedPtr<FVoxelBulkData> Far = FarEntry.Chunk.IsLoaded() ? FarEntry.Chunk.GetValue() : nullptr;
			const FVoxelVolumeBulkPtrIndexedArray* MidChildren = Far ? FVoxelVolumeChunk::GetChildren(*Far) : nullptr;
			if (!MidChildren)
			{
				continue;
			}
			for (const auto& MidEntry : *MidChildren)
			{
				Counts.Mid++;
				const TSharedPtr<FVoxelBulkData> Mid = MidEntry.Child.IsLoaded() ? MidEntry.Child.GetValue() : nullptr;
				const FVoxelVolumeBulkPtrIndexedArray* NearChildren = Mid ? FVoxelVolumeChunk::GetChildren(*Mid) : nullptr;
				Counts.Near += NearChildren ? NearChildren->Num() : 0;
			}
		}
		return Counts;
	}

	void Spawn(UWorld& World)
	{
		AVoxelSculptVolume* Sculpt = World.SpawnActor<AVoxelSculptVolume>();
		FVoxelVolumeSculptStamp* Stamp = Sculpt ? Sculpt->GetStamp().GetSculptStamp() : nullptr;
		UVoxelLayerStack* Stack = UVoxelLayerStack::GetDefaultStack();
		FRunSummary::FScene Scene(TEXT("volume sculpt"));
		if (!Stamp || !Stack || Stack->VolumeLayers.Num() == 0)
		{
			UE_LOG(LogKavriVolumeSculpt, Display, TEXT("volume sculpt: no sculpt actor or volume layer"));
			Scene.What = TEXT("no sculpt");
			Scene.Expect(false, TEXT("no sculpt actor or volume layer"));
			FRunSummary::Report(Scene);
			return;
		}
		Scene.What = FString::Printf(TEXT("spawned at frame %d"), GSpawn.GetFrame());
		// This line stands for a run that ends before the sphere's step; Report later reports
		// under the same scene name.
		Scene.NotReached(GSphere.Name, GSphere.GetFrame());
		FRunSummary::Report(Scene);
		Stamp->StackOverride = Stack;
		Stamp->Layer = Stack->VolumeLayers[0];
		// Set only on success, so after the early return above Tick and Finish find no sculpt and
		// leave the failure line as it is.
		GScene.Sculpt = Sculpt;
		UE_LOG(LogKavriVolumeSculpt, Display, TEXT("volume sculpt: spawned at the origin on the default stack's volume layer"));
	}

	void Report(UWorld& World, const AVoxelSculptVolume& Sculpt)
	{
		const FVoxelBulkPtr& Root = Sculpt.SculptDataOwner->Data;
		const TSharedPtr<FVoxelBulkData> Value = Root.IsLoaded() ? Root.GetValue() : nullptr;
		// The cast is unchecked and relies on the data owner's root being sculpt volume data. A
		// root that is not loaded gives zero counts.
		const FChunkCounts Counts = Value ? CountChunks(static_cast<const FVoxelSculptVolumeData&>(*Value)) : FChunkCounts();
		bool bSuccess = false;
		FVoxelQueryResult Result;
		UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayer(bSuccess, Result, &World, FVoxelStackLayer(), SphereCenter, {});
		UE_LOG(LogKavriVolumeSculpt, Display, TEXT("volume sculpt: sphere of radius %.0f at (%s) adopted at frame %d; root %s; chunks far %d, mid %d, near %d; distance at the centre %s"),
			SphereRadius,
			*SphereCenter.ToString(),
			GScene.AdoptedFrame,
			*Root.GetHash().ToString(),
			Counts.Far,
			Counts.Mid,
			Counts.Near,
			bSuccess && !FMath::IsNaN(Result.Value) ? *FString::Printf(TEXT("%.1f"), Result.Value) : TEXT("none"));

		// Negative distances are inside: -300 at the centre counts as matter, while 0 or NaN does
		// not.
		const bool bInside = bSuccess && !FMath::IsNaN(Result.Value) && Result.Value < 0.f;
		FRunSummary::FScene Scene(TEXT("volume sculpt"));
		Scene.What = GScene.AdoptedFrame >= 0
			? FString::Printf(TEXT("sphere adopted in %d near chunk(s); the centre is %s"), Counts.Near, bInside ? TEXT("inside matter") : TEXT("not inside matter"))
			: FString::Printf(TEXT("sphere applied at frame %d, not adopted within %.0f s"), GSphere.GetFrame(), AdoptTimeout);
		// With AdoptedFrame at -1 only this expectation fails; the next two pass on their first
		// operand, so a late edit is reported as one problem instead of three.
		Scene.Expect(GScene.AdoptedFrame >= 0, TEXT("the sphere was not adopted"));
		Scene.Expect(GScene.AdoptedFrame < 0 || Counts.Near > 0, TEXT("the sculpt holds no chunk"));
		Scene.Expect(GScene.AdoptedFrame < 0 || bInside, TEXT("the sphere's centre is not inside matter"));
		FRunSummary::Report(Scene);
	}
}

void FKavriVolumeSculptScene::ReportNotPlaced()
{
	// Clears what an earlier run left in GScene, so this belongs before the first Tick.
	GScene = FScene();
	FRunSummary::FScene Scene(TEXT("volume sculpt"));
	Scene.What = TEXT("not placed");
	Scene.NotReached(GSpawn.Name, GSpawn.GetFrame());
	FRunSummary::Report(Scene);
}

void FKavriVolumeSculptScene::Finish(UWorld& World)
{
	AVoxelSculptVolume* Sculpt = GScene.Sculpt.Get();
	// Nothing is left to do when the report is already out or the sphere was never applied; the
	// line reported earlier then stands.
	if (!Sculpt || !Sculpt->SculptDataOwner || GScene.bReported || !GScene.bEditStarted)
	{
		return;
	}
	// The run is closing with the edit under way: what is left of its time it may still take.
	while (!GScene.Edit.IsComplete() && FPlatformTime::Seconds() - GScene.EditStartTime < AdoptTimeout)
	{
		// The limit counts from the start of the edit, not from here: an edit started 12 s ago has
		// 18 s left. No more frames come to run the game-thread tasks, so this loop runs them
		// itself.
		bool bAnyProcessed = false;
		FVoxelTaskContext::ProcessAllGameThreadTasks(bAnyProcessed);
		if (!bAnyProcessed)
		{
			FPlatformProcess::Sleep(0.001f);
		}
	}
	if (GScene.Edit.IsComplete())
	{
		// Replaces the frame Tick may have noted already, when the run closes during the settle
		// frames.
		GScene.AdoptedFrame = FKavriSceneClock::GetFrame();
		// The frames that would carry the new runtime to the world: its game-thread tasks.
		// The call only ever sets its flag: each round starts from false, or the loop never ends.
		bool bAnyProcessed = true;
		while (bAnyProcessed)
		{
			bAnyProcessed = false;
			FVoxelTaskContext::ProcessAllGameThreadTasks(bAnyProcessed);
		}
	}
	else
	{
		FTimedWaits::CountTimeout();
	}
	GScene.bReported = true;
	Report(World, *Sculpt);
}

void FKavriVolumeSculptScene::Tick(UWorld& World, const int32 Frame)
{
	if (GSpawn.IsDue())
	{
		Spawn(World);
		// Returning here keeps the sphere out of the frame that spawns the actor.
		return;
	}
	AVoxelSculptVolume* Sculpt = GScene.Sculpt.Get();
	if (!Sculpt || !Sculpt->SculptDataOwner || GScene.bReported)
	{
		return;
	}
	if (GSphere.IsDue())
	{
		const TSharedRef<FVoxelSphereVolumeModifier> Sphere = MakeShared<FVoxelSphereVolumeModifier>();
		Sphere->Center = SphereCenter;
		Sphere->Radius = SphereRadius;
		Sphere->Mode = EVoxelSculptMode::Add;
		GScene.Edit = Sculpt->SculptDataOwner->ApplyModifier(Sphere);
		GScene.bEditStarted = true;
		GScene.EditStartTime = FPlatformTime::Seconds();
		UE_LOG(LogKavriVolumeSculpt, Display, TEXT("volume sculpt: sphere applied at frame %d"), Frame);
		// Completion is first looked at on the next Tick, even if the edit is already done.
		return;
	}
	if (!GScene.bEditStarted)
	{
		return;
	}
	// Tested before the time limit, so an edit found complete after 31 s still counts as adopted
	// and not as late.
	if (GScene.AdoptedFrame < 0 && GScene.Edit.IsComplete())
	{
		GScene.AdoptedFrame = Frame;
	}
	const bool bLate = GScene.AdoptedFrame < 0 && FPlatformTime::Seconds() - GScene.EditStartTime >= AdoptTimeout;
	if (bLate)
	{
		FTimedWaits::CountTimeout();
	}
	// An edit adopted at frame 12 is reported at frame 15. A late one is reported at once, with
	// AdoptedFrame still at -1.
	if ((GScene.AdoptedFrame >= 0 && Frame >= GScene.AdoptedFrame + SettleFrames) || bLate)
	{
		GScene.bReported = true;
		Report(World, *Sculpt);
	}
}
