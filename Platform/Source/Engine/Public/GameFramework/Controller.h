#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "GenericTeamAgentInterface.h"
#include "Controller.generated.h"

class APawn;

// Controller states, as GetStateName reports them.
extern ENGINE_API const FName NAME_Playing;
extern ENGINE_API const FName NAME_Spectating;
extern ENGINE_API const FName NAME_Inactive;

// A non-physical actor that possesses one pawn at a time and holds the control rotation.
UCLASS()
class AController : public AActor
{
	GENERATED_BODY()

public:
	AController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Possesses InPawn, giving up the pawn held before and taking InPawn from its controller.
	virtual void Possess(APawn* InPawn);
	virtual void UnPossess();
	APawn* GetPawn() const { return Pawn; }

	FRotator GetControlRotation() const { return ControlRotation; }
	void SetControlRotation(const FRotator& NewRotation) { ControlRotation = NewRotation; }

	FName GetStateName() const { return StateName; }
	void ChangeState(FName NewState) { StateName = NewState; }

	bool IsPlayerController() const;

	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
	APawn* Pawn = nullptr;
	FRotator ControlRotation = FRotator::ZeroRotator;
	FName StateName;
};

// Holds where the player's camera is; the stand-in has no view logic.
UCLASS()
class APlayerCameraManager : public AActor
{
	GENERATED_BODY()

public:
	FVector GetCameraLocation() const { return CameraLocation; }
	FRotator GetCameraRotation() const { return CameraRotation; }
	float GetFOVAngle() const { return CameraFOV; }
	FVector CameraLocation = FVector::ZeroVector;
	FRotator CameraRotation = FRotator::ZeroRotator;
	float CameraFOV = 90.0f;
};

// Who a controller plays for; bots have one too.
UCLASS()
class APlayerState : public AActor
{
	GENERATED_BODY()

public:
	bool IsABot() const { return bIsABot; }
	void SetIsABot(bool bInIsABot) { bIsABot = bInIsABot; }

private:
	bool bIsABot = false;
};

// A player's controller: gives its pawn a player state and may spectate through its camera.
UCLASS()
class APlayerController : public AController
{
	GENERATED_BODY()

public:
	APlayerController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void BeginPlay() override;
	void Possess(APawn* InPawn) override;

	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

	APlayerCameraManager* PlayerCameraManager = nullptr;
	APlayerState* PlayerState = nullptr;
};

// A controller run by the game's AI, on a team.
UCLASS()
class AAIController : public AController, public IGenericTeamAgentInterface
{
	GENERATED_BODY()

public:
	AAIController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void SetGenericTeamId(const FGenericTeamId& NewTeamID) override { TeamID = NewTeamID; }
	FGenericTeamId GetGenericTeamId() const override { return TeamID; }

private:
	FGenericTeamId TeamID;
};
