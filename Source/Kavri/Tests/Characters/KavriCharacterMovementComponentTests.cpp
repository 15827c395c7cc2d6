/*
 * Drives one idle character's movement component by hand and counts how often it really updates.
 * The fixture builds a fresh world with an AI-possessed character and calls the component's tick
 * directly, so world ticking adds nothing to the counts. One parameterized test applies a table of
 * small state changes to a character that has already idled for half a second. The last test
 * separates an own tick from a shared one, told apart by whether a tick function is passed.
 */
#include "Characters/KavriCharacterMovementComponent.h"
#include "Characters/KavriCharacterTestTypes.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "Templates/Casts.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	class FIdleMovementTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_NE(World, nullptr);
			World->BeginPlay();
			Character = World->SpawnActor<AKavriMovementTestCharacter>();
			ASSERT_NE(Character, nullptr);
			// The cast gives null if the character carries a different movement class, so the
			// assert below stops the test before it dereferences Movement.
			Movement = Cast<UKavriCharacterMovementComponent>(Character->GetCharacterMovement());
			ASSERT_NE(Movement, nullptr);
			// An AI controller is needed here because a player-controlled character never counts
			// as idle.
			AI = World->SpawnActor<AAIController>();
			AI->Possess(Character);
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			CollectGarbage();
		}

		// Frames of the component's own tick.
		void Frames(int32 Count, float DeltaTime)
		{
			for (int32 Index = 0; Index < Count; ++Index)
			{
				Movement->TickComponent(DeltaTime, LEVELTICK_All, &Movement->PrimaryComponentTick);
			}
		}

		UWorld* World = nullptr;
		AKavriMovementTestCharacter* Character = nullptr;
		UKavriCharacterMovementComponent* Movement = nullptr;
		AAIController* AI = nullptr;
	};

	TEST_F(FIdleMovementTest, ReplacesTheMovementSubobjectThroughTheInitializer)
	{
		EXPECT_EQ(Movement->GetFName(), ACharacter::CharacterMovementComponentName);
		EXPECT_FALSE(Movement->bAlwaysCheckFloor);
		EXPECT_TRUE(Movement->IsIdle());
	}

	TEST_F(FIdleMovementTest, StandingAICharacterUpdatesOncePerSecondWithForcedFloorCheck)
	{
		// 0.25 s is exact in binary, so four frames reach the interval exactly.
		Frames(4 * 3, 0.25f);
		// Twelve frames of 0.25 s are 3 s. IdleTime goes 0.25, 0.5, 0.75, and the fourth frame
		// reaches 1.0, updates and resets it, so three rounds give three updates and end on
		// exactly zero.
		EXPECT_EQ(Movement->NumMovementUpdates, 3);
		EXPECT_EQ(Movement->NumForcedFloorChecks, 3);
		EXPECT_EQ(Movement->IdleTime, 0.0f);
	}

	// One disturbance of an idle character, each on a fresh world.
	struct FDisturbance
	{
		const char* Name;
		// A plain function pointer, so the lambdas in the table cannot capture; whatever they
		// change must come in through the arguments.
		void (*Disturb)(ACharacter&, UKavriCharacterMovementComponent&, AController&);
	};

	// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
	// bytes of the struct.
	void PrintTo(const FDisturbance& Disturbance, std::ostream* Stream)
	{
		*Stream << Disturbance.Name;
	}

	// The names also become test name suffixes, so they must be unique and hold only letters and
	// digits.
	const FDisturbance Disturbances[] = {
		{"Input", [](ACharacter& C, UKavriCharacterMovementComponent&, AController&) { C.AddMovementInput(FVector(1, 0, 0)); }},
		{"Velocity", [](ACharacter&, UKavriCharacterMovementComponent& M, AController&) { M.Velocity = FVector(0, 0.001, 0); }},
		{"Acceleration", [](ACharacter&, UKavriCharacterMovementComponent& M, AController&) { M.Acceleration = FVector(0, 0, -1); }},
		{"RequestedVelocity", [](ACharacter&, UKavriCharacterMovementComponent& M, AController&) { M.bHasRequestedVelocity = true; }},
		{"Impulse", [](ACharacter&, UKavriCharacterMovementComponent& M, AController&) { M.PendingImpulseToApply = FVector(5, 0, 0); }},
		{"Launch", [](ACharacter&, UKavriCharacterMovementComponent& M, AController&) { M.PendingLaunchVelocity = FVector(0, 0, 5); }},
		{"Force", [](ACharacter&, UKavriCharacterMovementComponent& M, AController&) { M.PendingForceToApply = FVector(0, 1, 0); }},
		{"RootMotion", [](ACharacter&, UKavriCharacterMovementComponent& M, AController&) { M.CurrentRootMotion.NumPendingSources = 1; }},
		{"Jump", [](ACharacter& C, UKavriCharacterMovementComponent&, AController&) { C.bPressedJump = true; }},
		{"CrouchChange", [](ACharacter&, UKavriCharacterMovementComponent& M, AController&) { M.bWantsToCrouch = true; }},
		{"Falling", [](ACharacter&, UKavriCharacterMovementComponent& M, AController&) { M.MovementMode = MOVE_Falling; }},
		{"NoFloor", [](ACharacter&, UKavriCharacterMovementComponent& M, AController&) { M.CurrentFloor.bWalkableFloor = false; }},
		{"NoAuthority", [](ACharacter& C, UKavriCharacterMovementComponent&, AController&) { C.SetRole(ROLE_SimulatedProxy); }},
		{"ControlYawOneAndAHalfDegreesAway", [](ACharacter&, UKavriCharacterMovementComponent& M, AController& Ctl) {
			M.bUseControllerDesiredRotation = true;
			// 361.5 wraps to 1.5 degrees, against a character standing at yaw 0.
			Ctl.SetControlRotation(FRotator(0, 361.5, 0));
		}},
	};

	class FIdleMovementDisturbanceTest : public FIdleMovementTest, public testing::WithParamInterface<FDisturbance>
	{
	};

	TEST_P(FIdleMovementDisturbanceTest, AnyActivityPreventsTheSkipAndResetsIdleTime)
	{
		Frames(2, 0.25f);
		// Two skipped frames leave 0.5 s of idle time. A third quiet frame would reach only 0.75
		// s, short of the one-second interval, so an update on that frame has to come from the
		// disturbance.
		ASSERT_EQ(Movement->NumMovementUpdates, 0);
		ASSERT_EQ(Movement->IdleTime, 0.5f);
		GetParam().Disturb(*Character, *Movement, *AI);
		Frames(1, 0.25f);
		EXPECT_EQ(Movement->NumMovementUpdates, 1);
		EXPECT_EQ(Movement->IdleTime, 0.0f);
	}

	INSTANTIATE_TEST_SUITE_P(Disturbances, FIdleMovementDisturbanceTest, testing::ValuesIn(Disturbances),
		[](const testing::TestParamInfo<FDisturbance>& Info) { return std::string(Info.param.Name); });

	TEST_F(FIdleMovementTest, ControlYawWithinOneDegreeAcrossTheWrapStillSkips)
	{
		Movement->bUseControllerDesiredRotation = true;
		// The raw difference to -180 is 359.5 degrees, but across the wrap it is only 0.5, inside
		// the one-degree tolerance.
		Character->GetRootComponent()->SetWorldRotation(FRotator(0, 179.5, 0));
		AI->SetControlRotation(FRotator(0, -180.0, 0));
		EXPECT_TRUE(Movement->IsIdle());
	}

	TEST_F(FIdleMovementTest, PlayerControlledNeverSkips)
	{
		APlayerController* Player = World->SpawnActor<APlayerController>();
		Player->Possess(Character);
		EXPECT_FALSE(Movement->IsIdle());
	}

	TEST_F(FIdleMovementTest, SharedTickWidensTheStepAndRestoresIt)
	{
		// With skipping off, both ticks below run an update and record the step they saw.
		Movement->bSkipIdleTicks = false;
		const float Step = Movement->MaxSimulationTimeStep;
		Movement->TickComponent(1.0f, LEVELTICK_All, nullptr);
		EXPECT_GE(Movement->LastSeenMaxSimulationTimeStep, 0.125f);
		// The widened step must not outlive the shared tick, or later own ticks would simulate
		// more coarsely than configured.
		EXPECT_EQ(Movement->MaxSimulationTimeStep, Step);
		// An own tick keeps the configured step.
		Movement->TickComponent(1.0f, LEVELTICK_All, &Movement->PrimaryComponentTick);
		EXPECT_EQ(Movement->LastSeenMaxSimulationTimeStep, Step);
	}
}
