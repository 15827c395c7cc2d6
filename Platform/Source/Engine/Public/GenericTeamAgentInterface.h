#pragma once

#include "CoreMinimal.h"
#include "UObject/Interface.h"
#include "GenericTeamAgentInterface.generated.h"

class AActor;

namespace ETeamAttitude
{
	enum Type : uint8
	{
		Friendly,
		Neutral,
		Hostile,
	};
}

// A team number of one byte. How two teams regard each other is answered by one process-wide
// solver, which may be absent (then every pair is Neutral); the default one calls equal teams
// Friendly and different teams Hostile.
USTRUCT(BlueprintType)
struct FGenericTeamId
{
	GENERATED_BODY()

	using FAttitudeSolverFunction = ETeamAttitude::Type (*)(FGenericTeamId, FGenericTeamId);

	FGenericTeamId(uint8 InTeamID = NoTeamId) : TeamID(InTeamID) {}
	uint8 GetId() const { return TeamID; }
	bool operator==(const FGenericTeamId& Other) const { return TeamID == Other.TeamID; }

	static ETeamAttitude::Type DefaultTeamAttitudeSolver(FGenericTeamId A, FGenericTeamId B);
	static void SetAttitudeSolver(FAttitudeSolverFunction Solver) { AttitudeSolverImpl = Solver; }
	static FAttitudeSolverFunction GetAttitudeSolver() { return AttitudeSolverImpl; }

	static constexpr uint8 NoTeamId = 255;

	UPROPERTY()
	uint8 TeamID = NoTeamId;

private:
	static ENGINE_API FAttitudeSolverFunction AttitudeSolverImpl;
};

UINTERFACE()
class UGenericTeamAgentInterface : public UInterface
{
	GENERATED_BODY()
};

// Something that belongs to a team: controllers usually.
class IGenericTeamAgentInterface
{
	GENERATED_BODY()

public:
	virtual void SetGenericTeamId(const FGenericTeamId& TeamID) {}
	virtual FGenericTeamId GetGenericTeamId() const { return FGenericTeamId(); }
	// The solver's answer for the two teams; Neutral when the other has no team.
	virtual ETeamAttitude::Type GetTeamAttitudeTowards(const AActor& Other) const;
};
