/*
 * Checks which attitude an AI controller takes towards other actors. Actors without a controller
 * and player pawns are hostile, while for another AI the static attitude solver compares the two
 * teams. Tests hand over pawns, and the controller behind the pawn supplies the team.
 */
#include "Characters/KavriControllers.h"

#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "Templates/Casts.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	class FKavriTeamTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			World->BeginPlay();
			AI = World->SpawnActor<AKavriAIController>();
		}
		void TearDown() override
		{
			// The solver is static and one test sets it to null, so the default goes back for the
			// tests that follow.
			FGenericTeamId::SetAttitudeSolver(&FGenericTeamId::DefaultTeamAttitudeSolver);
			World->DestroyWorld(false);
			CollectGarbage();
		}

		APawn* PawnOf(AController* Controller)
		{
			APawn* Pawn = World->SpawnActor<APawn>();
			if (Controller)
			{
				Controller->Possess(Pawn);
			}
			return Pawn;
		}

		UWorld* World = nullptr;
		AKavriAIController* AI = nullptr;
	};

	TEST_F(FKavriTeamTest, HostileToWhatHasNoTeam)
	{
		const AActor* NotAPawn = World->SpawnActor<AActor>();
		EXPECT_EQ(AI->GetTeamAttitudeTowards(*NotAPawn), ETeamAttitude::Hostile);
		EXPECT_EQ(AI->GetTeamAttitudeTowards(*PawnOf(nullptr)), ETeamAttitude::Hostile);
		EXPECT_EQ(AI->GetTeamAttitudeTowards(*PawnOf(World->SpawnActor<AKavriPlayerController>())), ETeamAttitude::Hostile);
	}

	TEST_F(FKavriTeamTest, OtherAIAnswersBySolver)
	{
		AKavriAIController* Other = World->SpawnActor<AKavriAIController>();
		APawn* OtherPawn = PawnOf(Other);
		// Both controllers start on team 100, and equal teams are friendly. Team 7 below makes
		// them differ, and without a solver the answer is neutral.
		EXPECT_EQ(AI->GetTeamAttitudeTowards(*OtherPawn), ETeamAttitude::Friendly);
		Other->SetGenericTeamID(7);
		EXPECT_EQ(AI->GetTeamAttitudeTowards(*OtherPawn), ETeamAttitude::Hostile);
		FGenericTeamId::SetAttitudeSolver(nullptr);
		EXPECT_EQ(AI->GetTeamAttitudeTowards(*OtherPawn), ETeamAttitude::Neutral);
	}

	TEST_F(FKavriTeamTest, TeamSetterShowsThroughBothGetters)
	{
		EXPECT_EQ(AI->GetGenericTeamId().GetId(), 100);
		AI->SetGenericTeamID(5);
		EXPECT_EQ(AI->GetGenericTeamId().GetId(), 5);
		// Reads the team through the interface as well, the way engine code that knows only the
		// interface would.
		const IGenericTeamAgentInterface* Agent = Cast<IGenericTeamAgentInterface>(AI);
		ASSERT_NE(Agent, nullptr);
		EXPECT_EQ(Agent->GetGenericTeamId().GetId(), 5);
		EXPECT_EQ(World->SpawnActor<AKavriPlayerController>()->GetGenericTeamId().GetId(), 1);
	}
}
