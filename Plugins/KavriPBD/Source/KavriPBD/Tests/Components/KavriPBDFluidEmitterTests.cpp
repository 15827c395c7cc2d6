/*
 * Checks how an emitter turns its steady rate and its bursts into emit records, and how the
 * subsystem's gather limits and owns them. Most tests call Emit directly with an origin, an owner
 * slot, a particle budget and the frame time, then look at the records and at what the emitter
 * carries over to the next call. What a call may emit is bounded by both the budget and the
 * emitter's MaxParticlesPerFrame. The last test goes through the gather, where the budget comes
 * from the settings and the substep count.
 */
#include "KavriPBDWorldTestFixture.h"

#include "Components/KavriPBDFluidEmitterComponent.h"
#include "Solver/KavriPBDGpuRecords.h"

#include <gtest/gtest.h>

namespace
{
	using FKavriPBDFluidEmitterTest = FKavriPBDWorldTest;

	constexpr float Dt = 1.f / 60.f;

	UKavriPBDFluidEmitterComponent* MakeEmitter(UWorld* World, const FVector& Location = FVector(0.0))
	{
		AActor* Actor = World->SpawnActor<AActor>();
		UKavriPBDFluidEmitterComponent* Emitter = NewObject<UKavriPBDFluidEmitterComponent>(Actor);
		// Placed before its first Emit, so the first emission has no movement to spread along or
		// inherit.
		Emitter->SetWorldLocation(Location);
		Emitter->RegisterComponent();
		return Emitter;
	}

	TEST_F(FKavriPBDFluidEmitterTest, ASteadyRateCarriesItsFraction)
	{
		UKavriPBDFluidEmitterComponent* Emitter = MakeEmitter(World);
		Emitter->SetEmitterEnabled(true);
		int32 Total = 0;
		for (int32 Frame = 0; Frame < 60; ++Frame)
		{
			TArray<FPBDEmit> Emits;
			Emitter->Emit(FVector(0.0), -1, 2048, Emits, Dt);
			// 400 particles a second is 6.67 a frame: the first frame emits 6 and carries 0.67,
			// the second has 7.33 and emits 7.
			EXPECT_TRUE(Emits.Num() == 6 || Emits.Num() == 7) << Frame << ": " << Emits.Num();
			Total += Emits.Num();
		}
		// One particle of slack, since rounding in the carried fraction can hold the last one back
		// a frame.
		EXPECT_NEAR(Total, 400, 1);
		EXPECT_GE(Emitter->EmitAccumulator, 0.f);
		EXPECT_LT(Emitter->EmitAccumulator, 1.f);
	}

	TEST_F(FKavriPBDFluidEmitterTest, BurstsAreCutToTheFrameLimitAndWaitForBudget)
	{
		UKavriPBDFluidEmitterComponent* Emitter = MakeEmitter(World);
		Emitter->Burst(1000, 300.f);
		// A negative count takes nothing from the pending 1000, yet the call still replaces the
		// speed.
		Emitter->Burst(-5, 100.f);
		EXPECT_EQ(Emitter->PendingBurst, 1000);
		EXPECT_EQ(Emitter->BurstSpeed, 100.f) << "the latest call sets the speed";
		Emitter->SpeedJitter = 0.f;
		TArray<FPBDEmit> Emits;
		Emitter->Emit(FVector(0.0), -1, 0, Emits, Dt);
		EXPECT_TRUE(Emits.IsEmpty()) << "no budget: the burst waits";
		Emitter->Emit(FVector(0.0), -1, 4096, Emits, Dt);
		// The frame limit of 512 binds here, not the budget of 4096, and 1000 - 512 = 488 wait for
		// the next call. The emitter was never enabled, so no steady particles mix into either
		// count.
		EXPECT_EQ(Emits.Num(), 512);
		const FVector Velocity(Emits[0].Velocity[0], Emits[0].Velocity[1], Emits[0].Velocity[2]);
		EXPECT_NEAR(Velocity.Size(), 100.0, 1e-3) << "burst speed, no inherited velocity on a still emitter";
		Emits.Reset();
		Emitter->Emit(FVector(0.0), -1, 4096, Emits, Dt);
		EXPECT_EQ(Emits.Num(), 488);
		EXPECT_EQ(Emitter->PendingBurst, 0);
	}

	TEST_F(FKavriPBDFluidEmitterTest, WithoutBudgetTheSteadyAccumulatorGrowsToTheFrameLimit)
	{
		UKavriPBDFluidEmitterComponent* Emitter = MakeEmitter(World);
		Emitter->SetEmitterEnabled(true);
		Emitter->MaxParticlesPerFrame = 10;
		TArray<FPBDEmit> Emits;
		for (int32 Frame = 0; Frame < 10; ++Frame)
		{
			Emitter->Emit(FVector(0.0), -1, 0, Emits, Dt);
		}
		// Ten frames would add up to 66.7; the limit of 10 keeps a starved emitter from saving up
		// a flood.
		EXPECT_EQ(Emitter->EmitAccumulator, 10.f);
		Emitter->Emit(FVector(0.0), -1, 4, Emits, Dt);
		EXPECT_EQ(Emits.Num(), 4);
		// 10 + 6.67 - 4 = 12.67, so after a partly served frame the accumulator may stand above
		// the frame limit.
		EXPECT_NEAR(Emitter->EmitAccumulator, 10.f + 400.f * Dt - 4.f, 1e-4) << "the part cut by the budget stays";

		// Switching off and on drops the 12.67 carried over; with it, the next call would reach
		// the limit of 10 instead of emitting 6.
		Emitter->SetEmitterEnabled(false);
		Emitter->SetEmitterEnabled(true);
		Emits.Reset();
		Emitter->Emit(FVector(0.0), -1, 4096, Emits, Dt);
		EXPECT_EQ(Emits.Num(), 6) << "re-enabling does not catch up";
	}

	TEST_F(FKavriPBDFluidEmitterTest, ParticlesLeaveTheDiscInsideTheConeAlongTheFramePath)
	{
		UKavriPBDFluidEmitterComponent* Emitter = MakeEmitter(World, FVector(100.0, 0.0, 50.0));
		Emitter->FluidType = EKavriPBDFluidType::Sweat;
		Emitter->Burst(200, 150.f);
		TArray<FPBDEmit> Emits;
		const FVector Origin(100.0, 0.0, 0.0);
		Emitter->Emit(Origin, 7, 4096, Emits, Dt);
		ASSERT_EQ(Emits.Num(), 200);
		// The small addition absorbs the single-precision rounding of the recorded velocities.
		const double MaxCone = FMath::DegreesToRadians(Emitter->SpreadAngle) + 1e-4;
		for (const FPBDEmit& Emit : Emits)
		{
			const FVector Position(Emit.Position[0], Emit.Position[1], Emit.Position[2]);
			const FVector Velocity(Emit.Velocity[0], Emit.Velocity[1], Emit.Velocity[2]);
			EXPECT_EQ(Emit.FluidType, uint32(EKavriPBDFluidType::Sweat));
			EXPECT_EQ(Emit.OwnerSlot, 7u);
			EXPECT_EQ(Emit.Lifetime, Emitter->Lifetime);
			EXPECT_LE(FMath::Acos(FMath::Clamp(Velocity.GetSafeNormal().X, -1.0, 1.0)), MaxCone) << "inside the cone around forward";
			EXPECT_LE(Velocity.Size(), 150.0 * 1.15 + 1e-3);
			EXPECT_GE(Velocity.Size(), 150.0 * 0.85 - 1e-3);
			// First emission: from the component itself, off the disc by at most Radius and along x by at most one frame of flight.
			EXPECT_LE(FVector(0.0, Position.Y, Position.Z - 50.0).Size(), Emitter->Radius + 150.0 * 1.15 * Dt * FMath::Sin(MaxCone) + 1e-3);
			EXPECT_GE(Position.X, -1e-3);
			EXPECT_LE(Position.X, 150.0 * 1.15 * Dt + 1e-3);
		}

		// Moving 60 cm in one frame: particles spread along the path and inherit half the 3600 cm/s.
		Emitter->SetWorldLocation(FVector(160.0, 0.0, 50.0));
		// With a burst speed of 0 the velocity is the inherited part alone: 60 cm in 1/60 s is
		// 3600 cm/s, and half of that is 1800.
		Emitter->Burst(100, 0.f);
		Emits.Reset();
		Emitter->Emit(Origin, -1, 4096, Emits, Dt);
		double MinX = 1e9, MaxX = -1e9;
		for (const FPBDEmit& Emit : Emits)
		{
			MinX = FMath::Min(MinX, double(Emit.Position[0]));
			MaxX = FMath::Max(MaxX, double(Emit.Position[0]));
			EXPECT_NEAR(Emit.Velocity[0], 1800.f, 0.5f);
			EXPECT_EQ(Emit.OwnerSlot, 0xFFFFu);
		}
		// Relative to the origin the path runs from x = 0 to 60; particles all made at the
		// emitter's new place would fail the lower bound.
		EXPECT_LT(MinX, 10.0);
		EXPECT_GT(MaxX, 50.0);
	}

	TEST_F(FKavriPBDFluidEmitterTest, TheSameSeedGivesTheSameParticles)
	{
		UKavriPBDFluidEmitterComponent* A = MakeEmitter(World);
		UKavriPBDFluidEmitterComponent* B = MakeEmitter(World);
		// Both are set because the random draws continue from RandomState, so an equal Seed alone
		// would not bring a registered emitter into step.
		B->Seed = B->RandomState = A->Seed;
		TArray<FPBDEmit> EmitsA, EmitsB;
		A->Burst(50, 200.f);
		B->Burst(50, 200.f);
		A->Emit(FVector(0.0), -1, 4096, EmitsA, Dt);
		B->Emit(FVector(0.0), -1, 4096, EmitsB, Dt);
		ASSERT_EQ(EmitsA.Num(), 50);
		EXPECT_EQ(FMemory::Memcmp(EmitsA.GetData(), EmitsB.GetData(), EmitsA.Num() * sizeof(FPBDEmit)), 0);
		// The state must move on, or each burst would repeat the one before.
		EXPECT_NE(A->RandomState, A->Seed);
	}

	TEST_F(FKavriPBDFluidEmitterTest, TheGatherOwnsFluidByCharacterAndCapsTheBudgetAtSixteenSubsteps)
	{
		Settings->MaxEmitPerStep = 64;
		const FCharacter Character = MakeCharacter(FVector(200.0, 0.0, 0.0), MakeMesh());
		UKavriPBDFluidEmitterComponent* Near = MakeEmitter(World, FVector(0.0));
		// Lifts the emitter's own limit out of the way; with 5000 pending, the gather's budget of
		// 64 * 16 = 1024 is what cuts the burst.
		Near->MaxParticlesPerFrame = 100000;
		Near->Burst(5000, 10.f);
		FKavriPBDStepInput Step = Gather(24);
		EXPECT_EQ(Step.Emits.Num(), 64 * 16) << "24 substeps would slice beyond the 16 that run";
		EXPECT_EQ(Step.Emits[0].OwnerSlot, 0u) << "the nearest character within 300 cm";
		EXPECT_EQ(Subsystem->GetStats().EmittedThisFrame, 64 * 16);
		EXPECT_EQ(Subsystem->GetStats().NumEmitters, 1);

		CVarKavriPBDFluid->Set(0);
		Step = Gather(1);
		EXPECT_TRUE(Step.Emits.IsEmpty());
		// Switched on again so that the empty list below is due to the zero substeps and not to
		// the console variable.
		CVarKavriPBDFluid->Set(1);
		Step = Gather(0);
		EXPECT_TRUE(Step.Emits.IsEmpty()) << "no substep: only counted";
		EXPECT_EQ(Subsystem->GetStats().NumEmitters, 1);
		(void)Character;
	}
}
