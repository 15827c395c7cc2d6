#pragma once

#include "CoreMinimal.h"
#include "Characters/KavriSignificanceSettings.h"
#include "UObject/WeakObjectPtr.h"
#include "World/VoxelCharacter.h"
#include "KavriCharacter.generated.h"

// Why a character stays Near whatever its distance, in the order the causes are looked at.
enum class EKavriForceNearReason : uint8
{
	None,
	NoSharedTicking,
	SetForceNear,
	PlayerControlled,
	AutonomousProxy,
	// Its mesh simulates physics or plays a networked root-motion montage.
	PhysicsOrMontage,
	RootMotion,
};

class AController;
class UActorComponent;
class UKavriCharacterMovementComponent;
class USkeletalMeshComponent;

// The game's character, for players and AI. While Near it ticks like any character. Ranked Far or
// Dormant by the world's UKavriSignificanceSubsystem, it switches off the ticks of itself, its
// mesh, its movement, its other ticking components and its AI controller, remembers exactly
// what it switched off, and is driven through SharedTick at a lower rate; back at Near every
// recorded tick is switched on again. Components opt in with the tag "SharedTick" (scene
// components) or out with "NoSharedTick". Game thread only.
UCLASS(Config = Game)
class AKavriCharacter : public AVoxelCharacter
{
	GENERATED_BODY()

public:
	AKavriCharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
	~AKavriCharacter() override;

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void NotifyControllerChanged() override;

	UFUNCTION(BlueprintPure)
	EKavriSignificance GetSignificance() const { return Significance; }

	UFUNCTION(BlueprintPure)
	UKavriCharacterMovementComponent* GetKavriMovement() const;

	UFUNCTION(BlueprintImplementableEvent)
	void OnSignificanceChanged(EKavriSignificance OldLevel, EKavriSignificance NewLevel);

	UFUNCTION(BlueprintCallable)
	void SetForceNear(bool bForce);

	// Called by the significance subsystem.
	bool IsForcedNear() const { return GetForceNearReason() != EKavriForceNearReason::None; }
	EKavriForceNearReason GetForceNearReason() const;
	void ApplySignificance(EKavriSignificance NewLevel);
	void SharedTick(float DeltaTime);

	// Not marked as garbage or unreachable, and not being destroyed. Inline, with one look at
	// the object's flags for both tests: it runs after every part of a shared tick.
	bool IsAlive() const { return !IsPendingKillOrUnreachable() && !IsActorBeingDestroyed(); }

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bAllowSharedTicking = true;

private:
	void EnterReducedTicking();
	void RestoreFullTicking();
	void TakeOverController();
	void ReleaseController();
	void CollectSharedTickComponents(AActor* Actor, TArray<TWeakObjectPtr<UActorComponent>>& List, UActorComponent* ExcludedA, UActorComponent* ExcludedB);
	// False when the character died while its components were ticked. Callers skip an empty
	// list: the copy it ticks from is not worth making for nothing.
	bool TickSharedComponents(const TArray<TWeakObjectPtr<UActorComponent>>& List, float DeltaTime);
	void TickMeshPose(USkeletalMeshComponent* InMesh, float DeltaTime);

	UPROPERTY(Transient, VisibleInstanceOnly)
	EKavriSignificance Significance = EKavriSignificance::Dormant;

	bool bForceNear = false;
	bool bActorTickWasEnabled = false;
	bool bMeshTickWasEnabled = false;
	bool bMovementTickWasEnabled = false;
	TArray<TWeakObjectPtr<UActorComponent>> SharedTickComponents;
	TWeakObjectPtr<AController> SharedTickController;
	bool bControllerTickWasEnabled = false;
	TArray<TWeakObjectPtr<UActorComponent>> SharedTickControllerComponents;
};
