/*
 * Lets a character below the Near level be driven by calls to SharedTick instead of by its own
 * engine ticks. BeginPlay registers it with the significance subsystem, and ApplySignificance
 * moves it between levels: leaving Near switches off the ticks of the actor, mesh, movement,
 * chosen components and non-player controller and remembers which were on, and returning to Near
 * switches those back on. SharedTick runs the remembered work in a fixed order, controller first
 * and mesh pose last. The controller can change or outlive the character, so it is held weakly and
 * released separately.
 */
#include "Characters/KavriCharacter.h"

#include "Components/SceneComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "Characters/KavriCharacterMovementComponent.h"
#include "Characters/KavriSignificanceSubsystem.h"
#include "Templates/Casts.h"
#include "UObject/Class.h"

namespace
{
	const FName NAME_SharedTick(TEXT("SharedTick"));
	const FName NAME_NoSharedTick(TEXT("NoSharedTick"));

	UKavriSignificanceSubsystem* FindSignificance(const AActor& Actor)
	{
		UWorld* World = Actor.GetWorld();
		return World ? World->GetSubsystem<UKavriSignificanceSubsystem>() : nullptr;
	}

	bool IsUsable(const UActorComponent* Component)
	{
		return Component && Component->IsRegistered() && !Component->IsBeingDestroyed();
	}

	bool PlaysRootMotionFromEverything(const USkeletalMeshComponent& Mesh)
	{
		const UAnimInstance* AnimInstance = Mesh.GetAnimInstance();
		return AnimInstance && AnimInstance->RootMotionMode == ERootMotionMode::RootMotionFromEverything;
	}

	// Inline room for the components of an ordinary character, so gathering allocates nothing.
	constexpr int32 InlineComponentCount = 24;
}

AKavriCharacter::AKavriCharacter(const FObjectInitializer& ObjectInitializer)
	: AVoxelCharacter(ObjectInitializer.SetDefaultSubobjectClass<UKavriCharacterMovementComponent>(ACharacter::CharacterMovementComponentName))
{
}

AKavriCharacter::~AKavriCharacter() = default;

UKavriCharacterMovementComponent* AKavriCharacter::GetKavriMovement() const
{
	return Cast<UKavriCharacterMovementComponent>(GetCharacterMovement());
}

// The first match wins, so a player-controlled character with bForceNear set reports SetForceNear.
EKavriForceNearReason AKavriCharacter::GetForceNearReason() const
{
	if (!bAllowSharedTicking)
	{
		return EKavriForceNearReason::NoSharedTicking;
	}
	if (bForceNear)
	{
		return EKavriForceNearReason::SetForceNear;
	}
	if (const AController* OwnController = GetController(); OwnController && OwnController->IsPlayerController())
	{
		return EKavriForceNearReason::PlayerControlled;
	}
	if (GetLocalRole() == ROLE_AutonomousProxy)
	{
		return EKavriForceNearReason::AutonomousProxy;
	}
	if (const USkeletalMeshComponent* OwnMesh = GetMesh(); OwnMesh && (OwnMesh->IsSimulatingPhysics() || IsPlayingNetworkedRootMotionMontage()))
	{
		return EKavriForceNearReason::PhysicsOrMontage;
	}
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	return Movement && Movement->CurrentRootMotion.HasAnySources() ? EKavriForceNearReason::RootMotion : EKavriForceNearReason::None;
}

void AKavriCharacter::BeginPlay()
{
	UKavriSignificanceSubsystem* Subsystem = FindSignificance(*this);
	// The level is set before Super::BeginPlay so that code run from there already sees it. Ticks
	// are reduced only afterwards, and registration comes last, when both are settled.
	Significance = Subsystem && GetDefault<UKavriSignificanceSettings>()->bEnabled && !IsForcedNear() ? EKavriSignificance::Dormant : EKavriSignificance::Near;
	Super::BeginPlay();
	if (Significance != EKavriSignificance::Near && IsAlive())
	{
		EnterReducedTicking();
	}
	if (Subsystem)
	{
		Subsystem->RegisterCharacter(this);
	}
}

void AKavriCharacter::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (UKavriSignificanceSubsystem* Subsystem = FindSignificance(*this))
	{
		Subsystem->UnregisterCharacter(this);
	}
	// The controller may live on without this character, so its ticks have to be switched back on
	// here.
	ReleaseController();
	Super::EndPlay(EndPlayReason);
}

void AKavriCharacter::NotifyControllerChanged()
{
	Super::NotifyControllerChanged();
	// Only the old controller is dealt with here; the next SharedTick sees the mismatch and takes
	// over the new one.
	if (AController* Taken = SharedTickController.Get(); Taken && Taken != GetController())
	{
		ReleaseController();
	}
	if (GetWorld() && HasActorBegunPlay())
	{
		if (UKavriSignificanceSubsystem* Subsystem = FindSignificance(*this))
		{
			Subsystem->RefreshCharacter(this);
		}
	}
}

void AKavriCharacter::SetForceNear(bool bForce)
{
	bForceNear = bForce;
	if (bForce && HasActorBegunPlay())
	{
		if (UKavriSignificanceSubsystem* Subsystem = FindSignificance(*this))
		{
			Subsystem->RefreshCharacter(this);
		}
	}
}

// Ticks are switched only when Near is left or entered; a move between two reduced levels just
// stores the level and calls OnSignificanceChanged. Without the early return, a repeated Near
// would take the first branch and switch the ticks off.
void AKavriCharacter::ApplySignificance(EKavriSignificance NewLevel)
{
	if (NewLevel == Significance)
	{
		return;
	}
	const EKavriSignificance OldLevel = Significance;
	Significance = NewLevel;
	if (OldLevel == EKavriSignificance::Near)
	{
		EnterReducedTicking();
	}
	else if (NewLevel == EKavriSignificance::Near)
	{
		RestoreFullTicking();
	}
	OnSignificanceChanged(OldLevel, NewLevel);
}

// Must start from full ticking: each flag records whether a tick is on at this moment, and a
// second run would find them off and lose what to restore. Ticks that were already off are neither
// run by SharedTick nor switched on later.
void AKavriCharacter::EnterReducedTicking()
{
	if (PrimaryActorTick.bCanEverTick)
	{
		bActorTickWasEnabled = IsActorTickEnabled();
		if (bActorTickWasEnabled)
		{
			SetActorTickEnabled(false);
		}
	}
	else
	{
		bActorTickWasEnabled = false;
	}

	USkeletalMeshComponent* OwnMesh = GetMesh();
	bMeshTickWasEnabled = false;
	if (OwnMesh && OwnMesh->IsComponentTickEnabled() && !OwnMesh->IsSimulatingPhysics() && !PlaysRootMotionFromEverything(*OwnMesh))
	{
		bMeshTickWasEnabled = true;
		OwnMesh->SetComponentTickEnabled(false);
	}

	UCharacterMovementComponent* Movement = GetCharacterMovement();
	bMovementTickWasEnabled = false;
	if (Movement && GetDefault<UKavriSignificanceSettings>()->bSharedTickMovement && Movement->IsComponentTickEnabled() && !Movement->ComponentHasTag(NAME_NoSharedTick))
	{
		bMovementTickWasEnabled = true;
		Movement->SetComponentTickEnabled(false);
	}

	// Mesh and movement are left out because SharedTick handles them as steps of their own.
	CollectSharedTickComponents(this, SharedTickComponents, OwnMesh, Movement);
	TakeOverController();
}

void AKavriCharacter::CollectSharedTickComponents(AActor* Actor, TArray<TWeakObjectPtr<UActorComponent>>& List, UActorComponent* ExcludedA, UActorComponent* ExcludedB)
{
	// Old entries are dropped without switching their ticks back on, so callers have to restore
	// them first.
	List.Reset();
	if (!Actor)
	{
		return;
	}
	TArray<UActorComponent*, TInlineAllocator<InlineComponentCount>> Components;
	for (UActorComponent* Component : Actor->GetComponents())
	{
		Components.Add(Component);
	}
	for (UActorComponent* Component : Components)
	{
		if (!Component || Component == ExcludedA || Component == ExcludedB || !Component->IsComponentTickEnabled() || Component->ComponentHasTag(NAME_NoSharedTick))
		{
			continue;
		}
		// Scene components often tick for looks (audio, particles) and opt in by tag.
		if (Component->IsA(USceneComponent::StaticClass()) && !Component->ComponentHasTag(NAME_SharedTick))
		{
			continue;
		}
		Component->SetComponentTickEnabled(false);
		List.Add(Component);
	}
}

void AKavriCharacter::TakeOverController()
{
	ReleaseController();
	AController* OwnController = GetController();
	// A controller that has not begun play is skipped, which leaves SharedTickController empty, so
	// the next SharedTick tries again.
	if (!OwnController || OwnController->IsPlayerController() || !OwnController->HasActorBegunPlay() || OwnController->ActorHasTag(NAME_NoSharedTick))
	{
		return;
	}
	SharedTickController = OwnController;
	if (OwnController->PrimaryActorTick.bCanEverTick)
	{
		bControllerTickWasEnabled = OwnController->IsActorTickEnabled();
		if (bControllerTickWasEnabled)
		{
			OwnController->SetActorTickEnabled(false);
		}
	}
	else
	{
		bControllerTickWasEnabled = false;
	}
	CollectSharedTickComponents(OwnController, SharedTickControllerComponents, nullptr, nullptr);
}

void AKavriCharacter::ReleaseController()
{
	// If the controller is already gone, only the record of it is cleared. With nothing taken this
	// changes nothing, so callers need not check first.
	if (AController* Taken = SharedTickController.Get())
	{
		if (bControllerTickWasEnabled)
		{
			Taken->SetActorTickEnabled(true);
		}
		for (const TWeakObjectPtr<UActorComponent>& Component : SharedTickControllerComponents)
		{
			if (UActorComponent* Resolved = Component.Get())
			{
				Resolved->SetComponentTickEnabled(true);
			}
		}
	}
	SharedTickController = nullptr;
	bControllerTickWasEnabled = false;
	SharedTickControllerComponents.Reset();
}

// Only ticks that were on when reduced ticking began come back; a component destroyed since then
// resolves to null and is skipped.
void AKavriCharacter::RestoreFullTicking()
{
	if (bActorTickWasEnabled)
	{
		SetActorTickEnabled(true);
	}
	if (USkeletalMeshComponent* OwnMesh = GetMesh(); OwnMesh && bMeshTickWasEnabled)
	{
		OwnMesh->SetComponentTickEnabled(true);
	}
	if (UCharacterMovementComponent* Movement = GetCharacterMovement(); Movement && bMovementTickWasEnabled)
	{
		Movement->SetComponentTickEnabled(true);
	}
	for (const TWeakObjectPtr<UActorComponent>& Component : SharedTickComponents)
	{
		if (UActorComponent* Resolved = Component.Get())
		{
			Resolved->SetComponentTickEnabled(true);
		}
	}
	SharedTickComponents.Reset();
	ReleaseController();
	bActorTickWasEnabled = false;
	bMeshTickWasEnabled = false;
	bMovementTickWasEnabled = false;
}

// IsAlive is asked after the steps that run before the mesh, because ticked code may end the
// character, and a false result drops the rest of the run. Movement comes before the mesh, so the
// pose follows this run's movement.
void AKavriCharacter::SharedTick(float DeltaTime)
{
	AController* Taken = SharedTickController.Get();
	if (Taken != GetController())
	{
		TakeOverController();
		Taken = SharedTickController.Get();
	}
	if (Taken)
	{
		if (bControllerTickWasEnabled)
		{
			Taken->TickActor(DeltaTime, LEVELTICK_All, Taken->PrimaryActorTick);
			if (!IsAlive())
			{
				return;
			}
		}
		// The controller's own tick may have destroyed it, so it is checked again before its
		// components run.
		if (SharedTickControllerComponents.Num() > 0 && !Taken->IsPendingKillOrUnreachable() && !TickSharedComponents(SharedTickControllerComponents, DeltaTime))
		{
			return;
		}
	}
	if (bActorTickWasEnabled)
	{
		TickActor(DeltaTime, LEVELTICK_All, PrimaryActorTick);
		if (!IsAlive())
		{
			return;
		}
	}
	if (UCharacterMovementComponent* Movement = GetCharacterMovement(); bMovementTickWasEnabled && Movement && Movement->IsRegistered())
	{
		if (Movement->IsComponentTickEnabled())
		{
			// Someone switched its own tick back on: leave it to that tick.
			bMovementTickWasEnabled = false;
		}
		else
		{
			// The null tick function marks this as a shared tick for
			// UKavriCharacterMovementComponent, which then allows longer simulation steps.
			Movement->TickComponent(DeltaTime, LEVELTICK_All, nullptr);
			if (!IsAlive())
			{
				return;
			}
		}
	}
	if (SharedTickComponents.Num() > 0 && !TickSharedComponents(SharedTickComponents, DeltaTime))
	{
		return;
	}
	if (USkeletalMeshComponent* OwnMesh = GetMesh(); bMeshTickWasEnabled && OwnMesh && OwnMesh->IsRegistered())
	{
		// Physics or root motion can start after the mesh tick was taken over. The mesh then gets
		// its own tick back, and clearing the flag stops SharedTick from posing it a second time.
		if (OwnMesh->IsSimulatingPhysics() || PlaysRootMotionFromEverything(*OwnMesh))
		{
			OwnMesh->SetComponentTickEnabled(true);
			bMeshTickWasEnabled = false;
		}
		else
		{
			TickMeshPose(OwnMesh, DeltaTime);
		}
	}
}

// Returns false once the character is no longer alive, and the caller must then stop. Entries are
// resolved right before use, so a component destroyed or unregistered by an earlier one is
// skipped.
bool AKavriCharacter::TickSharedComponents(const TArray<TWeakObjectPtr<UActorComponent>>& List, float DeltaTime)
{
	// A copy: a component tick may change the list.
	const TArray<TWeakObjectPtr<UActorComponent>> Components = List;
	for (const TWeakObjectPtr<UActorComponent>& Component : Components)
	{
		UActorComponent* Resolved = Component.Get();
		if (!IsUsable(Resolved))
		{
			continue;
		}
		Resolved->TickComponent(DeltaTime, LEVELTICK_All, nullptr);
		if (!IsAlive())
		{
			return false;
		}
	}
	return true;
}

void AKavriCharacter::TickMeshPose(USkeletalMeshComponent* InMesh, float DeltaTime)
{
	const UWorld* World = GetWorld();
	const double Now = World ? World->GetTimeSeconds() : 0.0;
	const float LastRender = InMesh->bUseScreenRenderStateForUpdate ? InMesh->LastRenderTimeOnScreen : InMesh->LastRenderTime;
	// A render within the last second of world time counts as recent: at 100.0, one at 99.5 does
	// and one at 98.5 does not. This is set before the pose and bone checks below, whose answers
	// can depend on it.
	InMesh->bRecentlyRendered = LastRender > Now - 1.0;
	const bool bLODChanged = InMesh->UpdateLODStatus();
	if (InMesh->ShouldTickPose())
	{
		InMesh->TickPose(DeltaTime, false);
	}
	if (InMesh->ShouldUpdateBoneTransforms(bLODChanged))
	{
		InMesh->RefreshBoneTransforms(nullptr);
	}
	if (InMesh->HasQueuedAnimEvents())
	{
		InMesh->ConditionallyDispatchQueuedAnimEvents();
	}
}
