/*
 * Checks the significance subsystem end to end: ranking by distance to the player, limits on level
 * changes, shared ticking of reduced characters, and catch-up ticks on promotion. The fixture puts
 * a player at the origin; tests place characters at chosen distances, adjust the shared settings,
 * and tick the world in steps of 0.05 s. An evaluation sets a pending level, and a demotion may
 * wait some frames before it is applied. Several tests rely on characters being registered in the
 * order they were spawned.
 */
#include "Characters/KavriCharacter.h"
#include "Characters/KavriCharacterMovementComponent.h"
#include "Characters/KavriSignificanceSubsystem.h"
#include "Characters/KavriCharacterTestTypes.h"

#include "Components/SkeletalMeshComponent.h"
#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Render/VoxelDebugDrawer.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	using EKS = EKavriSignificance;

	class FSignificanceTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			Settings = GetMutableDefault<UKavriSignificanceSettings>();
			// Taken before the first change below, so TearDown puts back what the process started
			// with.
			Saved = FSavedSettings::From(*Settings);
			// Ranking by distance alone unless a test asks for the unseen rule.
			Settings->bDegradeWhenNotRendered = false;

			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_NE(World, nullptr);
			World->BeginPlay();
			Significance = World->GetSubsystem<UKavriSignificanceSubsystem>();
			ASSERT_NE(Significance, nullptr);
			Player = World->SpawnActor<APlayerController>();
			PlayerPawn = World->SpawnActor<ACharacter>();
			Player->Possess(PlayerPawn);
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			Saved.To(*Settings);
			CollectGarbage();
		}

		// The settings tests change, put back for the next test.
		struct FSavedSettings
		{
			bool bEnabled = true;
			bool bDegradeWhenNotRendered = true;
			int32 MaxTransitionsPerFrame = 8;
			float FarTickInterval = 0.1f;
			float SharedTickBudgetMs = 1.0f;
			int32 FarBatchSize = 0;
			float EvaluationInterval = 0.25f;

			static FSavedSettings From(const UKavriSignificanceSettings& S)
			{
				// Filled by position, so the order must match the members above. A new setting
				// needs a member, a place here and a line in To.
				return FSavedSettings{S.bEnabled, S.bDegradeWhenNotRendered, S.MaxTransitionsPerFrame, S.FarTickInterval, S.SharedTickBudgetMs, S.FarBatchSize, S.EvaluationInterval};
			}
			void To(UKavriSignificanceSettings& S) const
			{
				S.bEnabled = bEnabled;
				S.bDegradeWhenNotRendered = bDegradeWhenNotRendered;
				S.MaxTransitionsPerFrame = MaxTransitionsPerFrame;
				S.FarTickInterval = FarTickInterval;
				S.SharedTickBudgetMs = SharedTickBudgetMs;
				S.FarBatchSize = FarBatchSize;
				S.EvaluationInterval = EvaluationInterval;
			}
		};

		// The character is placed but not yet ranked; callers tick the world before they rely on
		// its level.
		AKavriEventTestCharacter* Spawn(double Distance, AController* Controller = nullptr)
		{
			AKavriEventTestCharacter* Character = World->SpawnActor<AKavriEventTestCharacter>();
			Character->SetActorLocation(FVector(Distance, 0, 0));
			if (Controller)
			{
				Controller->Possess(Character);
			}
			return Character;
		}

		// Ticks until the next evaluation has run (and the pending-change pass after it).
		void Evaluate()
		{
			// An interval of 0.25 s gives 5 frames plus one, so 6. The extra frame makes up for
			// the truncation and for the pass that applies the changes.
			Frames(int32(Settings->EvaluationInterval / 0.05f) + 1);
		}

		void Frames(int32 Count, float DeltaTime = 0.05f)
		{
			for (int32 Index = 0; Index < Count; ++Index)
			{
				World->Tick(LEVELTICK_All, DeltaTime);
			}
		}

		// Brings a character to Near, then to the level a distance gives.
		void Reach(AKavriCharacter& Character, EKS Level)
		{
			// Going through Near first makes the second move a demotion whatever the level was
			// before, so the outcome does not depend on history.
			Character.SetActorLocation(FVector(0, 0, 0));
			Evaluate();
			ASSERT_EQ(Character.GetSignificance(), EKS::Near);
			if (Level != EKS::Near)
			{
				// Both distances clear the demotion margin: 10000 / 1.1 is about 9091, past 5000
				// but short of 15000, and 30000 / 1.1 is about 27273, past both.
				Character.SetActorLocation(FVector(Level == EKS::Far ? 10000.0 : 30000.0, 0, 0));
				Evaluate();
				ASSERT_EQ(Character.GetSignificance(), Level);
			}
		}

		UKavriSignificanceSettings* Settings = nullptr;
		FSavedSettings Saved;
		UWorld* World = nullptr;
		UKavriSignificanceSubsystem* Significance = nullptr;
		APlayerController* Player = nullptr;
		ACharacter* PlayerPawn = nullptr;
	};

	TEST_F(FSignificanceTest, DebugOneDrawsLevelsDistanceAndForceNearReasonPerCharacter)
	{
		IConsoleVariable* Debug = IConsoleManager::Get().FindConsoleVariable(TEXT("kavri.Significance.Debug"));
		ASSERT_NE(Debug, nullptr);
		AKavriEventTestCharacter* Far = Spawn(0.0);
		Reach(*Far, EKS::Far);
		AKavriEventTestCharacter* Forced = Spawn(100.0);
		// At 100 the character would be Near anyway; forcing it adds the reason that is drawn as
		// an extra point.
		Forced->SetForceNear(true);
		Evaluate();
		ASSERT_EQ(Significance->GetEntries().Num(), 2);

		const TSharedPtr<FVoxelDebugDrawerWorldManager> Manager = FVoxelDebugDrawerWorldManager::Get(FVoxelObjectPtr(World));
		ASSERT_TRUE(Manager);
		const auto Gather = [&]
		{
			TArray<TSharedRef<const FVoxelDebugDrawBatch>> Batches;
			// Takes the waiting batches out of the queue, so the next call sees only what was
			// drawn in between.
			Manager->GetOwnQueue()->GatherAndExpire(Batches, FPlatformTime::Seconds());
			return Batches;
		};
		(void)Gather();
		Frames(1);
		EXPECT_TRUE(Gather().IsEmpty()) << "0 draws nothing";

		Debug->Set(TEXT("1"));
		Frames(1);
		// Switched off before any check can end the test, because the console variable outlives
		// it.
		Debug->Set(TEXT("0"));
		const TArray<TSharedRef<const FVoxelDebugDrawBatch>> Batches = Gather();
		ASSERT_EQ(Batches.Num(), 1);
		const FVoxelDebugDrawBatch& Batch = *Batches[0];
		const auto Rgb = [](const auto& Record) { return FColor(Record.R, Record.G, Record.B); };

		// Per character in registration order: a box of 12 lines in its level's colour, then the
		// distance line; a point in the pending level's colour, then one for a force-Near reason.
		ASSERT_EQ(Batch.Lines.Num(), 2 * 13);
		// One pending-level point for each of the two characters, plus the reason point of the
		// forced one.
		ASSERT_EQ(Batch.Points.Num(), 3);
		for (int32 Line = 0; Line < 12; Line++)
		{
			EXPECT_EQ(Rgb(Batch.Lines[Line]), FColor(255, 255, 0)) << "Far: yellow";
			EXPECT_EQ(Rgb(Batch.Lines[13 + Line]), FColor(0, 255, 0)) << "Near: green";
		}
		const FVoxelDebugLine& Distance = Batch.Lines[12];
		EXPECT_FLOAT_EQ(Distance.StartX, 10000.f);
		EXPECT_NEAR(Distance.EndX, 0.f, 0.5f) << "10000 toward the player";
		// Index 25 is 13 + 12, the distance line of the second character, and its length is the
		// 100 it was spawned at.
		EXPECT_NEAR(Batch.Lines[25].StartX - Batch.Lines[25].EndX, 100.f, 0.01f);
		EXPECT_EQ(Rgb(Batch.Points[0]), FColor(255, 255, 0)) << "pending Far";
		EXPECT_EQ(Rgb(Batch.Points[1]), FColor(0, 255, 0)) << "pending Near";
		EXPECT_EQ(Rgb(Batch.Points[2]), FColor(255, 0, 255)) << "forced by SetForceNear";
		EXPECT_GT(Batch.Points[2].Size, Batch.Points[1].Size);

		Frames(1);
		EXPECT_TRUE(Gather().IsEmpty()) << "drawn for one frame";
	}

	TEST_F(FSignificanceTest, RanksByDistanceWithDemotionMargin)
	{
		struct FCase
		{
			EKS From;
			double Distance;
			EKS Expected;
		};
		// Demotions divide the distance by 1.1 before comparing it with 5000 and 15000, and
		// promotions do not. At 5500 the result is just 5000, which already counts as Far. The gap
		// keeps a character that hovers around a limit from flipping between levels.
		const FCase Cases[] = {
			{EKS::Near, 5400.0, EKS::Near},     // 5400 / 1.1 < 5000
			{EKS::Near, 5500.0, EKS::Far},      // at the margin
			{EKS::Near, 14000.0, EKS::Far},     // the margin keeps it out of Dormant
			{EKS::Near, 20000.0, EKS::Dormant}, // both thresholds passed with margin
			{EKS::Far, 4999.0, EKS::Near},      // promotions use the plain distance
			{EKS::Far, 16000.0, EKS::Far},      // 16000 / 1.1 < 15000
			{EKS::Far, 16500.0, EKS::Dormant},
			{EKS::Dormant, 14999.0, EKS::Far},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(testing::Message() << "from " << int32(Case.From) << " at " << Case.Distance);
			AKavriEventTestCharacter* Character = Spawn(0.0);
			Reach(*Character, Case.From);
			// Placed along Y while Reach moves along X, so a ranking that looked at X alone would
			// fail.
			Character->SetActorLocation(FVector(0, Case.Distance, 0));
			Evaluate();
			EXPECT_EQ(Character->GetSignificance(), Case.Expected);
			Character->Destroy();
		}
	}

	TEST_F(FSignificanceTest, NewCharacterStartsDormantAndIsRankedWithinAFewFrames)
	{
		// With 10 s between evaluations, the regular one cannot fall due in the two frames after
		// the spawn; the new character itself has to bring one about.
		Settings->EvaluationInterval = 10.0f;
		// Lets an evaluation that is due at world start pass, so it is not mistaken for one caused
		// by the spawn.
		Frames(1);
		AKavriEventTestCharacter* Character = Spawn(100.0);
		EXPECT_EQ(Character->GetSignificance(), EKS::Dormant);
		EXPECT_FALSE(Character->IsActorTickEnabled());
		Frames(2);
		EXPECT_EQ(Character->GetSignificance(), EKS::Near);
		EXPECT_TRUE(Character->IsActorTickEnabled());
	}

	TEST_F(FSignificanceTest, DemotionsWaitForTransitionsAndRespectTheLimit)
	{
		TArray<AKavriEventTestCharacter*> Characters;
		for (int32 Index = 0; Index < 12; ++Index)
		{
			Characters.Add(Spawn(0.0));
		}
		Evaluate();
		for (AKavriEventTestCharacter* Character : Characters)
		{
			Character->SetActorLocation(FVector(8000.0, 0, 0));
		}
		// A limit of zero keeps the demotions pending: all twelve are ranked Far but still act as
		// Near.
		Settings->MaxTransitionsPerFrame = 0;
		Evaluate();
		EXPECT_EQ(Significance->GetNumCharactersAt(EKS::Near), 12);

		Settings->MaxTransitionsPerFrame = 8;
		// Twelve pending demotions against a limit of 8 take two frames, 8 in the first and the
		// other 4 in the second.
		Frames(1);
		EXPECT_EQ(Significance->GetNumCharactersAt(EKS::Far), 8);
		Frames(1);
		EXPECT_EQ(Significance->GetNumCharactersAt(EKS::Far), 12);
	}

	TEST_F(FSignificanceTest, PlayerControlledCharacterStaysNearAtAnyDistance)
	{
		APlayerController* Second = World->SpawnActor<APlayerController>();
		// 50000 lies far beyond the Dormant limit even after the margin, so only the player's
		// control can keep the character Near.
		AKavriEventTestCharacter* Character = Spawn(50000.0, Second);
		Evaluate();
		EXPECT_EQ(Character->GetSignificance(), EKS::Near);
		// Once the controller lets go, the autonomous role alone has to hold the character at
		// Near.
		Character->SetRole(ROLE_AutonomousProxy);
		Second->UnPossess();
		Evaluate();
		EXPECT_EQ(Character->GetSignificance(), EKS::Near);
	}

	TEST_F(FSignificanceTest, PromotionCatchesUpWithCappedSharedTickThenRestoresTicks)
	{
		Settings->SharedTickBudgetMs = 0.0f; // no shared ticks while reduced
		AKavriEventTestCharacter* Character = Spawn(0.0);
		UKavriCharacterMovementComponent* Movement = Character->GetKavriMovement();
		ASSERT_NE(Movement, nullptr);
		// Otherwise a standing character could skip its catch-up update and the counter would not
		// move.
		Movement->bSkipIdleTicks = false;
		Reach(*Character, EKS::Far);
		EXPECT_FALSE(Character->IsActorTickEnabled());
		EXPECT_FALSE(Movement->IsComponentTickEnabled());
		EXPECT_FALSE(Character->GetMesh()->IsComponentTickEnabled());

		Frames(60); // 3 s at the reduced rate, never shared-ticked
		const int32 UpdatesBefore = Movement->NumMovementUpdates;
		const int32 ActorTicksBefore = Character->NumActorTicks;
		// Clears the changes from the setup, so exactly one, Far to Near, is expected.
		Character->Changes.Reset();
		Character->SetActorLocation(FVector(100.0, 0, 0));
		Evaluate();

		EXPECT_EQ(Character->GetSignificance(), EKS::Near);
		// A lower bound only: besides the catch-up tick, the restored own ticks run in whatever
		// frames of Evaluate are left.
		ASSERT_GE(Movement->NumMovementUpdates, UpdatesBefore + 1);
		ASSERT_GE(Character->NumActorTicks, ActorTicksBefore + 1);
		ASSERT_EQ(Character->Changes.Num(), 1);
		EXPECT_EQ(Character->Changes[0].Old, EKS::Far);
		EXPECT_EQ(Character->Changes[0].New, EKS::Near);
		EXPECT_TRUE(Character->IsActorTickEnabled());
		EXPECT_TRUE(Movement->IsComponentTickEnabled());
		EXPECT_TRUE(Character->GetMesh()->IsComponentTickEnabled());
	}

	TEST_F(FSignificanceTest, CatchUpTickIsCappedAtMaxSharedDeltaTime)
	{
		Settings->SharedTickBudgetMs = 0.0f;
		AKavriEventTestCharacter* Character = Spawn(0.0);
		UKavriCharacterMovementComponent* Movement = Character->GetKavriMovement();
		Movement->bSkipIdleTicks = false;
		Reach(*Character, EKS::Far);
		Frames(60);
		const int32 UpdatesBefore = Movement->NumMovementUpdates;
		// Promotes inside the call. No world frame runs between the snapshot and the checks, so
		// the catch-up tick is the only update and its count is exact.
		Character->SetForceNear(true);
		EXPECT_EQ(Character->GetSignificance(), EKS::Near);
		EXPECT_EQ(Movement->NumMovementUpdates, UpdatesBefore + 1);
		EXPECT_FALSE(Movement->bLastTickHadTickFunction);
		// The character went 60 frames of 0.05 s, or 3 s, without a tick, and the catch-up step is
		// cut to 1 s.
		EXPECT_FLOAT_EQ(Movement->LastDeltaTime, 1.0f);
	}

	TEST_F(FSignificanceTest, PossessionByPlayerRestoresTheAIControllerAtOnce)
	{
		AAIController* AI = World->SpawnActor<AAIController>();
		AKavriEventTestCharacter* Character = Spawn(0.0, AI);
		Reach(*Character, EKS::Far);
		EXPECT_FALSE(AI->IsActorTickEnabled());

		APlayerController* Second = World->SpawnActor<APlayerController>();
		Second->Possess(Character);
		// Checked without ticking the world. From here on the character's controller is the
		// player, so a later restore that went through the character would no longer reach the AI.
		EXPECT_TRUE(AI->IsActorTickEnabled());
		EXPECT_EQ(Character->GetSignificance(), EKS::Near);
	}

	TEST_F(FSignificanceTest, FarCharactersAreSharedTickedAtTheFarRate)
	{
		AKavriEventTestCharacter* Character = Spawn(0.0);
		Reach(*Character, EKS::Far);
		const int32 Before = Character->NumActorTicks;
		Frames(20); // 1 s; a Far tick every 0.1 s
		const int32 Ticks = Character->NumActorTicks - Before;
		// Ten ticks are expected in 1 s. One more or less is allowed because the window can open
		// anywhere within a tick interval.
		EXPECT_GE(Ticks, 9);
		EXPECT_LE(Ticks, 11);
	}

	TEST_F(FSignificanceTest, ZeroBudgetTicksNobody)
	{
		AKavriEventTestCharacter* Character = Spawn(0.0);
		Reach(*Character, EKS::Far);
		// Set only after the character is Far, so the shared tick had its normal budget until now.
		Settings->SharedTickBudgetMs = 0.0f;
		const int64 Before = Significance->GetNumSharedTicksRun();
		Frames(20);
		EXPECT_EQ(Significance->GetNumSharedTicksRun(), Before);
	}

	TEST_F(FSignificanceTest, FarBatchesTickEachCharacterOncePerBatch)
	{
		TArray<AKavriEventTestCharacter*> Characters;
		for (int32 Index = 0; Index < 10; ++Index)
		{
			Characters.Add(Spawn(0.0));
		}
		Evaluate();
		for (AKavriEventTestCharacter* Character : Characters)
		{
			Character->SetActorLocation(FVector(8000.0, 0, 0));
		}
		Evaluate();
		// Ten demotions may not fit into one frame under the transition limit, so one more frame
		// lets the rest through.
		Frames(1);
		ASSERT_EQ(Significance->GetNumCharactersAt(EKS::Far), 10);
		Settings->FarBatchSize = 2;
		// So long that no second round can begin within the eleven frames below, and a character
		// ticked twice would show in the total.
		Settings->FarTickInterval = 100.0f;
		const int64 Before = Significance->GetNumSharedTicksRun();
		Frames(1);
		EXPECT_EQ(Significance->GetNumSharedTicksRun(), Before + 2);
		Frames(10);
		// Ten more frames with batches of 2 would have room for 20 ticks, but the total stops at
		// 10, one for each character.
		EXPECT_EQ(Significance->GetNumSharedTicksRun(), Before + 10);
	}

	TEST_F(FSignificanceTest, DisablingRestoresEveryCharacterOnce)
	{
		AKavriEventTestCharacter* Character = Spawn(0.0);
		Reach(*Character, EKS::Dormant);
		Settings->bEnabled = false;
		Frames(1);
		// The character still stands at 30000, so Near here comes from the switch and not from its
		// distance. For the same reason it drops back to Dormant once ranking resumes.
		EXPECT_EQ(Character->GetSignificance(), EKS::Near);
		EXPECT_TRUE(Character->IsActorTickEnabled());
		Settings->bEnabled = true;
		Evaluate();
		EXPECT_EQ(Character->GetSignificance(), EKS::Dormant);
	}

	TEST_F(FSignificanceTest, DestroyedCharacterLeavesAtNextEvaluation)
	{
		AKavriEventTestCharacter* Character = Spawn(0.0);
		Evaluate();
		Character->Destroy();
		// The entry of a destroyed character stays registered until an evaluation removes it, but
		// the count by level already leaves it out.
		EXPECT_EQ(Significance->GetNumRegisteredCharacters(), 1);
		EXPECT_EQ(Significance->GetNumCharactersAt(EKS::Near), 0);
		Evaluate();
		EXPECT_EQ(Significance->GetNumRegisteredCharacters(), 0);
	}

	TEST_F(FSignificanceTest, PromotionThatDestroysOrMovesOthersIsSeenByTheRestOfTheEvaluation)
	{
		Settings->SharedTickBudgetMs = 0.0f; // only promotions' catch-up ticks run
		// Spawned first so that it is evaluated first. Its catch-up tick then runs before the
		// other two are ranked, and the entry at index 1 below is the destroyed character.
		AKavriActingTestCharacter* Promoted = World->SpawnActor<AKavriActingTestCharacter>();
		AKavriEventTestCharacter* Destroyed = Spawn(10000.0);
		AKavriEventTestCharacter* Moved = Spawn(10000.0);
		Promoted->SetActorLocation(FVector(10000.0, 0, 0));
		Evaluate();
		ASSERT_EQ(Moved->GetSignificance(), EKS::Far);

		Promoted->ActorToDestroy = Destroyed;
		Promoted->ActorToMove = Moved;
		// At the origin it is due for promotion, and the catch-up tick of that promotion carries
		// out both requests.
		Promoted->SetActorLocation(FVector::ZeroVector);
		// At 500 it would be ranked Near if the evaluation still reached it, so an unchanged
		// pending level and distance prove that it did not.
		Destroyed->SetActorLocation(FVector(500.0, 0, 0));
		// Steps one frame at a time and stops as soon as the promotion shows, so the checks see
		// the state left by that same evaluation. The bound of 10 frames ends the loop if it never
		// comes.
		for (int32 Frame = 0; Frame < 10 && Promoted->GetSignificance() != EKS::Near; ++Frame)
		{
			Frames(1);
		}
		ASSERT_EQ(Promoted->GetSignificance(), EKS::Near);
		EXPECT_EQ(Moved->GetSignificance(), EKS::Near) << "ranked where the catch-up tick put it, in the same evaluation";
		// The dead entry is still in the array because the next evaluation has not run yet. No
		// frame is ticked while the reference is held.
		const FKavriSignificanceEntry& Gone = Significance->GetEntries()[1];
		EXPECT_FALSE(Gone.Character.IsValid());
		EXPECT_EQ(Gone.PendingLevel, EKS::Far) << "a character destroyed during the evaluation is not ranked";
		EXPECT_FLOAT_EQ(Gone.LastDistance, 10000.0f);
	}
}
