#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Pawn.generated.h"

class AController;
class APlayerState;

// An actor a controller can possess. Movement input is gathered here until a movement
// component consumes it.
UCLASS()
class APawn : public AActor
{
	GENERATED_BODY()

public:
	APawn(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	AController* GetController() const { return Controller; }
	APlayerState* GetPlayerState() const { return PlayerState; }
	void SetPlayerState(APlayerState* NewPlayerState) { PlayerState = NewPlayerState; }
	// Has a player state that is not a bot's.
	bool IsPlayerControlled() const;

	virtual void PossessedBy(AController* NewController);
	virtual void UnPossessed();
	// Called after the controller changed, by possession and by unpossession.
	virtual void NotifyControllerChanged() {}

	void AddMovementInput(FVector WorldDirection, float ScaleValue = 1.0f, bool bForce = false);
	FVector GetPendingMovementInputVector() const { return ControlInputVector; }
	FVector ConsumeMovementInputVector();

	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

	AController* Controller = nullptr;

protected:
	FVector ControlInputVector = FVector::ZeroVector;

private:
	APlayerState* PlayerState = nullptr;
};
