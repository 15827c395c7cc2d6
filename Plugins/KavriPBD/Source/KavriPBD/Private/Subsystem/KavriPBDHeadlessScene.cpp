/*
 * Builds a small solver scene in code, runs it for as long as the process lives and judges it at
 * exit. Two engine delegates drive it: Start places the actors and adds a core ticker, and Stop
 * draws up the verdict. In between, Tick adds up frames and game time, queues a render-thread
 * probe of the flesh buffers and prints a line when a report period is passed. The functions share
 * GScene, and the probe hands its result back through one atomic float.
 */
#include "Subsystem/KavriPBDHeadlessScene.h"

#include "Components/DecalComponent.h"
#include "Components/KavriPBDColliderComponent.h"
#include "Components/KavriPBDFluidEmitterComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Containers/Ticker.h"
#include "Engine/Engine.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/World.h"
#include "Flesh/KavriPBDFleshAsset.h"
#include "Flesh/KavriPBDFleshComponent.h"
#include "GameFramework/Actor.h"
#include "Materials/Material.h"
#include "Misc/CoreDelegates.h"
#include "Misc/RunSummary.h"
#include "PhysicsEngine/PhysicsAsset.h"
#include "RenderingThread.h"
#include "Settings/KavriPBDConsoleVariables.h"
#include "Settings/KavriPBDSettings.h"
#include "Solver/KavriPBDGpuSolver.h"
#include "Subsystem/KavriPBDSubsystem.h"

#include <atomic>
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogKavriPBD, Log, All);

namespace
{
	// Game time between the scene's lines: 60 frames at 30 fps.
	constexpr double ReportEvery = 2.0;
	// Three bones give a middle one, index 1, at 10 cm up the chain; the skin indices and rest
	// heights in MakeFleshAsset rely on both numbers.
	constexpr int32 NumBones = 3;
	// Must be a multiple of ParticlesPerCluster: with 66 particles, the last two would name
	// cluster 16 while only clusters 0 to 15 are built.
	constexpr int32 NumFleshParticles = 64;
	constexpr int32 ParticlesPerCluster = 4;
	// The game time after which fluid is alive (60 frames at 30 fps), and how far flesh may be from its targets.
	constexpr double SecondsToFirstFluid = 2.0;
	constexpr float MaxFleshDistance = 5.f;

	// Start fills this, Tick advances it and Stop resets it. The weak pointers own nothing, so
	// Tick, Report and Stop resolve the subsystem again before they use it.
	struct FHeadlessScene
	{
		TWeakObjectPtr<UKavriPBDSubsystem> Subsystem;
		TWeakObjectPtr<UKavriPBDFleshComponent> Flesh;
		int64 NumSettled = 0;
		int32 NumFrames = 0;
		double Seconds = 0.0;
		// The latest frame's step, from which Stop works out the time one frame earlier.
		float DeltaSeconds = 0.f;
		// The report periods passed so far.
		int64 NumReports = 0;
		FTSTicker::FDelegateHandle TickHandle;
	};
	FHeadlessScene GScene;
	// Written by the render-thread probe, read on the game thread.
	std::atomic<float> GWorstFleshDistance{0.f};

	// A 4 x 4 x 4 block of flesh around the middle bone, bound to it, in clusters of four.
	UKavriPBDFleshAsset* MakeFleshAsset(USkeletalMesh* Mesh)
	{
		UKavriPBDFleshAsset* Asset = NewObject<UKavriPBDFleshAsset>(Mesh);
		Asset->SkeletalMesh = Mesh;
		for (int32 Particle = 0; Particle < NumFleshParticles; ++Particle)
		{
			// Particle 21 has column 1, row 1 and layer 1, so it rests at (-0.5, -0.5, 9.5). The
			// layers run from 8.5 to 11.5, centred on the middle bone at z = 10.
			Asset->ParticleRest.Add(FVector3f(float(Particle % 4) - 1.5f, float((Particle / 4) % 4) - 1.5f, 8.5f + float(Particle / 16)));
			Asset->ParticleRadius.Add(0.5f);
			// All four influences name bone 1, but only the first has weight, so the targets
			// follow that bone alone.
			Asset->ParticleSkinIndices.Add(FIntVector4(1, 1, 1, 1));
			Asset->ParticleSkinWeights.Add(FVector4f(1.f, 0.f, 0.f, 0.f));
			// Each particle lies in exactly one cluster, so its entry in the list sits at its own
			// index: particle 21 points at entry 21, which holds cluster 5.
			Asset->ParticleClusterStart.Add(Particle);
			Asset->ParticleClusterCount.Add(1);
			Asset->ParticleClusterList.Add(Particle / ParticlesPerCluster);
			// Only shape 1 is ignored. The -1 entries are unused, and AppendFlesh turns them into
			// 0xFFFFFFFF.
			Asset->ParticleIgnoreShapes.Add(FIntVector4(1, -1, -1, -1));
		}
		for (int32 Cluster = 0; Cluster < NumFleshParticles / ParticlesPerCluster; ++Cluster)
		{
			Asset->ClusterParticleStart.Add(Cluster * ParticlesPerCluster);
			Asset->ClusterParticleCount.Add(ParticlesPerCluster);
			for (int32 Particle = 0; Particle < ParticlesPerCluster; ++Particle)
			{
				// This must mirror the particle lists above: cluster 5 lists particles 20 to 23,
				// the ones whose index divided by four is 5.
				Asset->ClusterParticleList.Add(Cluster * ParticlesPerCluster + Particle);
			}
		}
		return Asset;
	}

	// The worst distance of a flesh particle from its target, read from the solver's buffers after the step.
	void ProbeFlesh(const TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe>& Solver)
	{
		// The command runs later on the render thread, so it holds its own shared reference to
		// keep the solver alive until then.
		ENQUEUE_RENDER_COMMAND(KavriPBDHeadlessFleshProbe)([Solver](FRHICommandListImmediate&)
		{
			// Before both buffers exist there is nothing to measure, and the stored distance keeps
			// its earlier value.
			if (!Solver->FleshPos.Pooled || !Solver->FleshTarget.Pooled)
			{
				return;
			}
			const int32 Num = FMath::Min<int32>(Solver->NumFleshParticles, int32(Solver->FleshPos.Pooled->GetSize() / sizeof(FVector4f)));
			const FVector4f* Pos = reinterpret_cast<const FVector4f*>(Solver->FleshPos.Pooled->GetRHI()->GetData());
			const FVector4f* Target = reinterpret_cast<const FVector4f*>(Solver->FleshTarget.Pooled->GetRHI()->GetData());
			float Worst = 0.f;
			for (int32 Particle = 0; Particle < Num && Particle < int32(Solver->FleshTarget.Pooled->GetSize() / sizeof(FVector4f)); ++Particle)
			{
				Worst = FMath::Max(Worst, FVector3f(Pos[Particle].X - Target[Particle].X, Pos[Particle].Y - Target[Particle].Y, Pos[Particle].Z - Target[Particle].Z).Size());
			}
			// Overwrites the last result instead of keeping a maximum over the run, so the figure
			// describes the latest probe.
			GWorstFleshDistance.store(Worst);
		});
	}

	// The flesh distance printed here is the last one stored by the render thread, which may be
	// some frames behind the frame count.
	void Report()
	{
		const UKavriPBDSubsystem* Subsystem = GScene.Subsystem.Get();
		if (!Subsystem)
		{
			return;
		}
		int32 NumStains = 0;
		for (const TWeakObjectPtr<UDecalComponent>& Decal : Subsystem->StainDecals)
		{
			// The list may still hold decals that have been destroyed, so the valid ones are
			// counted instead of taking its length.
			NumStains += Decal.IsValid() ? 1 : 0;
		}
		const FKavriPBDStats Stats = Subsystem->GetStats();
		UE_LOG(LogKavriPBD, Display, TEXT("pbd after %d frame(s): %d live fluid, %lld settle event(s) broadcast, %d stain(s) alive, %d character(s), %d flesh particle(s), worst flesh distance from target %.3f cm"),
			GScene.NumFrames, Stats.AliveFluidParticles, static_cast<long long>(GScene.NumSettled), NumStains, Stats.NumCharacters, Stats.NumFleshParticles,
			GWorstFleshDistance.load());
	}

	// The float frame steps summed in double drift from whole periods by a few parts in 1e8.
	constexpr double TimeTolerance = 1e-6;

	// Returning false takes the ticker off for good, which happens once the subsystem or its
	// solver is gone.
	bool Tick(const float DeltaTime)
	{
		UKavriPBDSubsystem* Subsystem = GScene.Subsystem.Get();
		if (!Subsystem || !Subsystem->Solver)
		{
			return false;
		}
		++GScene.NumFrames;
		GScene.Seconds += DeltaTime;
		GScene.DeltaSeconds = DeltaTime;
		ProbeFlesh(Subsystem->Solver);
		// Periods are counted from the total time, so no error builds up from one report to the
		// next. Frame 59 at 30 fps is at 1.967 s and gives 0; frame 60 gives 1 even if the sum
		// came to 1.9999999, because the tolerance adds 0.000002.
		const int64 NumPeriods = int64((GScene.Seconds + TimeTolerance * FMath::Max(GScene.Seconds, 1.0)) / ReportEvery);
		if (NumPeriods > GScene.NumReports)
		{
			// A frame that crosses several periods prints one line: a first step of 5 s sets this
			// to 2 at once.
			GScene.NumReports = NumPeriods;
			Report();
		}
		return true;
	}

	// Each component gets its shape, asset and place before RegisterComponent, so registration
	// already sees the final values.
	void Start()
	{
		UWorld* World = GEngine ? GEngine->GetGameWorld() : nullptr;
		UKavriPBDSubsystem* Subsystem = World ? World->GetSubsystem<UKavriPBDSubsystem>() : nullptr;
		if (!Subsystem)
		{
			UE_LOG(LogKavriPBD, Display, TEXT("pbd: no game world with a solver; the scene is not placed"));
			return;
		}
		GScene.Subsystem = Subsystem;
		// The scene's own look: stains on, with a material of its own.
		UKavriPBDSettings* Settings = GetMutableDefault<UKavriPBDSettings>();
		// These writes go to the settings' default object, which the whole process shares.
		Settings->bSpawnStainDecals = true;
		Settings->MaxStainDecals = 64;
		Settings->StainDecalMaterial = NewObject<UMaterial>(World, TEXT("KavriPBDHeadlessStain"));
		CVarKavriPBDDebug->Set(3);

		const FVector Place(0.0, 0.0, 0.0);
		AActor* FloorActor = World->SpawnActor<AActor>();
		UKavriPBDColliderComponent* Floor = NewObject<UKavriPBDColliderComponent>(FloorActor);
		Floor->Shape = EKavriPBDColliderShape::Plane;
		Floor->SetWorldLocation(Place);
		FloorActor->SetRootComponent(Floor);
		Floor->RegisterComponent();

		USkeletalMesh* Mesh = KavriPBD::MakeChainMesh(World, NumBones);
		AActor* Character = World->SpawnActor<AActor>();
		USkeletalMeshComponent* MeshComponent = NewObject<USkeletalMeshComponent>(Character);
		MeshComponent->SetSkeletalMeshAsset(Mesh);
		// The bones stand at heights 20, 30 and 40, so the lowest sphere, of radius 5, starts 15
		// cm above the floor.
		MeshComponent->SetWorldLocation(Place + FVector(0.0, 40.0, 20.0));
		Character->SetRootComponent(MeshComponent);
		MeshComponent->RegisterComponent();
		UKavriPBDFleshComponent* Flesh = NewObject<UKavriPBDFleshComponent>(Character);
		// The asset must name the same mesh that the component shows, or RebuildSlots gives the
		// character no flesh.
		Flesh->FleshAsset = MakeFleshAsset(Mesh);
		// The crowd's walker carries the view away; the scene's character stays simulated.
		Flesh->bForceLOD = true;
		Flesh->ForcedLOD = EKavriPBDLODTier::Full;
		Flesh->RegisterComponent();
		GScene.Flesh = Flesh;

		AActor* Spout = World->SpawnActor<AActor>();
		UKavriPBDFluidEmitterComponent* Emitter = NewObject<UKavriPBDFluidEmitterComponent>(Spout);
		// A pitch of -45 degrees turns the forward axis downwards and along +X.
		Emitter->SetWorldTransform(FTransform(FRotator(-45.0, 0.0, 0.0), Place + FVector(0.0, 0.0, 60.0), FVector::OneVector));
		Emitter->Rate = 400.f;
		Emitter->Lifetime = 4.f;
		Spout->SetRootComponent(Emitter);
		Emitter->RegisterComponent();
		Emitter->SetEmitterEnabled(true);

		Subsystem->OnFluidSettled.AddLambda([](const FKavriPBDSettleEvent&) { ++GScene.NumSettled; });
		// A delay of zero calls Tick on every pass of the ticker. Stop needs the handle to take it
		// off again.
		GScene.TickHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("KavriPBDHeadlessScene"), 0.f, [](const float DeltaTime) { return Tick(DeltaTime); });
	}

	void Stop()
	{
		// Waits for the queued probes, so the last frame's distance is stored before it is judged
		// below.
		FlushRenderingCommands();
		// The last frame's line, when it printed one, is the run's last word.
		const bool bReportedThisFrame = GScene.NumFrames == 0 || int64((GScene.Seconds - GScene.DeltaSeconds + TimeTolerance * FMath::Max(GScene.Seconds, 1.0)) / ReportEvery) < GScene.NumReports;
		// The test above counts the periods passed one frame earlier. A 30 fps run that ends on
		// frame 60 had 0 then and has reported 1, so its line is already out; one that ends on
		// frame 61 had 1 of 1 and prints here. A run without frames prints nothing.
		if (!bReportedThisFrame)
		{
			Report();
		}
		if (const UKavriPBDSubsystem* Subsystem = GScene.Subsystem.Get())
		{
			// Figures that do not depend on the order of the solver's parallel work.
			const FKavriPBDStats Stats = Subsystem->GetStats();
			const float Worst = GWorstFleshDistance.load();
			FRunSummary::FScene Scene(TEXT("pbd"));
			Scene.What = FString::Printf(TEXT("%s fluid after %d frame(s), %d character(s) with %d flesh particle(s), the flesh %s %.0f cm of its targets"),
				Stats.AliveFluidParticles > 0 ? TEXT("live") : TEXT("no live"), GScene.NumFrames, Stats.NumCharacters, Stats.NumFleshParticles,
				Worst <= MaxFleshDistance ? TEXT("within") : TEXT("beyond"), MaxFleshDistance);
			const bool bFluidDue = GScene.Seconds + TimeTolerance * FMath::Max(GScene.Seconds, 1.0) >= SecondsToFirstFluid;
			Scene.Expect(!bFluidDue || Stats.AliveFluidParticles > 0, TEXT("no fluid is alive"));
			// A short run does not fail for lack of fluid; it names the frame at which the check
			// would apply.
			if (!bFluidDue && Stats.AliveFluidParticles == 0)
			{
				// The frame at which the fluid check's game time comes, at this run's step.
				const double Delta = GScene.DeltaSeconds > 0.f ? GScene.DeltaSeconds : 1.0 / 30.0;
				const double Left = SecondsToFirstFluid - GScene.Seconds - TimeTolerance * SecondsToFirstFluid;
				// A run of 45 frames at 30 fps stops at 1.5 s; the remaining 0.5 s takes 15
				// frames, which gives frame 60. Taking the tolerance off Left keeps a rounding
				// error from lifting the result to 61.
				Scene.NotReached(TEXT("the fluid check"), GScene.NumFrames + FMath::Max(1, int32(FMath::CeilToDouble(Left / Delta))));
			}
			// The character and its flesh join the solver on its first step.
			Scene.Expect(GScene.NumFrames == 0 || (Stats.NumCharacters == 1 && Stats.NumFleshParticles == NumFleshParticles),
				FString::Printf(TEXT("%d character(s) with %d flesh particle(s), not 1 with %d"), Stats.NumCharacters, Stats.NumFleshParticles, NumFleshParticles));
			Scene.Expect(Worst <= MaxFleshDistance, FString::Printf(TEXT("a flesh particle is %.3f cm from its target"), Worst));
			FRunSummary::Report(Scene);
		}
		// The ticker must go before GScene is reset, because the reset also drops its handle.
		FTSTicker::RemoveTicker(GScene.TickHandle);
		GScene = FHeadlessScene();
	}
}

USkeletalMesh* KavriPBD::MakeChainMesh(UObject* Outer, const int32 NumBones)
{
	USkeletalMesh* Mesh = NewObject<USkeletalMesh>(Outer);
	UPhysicsAsset* Physics = NewObject<UPhysicsAsset>(Mesh);
	for (int32 Bone = 0; Bone < NumBones; ++Bone)
	{
		const FName Name(*FString::Printf(TEXT("Bone%d"), Bone));
		// Bone - 1 is the parent, and for the root it is -1, meaning none. The offsets are
		// relative to the parent, so bone 2 ends up at z = 20.
		Mesh->GetMutableRefSkeleton().AddBone(Name, Bone - 1, FTransform(FVector(0.0, 0.0, Bone == 0 ? 0.0 : 10.0)));
		USkeletalBodySetup* Body = NewObject<USkeletalBodySetup>(Physics);
		Body->BoneName = Name;
		FKSphereElem Sphere;
		Sphere.Radius = 5.f;
		Body->AggGeom.SphereElems.Add(Sphere);
		Physics->SkeletalBodySetups.Add(Body);
	}
	Mesh->PhysicsAsset = Physics;
	// Works from the reference skeleton, so it has to come after the last bone is added.
	Mesh->CalculateInvRefMatrices();
	return Mesh;
}

// Places nothing itself: Start needs GEngine and a game world, so it waits until the engine is
// initialised.
void KavriPBD::RegisterHeadlessScene()
{
	FRunSummary::Announce(TEXT("pbd"));
	FCoreDelegates::OnPostEngineInit.AddLambda([] { Start(); });
	FCoreDelegates::OnEnginePreExit.AddLambda([] { Stop(); });
}
