/*
 * Puts AI controllers on team 100 and derives their attitude to an actor from the team of the
 * controller possessing it; the player controller only gets ticking switched on.
 */
#include "Characters/KavriControllers.h"

#include "GameFramework/Pawn.h"
#include "Templates/Casts.h"

AKavriAIController::AKavriAIController(const FObjectInitializer& ObjectInitializer)
	: AAIController(ObjectInitializer)
{
	AAIController::SetGenericTeamId(FGenericTeamId(100));
}

ETeamAttitude::Type AKavriAIController::GetTeamAttitudeTowards(const AActor& Other) const
{
	const APawn* OtherPawn = Cast<APawn>(&Other);
	const AController* OtherController = OtherPawn ? OtherPawn->GetController() : nullptr;
	const IGenericTeamAgentInterface* OtherAgent = OtherController ? Cast<const IGenericTeamAgentInterface>(OtherController) : nullptr;
	// An actor that is not a pawn, an unpossessed pawn or a controller without the team interface
	// ends up here as hostile, not neutral.
	if (!OtherAgent)
	{
		return ETeamAttitude::Hostile;
	}
	const FGenericTeamId::FAttitudeSolverFunction Solver = FGenericTeamId::GetAttitudeSolver();
	return Solver ? Solver(GetGenericTeamId(), OtherAgent->GetGenericTeamId()) : ETeamAttitude::Neutral;
}

AKavriPlayerController::AKavriPlayerController(const FObjectInitializer& ObjectInitializer)
	: APlayerController(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
}
