/*
 * Pairs controllers with pawns and keeps the two pointers, the controller's Pawn and the pawn's
 * Controller, in agreement. Possess first releases both old partners and then links the new ones.
 * A player controller also spawns its camera manager and player state, and hands the state to the
 * pawn it takes.
 */
#include "GameFramework/Controller.h"

#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "UObject/GCObject.h"

const FName NAME_Playing(TEXT("Playing"));
const FName NAME_Spectating(TEXT("Spectating"));
const FName NAME_Inactive(TEXT("Inactive"));

AController::AController(const FObjectInitializer& ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
}

void AController::Possess(APawn* InPawn)
{
	if (InPawn == Pawn)
	{
		return;
	}
	UnPossess();
	if (!InPawn)
	{
		return;
	}
	if (AController* Previous = InPawn->GetController())
	{
		Previous->UnPossess();
	}
	// Pawn and state are set before PossessedBy, whose notification may read them.
	Pawn = InPawn;
	StateName = NAME_Playing;
	InPawn->PossessedBy(this);
}

void AController::UnPossess()
{
	APawn* Previous = Pawn;
	// Cleared before the pawn is told, so a nested UnPossess finds nothing to do. A pawn that
	// already belongs to another controller is not disturbed.
	Pawn = nullptr;
	if (Previous && Previous->GetController() == this)
	{
		Previous->UnPossessed();
	}
}

bool AController::IsPlayerController() const
{
	return IsA(APlayerController::StaticClass());
}

void AController::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(InThis, Collector);
	AController* This = static_cast<AController*>(InThis);
	Collector.AddReferencedObject(This->Pawn, This);
}

APlayerController::APlayerController(const FObjectInitializer& ObjectInitializer)
	: AController(ObjectInitializer)
{
	StateName = NAME_Spectating;
}

void APlayerController::BeginPlay()
{
	if (UWorld* World = GetWorld())
	{
		if (!PlayerCameraManager)
		{
			PlayerCameraManager = World->SpawnActor<APlayerCameraManager>();
		}
		// Possess may have run before BeginPlay and made the player state already.
		if (!PlayerState)
		{
			PlayerState = World->SpawnActor<APlayerState>();
		}
	}
	Super::BeginPlay();
}

void APlayerController::Possess(APawn* InPawn)
{
	if (InPawn && !PlayerState)
	{
		if (UWorld* World = GetWorld())
		{
			PlayerState = World->SpawnActor<APlayerState>();
		}
	}
	if (InPawn && InPawn != Pawn)
	{
		// The pawn reads its player state in its controller-changed notification.
		if (AController* Previous = InPawn->GetController())
		{
			Previous->UnPossess();
		}
		UnPossess();
		// Has to follow the release by the pawn's previous controller, because UnPossessed clears
		// the pawn's player state. Super::Possess then finds nothing left to release, so the new
		// state survives until PossessedBy notifies.
		InPawn->SetPlayerState(PlayerState);
	}
	Super::Possess(InPawn);
}

void APlayerController::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(InThis, Collector);
	APlayerController* This = static_cast<APlayerController*>(InThis);
	Collector.AddReferencedObject(This->PlayerCameraManager, This);
	Collector.AddReferencedObject(This->PlayerState, This);
}

AAIController::AAIController(const FObjectInitializer& ObjectInitializer)
	: AController(ObjectInitializer)
{
}
