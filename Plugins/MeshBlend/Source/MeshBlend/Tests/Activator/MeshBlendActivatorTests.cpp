#include "Activator/MeshBlendActivator.h"
#include "Blending/MeshBlendProcessor.h"
#include "Engine/Level.h"
#include "Grid/PCGPartitionActor.h"
#include "Math/RandomStream.h"
#include "MeshBlendTestWorld.h"
#include "PCGVolume.h"
#include "Rendering/MeshBlendConsoleVariables.h"

namespace
{
	class FMeshBlendActivatorTest : public FMeshBlendTestWorld
	{
	protected:
		void SetUp() override
		{
			FMeshBlendTestWorld::SetUp();
			MeshBlendCVars::Enable->Set(true);
			MeshBlendCVars::PCG->Set(true);
			World->ViewLocationsRenderedLastFrame.Add(FVector(0));
		}
		void TearDown() override
		{
			MeshBlendCVars::Enable->Set(true);
			MeshBlendCVars::PCG->Set(true);
			FMeshBlendTestWorld::TearDown();
		}
		AMeshBlendActivator* SpawnActivator()
		{
			AMeshBlendActivator* Activator = World->SpawnActor<AMeshBlendActivator>();
			// A large budget: the manual clock does not move unless a test steps it.
			Activator->ProcessBudget = 1000.0f;
			return Activator;
		}
		void TickUntilIdle(AMeshBlendActivator* Activator, int32 MaxTicks = 20)
		{
			for (int32 Tick = 0; Tick < MaxTicks; ++Tick)
			{
				Activator->Tick(1.0f / 30.0f);
			}
		}
		static bool HasData(const AActor* Actor)
		{
			return Actor->Tags.Contains(MeshBlendNames::HasPrimitiveDataTag());
		}
	};
}

TEST_F(FMeshBlendActivatorTest, BlendsLevelAndSpawnedActorsAndSkipsTheRest)
{
	AActor* Placed = SpawnMeshActor(FVector(0));
	AActor* Untagged = SpawnMeshActor(FVector(0), {});
	AMeshBlendActivator* Activator = SpawnActivator();
	TickUntilIdle(Activator);
	AActor* Spawned = SpawnMeshActor(FVector(50, 0, 0));
	TickUntilIdle(Activator);
	EXPECT_TRUE(HasData(Placed));
	EXPECT_TRUE(HasData(Spawned));
	EXPECT_FALSE(HasData(Untagged));
	EXPECT_NE(GetBlendID(Cast<UPrimitiveComponent>(Placed->GetComponents()[0])), GetBlendID(Cast<UPrimitiveComponent>(Spawned->GetComponents()[0])));
	EXPECT_EQ(Activator->GetNumActorsToCheck(), 0);
	EXPECT_EQ(AMeshBlendActivator::FindActivator(World), Activator);
}

TEST_F(FMeshBlendActivatorTest, WithoutViewLocationsNothingIsProcessed)
{
	AActor* Placed = SpawnMeshActor(FVector(0));
	World->ViewLocationsRenderedLastFrame.Reset();
	AMeshBlendActivator* Activator = SpawnActivator();
	TickUntilIdle(Activator);
	EXPECT_FALSE(HasData(Placed));
}

TEST_F(FMeshBlendActivatorTest, SwitchingEnableOffResetsAndBackOnRequeuesEveryActorAtOnce)
{
	TArray<AActor*> Actors;
	for (int32 Index = 0; Index < 5; ++Index)
	{
		Actors.Add(SpawnMeshActor(FVector(Index * 1000.0, 0, 0)));
	}
	AMeshBlendActivator* Activator = SpawnActivator();
	TickUntilIdle(Activator);
	for (AActor* Actor : Actors)
	{
		EXPECT_TRUE(HasData(Actor));
	}

	MeshBlendCVars::Enable->Set(false);
	Activator->Tick(0.f);
	EXPECT_FALSE(Activator->IsBlending());
	EXPECT_EQ(Activator->GetNumQueuedItems(), World->GetActors().Num()) << "a reset item for every actor of the world";
	Activator->Tick(0.f);
	EXPECT_EQ(Activator->GetNumQueuedItems(), World->GetActors().Num()) << "nothing runs while disabled";
	EXPECT_TRUE(HasData(Actors[0]));

	MeshBlendCVars::Enable->Set(true);
	Activator->Tick(0.f);
	EXPECT_TRUE(Activator->IsBlending());
	EXPECT_EQ(Activator->GetNumQueuedItems(), 0);
	EXPECT_EQ(Activator->GetNumActorsToCheck(), 5);
	for (AActor* Actor : Actors)
	{
		EXPECT_FALSE(HasData(Actor));
		EXPECT_EQ(GetBlendValue(Cast<UPrimitiveComponent>(Actor->GetComponents()[0])), 0.0f);
	}
	TickUntilIdle(Activator);
	EXPECT_TRUE(HasData(Actors[4]));
}

TEST_F(FMeshBlendActivatorTest, ALevelCutByTheBudgetResumesAtTheActorItStoppedAt)
{
	// The actors exist before the activator listens for spawns, so only the level brings them in.
	ULevel* Level = NewObject<ULevel>(World);
	TArray<AActor*> Actors;
	for (int32 Index = 0; Index < 10; ++Index)
	{
		Actors.Add(SpawnMeshActor(FVector(Index * 1000.0, 0, 0), {FName(TEXT("AutoBlend_Small"))}, Level));
	}
	AMeshBlendActivator* Activator = SpawnActivator();
	World->AddToWorld(Level);
	EXPECT_EQ(Activator->GetNumLevelsToProcess(), 2);

	// Clock reads: the tick's, the persistent level's and one after its activator, then the new
	// level's and one after each of its actors; the one after the 4th is past the deadline.
	Activator->ProcessBudget = 1.0f;
	Time.SetStepPerRead(0.00015);
	Activator->Tick(0.f);
	Time.SetStepPerRead(0.0);
	const auto CountKnown = [&]()
	{
		int32 Known = 0;
		for (AActor* Actor : Actors)
		{
			Known += Activator->IsKnownActor(Actor) ? 1 : 0;
		}
		return Known;
	};
	EXPECT_EQ(CountKnown(), 4);
	EXPECT_EQ(Activator->GetNumLevelsToProcess(), 1);
	const int32 Queued = Activator->GetNumQueuedItems();

	Activator->ProcessBudget = 1000.0f;
	Activator->Tick(0.f);
	EXPECT_EQ(CountKnown(), 10);
	EXPECT_EQ(Activator->GetNumLevelsToProcess(), 0);
	EXPECT_EQ(Queued, 5) << "the activator and the first four";
	TickUntilIdle(Activator);
	for (AActor* Actor : Actors)
	{
		int32 Count = 0;
		for (const FName Tag : Actor->Tags)
		{
			Count += Tag == MeshBlendNames::HasPrimitiveDataTag() ? 1 : 0;
		}
		EXPECT_EQ(Count, 1) << "queued and blended once";
	}
}

TEST_F(FMeshBlendActivatorTest, DestroyedComponentsAreForgottenOverTicksTheBudgetCuts)
{
	constexpr int32 NumActors = 300;
	TArray<AActor*> Actors;
	for (int32 Index = 0; Index < NumActors; ++Index)
	{
		Actors.Add(SpawnMeshActor(FVector(300.0 * (Index % 20), 300.0 * (Index / 20), 0)));
	}
	AMeshBlendActivator* Activator = SpawnActivator();
	// The farther bands come back once the entries put off are due again.
	for (int32 Tick = 0; Tick < 1000 && (Tick == 0 || Activator->GetNumActorsToCheck() > 0); ++Tick)
	{
		Activator->Tick(1.0f / 30.0f);
		Time.Advance(1.0 / 30.0);
	}
	UMeshBlendProcessor* Processor = Activator->GetProcessor();
	ASSERT_EQ(Processor->GetNumRecordedBoxes(), NumActors);
	for (int32 Index = 0; Index < NumActors; Index += 10)
	{
		Cast<UActorComponent>(Actors[Index]->GetComponents()[0])->DestroyComponent();
	}

	// Each tick leaves the sweep about two budget tests, some 128 of the 300 records, so the
	// sweep after the next watch-list scan takes three ticks and resumes where it stopped.
	Activator->ProcessBudget = 0.002f;
	Time.SetStepPerRead(1.0e-6);
	TArray<int32> Recorded;
	for (int32 Tick = 0; Tick < 2 * FMeshBlendPooledActors::ScanInterval; ++Tick)
	{
		Activator->Tick(1.0f / 30.0f);
		if (Recorded.IsEmpty() || Recorded.Last() != Processor->GetNumRecordedBoxes())
		{
			Recorded.Add(Processor->GetNumRecordedBoxes());
		}
	}
	Time.SetStepPerRead(0.0);
	EXPECT_EQ(Processor->GetNumRecordedBoxes(), NumActors - NumActors / 10);
	EXPECT_GE(Recorded.Num(), 3) << "the sweep ran in more than one slice";
	EXPECT_EQ(Processor->ForgetDestroyedComponents(), 0) << "nothing left for a whole sweep";
}

TEST_F(FMeshBlendActivatorTest, WatchedPartitionActorsAreRequeuedOnceWhenTheirInstancesChange)
{
	AMeshBlendActivator* Activator = SpawnActivator();
	APCGPartitionActor* Partition = World->SpawnActor<APCGPartitionActor>();
	Partition->Tags.Add(FName(TEXT("AutoBlend_Small")));
	UInstancedStaticMeshComponent* Instanced = AddMeshComponent<UInstancedStaticMeshComponent>(Partition, FVector(0));
	for (int32 Index = 0; Index < 40; ++Index)
	{
		Instanced->AddInstance(FTransform(FVector(Index * 1000.0, 0, 0)));
	}
	// Long enough for one scan to meet the blended component.
	TickUntilIdle(Activator, 105);
	EXPECT_EQ(Activator->GetPooledActors().GetNumWatchedActors(), 1);
	EXPECT_EQ(Activator->GetPooledActors().GetNumBoundMeshComponents(), 1);
	ASSERT_TRUE(HasData(Partition));

	for (int32 Index = 40; Index < 55; ++Index)
	{
		Instanced->AddInstance(FTransform(FVector(Index * 1000.0, 0, 0)));
	}
	int32 Ticks = 0;
	while (Ticks < 101 && Instanced->PerInstanceSMCustomData.Last() == 0.0f)
	{
		Activator->Tick(0.f);
		++Ticks;
	}
	EXPECT_LE(Ticks, 100) << "the next scan requeues it";
	EXPECT_NE(Instanced->PerInstanceSMCustomData.Last(), 0.0f);
	TickUntilIdle(Activator, 3);
	EXPECT_TRUE(Instanced->ComponentHasTag(MeshBlendNames::HasPrimitiveDataTag()));
	EXPECT_EQ(Activator->GetProcessor()->GetNumRecordedBoxes(), 55) << "the 40 old boxes were forgotten";

	const TArray<float> Written = Instanced->PerInstanceSMCustomData;
	TickUntilIdle(Activator, 110);
	EXPECT_EQ(Instanced->PerInstanceSMCustomData, Written) << "not requeued at the scan after";
}

TEST_F(FMeshBlendActivatorTest, NothingIsWatchedWithThePCGSwitchOff)
{
	MeshBlendCVars::PCG->Set(false);
	AMeshBlendActivator* Activator = SpawnActivator();
	Activator->Tick(0.f);
	World->SpawnActor<APCGVolume>();
	TickUntilIdle(Activator, 3);
	EXPECT_EQ(Activator->GetPooledActors().GetNumWatchedActors(), 0);
	MeshBlendCVars::PCG->Set(true);
	World->SpawnActor<APCGVolume>();
	TickUntilIdle(Activator, 3);
	EXPECT_EQ(Activator->GetPooledActors().GetNumWatchedActors(), 1);
}

TEST(MeshBlendPooledActors, AScanCutByTheBudgetContinuesAndDestroyedComponentsArePruned)
{
	FMonotonicClock::FScopedManualTime Time(10.0);
	FMeshBlendPooledActors Pool;
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	TArray<AActor*> Seen;
	Pool.OnActorChanged = FOnMeshBlendPooledActorChanged::CreateLambda([&Seen](AActor* Actor) { Seen.Add(Actor); });
	for (int32 Index = 0; Index < 4; ++Index)
	{
		AActor* Actor = World->SpawnActor<AActor>();
		UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor);
		Actor->AddOwnedComponent(Component);
		Pool.AddWatchedActor(Actor);
		Pool.AddWatchedActor(Actor);
	}
	EXPECT_EQ(Pool.GetNumWatchedActors(), 4);
	// Two actors fit before the deadline.
	Time.SetStepPerRead(1.0);
	EXPECT_FALSE(Pool.TickWatchedActors(Time.Get() + 1.5));
	EXPECT_EQ(Seen.Num(), 2);
	Time.SetStepPerRead(0.0);
	EXPECT_TRUE(Pool.TickWatchedActors(Time.Get() + 1.0));
	EXPECT_EQ(Seen.Num(), 4);
	EXPECT_EQ(Pool.GetNumBoundMeshComponents(), 4);

	// The next 99 calls only count; the 100th scans again and drops what is gone.
	World->DestroyActor(World->GetActors()[0]);
	for (int32 Call = 0; Call < 99; ++Call)
	{
		EXPECT_TRUE(Pool.TickWatchedActors(Time.Get()));
		EXPECT_FALSE(Pool.HasJustFinishedScan());
	}
	EXPECT_TRUE(Pool.TickWatchedActors(Time.Get() + 1.0));
	EXPECT_TRUE(Pool.HasJustFinishedScan());
	EXPECT_EQ(Pool.GetNumWatchedActors(), 3);
	EXPECT_EQ(Pool.GetNumBoundMeshComponents(), 3);
	EXPECT_EQ(Seen.Num(), 4) << "unchanged components are not a change";
	World->DestroyWorld(false);
}

TEST_F(FMeshBlendActivatorTest, BandsGoOutwardAndActorsPutOffWaitFiveSeconds)
{
	// Never rendered, so each weighs 11 times its squared distance. The first entry (1000) sets
	// the first band, 10000, which holds 3000 too; 5000 lies within 20000 beyond it and comes in
	// with the next band; the others lie farther and are put off for 5 seconds from frame 1.
	// Frames of 1/32 s: the frame they come due at is exact.
	constexpr int32 DueFrame = 1 + 5 * 32;
	struct FCase
	{
		double Distance;
		int32 FirstFrame;
		int32 LastFrame;
	};
	// Spawn order; the level's queue hands them to the list last first.
	const FCase Cases[] = {
		{60000.0, DueFrame, DueFrame + 1},
		{5000.0, 3, 3},
		{20000.0, DueFrame, DueFrame + 1},
		{30000.0, DueFrame, DueFrame + 1},
		{3000.0, 1, 1},
		{1000.0, 1, 1},
	};
	TArray<AActor*> Actors;
	for (const FCase& Case : Cases)
	{
		Actors.Add(SpawnMeshActor(FVector(Case.Distance, 0, 0)));
	}
	AMeshBlendActivator* Activator = SpawnActivator();
	TArray<int32> Frames;
	Frames.Init(-1, Actors.Num());
	constexpr int32 LateSpawnFrame = 20;
	AActor* Late = nullptr;
	int32 LateFrame = -1;
	for (int32 Frame = 0; Frame < 1000 && (Frame <= LateSpawnFrame || Activator->GetNumActorsToCheck() > 0); ++Frame)
	{
		if (Frame == LateSpawnFrame)
		{
			// Spawned while every other entry is put off: it does not wait with them.
			Late = SpawnMeshActor(FVector(0, 2000, 0));
		}
		Activator->Tick(1.0f / 32.0f);
		Time.Advance(1.0 / 32.0);
		for (int32 Index = 0; Index < Actors.Num(); ++Index)
		{
			if (Frames[Index] < 0 && HasData(Actors[Index]))
			{
				Frames[Index] = Frame;
			}
		}
		if (Late && LateFrame < 0 && HasData(Late))
		{
			LateFrame = Frame;
		}
	}
	for (int32 Index = 0; Index < Actors.Num(); ++Index)
	{
		EXPECT_GE(Frames[Index], Cases[Index].FirstFrame) << "at " << Cases[Index].Distance;
		EXPECT_LE(Frames[Index], Cases[Index].LastFrame) << "at " << Cases[Index].Distance;
	}
	EXPECT_GT(LateFrame, LateSpawnFrame - 1);
	EXPECT_LE(LateFrame, LateSpawnFrame + 2);
}

TEST_F(FMeshBlendActivatorTest, ASmallBudgetBlendsEveryActorOnceWhateverItCuts)
{
	// Rings of actors out to 60000: most wait for a later band or are put off, and a budget of
	// about 40 clock reads cuts the passes among them.
	TArray<AActor*> Actors;
	for (int32 Index = 0; Index < 400; ++Index)
	{
		const double Angle = Index * 0.7;
		const double Distance = 500.0 + 150.0 * Index;
		Actors.Add(SpawnMeshActor(FVector(Distance * FMath::Cos(Angle), Distance * FMath::Sin(Angle), 0)));
	}
	AMeshBlendActivator* Activator = SpawnActivator();
	Activator->ProcessBudget = 0.04f;
	Time.SetStepPerRead(1.0e-6);
	int32 Ticks = 0;
	while (Ticks < 20000 && (Ticks == 0 || Activator->GetNumActorsToCheck() > 0 || Activator->GetNumQueuedItems() > 0))
	{
		Activator->Tick(1.0f / 30.0f);
		Time.Advance(1.0 / 30.0);
		++Ticks;
	}
	Time.SetStepPerRead(0.0);
	EXPECT_LT(Ticks, 20000);
	for (AActor* Actor : Actors)
	{
		int32 Count = 0;
		for (const FName Tag : Actor->Tags)
		{
			Count += Tag == MeshBlendNames::HasPrimitiveDataTag() ? 1 : 0;
		}
		EXPECT_EQ(Count, 1);
	}
	EXPECT_EQ(Activator->GetProcessor()->GetNumRecordedBoxes(), Actors.Num());
}

namespace
{
	// FNV-1a over 64-bit words.
	struct FRunDigest
	{
		uint64 Value = 0xCBF29CE484222325ull;
		void Add(const uint64 Word)
		{
			for (int32 Byte = 0; Byte < 8; ++Byte)
			{
				Value = (Value ^ ((Word >> (Byte * 8)) & 0xFF)) * 0x100000001B3ull;
			}
		}
	};
}

// The order in which the activator's stages take actors is what a player sees fill in, and each
// budget cut shifts it: this pins, for a scripted run, which actors every tick blends, with which
// IDs (the IDs follow the order within the tick, as the cursor moves with every pick), and the
// stage, band and queue sizes after each tick. The world mixes clusters near and far (so entries
// are put off and come due), actors rendered a while ago or just now, actors with two meshes or
// none to blend, actors spawned and destroyed during the run, render times that change and a
// camera that moves. Every read of the clock moves it by a microsecond, so the budget cuts at the
// same read on any machine.
namespace
{
	struct FScriptedRunCase
	{
		float BudgetMs;
		uint64 Digest;
	};

	class FMeshBlendScriptedRunTest : public FMeshBlendActivatorTest, public testing::WithParamInterface<FScriptedRunCase>
	{
	protected:
		// Draws from one stream in spawn order, so the world is the same on every run.
		void SpawnScripted(const int32 Index)
		{
			// Clusters of eight around centres out to about 140000 units, more of them near.
			if (Index % 8 == 0)
			{
				const double Radius = 140000.0 * Random.GetFraction() * Random.GetFraction() + 500.0;
				const double Angle = 6.283185307179586 * Random.GetFraction();
				ClusterCenter = FVector(Radius * FMath::Cos(Angle), Radius * FMath::Sin(Angle), 0.0);
			}
			const FVector Location = ClusterCenter + FVector(Random.GetFraction(), Random.GetFraction(), Random.GetFraction()) * 160.0;
			const int32 Kind = Random.RandRange(0, 9);
			TArray<FName> Tags = {FName(TEXT("AutoBlend_Small"))};
			if (Kind == 0)
			{
				Tags = {FName(TEXT("AutoBlend_Medium"))};
			}
			else if (Kind == 1)
			{
				Tags = {};
			}
			AActor* Actor = SpawnMeshActor(Location, Tags);
			if (Kind == 2)
			{
				if (!LargeMesh)
				{
					LargeMesh = MakeMesh(400.0);
				}
				AddMeshComponent(Actor, Location + FVector(120.0, 0.0, 0.0), LargeMesh);
			}
			if (Kind == 3)
			{
				Actor->LastRenderTime = 0.0f;
			}
			else if (Kind == 4)
			{
				Actor->LastRenderTime = -3.0f;
			}
			Actors.Add(Actor);
			Recorded.Add(false);
		}

		FRandomStream Random{45};
		FVector ClusterCenter = FVector::ZeroVector;
		TArray<AActor*> Actors;
		TArray<bool> Recorded;
		UStaticMesh* LargeMesh = nullptr;
	};
}

TEST_P(FMeshBlendScriptedRunTest, BlendsTheSameActorsInTheSameTicksAndOrder)
{
	const FScriptedRunCase& Case = GetParam();
	for (int32 Index = 0; Index < 320; ++Index)
	{
		SpawnScripted(Index);
	}
	AMeshBlendActivator* Activator = SpawnActivator();
	Activator->ProcessBudget = Case.BudgetMs;
	Time.SetStepPerRead(1.0e-6);

	FRunDigest Digest;
	int32 Tick = 0;
	for (; Tick < 20000; ++Tick)
	{
		if (Tick == 30)
		{
			for (int32 Index = 320; Index < 360; ++Index)
			{
				SpawnScripted(Index);
			}
		}
		if (Tick == 45)
		{
			for (int32 Index = 5; Index < Actors.Num(); Index += 37)
			{
				if (!HasData(Actors[Index]))
				{
					Actors[Index]->Destroy();
					Actors[Index] = nullptr;
				}
			}
		}
		if (Tick == 120)
		{
			for (int32 Index = 2; Index < Actors.Num(); Index += 5)
			{
				if (Actors[Index])
				{
					Actors[Index]->LastRenderTime = -0.5f;
				}
			}
			World->ViewLocationsRenderedLastFrame[0] = FVector(40000.0, -25000.0, 0.0);
		}
		Activator->Tick(1.0f / 30.0f);
		Time.Advance(1.0 / 30.0);
		for (int32 Index = 0; Index < Actors.Num(); ++Index)
		{
			if (!Recorded[Index] && Actors[Index] && HasData(Actors[Index]))
			{
				Recorded[Index] = true;
				Digest.Add(uint64(Tick));
				Digest.Add(uint64(Index));
				for (const UActorComponent* Component : Actors[Index]->GetComponents())
				{
					if (const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component))
					{
						Digest.Add(uint64(GetBlendID(Primitive)));
					}
				}
			}
		}
		uint32 RadiusBits = 0;
		const float Radius = Activator->GetCurrentMaxRadius();
		FMemory::Memcpy(&RadiusBits, &Radius, sizeof(RadiusBits));
		Digest.Add(uint64(Activator->GetProcessStage()) | (uint64(RadiusBits) << 8));
		Digest.Add(uint64(Activator->GetNumActorsToCheck()) | (uint64(Activator->GetNumQueuedItems()) << 32));
		if (Tick > 30 && Activator->GetNumActorsToCheck() == 0 && Activator->GetNumQueuedItems() == 0)
		{
			break;
		}
	}
	Time.SetStepPerRead(0.0);
	Digest.Add(uint64(Tick));
	int32 NumBlended = 0;
	for (const bool bRecorded : Recorded)
	{
		NumBlended += bRecorded ? 1 : 0;
	}
	EXPECT_GT(NumBlended, 250);
	EXPECT_LT(Tick, 20000);
	EXPECT_EQ(Digest.Value, Case.Digest) << Tick << " ticks, " << NumBlended << " blended, digest 0x" << std::hex << Digest.Value;
}

INSTANTIATE_TEST_SUITE_P(Budgets, FMeshBlendScriptedRunTest, testing::Values(FScriptedRunCase{0.02f, 0xA2A7EB2E2329AC05ull}, FScriptedRunCase{0.07f, 0x83EBE3DA6E615D64ull},
	FScriptedRunCase{0.3f, 0xE0C57342B4518143ull}));
