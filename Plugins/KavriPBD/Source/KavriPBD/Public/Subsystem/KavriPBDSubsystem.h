#pragma once

// The world's position-based-dynamics simulation (UKavriPBDSubsystem): components register with
// it, it gathers each frame on the game thread and steps the GPU solver on the render thread.

#include "CoreMinimal.h"
#include "Subsystem/KavriPBDCharacterSlot.h"
#include "Subsystem/KavriPBDSubsystemTypes.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtr.h"
#include "KavriPBDSubsystem.generated.h"

class FKavriPBDFluidRenderer;
class FKavriPBDGpuSolver;
class UDecalComponent;
class UKavriPBDColliderComponent;
class UKavriPBDFleshComponent;
class UKavriPBDFluidEmitterComponent;
class UKavriPBDSettings;
struct FKavriPBDDebugSnapshot;
struct FKavriPBDFleshUpload;
struct FKavriPBDStepInput;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FKavriPBDOnFluidSettled, const FKavriPBDSettleEvent&, Event);

// The position-based-dynamics simulation of one world. It owns the GPU solver, keeps the
// character, collider and emitter components of its world, and once a frame on the game
// thread: delivers the settle events read back from earlier steps, rebuilds the character slots
// when they changed, advances a fixed-step accumulator and, when steps are due, gathers the
// frame and sends it to the render thread ("KavriPBDStep"). The solver dies on the render thread
// after every command queued before ("KavriPBDReleaseSolver"). Components find it themselves:
//
//   if (UKavriPBDSubsystem* Solver = GetWorld()->GetSubsystem<UKavriPBDSubsystem>())
//   {
//       Solver->RegisterCollider(this);
//   }
//   Solver->OnFluidSettled.AddLambda([](const FKavriPBDSettleEvent& Event) { ... });
//
// Game thread only. Settle events arrive two or more frames after their step.
UCLASS()
class UKavriPBDSubsystem : public UTickableWorldSubsystem
{
	GENERATED_BODY()

public:
	UKavriPBDSubsystem();
	~UKavriPBDSubsystem() override;

	UPROPERTY(BlueprintAssignable)
	FKavriPBDOnFluidSettled OnFluidSettled;

	// The next step removes every fluid particle.
	UFUNCTION(BlueprintCallable)
	void ClearAllFluid() { bClearRequested = true; }
	UFUNCTION(BlueprintPure)
	FKavriPBDStats GetStats() const { return Stats; }

	bool ShouldCreateSubsystem(UObject* Outer) const override;
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
	void Tick(float DeltaTime) override;
	bool IsTickableInEditor() const override;
	ETickableTickType GetTickableTickType() const override;

	void RegisterSkeletalCollider(UKavriPBDSkeletalColliderComponent* Component);
	void UnregisterSkeletalCollider(UKavriPBDSkeletalColliderComponent* Component);
	void RegisterCollider(UKavriPBDColliderComponent* Component);
	void UnregisterCollider(UKavriPBDColliderComponent* Component);
	void RegisterEmitter(UKavriPBDFluidEmitterComponent* Component);
	void UnregisterEmitter(UKavriPBDFluidEmitterComponent* Component);

	// Drops dead slots, gives each character its flesh ranges and makes the next flesh upload.
	void RebuildSlots();
	// Fills every field of the step record.
	void GatherFrame(int32 NumSubsteps, FKavriPBDStepInput& Step, float DeltaTime);
	EKavriPBDLODTier ComputeLODTier(const FKavriPBDCharacterSlot& Slot, const FVector& ViewPosition, bool bHasView) const;
	void RefreshBodyCache(UKavriPBDSkeletalColliderComponent* Component);

	// Read by the data interfaces on the render thread through their own references.
	TSharedPtr<FKavriPBDGpuSolver, ESPMode::ThreadSafe> Solver;
	TSharedPtr<FKavriPBDFluidRenderer, ESPMode::ThreadSafe> FluidRenderer;
	TSharedPtr<FKavriPBDFleshUpload, ESPMode::ThreadSafe> PendingFleshUpload;
	TArray<FKavriPBDCharacterSlot> CharacterSlots;
	TArray<TWeakObjectPtr<UKavriPBDFluidEmitterComponent>> Emitters;
	TArray<TWeakObjectPtr<UKavriPBDColliderComponent>> WorldColliders;
	bool bSlotsDirty = false;
	bool bClearRequested = false;
	bool bOriginInitialized = false;
	float StepAccumulator = 0.f;
	// Game time since the frame that last gathered a step: emitters emit for all of it, so that a
	// frame rate above the solver's step rate does not thin the fluid out.
	float UngatheredSeconds = 0.f;
	FVector SimOrigin = FVector(0.0, 0.0, 0.0);
	FKavriPBDStats Stats;
	TSharedPtr<FKavriPBDDebugSnapshot, ESPMode::ThreadSafe> LatestDebugSnapshot;
	TArray<TWeakObjectPtr<UDecalComponent>> StainDecals;
	int32 NextStainDecal = 0;

private:
	void DeliverSettleEvents(const UKavriPBDSettings& Settings);
	void SpawnStainDecal(const UKavriPBDSettings& Settings, const FKavriPBDSettleEvent& Event);
	void TakeDebugSnapshots(const UKavriPBDSettings& Settings);
	void CreateFluidRenderer();
	void PushFluidRenderSettings(const UKavriPBDSettings* Settings);

	// Steps of GatherFrame: the step's settings and fluid materials; the simulation origin moved
	// to the view once it is RecenterDistance away (the origin); the emitters' emits.
	void GatherStepSettings(int32 NumSubsteps, const UKavriPBDSettings& Settings, FKavriPBDStepInput& Step);
	FVector MoveSimOrigin(const FVector& View, const UKavriPBDSettings& Settings, FKavriPBDStepInput& Step);
	void GatherEmits(int32 NumSubsteps, const FVector& Origin, float DeltaTime, const UKavriPBDSettings& Settings, FKavriPBDStepInput& Step);
	// Positions and HasColliders: every slot's position and whether it has colliders this frame,
	// in slot order.
	void FindNeighbours(double NeighbourDistanceSquared, const FVector* Positions, const bool* HasColliders);

	FKavriPBDNeighbourCache NeighbourCache;
	// The origin of the last gather and a count of the origins gathered at, so that a slot's
	// records tell the origin they were formed at by one word.
	FVector GatherOrigin = FVector(0.0, 0.0, 0.0);
	uint64 GatherOriginRevision = 0;
	// The rest density of the last fluid radius, which costs a power to form.
	float RestDensityRadius = 0.f;
	float RestDensity = 0.f;
	bool bHasRestDensity = false;
	bool bWarnedFixedTimestep = false;
	bool bWarnedFleshCapacity = false;
};

namespace KavriPBD
{
	// The solver subsystem of the object's world; null without a world or subsystem.
	UKavriPBDSubsystem* FindSubsystem(const UObject* WorldContext);

	// floor(X) by the integer of round-half-even(2X - 0.5) shifted right by one, as the engine's
	// floor-by-rounding does; X must be finite and within the int32 range.
	int32 FloorToIntByRounding(float X);

	// Due steps of a frame: a = min(DeltaTime, 0.25) + Accumulator, n = min(floor(a / Timestep),
	// MaxSteps) and at least 0; the accumulator keeps a - n Timestep unless that is more than
	// MaxSteps steps, when it resets. A Timestep that is not positive runs nothing.
	int32 AdvanceStepAccumulator(float DeltaTime, float FixedTimestep, int32 MaxStepsPerFrame, float& Accumulator);
}
