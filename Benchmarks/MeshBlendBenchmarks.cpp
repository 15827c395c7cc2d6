// Mesh blending's costs against the plain work they stand for: picking blend IDs for 100,000
// clustered boxes against a picker that scans every box of each candidate ID, the activator's
// time-sliced processing of 10,000 actors against ProcessActor called in a plain loop (a floor)
// and against the same actors tested, weighed and ordered nearest first in one go before that
// loop (with, as a second floor, the budget tests alone that the activator's run makes), and the
// memory of a recorded box against sizeof(FBox), also with owners spread over the
// object slots.

#include "Activator/MeshBlendActivator.h"
#include "Blending/MeshBlendActorFunctions.h"
#include "Blending/MeshBlendProcessor.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/Engine.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "HAL/MonotonicClock.h"
#include "Materials/Material.h"
#include "UObject/UObjectGlobals.h"

#include "GameThreadBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace
{
	constexpr int32 NumBoxes = 100000;
	constexpr int32 BoxesPerCluster = 10;

	// Clusters of ten overlapping boxes of size 100, the clusters' centres spread at random over
	// a square that gives each about 3000 x 3000 units.
	std::vector<FBox> MakeClusteredBoxes(const int32 Num)
	{
		std::mt19937 Random(20);
		std::uniform_real_distribution<double> Jitter(-40.0, 40.0);
		const double Side = FMath::Sqrt(double(Num / BoxesPerCluster)) * 3000.0;
		std::uniform_real_distribution<double> Place(0.0, Side);
		std::vector<FBox> Boxes;
		Boxes.reserve(Num);
		FVector Center = FVector::ZeroVector;
		for (int32 Index = 0; Index < Num; ++Index)
		{
			if (Index % BoxesPerCluster == 0)
			{
				Center = FVector(Place(Random), Place(Random), 0.0);
			}
			const FVector BoxCenter = Center + FVector(Jitter(Random), Jitter(Random), Jitter(Random));
			Boxes.push_back(FBox(BoxCenter - FVector(50.0), BoxCenter + FVector(50.0)));
		}
		return Boxes;
	}

	// The same choice of IDs with one flat list of boxes per ID, every one of which each
	// candidate is tested against.
	struct FScanAllPicker
	{
		int32 Cursor = 7;
		TArray<FBox> Buckets[256];

		bool TryCandidate(const uint8 Candidate, const FBox& Box)
		{
			// The same branch-free test as the buckets', over one contiguous array.
			bool bAny = false;
			for (const FBox& Stored : Buckets[Candidate])
			{
				bAny |= (Stored.Min.X <= Box.Max.X) & (Box.Min.X <= Stored.Max.X) & (Stored.Min.Y <= Box.Max.Y) & (Box.Min.Y <= Stored.Max.Y)
					& (Stored.Min.Z <= Box.Max.Z) & (Box.Min.Z <= Stored.Max.Z);
			}
			if (bAny)
			{
				return false;
			}
			Buckets[Candidate].Add(Box);
			return true;
		}
		uint8 Pick(const FBox& Box)
		{
			const auto Take = [this]()
			{
				const int32 Candidate = Cursor;
				Cursor = ((Candidate - 5) % 53) + 7;
				return uint8(Candidate);
			};
			for (int32 Attempt = 0; Attempt < 21; ++Attempt)
			{
				const uint8 Candidate = Take();
				if (TryCandidate(Candidate, Box))
				{
					return Candidate;
				}
			}
			for (int32 Overflow = 61; Overflow <= 64; ++Overflow)
			{
				if (TryCandidate(uint8(Overflow), Box))
				{
					return uint8(Overflow);
				}
			}
			return Take();
		}
	};

	void BM_PickBlendID(benchmark::State& State)
	{
		const std::vector<FBox> Boxes = MakeClusteredBoxes(NumBoxes);
		for (auto _ : State)
		{
			UMeshBlendProcessor* Processor = NewObject<UMeshBlendProcessor>();
			uint32 Sum = 0;
			for (const FBox& Box : Boxes)
			{
				Sum += Processor->PickBlendID(Box, EAutoBlendOption::Small);
			}
			benchmark::DoNotOptimize(Sum);
			State.PauseTiming();
			Processor->MarkAsGarbage();
			CollectGarbage();
			State.ResumeTiming();
		}
		State.SetItemsProcessed(State.iterations() * NumBoxes);
	}
	BENCHMARK(BM_PickBlendID)->Unit(benchmark::kMillisecond)->Iterations(3);

	void BM_PickBlendIDScanAll(benchmark::State& State)
	{
		const std::vector<FBox> Boxes = MakeClusteredBoxes(NumBoxes);
		for (auto _ : State)
		{
			auto Picker = std::make_unique<FScanAllPicker>();
			uint32 Sum = 0;
			for (const FBox& Box : Boxes)
			{
				Sum += Picker->Pick(Box);
			}
			benchmark::DoNotOptimize(Sum);
		}
		State.SetItemsProcessed(State.iterations() * NumBoxes);
	}
	BENCHMARK(BM_PickBlendIDScanAll)->Unit(benchmark::kMillisecond)->Iterations(1);

	// Records every box in a new processor with the owner OwnerOf(index) gives, and returns the
	// bytes the processor holds per recorded box. The processor is unrooted; the caller collects.
	template <typename OwnerOfType>
	double RecordBoxesAndMeasure(const std::vector<FBox>& Boxes, OwnerOfType&& OwnerOf)
	{
		UMeshBlendProcessor* Processor = NewObject<UMeshBlendProcessor>();
		Processor->AddToRoot();
		for (int32 Index = 0; Index < int32(Boxes.size()); ++Index)
		{
			Processor->PickBlendID(Boxes[size_t(Index)], EAutoBlendOption::Small, OwnerOf(Index));
		}
		const double BytesPerBox = double(Processor->GetAllocatedSize()) / double(Processor->GetNumRecordedBoxes());
		Processor->RemoveFromRoot();
		return BytesPerBox;
	}

	void SetBoxMemoryCounters(benchmark::State& State, const double BytesPerBox)
	{
		State.counters["BytesPerBox"] = BytesPerBox;
		State.counters["RatioToFBox"] = BytesPerBox / double(sizeof(FBox));
	}

	// Bytes the processor holds per recorded box, against sizeof(FBox): without owners, for 100
	// instanced components of 1000 instances, and for one component per box.
	void BM_RecordedBoxMemory(benchmark::State& State)
	{
		const int32 BoxesPerOwner = int32(State.range(0));
		const std::vector<FBox> Boxes = MakeClusteredBoxes(NumBoxes);
		double BytesPerBox = 0.0;
		for (auto _ : State)
		{
			TArray<UStaticMeshComponent*> Owners;
			for (int32 Index = 0; BoxesPerOwner > 0 && Index < NumBoxes / BoxesPerOwner; ++Index)
			{
				Owners.Add(NewObject<UStaticMeshComponent>());
			}
			BytesPerBox = RecordBoxesAndMeasure(Boxes, [&](const int32 Index) { return BoxesPerOwner > 0 ? Owners[Index / BoxesPerOwner] : nullptr; });
			CollectGarbage();
		}
		SetBoxMemoryCounters(State, BytesPerBox);
	}
	BENCHMARK(BM_RecordedBoxMemory)->Arg(0)->Arg(1000)->Arg(1)->Iterations(1);

	// The same with one component per box whose object slots lie apart: each owner is made after
	// so many other objects, as a level's components lie among its actors and their other parts.
	void BM_RecordedBoxMemorySpreadOwners(benchmark::State& State)
	{
		const int32 ObjectsBetween = int32(State.range(0));
		const std::vector<FBox> Boxes = MakeClusteredBoxes(NumBoxes);
		double BytesPerBox = 0.0;
		for (auto _ : State)
		{
			TArray<UObject*> Others;
			TArray<UStaticMeshComponent*> Owners;
			for (int32 Index = 0; Index < NumBoxes; ++Index)
			{
				for (int32 Other = 0; Other < ObjectsBetween; ++Other)
				{
					Others.Add(NewObject<UObject>());
					Others.Last()->AddToRoot();
				}
				Owners.Add(NewObject<UStaticMeshComponent>());
			}
			BytesPerBox = RecordBoxesAndMeasure(Boxes, [&](const int32 Index) { return Owners[Index]; });
			for (UObject* Other : Others)
			{
				Other->RemoveFromRoot();
			}
			CollectGarbage();
		}
		SetBoxMemoryCounters(State, BytesPerBox);
	}
	BENCHMARK(BM_RecordedBoxMemorySpreadOwners)->Arg(1)->Arg(3)->Arg(15)->Iterations(1);

	constexpr int32 NumActors = 10000;

	// A game world holding 10,000 cube actors tagged Small, in clusters of ten.
	struct FBlendWorld
	{
		FBlendWorld()
		{
			if (!GEngine)
			{
				GEngine = NewObject<UEngine>();
				GEngine->AddToRoot();
			}
			World = UWorld::CreateWorld(EWorldType::Game, false);
			World->BeginPlay();
			World->ViewLocationsRenderedLastFrame.Add(FVector(0));
			Material = NewObject<UMaterial>();
			Material->ScalarParameterPrimitiveDataIndices.Add(FName(TEXT("AutoBlendID")), 0);
			Material->AddToRoot();
			Cube = NewObject<UStaticMesh>();
			Cube->SetExtendedBounds(FBoxSphereBounds(FBox(FVector(-50.0), FVector(50.0))));
			Cube->GetStaticMaterials().Add(FStaticMaterial{Material, NAME_None});
			Cube->AddToRoot();
		}
		void SpawnActors()
		{
			const std::vector<FBox> Boxes = MakeClusteredBoxes(NumActors);
			for (const FBox& Box : Boxes)
			{
				AActor* Actor = World->SpawnActor<AActor>();
				Actor->Tags.Add(FName(TEXT("AutoBlend_Small")));
				UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor);
				Component->SetStaticMesh(Cube);
				Component->SetWorldLocation(Box.GetCenter());
				Actor->AddOwnedComponent(Component);
				Actors.Add(Actor);
			}
		}
		~FBlendWorld()
		{
			World->DestroyWorld(false);
			Material->RemoveFromRoot();
			Cube->RemoveFromRoot();
			CollectGarbage();
		}

		UWorld* World = nullptr;
		UMaterial* Material = nullptr;
		UStaticMesh* Cube = nullptr;
		TArray<AActor*> Actors;
	};

	constexpr double ClockStepPerRead = 1.0e-6;
	constexpr double FrameSeconds = 1.0 / 30.0;

	struct FActivatorRun
	{
		int64 Ticks = 0;
		int64 ClockReads = 0;
	};

	// Ticks an activator over a fresh world until every actor is blended; with bTimed false the
	// whole run is left out of the timing (for the floor below, which only needs its counts).
	FActivatorRun RunActivator(benchmark::State& State, const bool bTimed)
	{
		State.PauseTiming();
		auto Scene = std::make_unique<FBlendWorld>();
		FMonotonicClock::FScopedManualTime Time(1000.0);
		Time.SetStepPerRead(ClockStepPerRead);
		AMeshBlendActivator* Activator = Scene->World->SpawnActor<AMeshBlendActivator>();
		Scene->SpawnActors();
		// Only the ticks' reads are counted.
		const double Start = Time.Get();
		if (bTimed)
		{
			State.ResumeTiming();
		}
		FActivatorRun Run;
		do
		{
			Activator->Tick(1.0f / 30.0f);
			Time.Advance(FrameSeconds);
			++Run.Ticks;
		} while (Activator->GetNumActorsToCheck() > 0 || Activator->GetNumQueuedItems() > 0 || Activator->GetNumLevelsToProcess() > 0);
		if (bTimed)
		{
			State.PauseTiming();
		}
		Run.ClockReads = FMath::RoundToInt64((Time.Get() - Start - double(Run.Ticks) * FrameSeconds) / ClockStepPerRead);
		Scene.reset();
		State.ResumeTiming();
		return Run;
	}

	// The activator runs on a simulated clock: each tick is a frame of 1/30 s, so entries put off
	// for 5 seconds come back after 150 ticks rather than after 5 seconds of waiting, and each read
	// of the clock costs a microsecond of the budget, so the 0.3 ms budget cuts every tick after
	// about 300 tests, the same on any machine. What is timed is the work of the ticks.
	void BM_ActivatorProcesses10000Actors(benchmark::State& State)
	{
		FActivatorRun Total;
		for (auto _ : State)
		{
			const FActivatorRun Run = RunActivator(State, true);
			Total.Ticks += Run.Ticks;
			Total.ClockReads += Run.ClockReads;
		}
		State.counters["Ticks"] = double(Total.Ticks) / double(State.iterations());
		State.counters["ClockReads"] = double(Total.ClockReads) / double(State.iterations());
		State.SetItemsProcessed(State.iterations() * NumActors);
	}
	BENCHMARK(BM_ActivatorProcesses10000Actors)->Unit(benchmark::kMillisecond)->Iterations(5);

	// A floor of the activator's run, not a reference: only the budget tests that run makes (the
	// ticks and clock reads counted from an untimed run), each a read of the same simulated clock
	// against the tick's deadline, with no entry, actor or queue looked at. The tests before every
	// entry, put off or not, are what each tick is cut by, so the run cannot make fewer.
	void BM_ActivatorBudgetTestsFloor(benchmark::State& State)
	{
		const float ProcessBudget = AMeshBlendActivator::StaticClass()->GetDefaultObject<AMeshBlendActivator>()->ProcessBudget;
		FActivatorRun Counts;
		for (auto _ : State)
		{
			if (Counts.Ticks == 0)
			{
				Counts = RunActivator(State, false);
			}
			FMonotonicClock::FScopedManualTime Time(1000.0);
			Time.SetStepPerRead(ClockStepPerRead);
			int64 Reads = 0;
			int64 Cuts = 0;
			for (int64 Tick = 0; Tick < Counts.Ticks && Reads < Counts.ClockReads; ++Tick)
			{
				const double Deadline = MeshBlend::GetCurrentTime() + ProcessBudget / 1000.0;
				++Reads;
				while (Reads < Counts.ClockReads)
				{
					++Reads;
					if (MeshBlend::IsBudgetExceeded(Deadline))
					{
						++Cuts;
						break;
					}
				}
				Time.Advance(FrameSeconds);
			}
			benchmark::DoNotOptimize(Cuts);
		}
		State.counters["Ticks"] = double(Counts.Ticks);
		State.counters["ClockReads"] = double(Counts.ClockReads);
	}
	BENCHMARK(BM_ActivatorBudgetTestsFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

	// Times Body(Scene, Processor) over a fresh world of the actors and a processor of its own.
	template<typename BodyType>
	void TimeOverFreshWorld(benchmark::State& State, BodyType&& Body)
	{
		for (auto _ : State)
		{
			State.PauseTiming();
			auto Scene = std::make_unique<FBlendWorld>();
			Scene->SpawnActors();
			UMeshBlendProcessor* Processor = NewObject<UMeshBlendProcessor>(Scene->World);
			Processor->AddToRoot();
			State.ResumeTiming();
			Body(*Scene, *Processor);
			State.PauseTiming();
			Processor->RemoveFromRoot();
			Scene.reset();
			State.ResumeTiming();
		}
		State.SetItemsProcessed(State.iterations() * NumActors);
	}

	void BM_ProcessActorPlainLoop(benchmark::State& State)
	{
		TimeOverFreshWorld(State, [](FBlendWorld& Scene, UMeshBlendProcessor& Processor)
		{
			for (AActor* Actor : Scene.Actors)
			{
				Processor.ProcessActor(Actor, 1e300);
			}
		});
	}
	BENCHMARK(BM_ProcessActorPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

	// The activator's work without its time slicing: each actor's test and bounds as it is
	// queued, the weighted distance to the camera, all of them ordered nearest first at once,
	// then ProcessActor in that order.
	void BM_ProcessActorsNearestFirstPlainLoop(benchmark::State& State)
	{
		TimeOverFreshWorld(State, [](FBlendWorld& Scene, UMeshBlendProcessor& Processor)
		{
			const FVector Camera = Scene.World->ViewLocationsRenderedLastFrame[0];
			const double WorldTime = Scene.World->GetTimeSeconds();
			std::vector<std::pair<float, AActor*>> Order;
			Order.reserve(Scene.Actors.Num());
			for (AActor* Actor : Scene.Actors)
			{
				if (MeshBlend::ShouldBlendActor(Actor))
				{
					const FActorBounds Bounds = MeshBlend::MakeActorBounds(Actor);
					const double Age = WorldTime - double(Actor->GetLastRenderTime());
					Order.emplace_back(float((FMath::Min(10.0, Age) + 1.0) * FVector::DistSquared(Bounds.Origin, Camera)), Actor);
				}
			}
			std::sort(Order.begin(), Order.end());
			for (const auto& [Weighted, Actor] : Order)
			{
				Processor.ProcessActor(Actor, 1e300);
			}
		});
	}
	BENCHMARK(BM_ProcessActorsNearestFirstPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(5);
}

int main(int argc, char** argv)
{
	return RunGameThreadBenchmarks(argc, argv);
}
