#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Controller.h"
#include "KavriControllers.generated.h"

// The game's AI controller: team 100 by default, and hostile to anything that is not an AI on
// a team (non-pawns, uncontrolled pawns and players' pawns).
UCLASS(Config = Engine, NotPlaceable)
class AKavriAIController : public AAIController
{
	GENERATED_BODY()

public:
	AKavriAIController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UFUNCTION(BlueprintPure)
	FGenericTeamId GetGenericTeamId() const override { return TeamId; }

	// Only this controller's team; the engine controller's own field keeps its value.
	UFUNCTION(BlueprintCallable)
	void SetGenericTeamID(uint8 Team) { TeamId = FGenericTeamId(Team); }

	ETeamAttitude::Type GetTeamAttitudeTowards(const AActor& Other) const override;

	FGenericTeamId TeamId = FGenericTeamId(100);
};

// The game's player controller, with a team number it does not use for attitudes.
UCLASS(Config = Game, NotPlaceable)
class AKavriPlayerController : public APlayerController
{
	GENERATED_BODY()

public:
	AKavriPlayerController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UFUNCTION(BlueprintPure)
	FGenericTeamId GetGenericTeamId() const { return TeamId; }

	UFUNCTION(BlueprintCallable)
	void SetGenericTeamID(uint8 TeamID) { TeamId = FGenericTeamId(TeamID); }

	FGenericTeamId TeamId = FGenericTeamId(1);
};
