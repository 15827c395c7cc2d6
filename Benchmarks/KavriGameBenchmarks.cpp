// The game module's per-frame costs against the plain work they stand for: the significance
// tick against a loop ranking the same positions, an idle-skipped movement tick against the base
// movement tick, a Far character's shared tick against ticking its parts directly, and a world's
// tick of its actors against calling their ticks directly.

#include "Components/SkeletalMeshComponent.h"
#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "Characters/KavriCharacter.h"
#include "Characters/KavriCharacterMovementComponent.h"
#include "Characters/KavriSignificanceSubsystem.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

#include "GameThreadBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
	constexpr int32 NumCharacters = 2000;

	// A game world with a player pawn at the origin.
	struct FBenchmarkWorld
	{
		FBenchmarkWorld()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			World->BeginPlay();
			APlayerController* Player = World->SpawnActor<APlayerController>();
			Player->Possess(World->SpawnActor<ACharacter>());
			Significance = World->GetSubsystem<UKavriSignificanceSubsystem>();
		}
		~FBenchmarkWorld()
		{
			World->DestroyWorld(false);
			CollectGarbage();
		}

		UWorld* World = nullptr;
		UKavriSignificanceSubsystem* Significance = nullptr;
	};

	std::vector<FVector> MakePositions()
	{
		std::mt19937 Random(7);
		std::uniform_real_distribution<double> Coordinate(-30000.0, 30000.0);
		std::vector<FVector> Positions(NumCharacters);
		for (FVector& Position : Positions)
		{
			Position = FVector(Coordinate(Random), Coordinate(Random), 0.0);
		}
		return Positions;
	}

	// Every call evaluates: the ranking is what is measured, not the shared ticks.
	void BM_SignificanceTick(benchmark::State& State)
	{
		UKavriSignificanceSettings* Settings = GetMutableDefault<UKavriSignificanceSettings>();
		const float SavedBudget = Settings->SharedTickBudgetMs;
		Settings->SharedTickBudgetMs = 0.0f;
		{
			FBenchmarkWorld Bench;
			for (const FVector& Position : MakePositions())
			{
				Bench.World->SpawnActor<AKavriCharacter>()->SetActorLocation(Position);
			}
			Bench.Significance->Tick(Settings->EvaluationInterval);
			for (auto _ : State)
			{
				Bench.Significance->Tick(Settings->EvaluationInterval);
			}
		}
		Settings->SharedTickBudgetMs = SavedBudget;
	}
	BENCHMARK(BM_SignificanceTick)->Unit(benchmark::kMicrosecond);

	// The reference: the same positions in an array, ranked against one viewer with the same thresholds.
	void BM_PlainRankingLoop(benchmark::State& State)
	{
		const std::vector<FVector> Positions = MakePositions();
		std::vector<uint8> Levels(Positions.size(), 0);
		const FVector Viewer(0.0, 0.0, 0.0);
		for (auto _ : State)
		{
			for (size_t Index = 0; Index < Positions.size(); ++Index)
			{
				const float Distance = float(FMath::Sqrt(FVector::DistSquared(Positions[Index], Viewer)));
				Levels[Index] = Distance >= 15000.0f ? 2 : (Distance >= 5000.0f ? 1 : 0);
			}
			benchmark::DoNotOptimize(Levels.data());
			benchmark::ClobberMemory();
		}
	}
	BENCHMARK(BM_PlainRankingLoop)->Unit(benchmark::kMicrosecond);

	void BM_IdleSkippedMovementTick(benchmark::State& State)
	{
		FBenchmarkWorld Bench;
		AAIController* AI = Bench.World->SpawnActor<AAIController>();
		AKavriCharacter* Character = Bench.World->SpawnActor<AKavriCharacter>();
		AI->Possess(Character);
		UKavriCharacterMovementComponent* Movement = Character->GetKavriMovement();
		// Never reaches the recheck: every measured tick is a skipped one.
		Movement->IdleFloorRecheckInterval = 1e30f;
		for (auto _ : State)
		{
			Movement->TickComponent(1.0f / 60.0f, LEVELTICK_All, &Movement->PrimaryComponentTick);
		}
		benchmark::DoNotOptimize(Movement->IdleTime);
	}
	BENCHMARK(BM_IdleSkippedMovementTick);

	void BM_BaseMovementTick(benchmark::State& State)
	{
		FBenchmarkWorld Bench;
		ACharacter* Character = Bench.World->SpawnActor<ACharacter>();
		UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
		for (auto _ : State)
		{
			Movement->TickComponent(1.0f / 60.0f, LEVELTICK_All, &Movement->PrimaryComponentTick);
		}
		benchmark::DoNotOptimize(Movement->NumMovementUpdates);
	}
	BENCHMARK(BM_BaseMovementTick);

	// A Far character with its AI controller taken over; movement skipping is off so both sides
	// run the same movement work.
	AKavriCharacter* SpawnFarCharacter(FBenchmarkWorld& Bench)
	{
		AAIController* AI = Bench.World->SpawnActor<AAIController>();
		AKavriCharacter* Character = Bench.World->SpawnActor<AKavriCharacter>();
		AI->Possess(Character);
		Character->GetKavriMovement()->bSkipIdleTicks = false;
		Character->ApplySignificance(EKavriSignificance::Near);
		Character->ApplySignificance(EKavriSignificance::Far);
		return Character;
	}

	void BM_FarSharedTick(benchmark::State& State)
	{
		FBenchmarkWorld Bench;
		AKavriCharacter* Character = SpawnFarCharacter(Bench);
		for (auto _ : State)
		{
			Character->SharedTick(0.1f);
		}
	}
	BENCHMARK(BM_FarSharedTick);

	// The reference: the same parts ticked directly through their TickActor and TickComponent, as
	// the engine's own ticks would (the mesh with its full component tick, whose pose tick and
	// bone refresh the shared tick runs on their own). The movement component is ticked without a
	// tick function, as in the shared tick, so both sides simulate the same steps.
	void BM_DirectActorAndComponentTicks(benchmark::State& State)
	{
		FBenchmarkWorld Bench;
		AKavriCharacter* Character = SpawnFarCharacter(Bench);
		AController* Controller = Character->GetController();
		UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
		USkeletalMeshComponent* Mesh = Character->GetMesh();
		for (auto _ : State)
		{
			Controller->TickActor(0.1f, LEVELTICK_All, Controller->PrimaryActorTick);
			Character->TickActor(0.1f, LEVELTICK_All, Character->PrimaryActorTick);
			Movement->TickComponent(0.1f, LEVELTICK_All, nullptr);
			Mesh->TickComponent(0.1f, LEVELTICK_All, &Mesh->PrimaryComponentTick);
		}
	}
	BENCHMARK(BM_DirectActorAndComponentTicks);

	// A frame of a world of N plain ticking actors (and the player): the engine's own cost per
	// ticking actor, which stays the same from 200 actors to 3,200 (PerActor).
	void BM_WorldTickOfTickingActors(benchmark::State& State)
	{
		FBenchmarkWorld Bench;
		const int32 NumActors = int32(State.range(0));
		for (int32 Index = 0; Index < NumActors; ++Index)
		{
			Bench.World->SpawnActor<AActor>()->PrimaryActorTick.bCanEverTick = true;
		}
		for (auto _ : State)
		{
			Bench.World->Tick(LEVELTICK_All, 1.0f / 30.0f);
		}
		State.counters["PerActor"] = benchmark::Counter(double(NumActors), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	}
	BENCHMARK(BM_WorldTickOfTickingActors)->Arg(200)->Arg(3200)->Unit(benchmark::kMicrosecond);

	// The reference: the same actors' ticks called directly, one after the other.
	void BM_DirectTicksOfTheSameActors(benchmark::State& State)
	{
		FBenchmarkWorld Bench;
		const int32 NumActors = int32(State.range(0));
		TArray<AActor*> Actors;
		for (int32 Index = 0; Index < NumActors; ++Index)
		{
			Actors.Add(Bench.World->SpawnActor<AActor>());
			Actors.Last()->PrimaryActorTick.bCanEverTick = true;
		}
		for (auto _ : State)
		{
			for (AActor* Actor : Actors)
			{
				Actor->TickActor(1.0f / 30.0f, LEVELTICK_All, Actor->PrimaryActorTick);
			}
		}
		State.counters["PerActor"] = benchmark::Counter(double(NumActors), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	}
	BENCHMARK(BM_DirectTicksOfTheSameActors)->Arg(200)->Arg(3200)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
	return RunGameThreadBenchmarks(argc, argv);
}
