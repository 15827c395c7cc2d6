/*
 * Drives one GPU solver per world from the game thread. Components enter weak lists when they
 * register. A tick then drains what the solver sent back, refreshes the render settings, rebuilds
 * the character slots if they are dirty, turns frame time into fixed steps and enqueues one
 * gathered input for them. Results come back through two queues on the solver: settle events,
 * which become broadcasts and stain decals, and debug snapshots. The solver lives from Initialize
 * until Deinitialize hands it over for release, and Tick does nothing without it.
 */
#include "Subsystem/KavriPBDSubsystem.h"

#include "Components/DecalComponent.h"
#include "Components/KavriPBDColliderComponent.h"
#include "Components/KavriPBDFluidEmitterComponent.h"
#include "DrawDebugHelpers.h"
#include "Engine/World.h"
#include "Flesh/KavriPBDFleshComponent.h"
#include "Kismet/GameplayStatics.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Rendering/KavriPBDFluidRenderer.h"
#include "Rendering/KavriPBDFluidRenderSettings.h"
#include "Settings/KavriPBDConsoleVariables.h"
#include "Settings/KavriPBDSettings.h"
#include "Solver/KavriPBDGpuSolver.h"
#include "Solver/KavriPBDStepInput.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogKavriPBDSubsystem, Log, All);

namespace
{
	constexpr int32 MaxDebugPointsDrawn = 20000;

	// The stain-decal ring drops weak references to decals the engine destroyed; a live one is replaced.
	void DestroyDecal(const TWeakObjectPtr<UDecalComponent>& Decal)
	{
		if (UDecalComponent* Component = Decal.Get())
		{
			Component->DestroyComponent();
		}
	}
}

// Null for a null context, for an object without a world, and for a world whose type
// ShouldCreateSubsystem turns down, so callers have to test the result.
UKavriPBDSubsystem* KavriPBD::FindSubsystem(const UObject* WorldContext)
{
	const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	return World ? World->GetSubsystem<UKavriPBDSubsystem>() : nullptr;
}

int32 KavriPBD::FloorToIntByRounding(const float X)
{
	// Doubling and subtracting a half before rounding, then halving with an arithmetic shift,
	// gives the floor: 2.7 becomes 4.9, 5, then 2, and -0.3 becomes -1.1, -1, then -1. Whole
	// numbers land on a tie and rely on the default round-to-even mode: 3 becomes 5.5, 6, then 3.
	return int32(std::nearbyint(2.0f * X - 0.5f)) >> 1;
}

// Returns how many fixed steps this frame owes and keeps the remainder in Accumulator. With a
// timestep of 0.01 and at most 4 steps, a 0.025 s frame gives 2 steps and carries 0.005.
int32 KavriPBD::AdvanceStepAccumulator(const float DeltaTime, const float FixedTimestep, const int32 MaxStepsPerFrame, float& Accumulator)
{
	// Written as a negated comparison so that NaN is turned away along with zero and negative
	// timesteps; Accumulator stays as it was.
	if (!(FixedTimestep > 0.f))
	{
		return 0;
	}
	const float A = FMath::Min(DeltaTime, 0.25f) + Accumulator;
	// A tiny timestep must not overflow the conversion; MaxStepsPerFrame cuts the count anyway.
	const float Quotient = FMath::Clamp(A / FixedTimestep, -1e9f, 1e9f);
	// The floor doubles its argument, and the 1e9 bound doubled is 2e9, which still fits an int32.
	const int32 Steps = FMath::Min(FloorToIntByRounding(Quotient == Quotient ? Quotient : 0.f), MaxStepsPerFrame);
	const int32 N = FMath::Max(Steps, 0);
	const float Left = A - float(N) * FixedTimestep;
	// A backlog larger than one full frame of steps is dropped, so a hitch is not chased over many
	// frames. With a timestep of 0.01 and 4 steps, a 0.1 s frame leaves 0.06, above 0.04, and
	// restarts from 0; a 0.075 s frame leaves 0.035 and keeps it.
	Accumulator = Left > float(MaxStepsPerFrame) * FixedTimestep ? 0.f : Left;
	return N;
}

UKavriPBDSubsystem::UKavriPBDSubsystem() = default;

// The solver and any undelivered upload were handed off or dropped in Deinitialize.
UKavriPBDSubsystem::~UKavriPBDSubsystem() = default;

bool UKavriPBDSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	const UWorld* World = Cast<UWorld>(Outer);
	return Super::ShouldCreateSubsystem(Outer) && World
		&& (World->WorldType == EWorldType::Game || World->WorldType == EWorldType::Editor || World->WorldType == EWorldType::PIE);
}

void UKavriPBDSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	const UKavriPBDSettings& Settings = *GetDefault<UKavriPBDSettings>();
	FKavriPBDSolverConfig Config;
	Config.MaxFluidParticles = Settings.MaxFluidParticles;
	Config.FluidGridCells = RoundPoolSize(Settings.FluidGridCells);
	Config.MaxFleshParticles = Settings.MaxFleshParticles;
	Config.MaxClusters = Settings.MaxClusters;
	Config.FleshGridCells = RoundPoolSize(Settings.FleshGridCells);
	Config.MaxEmitPerStep = Settings.MaxEmitPerStep;
	Config.MaxSettleEventsPerFrame = Settings.MaxSettleEventsPerFrame;
	// Has to come before CreateFluidRenderer, which passes this solver to the renderer. The
	// capacities are copied into Config here, so a later change to the settings does not alter it.
	Solver = MakeShared<FKavriPBDGpuSolver, ESPMode::ThreadSafe>(Config);
	CreateFluidRenderer();
	bSlotsDirty = true;
}

void UKavriPBDSubsystem::Deinitialize()
{
	// Drawing is switched off before the reference is dropped because a view family still in
	// flight can hold the extension a little longer.
	if (FluidRenderer)
	{
		// The default block switches the drawing off.
		PushFluidRenderSettings(nullptr);
		FluidRenderer.Reset();
	}
	if (Solver)
	{
		EnqueueKavriPBDReleaseSolver(MoveTemp(Solver));
	}
	Solver.Reset();
	PendingFleshUpload.Reset();
	CharacterSlots.Empty();
	Emitters.Empty();
	WorldColliders.Empty();
	Super::Deinitialize();
}

void UKavriPBDSubsystem::CreateFluidRenderer()
{
	// The engine's extension list holds only weak references, so the FluidRenderer member is what
	// keeps the extension alive.
	FluidRenderer = FSceneViewExtensions::NewExtension<FKavriPBDFluidRenderer>(GetWorld(), Solver);
}

// Null settings push the default block, which switches the drawing off.
void UKavriPBDSubsystem::PushFluidRenderSettings(const UKavriPBDSettings* Settings)
{
	if (!FluidRenderer)
	{
		return;
	}
	FKavriPBDFluidRenderSettings Block;
	if (Settings)
	{
		// A negative console value defers to the project setting, 0 forces the effect off and a
		// positive value forces it on.
		const int32 Override = CVarKavriPBDScreenSpaceFluid.GetValueOnGameThread();
		Block.bEnabled = Override < 0 ? Settings->bScreenSpaceFluid : Override != 0;
		Block.BlurIterations = Settings->ScreenSpaceBlurIterations;
		Block.RadiusScale = Settings->ScreenSpaceRadiusScale;
		for (int32 Index = 0; Index < FKavriPBDFluidRenderSettings::NumFluidColors; Index++)
		{
			// The position in FluidColors is the fluid type's numeric value, the same key the
			// decals and debug points use for their material.
			const FLinearColor& Color = GetFluidMaterial(*Settings, uint8(Index)).Color;
			Block.FluidColors[Index] = FVector4f(Color.R, Color.G, Color.B, Color.A);
		}
		FluidRenderer->bCaptureGlobalDistanceField = Settings->bGlobalDistanceFieldCollision;
	}
	FluidRenderer->SetSettings(Block);
}

void UKavriPBDSubsystem::Tick(const float DeltaTime)
{
	const UKavriPBDSettings& Settings = *GetDefault<UKavriPBDSettings>();
	const UWorld* World = GetWorld();
	if (!Solver || !Settings.bEnabled || CVarKavriPBDEnable.GetValueOnGameThread() == 0 || !World
		|| (World->WorldType == EWorldType::Editor && !Settings.bSimulateInEditor) || World->IsPaused())
	{
		return;
	}
	// Must precede DeliverSettleEvents, which counts this tick's events into it.
	Stats.SettledThisFrame = 0;
	DeliverSettleEvents(Settings);
	TakeDebugSnapshots(Settings);
	if (FluidRenderer)
	{
		PushFluidRenderSettings(&Settings);
	}
	// Runs after the settle broadcasts, so a component that a listener registers or unregisters
	// there is already covered by this rebuild.
	if (bSlotsDirty)
	{
		RebuildSlots();
	}

	if (!(Settings.FixedTimestep > 0.f) && !bWarnedFixedTimestep)
	{
		UE_LOG(LogKavriPBDSubsystem, Warning, TEXT("KavriPBD: FixedTimestep %g is not positive; the solver does not step"), Settings.FixedTimestep);
		bWarnedFixedTimestep = true;
	}
	const int32 NumSteps = KavriPBD::AdvanceStepAccumulator(DeltaTime, Settings.FixedTimestep, Settings.MaxStepsPerFrame, StepAccumulator);
	// Time also adds up over frames that owe no step, so the next gather covers the whole
	// interval: two 1/120 s frames before one 1/60 s step hand it 1/60 s.
	UngatheredSeconds += FMath::Max(DeltaTime, 0.f);
	// A waiting flesh upload goes out even when no step is due; the gather then runs with zero
	// substeps.
	if (NumSteps <= 0 && !PendingFleshUpload)
	{
		return;
	}
	const TSharedRef<FKavriPBDStepInput, ESPMode::ThreadSafe> Step = MakeShared<FKavriPBDStepInput, ESPMode::ThreadSafe>();
	// The first argument is the substep total for the whole frame: 4 substeps and 2 steps make 8.
	GatherFrame(FMath::Max(Settings.Substeps, 1) * NumSteps, *Step, UngatheredSeconds);
	UngatheredSeconds = 0.f;
	const TSharedPtr<const FKavriPBDFleshUpload, ESPMode::ThreadSafe> Upload = MoveTemp(PendingFleshUpload);
	PendingFleshUpload.Reset();
	EnqueueKavriPBDStep(Solver.ToSharedRef(), Step, Upload);
}

bool UKavriPBDSubsystem::IsTickableInEditor() const
{
	return GetDefault<UKavriPBDSettings>()->bSimulateInEditor;
}

ETickableTickType UKavriPBDSubsystem::GetTickableTickType() const
{
	// The class default object and archetypes are templates without a simulation of their own, so
	// they must stay out of the tick list.
	return HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject) ? ETickableTickType::Never : ETickableTickType::Conditional;
}

void UKavriPBDSubsystem::DeliverSettleEvents(const UKavriPBDSettings& Settings)
{
	FKavriPBDSettleBatch Batch;
	// Empties the queue, so several batches may arrive in one tick; each brings the origin its
	// positions are relative to.
	while (Solver->SettleQueue.Dequeue(Batch))
	{
		for (const FPBDSettleEvent& Raw : Batch.Events)
		{
			FKavriPBDSettleEvent Event;
			FVector Normal(Raw.Normal[0], Raw.Normal[1], Raw.Normal[2]);
			const double LengthSquared = Normal.SizeSquared();
			if (LengthSquared != 1.0)
			{
				// A normal shorter than 1e-4 becomes zero instead of being blown up by the
				// division; (0, 0, 2) becomes (0, 0, 1).
				Normal = LengthSquared < 1e-8 ? FVector(0.0, 0.0, 0.0) : Normal / FMath::Sqrt(LengthSquared);
			}
			Event.Normal = Normal;
			Event.Position = FVector(Raw.Position[0], Raw.Position[1], Raw.Position[2]) + Batch.Origin;
			// The words are floats read back from the GPU; NaN or huge values must not reach the conversions.
			const float Type = Raw.FluidType == Raw.FluidType ? FMath::Clamp(Raw.FluidType, 0.f, 7.f) : 0.f;
			Event.FluidType = EKavriPBDFluidType(uint8(Type));
			// Negative or NaN words become -1, the value for no slot. The upper bound is the
			// largest float below 2^31, since the next one up would overflow the int32.
			Event.OwnerSlot = Raw.OwnerSlot < 0.f || Raw.OwnerSlot != Raw.OwnerSlot ? -1 : int32(FMath::Min(Raw.OwnerSlot, 2147483520.f));
			++Stats.SettledThisFrame;
			if (OnFluidSettled.IsBound())
			{
				OnFluidSettled.Broadcast(Event);
			}
			SpawnStainDecal(Settings, Event);
		}
	}
}

// Keeps at most MaxStainDecals decals in a ring: once it is full, each new stain destroys the
// oldest.
void UKavriPBDSubsystem::SpawnStainDecal(const UKavriPBDSettings& Settings, const FKavriPBDSettleEvent& Event)
{
	UWorld* World = GetWorld();
	if (!World || !Settings.bSpawnStainDecals || Settings.StainDecalMaterial.IsNull())
	{
		return;
	}
	UMaterialInterface* Material = Settings.StainDecalMaterial.Get();
	if (!Material)
	{
		// Blocks the game thread while the asset loads; once it is in memory, Get answers instead.
		Material = Settings.StainDecalMaterial.LoadSynchronous();
	}
	if (!Material || !Material->IsA(UMaterialInterface::StaticClass()))
	{
		return;
	}
	const int32 RingSize = FMath::Max(Settings.MaxStainDecals, 1);
	StainDecals.SetNum(RingSize);
	// The double modulo keeps the index in range after the ring size changes, and for negative
	// values: with 3 entries, 7 gives 1 and -1 gives 2.
	const int32 Index = ((NextStainDecal % RingSize) + RingSize) % RingSize;
	NextStainDecal = (Index + 1) % RingSize;
	DestroyDecal(StainDecals[Index]);
	StainDecals[Index] = nullptr;

	const double Size = Settings.StainDecalSize;
	// Decals project along their local x axis, so that axis is turned into the surface: a floor
	// normal of (0, 0, 1) gives a pitch of -90.
	const FRotator Rotation = (-Event.Normal).Rotation();
	UDecalComponent* Decal = UGameplayStatics::SpawnDecalAtLocation(World, Material, FVector(Size, Size, Size), Event.Position, Rotation, Settings.StainDecalLifetime);
	if (!Decal)
	{
		return;
	}
	// Each decal gets its own material instance, so tinting one leaves the others' colour alone.
	if (UMaterialInstanceDynamic* Instance = Decal->CreateDynamicMaterialInstance())
	{
		Instance->SetVectorParameterValue(TEXT("FluidColor"), GetFluidMaterial(Settings, uint8(Event.FluidType)).Color);
	}
	StainDecals[Index] = Decal;
}

void UKavriPBDSubsystem::TakeDebugSnapshots(const UKavriPBDSettings& Settings)
{
	TSharedPtr<FKavriPBDDebugSnapshot, ESPMode::ThreadSafe> Snapshot;
	while (Solver->DebugQueue.Dequeue(Snapshot))
	{
		// Only the newest snapshot is kept. It stays after this tick, so the points, which last a
		// single frame, are redrawn until another one arrives.
		LatestDebugSnapshot = Snapshot;
	}
	if (!LatestDebugSnapshot)
	{
		return;
	}
	Stats.AliveFluidParticles = int32(LatestDebugSnapshot->Counter0);
	const int32 Debug = CVarKavriPBDDebug.GetValueOnGameThread();
	// Bit 0 turns the points on, so 1 and 3 draw while 2 does not; negative values are excluded
	// first because -1 has that bit set too.
	if (Debug <= 0 || (Debug & 1) == 0)
	{
		return;
	}
	const FKavriPBDDebugSnapshot& Data = *LatestDebugSnapshot;
	// The shorter array sets the limit, so an index is valid in both.
	const int32 Num = FMath::Min(Data.FluidPos.Num(), Data.FluidInfo.Num());
	int32 Drawn = 0;
	for (int32 Index = 0; Index < Num && Drawn < MaxDebugPointsDrawn; ++Index)
	{
		const uint32 Info = Data.FluidInfo[Index];
		if ((Info & KavriPBD::InfoLive) == 0)
		{
			continue;
		}
		const FVector4f& P = Data.FluidPos[Index];
		const FVector Position = FVector(P.X, P.Y, P.Z) + Data.Origin;
		DrawDebugPoint(GetWorld(), Position, 2.f, GetFluidMaterial(Settings, uint8(Info & 0xFF)).Color.ToFColor(true), false, 0.f);
		++Drawn;
	}
}

// Only queues the component: its slot is settled by the next rebuild in Tick. Registering it twice
// has no effect.
void UKavriPBDSubsystem::RegisterSkeletalCollider(UKavriPBDSkeletalColliderComponent* Component)
{
	if (!Component)
	{
		return;
	}
	for (const FKavriPBDCharacterSlot& Slot : CharacterSlots)
	{
		if (Slot.Component.Get() == Component)
		{
			return;
		}
	}
	FKavriPBDCharacterSlot& Slot = CharacterSlots.AddDefaulted_GetRef();
	Slot.Component = Component;
	if (UKavriPBDFleshComponent* Flesh = Cast<UKavriPBDFleshComponent>(Component))
	{
		Flesh->bResetPending = true;
	}
	bSlotsDirty = true;
}

void UKavriPBDSubsystem::UnregisterSkeletalCollider(UKavriPBDSkeletalColliderComponent* Component)
{
	// Entries whose component is gone are swept out as well, so even a null Component prunes the
	// list.
	const int32 Removed = CharacterSlots.RemoveAll([Component](const FKavriPBDCharacterSlot& Slot)
	{
		const UKavriPBDSkeletalColliderComponent* Existing = Slot.Component.Get();
		return !Existing || Existing == Component;
	});
	if (Removed > 0)
	{
		bSlotsDirty = true;
	}
	if (!Component)
	{
		return;
	}
	// Cleared at once, so the component does not report a stale slot until the next rebuild.
	Component->SolverSlot = -1;
	if (UKavriPBDFleshComponent* Flesh = Cast<UKavriPBDFleshComponent>(Component))
	{
		Flesh->SolverCache = FKavriPBDFleshSolverCache();
	}
	++KavriPBD::GetBodyCachesRevision();
	// The body caches are shared through the namespace and do not belong to this subsystem, so the
	// entry has to be removed explicitly. The revision rises even if there was none.
	KavriPBD::GetBodyCaches().Remove(TWeakObjectPtr<UKavriPBDSkeletalColliderComponent>(Component));
}

namespace
{
	template<typename ComponentType>
	void AddUnique(TArray<TWeakObjectPtr<ComponentType>>& List, ComponentType* Component)
	{
		if (Component && !List.Contains(TWeakObjectPtr<ComponentType>(Component)))
		{
			List.Add(Component);
		}
	}

	template<typename ComponentType>
	void RemoveWithDead(TArray<TWeakObjectPtr<ComponentType>>& List, ComponentType* Component)
	{
		// Passing null removes just the dead entries.
		List.RemoveAll([Component](const TWeakObjectPtr<ComponentType>& Entry) { return !Entry.Get() || Entry.Get() == Component; });
	}
}

void UKavriPBDSubsystem::RegisterCollider(UKavriPBDColliderComponent* Component)
{
	// World colliders and emitters take no character slot, so their lists change without marking
	// the slots dirty.
	AddUnique(WorldColliders, Component);
}

void UKavriPBDSubsystem::UnregisterCollider(UKavriPBDColliderComponent* Component)
{
	RemoveWithDead(WorldColliders, Component);
}

void UKavriPBDSubsystem::RegisterEmitter(UKavriPBDFluidEmitterComponent* Component)
{
	AddUnique(Emitters, Component);
}

void UKavriPBDSubsystem::UnregisterEmitter(UKavriPBDFluidEmitterComponent* Component)
{
	RemoveWithDead(Emitters, Component);
}
