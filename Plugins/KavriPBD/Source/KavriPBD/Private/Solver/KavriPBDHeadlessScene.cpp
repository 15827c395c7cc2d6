/*
 * Runs one fluid scene for a fixed number of frames from the core ticker, with no world, and logs
 * what it measures. Start fills the global scene and registers Tick; each tick drains the solver's
 * two queues, then enqueues one step carrying the next share of the waiting emits. Stop gives up
 * the solver and resets the scene, so a null Solver is the sign that nothing is running.
 */
#include "Solver/KavriPBDHeadlessScene.h"

#include "Containers/Ticker.h"
#include "Misc/CoreDelegates.h"
#include "RenderingThread.h"
#include "Settings/KavriPBDConsoleVariables.h"
#include "Settings/KavriPBDSettings.h"
#include "Solver/KavriPBDFluidBlock.h"
#include "Solver/KavriPBDGpuSolver.h"

DEFINE_LOG_CATEGORY_STATIC(LogKavriPBD, Log, All);

namespace
{
	// Reports fall on frames 60, 120, 180 and 240, the last one just before the scene stops
	// itself.
	constexpr int32 SceneFrames = 240;
	constexpr int32 ReportEvery = 60;

	struct FHeadlessScene
	{
		TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> Solver;
		KavriPBD::FFluidBlock Block;
		TArray<FPBDEmit> PendingEmits;
		TSharedPtr<FKavriPBDDebugSnapshot, ESPMode::ThreadSafe> LastSnapshot;
		int64 NumSettleEvents = 0;
		int32 NumFrames = 0;
		FTSTicker::FDelegateHandle TickHandle;
	};
	FHeadlessScene GScene;

	TSharedRef<FKavriPBDStepInput, ESPMode::ThreadSafe> MakeStepInput(const UKavriPBDSettings& Settings, const KavriPBD::FFluidBlock& Block)
	{
		const TSharedRef<FKavriPBDStepInput, ESPMode::ThreadSafe> Input = MakeShared<FKavriPBDStepInput, ESPMode::ThreadSafe>();
		const int32 Substeps = FMath::Max(Settings.Substeps, 1);
		Input->NumSubsteps = Substeps;
		// Splits the fixed timestep evenly: 0.016 s over 4 substeps gives 0.004 s each. The floor
		// of 1 above keeps the divisor from being zero.
		Input->SubstepDeltaTime = Settings.FixedTimestep / float(Substeps);
		Input->Gravity = FVector3f(float(Settings.Gravity.X), float(Settings.Gravity.Y), float(Settings.Gravity.Z));
		Input->Colliders = Block.MakeBoxColliders();
		Input->NumWorldColliders = Input->Colliders.Num();
		for (uint8 Type = 0; Type < 8; ++Type)
		{
			const FKavriPBDFluidMaterial& Material = GetFluidMaterial(Settings, Type);
			// Filled by position, so this order has to match the element's field order; the index
			// in the list is the fluid type.
			Input->Materials.Add({Material.Viscosity, Material.Cohesion, Material.Adhesion, Material.Friction, Material.SettleTime, Material.SettleSpeed, Material.Drag,
				Material.Vorticity});
		}
		Input->FluidIterations = Settings.FluidIterations;
		// Radius and rest density both come from the block's H, the pair Report measures with; the
		// settings' radius here would make the reported error meaningless.
		Input->FluidRadius = Block.H;
		Input->RestDensity = ComputeFluidRestDensity(Block.H);
		Input->SCorrK = Settings.SCorrK;
		Input->SCorrN = Settings.SCorrN;
		Input->SCorrDq = Settings.SCorrDq;
		Input->FluidMaxSpeed = Settings.FluidMaxSpeed;
		Input->KillPlaneZ = Settings.KillPlaneZ;
		Input->bGlobalDistanceFieldCollision = 0;
		Input->bDebugReadback = CVarKavriPBDDebug.GetValueOnGameThread() > 0 ? 1 : 0;
		return Input;
	}

	void Report()
	{
		uint32 NumLive = 0;
		KavriPBD::FDensityError Error;
		if (const FKavriPBDDebugSnapshot* Snapshot = GScene.LastSnapshot.Get())
		{
			NumLive = Snapshot->Counter0;
			TArray<FVector3f> Positions;
			// An array stays empty when its readback lock yielded nothing, so the loop ends at the
			// shorter of the two.
			for (int32 Slot = 0; Slot < Snapshot->FluidInfo.Num() && Slot < Snapshot->FluidPos.Num(); ++Slot)
			{
				// Slots without the live bit are left out, or their positions would count as fluid
				// in the density.
				if (Snapshot->FluidInfo[Slot] & KavriPBD::InfoLive)
				{
					const FVector4f& Position = Snapshot->FluidPos[Slot];
					Positions.Add(FVector3f(Position.X, Position.Y, Position.Z));
				}
			}
			Error = KavriPBD::MeasureDensityError(Positions, GScene.Block.H, ComputeFluidRestDensity(GScene.Block.H));
		}
		UE_LOG(LogKavriPBD, Display, TEXT("fluid after %d frame(s): %u live; density error mean %.2f%%, worst %.2f%% over %d interior particle(s); %lld settle event(s)"),
			GScene.NumFrames, NumLive, 100.0 * Error.Mean, 100.0 * Error.Worst, Error.NumParticles, static_cast<long long>(GScene.NumSettleEvents));
	}

	void Harvest()
	{
		FKavriPBDSettleBatch Batch;
		while (GScene.Solver->SettleQueue.Dequeue(Batch))
		{
			GScene.NumSettleEvents += Batch.Events.Num();
		}
		TSharedPtr<FKavriPBDDebugSnapshot, ESPMode::ThreadSafe> Snapshot;
		// The last snapshot dequeued wins. When none has arrived the earlier one stays, so two
		// reports can show the same density.
		while (GScene.Solver->DebugQueue.Dequeue(Snapshot))
		{
			GScene.LastSnapshot = Snapshot;
		}
	}

	// The ticker removes itself by returning false; from elsewhere it is removed here.
	void Stop(const bool bFromTicker)
	{
		if (GScene.Solver)
		{
			EnqueueKavriPBDReleaseSolver(MoveTemp(GScene.Solver));
		}
		if (!bFromTicker)
		{
			FTSTicker::RemoveTicker(GScene.TickHandle);
		}
		// Clears the counts, waiting emits and snapshot too. After a stop from the ticker, the one
		// at engine exit finds a null solver and releases nothing.
		GScene = FHeadlessScene();
	}

	bool Tick(float)
	{
		if (!GScene.Solver)
		{
			return false;
		}
		Harvest();
		const UKavriPBDSettings& Settings = *GetDefault<UKavriPBDSettings>();
		const TSharedRef<FKavriPBDStepInput, ESPMode::ThreadSafe> Input = MakeStepInput(Settings, GScene.Block);
		// With 1000 emits per substep and 4 substeps the budget is 4000, so 5000 waiting emits
		// leave 1000 for the next tick. The product is formed in 64 bits; the minimum with the
		// array's length brings it back into int32 range.
		const int64 Budget = int64(FMath::Max(Settings.MaxEmitPerStep, 64)) * FMath::Min(Input->NumSubsteps, KavriPBD::MaxSubstepsPerStep);
		const int32 NumEmit = int32(FMath::Min<int64>(Budget, GScene.PendingEmits.Num()));
		Input->Emits.Append(GScene.PendingEmits.GetData(), NumEmit);
		GScene.PendingEmits.RemoveAt(0, NumEmit);
		EnqueueKavriPBDStep(GScene.Solver.ToSharedRef(), Input, nullptr);
		++GScene.NumFrames;
		// The snapshot harvested above is at least a step old; the report says what it saw.
		if (GScene.NumFrames % ReportEvery == 0)
		{
			Report();
		}
		if (GScene.NumFrames >= SceneFrames)
		{
			Stop(true);
			return false;
		}
		return true;
	}

	void Start()
	{
		const UKavriPBDSettings& Settings = *GetDefault<UKavriPBDSettings>();
		FKavriPBDSolverConfig Config;
		// Room for the whole block at once: 10 particles per side need 1000 slots, and 4000 grid
		// cells are asked for before rounding.
		Config.MaxFluidParticles = GScene.Block.ParticlesPerSide * GScene.Block.ParticlesPerSide * GScene.Block.ParticlesPerSide;
		Config.FluidGridCells = RoundPoolSize(4 * Config.MaxFluidParticles);
		Config.MaxFleshParticles = 0;
		Config.MaxClusters = 0;
		Config.FleshGridCells = 0;
		Config.MaxEmitPerStep = Settings.MaxEmitPerStep;
		Config.MaxSettleEventsPerFrame = Settings.MaxSettleEventsPerFrame;
		GScene.Solver = MakeShared<FKavriPBDGpuSolver, ESPMode::ThreadSafe>(Config);
		GScene.PendingEmits = GScene.Block.MakeEmits();
		// The scene reads the particles back to measure them.
		CVarKavriPBDDebug->Set(1);
		// A delay of 0 calls Tick every frame. Registered last, so the first tick finds the solver
		// and its emits in place.
		GScene.TickHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("KavriPBDHeadlessScene"), 0.f, [](const float DeltaTime) { return Tick(DeltaTime); });
	}
}

void KavriPBD::RegisterHeadlessScene()
{
	FCoreDelegates::OnPostEngineInit.AddLambda([] { Start(); });
	FCoreDelegates::OnEnginePreExit.AddLambda([] { Stop(false); });
}
