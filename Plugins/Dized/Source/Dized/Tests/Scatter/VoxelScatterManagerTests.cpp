// The per-world list of scatter nodes: one entry per key, and an invalidation on every change.

#include "Scatter/VoxelScatterManager.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Tasks/VoxelTaskContext.h"

#include <gtest/gtest.h>

namespace
{
	class VoxelScatterManagerTest : public testing::Test
	{
	protected:
		UWorld* World = nullptr;
		AActor* ActorA = nullptr;
		AActor* ActorB = nullptr;
		// Shared and captured by value in the tracker callbacks, so the count stays valid for a
		// callback however long its tracker lives.
		TSharedRef<int32> NumInvalidations = MakeShared<int32>(0);
		TArray<TSharedRef<FVoxelDependencyTracker>> Trackers;

		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
			ActorA = World->SpawnActor<AActor>();
			ActorB = World->SpawnActor<AActor>();
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			FVoxelTaskContext::FlushGameThreadTasks();
		}

		// A reader of the list: each invalidation fires one tracker, so read again after each.
		void Read(const FVoxelScatterManager& Manager)
		{
			FVoxelDependencyCollector Collector(FName(TEXT("Test")));
			Collector.AddDependency(*Manager.Dependency);
			Trackers.Add(Collector.Finalize(nullptr, [Count = NumInvalidations](const FVoxelInvalidationToken&) { ++*Count; }));
		}
	};

	FVoxelNodeEvaluator MakeEvaluator(const uintptr_t Tag)
	{
		FVoxelNodeEvaluator Evaluator;
		// Never dereferenced: the manager only stores evaluators.
		Evaluator.Node = reinterpret_cast<const FVoxelNode*>(Tag);
		return Evaluator;
	}
}

TEST_F(VoxelScatterManagerTest, EveryAddAndRemoveInvalidatesButKeysStayUnique)
{
	const TSharedRef<FVoxelScatterManager> Manager = FVoxelScatterManager::Get(*World);
	EXPECT_EQ(Manager, FVoxelScatterManager::Get(*World));
	EXPECT_EQ(Manager->Dependency->GetName(), TEXT("FVoxelScatterManager"));

	const FGuid NodeGuid = FGuid::NewGuid();
	const FVoxelScatterNodeKey Key{FVoxelObjectPtr(ActorA), NodeGuid};

	struct FStep
	{
		const char* What;
		bool bAdd;
		FVoxelScatterNodeKey Key;
		uintptr_t Evaluator;
		int32 ExpectedNum;
		// Tag of the entry at index 0 after the step. It shows both whose evaluator was kept and
		// where a removal moved the last entry.
		uintptr_t ExpectedFirst;
	};
	// The steps build on each other. After the third the list holds 0x10 and 0x30; removing Key
	// then moves the last entry into its place, so 0x30 comes first. Nobody may rely on insertion
	// order after a removal.
	const FStep Steps[] = {
		{"add", true, Key, 0x10, 1, 0x10},
		{"add again: the first evaluator stays", true, Key, 0x20, 1, 0x10},
		{"another node of the same actor", true, {FVoxelObjectPtr(ActorA), FGuid::NewGuid()}, 0x30, 2, 0x10},
		{"remove an absent key", false, {FVoxelObjectPtr(ActorB), NodeGuid}, 0, 2, 0x10},
		{"remove: the last entry moves in", false, Key, 0, 1, 0x30},
	};
	int32 ExpectedInvalidations = 0;
	for (const FStep& Step : Steps)
	{
		SCOPED_TRACE(Step.What);
		Read(*Manager);
		if (Step.bAdd)
		{
			Manager->AddNode(Step.Key, MakeEvaluator(Step.Evaluator));
		}
		else
		{
			Manager->RemoveNode(Step.Key);
		}
		// One invalidation per step, five after the last, even where the list did not change: a
		// repeated add and the removal of an absent key count too.
		EXPECT_EQ(*NumInvalidations, ++ExpectedInvalidations);
		// Asserted, since the next line dereferences the first entry and must not run on an empty
		// list.
		ASSERT_EQ(Manager->Num(), Step.ExpectedNum);
		EXPECT_EQ(Manager->GetNodes().begin()->Value.Node, reinterpret_cast<const FVoxelNode*>(Step.ExpectedFirst));
	}
}

TEST_F(VoxelScatterManagerTest, KeysCompareActorIdentityAndNodeGuidOnly)
{
	const FGuid NodeGuid(1, 2, 3, 4);
	const FVoxelScatterNodeKey Key{FVoxelObjectPtr(ActorA), NodeGuid};

	// Each variant changes one part of the actor pointer, so a failing case names the part that
	// was compared wrongly.
	FVoxelScatterNodeKey OtherClass = Key;
	OtherClass.Actor.Class = nullptr;
	FVoxelScatterNodeKey OtherSerial = Key;
	OtherSerial.Actor.SerialNumber++;
	FVoxelScatterNodeKey OtherIndex = Key;
	OtherIndex.Actor.ObjectIndex++;

	struct FCase
	{
		const char* What;
		FVoxelScatterNodeKey Other;
		bool bEqual;
	};
	const FCase Cases[] = {
		{"same", Key, true},
		{"class part differs", OtherClass, true},
		{"serial number differs", OtherSerial, false},
		{"object index differs", OtherIndex, false},
		{"other actor", {FVoxelObjectPtr(ActorB), NodeGuid}, false},
		{"last GUID word differs", {FVoxelObjectPtr(ActorA), FGuid(1, 2, 3, 5)}, false},
		{"first GUID word differs", {FVoxelObjectPtr(ActorA), FGuid(0, 2, 3, 4)}, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		EXPECT_EQ(Key == Case.Other, Case.bEqual);
		if (Case.bEqual)
		{
			// Equal keys that hashed differently would be missed by a hash lookup. Unequal keys
			// may share a hash, so nothing is expected of them.
			EXPECT_EQ(GetTypeHash(Key), GetTypeHash(Case.Other));
		}

		// A manager of its own for each case, not the world's, so no entry carries over.
		const TSharedRef<FVoxelScatterManager> Manager = MakeShared<FVoxelScatterManager>();
		Manager->AddNode(Key, MakeEvaluator(0x10));
		Manager->AddNode(Case.Other, MakeEvaluator(0x20));
		// An equal key finds the entry of Key: the second add is ignored and the removal empties
		// the list, so 1 then 0. A different key makes 2, and removing it leaves 1.
		EXPECT_EQ(Manager->Num(), Case.bEqual ? 1 : 2);
		Manager->RemoveNode(Case.Other);
		EXPECT_EQ(Manager->Num(), Case.bEqual ? 0 : 1);
	}
}
