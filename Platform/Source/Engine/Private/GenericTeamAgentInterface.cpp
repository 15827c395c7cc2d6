/*
 * Works out one agent's attitude towards another by passing both team ids to a replaceable solver,
 * which by default makes equal ids friendly and different ones hostile.
 */
#include "GenericTeamAgentInterface.h"

#include "GameFramework/Actor.h"
#include "Templates/Casts.h"

FGenericTeamId::FAttitudeSolverFunction FGenericTeamId::AttitudeSolverImpl = &FGenericTeamId::DefaultTeamAttitudeSolver;

ETeamAttitude::Type FGenericTeamId::DefaultTeamAttitudeSolver(FGenericTeamId A, FGenericTeamId B)
{
	return A == B ? ETeamAttitude::Friendly : ETeamAttitude::Hostile;
}

ETeamAttitude::Type IGenericTeamAgentInterface::GetTeamAttitudeTowards(const AActor& Other) const
{
	const IGenericTeamAgentInterface* OtherAgent = Cast<const IGenericTeamAgentInterface>(&Other);
	const FGenericTeamId::FAttitudeSolverFunction Solver = FGenericTeamId::GetAttitudeSolver();
	// An actor without a team interface, or a missing solver, counts as neutral.
	if (!OtherAgent || !Solver)
	{
		return ETeamAttitude::Neutral;
	}
	return Solver(GetGenericTeamId(), OtherAgent->GetGenericTeamId());
}
