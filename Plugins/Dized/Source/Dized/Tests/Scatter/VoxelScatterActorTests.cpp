// Scatter actors: compiling their graph, registering its scatter nodes in the world's manager, and
// being recreated on the game thread when what they read changes.

#include "Scatter/VoxelScatterActor.h"
#include "Scatter/VoxelScatterGraph.h"
#include "Scatter/VoxelScatterManager.h"
#include "Scatter/VoxelScatterNode.h"
#include "Stamps/VoxelStampManager.h"
#include "Components/SceneComponent.h"
#include "Dependencies/VoxelDependency.h"
#include "Engine/World.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Tasks/VoxelTaskContext.h"
#include "TestGameThread.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
	// Gives each test a world of its own, and with it a scatter manager that starts without
	// entries. Helpers build graphs of scatter nodes, spawn actors for them and read back what the
	// manager holds. Spawning starts nothing: a test makes the runtime by beginning play or by
	// running construction.
	class VoxelScatterActorTest : public testing::Test
	{
	protected:
		UWorld* World = nullptr;

		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			// Runs after the world is destroyed, so tasks queued during the test or by the
			// teardown itself are finished here and do not run in the next test.
			FVoxelTaskContext::FlushGameThreadTasks();
		}

		// Scatter nodes named differently (identical nodes would be merged); when not bValid, a
		// pin split from a pin that does not exist fails the compilation.
		static UVoxelScatterGraph* MakeGraph(const int32 NumScatterNodes, const bool bValid = true)
		{
			TArray<FGuid> NodeGuids;
			for (int32 Index = 0; Index < NumScatterNodes; Index++)
			{
				NodeGuids.Add(FGuid::NewGuid());
			}
			UVoxelScatterGraph* Graph = NewObject<UVoxelScatterGraph>(GetTransientPackage());
			// The GUIDs are not written back after this assignment, as StoreGraph does. Tests that
			// use this overload compare keys with what the runtime reports, not with GUIDs they
			// chose.
			Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = MakeSerializedGraph(NodeGuids, bValid);
			return Graph;
		}
		static UVoxelScatterGraph* MakeGraph(const TArray<FGuid>& NodeGuids)
		{
			UVoxelScatterGraph* Graph = NewObject<UVoxelScatterGraph>(GetTransientPackage());
			StoreGraph(*Graph, NodeGuids);
			return Graph;
		}
		// The graph of MakeSerializedGraph as Graph's asset stores it, node i with NodeGuids[i]
		// (set in the asset: a copy of a serialized graph gives its nodes GUIDs of their own).
		static void StoreGraph(UVoxelScatterGraph& Graph, const TArray<FGuid>& NodeGuids, const TArray<FName>& Names = {})
		{
			FVoxelSerializedGraph& Stored = Graph.GetMainTerminalGraph().GetRuntime().GetSerializedGraph();
			Stored = MakeSerializedGraph(NodeGuids, true, Names);
			// Must follow the assignment above, which replaces the nodes and their GUIDs.
			for (int32 Index = 0; Index < NodeGuids.Num(); Index++)
			{
				Stored.NodeNameToNode.FindChecked(FName(TEXT("Scatter"), Index + 1)).GetNode()->NodeGuid = NodeGuids[Index];
			}
		}
		// Node i is stored as "Scatter_<i>" with the GUID NodeGuids[i]; its "Name" pin holds
		// Names[i] when given, else its node name.
		static FVoxelSerializedGraph MakeSerializedGraph(const TArray<FGuid>& NodeGuids, const bool bValid = true, const TArray<FName>& Names = {})
		{
			FVoxelSerializedGraphBuilder Builder;
			for (int32 Index = 0; Index < NodeGuids.Num(); Index++)
			{
				// An FName's number is one more than the suffix it prints, and 0 means no suffix.
				// Index 0 therefore becomes number 1 and prints as "Scatter_0". StoreGraph builds
				// its lookup name in the same way, so the two must change together.
				const FName NodeName(TEXT("Scatter"), Index + 1);
				FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_ScatterMesh>(NodeName);
				Node.VoxelNode.Get<FVoxelNode_ScatterMesh>().NodeGuid = NodeGuids[Index];
				// Names may be shorter than the node list; nodes beyond its end fall back to their
				// own node name, which keeps them distinct.
				Builder.Input(NodeName, "Name").DefaultValue = FVoxelPinValue::Make(Names.IsValidIndex(Index) ? Names[Index] : NodeName);
				if (!bValid)
				{
					FVoxelSerializedGraphBuilder::AddPin(Node, TEXT("Orphan_X"), FVoxelPinType::Make<float>(), true, TEXT("Missing"));
				}
			}
			return Builder.Graph;
		}
		AVoxelScatterActor* SpawnScatterActor(UVoxelScatterGraph* Graph) const
		{
			// The graph is assigned only after the spawn, so the runtime has to come from a later
			// DispatchBeginPlay or OnConstruction.
			AVoxelScatterActor* ScatterActor = World->SpawnActor<AVoxelScatterActor>();
			ScatterActor->Graph = Graph;
			return ScatterActor;
		}
		TSharedRef<FVoxelScatterManager> GetManager() const
		{
			return FVoxelScatterManager::Get(*World);
		}
		// The node GUIDs of Manager's entries for the actor, sorted.
		static TArray<FGuid> EntryGuids(const FVoxelScatterManager& Manager, const AVoxelScatterActor* ScatterActor)
		{
			TArray<FGuid> Guids;
			for (const auto& Entry : Manager.GetNodes())
			{
				// The manager holds the entries of the whole world, and its keys pair an actor
				// with a node GUID. Filtering by actor keeps other actors' entries out of the
				// comparison.
				if (Entry.Key.Actor == FVoxelObjectPtr(ScatterActor))
				{
					Guids.Add(Entry.Key.NodeGuid);
				}
			}
			return Sorted(Guids);
		}
		// Works on its own copy of the array. Any consistent order would do, since both sides of a
		// comparison pass through here; it only removes the dependence on the manager's iteration
		// order.
		static TArray<FGuid> Sorted(TArray<FGuid> Guids)
		{
			Guids.Sort([](const FGuid& A, const FGuid& B) { return A.ToString() < B.ToString(); });
			return Guids;
		}
		// Compiles Graph again, as an edit or a changed dependency does, and waits for the actor to
		// take the new compilation.
		static void Recompile(UVoxelScatterGraph& Graph, AVoxelScatterActor& ScatterActor)
		{
			// Holding the old runtime keeps its memory in use, so the new one cannot appear at the
			// same address and the pointer comparison below is reliable.
			const TSharedPtr<FVoxelScatterActorRuntime> Old = ScatterActor.Runtime;
			Graph.GetMainTerminalGraph().GetRuntime().EnsureIsCompiled(true);
			// A failed assertion here leaves only this helper, not the calling test. The condition
			// also holds when the actor ends up with no runtime, so callers check Runtime
			// themselves.
			ASSERT_TRUE(FTestGameThread::PumpUntil([&]
			{
				FVoxelTaskContext::FlushGameThreadTasks();
				return ScatterActor.Runtime != Old;
			}));
		}
	};
}

TEST_F(VoxelScatterActorTest, EachScatterNodeOfTheGraphIsOneEntryOfTheActor)
{
	AVoxelScatterActor* ScatterActor = SpawnScatterActor(MakeGraph(2));
	ScatterActor->DispatchBeginPlay();
	ASSERT_TRUE(ScatterActor->Runtime);
	// A plain reference into the actor's runtime, used only until EndPlay, which lets the runtime
	// go.
	const FVoxelScatterActorRuntime& Runtime = *ScatterActor->Runtime;
	ASSERT_EQ(Runtime.NodeEvaluators.Num(), 2);
	ASSERT_EQ(Runtime.RegisteredKeys.Num(), 2);
	EXPECT_EQ(Runtime.RegisteredKeys[0].Actor, FVoxelObjectPtr(ScatterActor));
	EXPECT_EQ(Runtime.RegisteredKeys[1].Actor, FVoxelObjectPtr(ScatterActor));
	EXPECT_NE(Runtime.RegisteredKeys[0].NodeGuid, Runtime.RegisteredKeys[1].NodeGuid);
	// Keys and evaluators run in parallel: the key at an index belongs to the evaluator at the
	// same index. The loops below and in later tests rely on it.
	EXPECT_EQ(Runtime.RegisteredKeys[0].NodeGuid, Runtime.NodeEvaluators[0].Node->NodeGuid);

	const TSharedRef<FVoxelScatterManager> Manager = GetManager();
	ASSERT_EQ(Manager->Num(), 2);
	for (int32 Index = 0; Index < 2; Index++)
	{
		const FVoxelNodeEvaluator* Evaluator = Manager->GetNodes().Find(Runtime.RegisteredKeys[Index]);
		ASSERT_TRUE(Evaluator);
		// The entry has to refer to the same compiled node and environment as the runtime, not to
		// equal ones made separately.
		EXPECT_EQ(Evaluator->Node, Runtime.NodeEvaluators[Index].Node);
		EXPECT_EQ(Evaluator->Environment, Runtime.NodeEvaluators[Index].Environment);
	}

	// Ending play removes both entries.
	ScatterActor->EndPlay(EEndPlayReason::Destroyed);
	EXPECT_FALSE(ScatterActor->Runtime);
	EXPECT_EQ(Manager->Num(), 0);
}

TEST_F(VoxelScatterActorTest, CreatingAgainKeepsTheRuntime)
{
	AVoxelScatterActor* ScatterActor = SpawnScatterActor(MakeGraph(1));
	// Construction alone already makes a runtime, before the actor plays.
	ScatterActor->OnConstruction(FTransform::Identity);
	const TSharedPtr<FVoxelScatterActorRuntime> First = ScatterActor->Runtime;
	ASSERT_TRUE(First);
	ScatterActor->DispatchBeginPlay();
	// A second, direct call: each further request must find the existing runtime and keep it.
	// Replacing it would change the pointer, and registering again without removal could change
	// the count.
	ScatterActor->BeginPlay();
	EXPECT_EQ(ScatterActor->Runtime, First);
	EXPECT_EQ(GetManager()->Num(), 1);
}

TEST_F(VoxelScatterActorTest, ActorsThatCannotScatterGetNoRuntime)
{
	struct FCase
	{
		const char* What;
		UVoxelScatterGraph* Graph;
		int32 ExpectedErrors;
	};
	// Having no graph is an ordinary state and raises no error, whereas a graph that cannot be
	// compiled is reported once. In both cases the actor is left without a runtime and the manager
	// without entries.
	const FCase Cases[] = {
		{"no graph", nullptr, 0},
		{"graph that does not compile", MakeGraph(1, false), 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		TArray<FString> Errors;
		AVoxelScatterActor* ScatterActor = SpawnScatterActor(Case.Graph);
		{
			// The inner scope limits the consumer to this one BeginPlay. The prefix test passes
			// over other messages, so the count covers compilation failures only.
			const FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message)
			{
				if (Message->ToString().StartsWith(TEXT("Failed to compile ")))
				{
					EXPECT_EQ(Message->Severity, EVoxelMessageSeverity::Error);
					Errors.Add(Message->ToString());
				}
			});
			ScatterActor->DispatchBeginPlay();
		}
		EXPECT_FALSE(ScatterActor->Runtime);
		EXPECT_EQ(Errors.Num(), Case.ExpectedErrors);
		EXPECT_EQ(GetManager()->Num(), 0);
	}
}

TEST_F(VoxelScatterActorTest, WorldOriginEntersTheEnvironmentTransform)
{
	// The origin, the root's location and the graph are all in place before play begins, because
	// the environment is examined straight after the runtime is made.
	World->OriginLocation = FIntVector(1000, 0, 0);
	AVoxelScatterActor* ScatterActor = SpawnScatterActor(MakeGraph(1));
	USceneComponent* Root = NewObject<USceneComponent>(ScatterActor);
	ScatterActor->SetRootComponent(Root);
	Root->SetWorldLocation(FVector(10, 20, 30));
	ScatterActor->DispatchBeginPlay();
	ASSERT_TRUE(ScatterActor->Runtime);
	ASSERT_EQ(ScatterActor->Runtime->NodeEvaluators.Num(), 1);
	// The origin is added to the actor's location: 1000 + 10 on X, while Y and Z keep 20 and 30 as
	// the origin is zero there.
	EXPECT_EQ(ScatterActor->Runtime->NodeEvaluators[0].Environment->LocalToWorld.GetTranslation(), FVector(1010, 20, 30));
}

TEST_F(VoxelScatterActorTest, InvalidationOnAWorkerRecreatesTheRuntimeOnTheGameThread)
{
	AVoxelScatterActor* ScatterActor = SpawnScatterActor(MakeGraph(2));
	ScatterActor->DispatchBeginPlay();
	const TSharedPtr<FVoxelScatterActorRuntime> Old = ScatterActor->Runtime;
	ASSERT_TRUE(Old);
	// A copy, since the old runtime's own list is emptied when it is replaced.
	const TArray<FVoxelScatterNodeKey> OldKeys = Old->RegisteredKeys;

	std::atomic<bool> bFired{false};
	// The worker holds its own reference to the old runtime, which therefore outlives its
	// replacement. The flag is captured by reference, so the wait below includes it and the test
	// does not go on before the worker has written it.
	Dized::AsyncTask(EVoxelTaskThread::Background, [Old, &bFired]
	{
		Old->OnInvalidated();
		bFired = true;
	});
	// Voxel game-thread tasks run when the game thread flushes them, as its tick does.
	ASSERT_TRUE(FTestGameThread::PumpUntil([&]
	{
		FVoxelTaskContext::FlushGameThreadTasks();
		return bFired.load() && ScatterActor->Runtime != Old;
	}));

	const TSharedPtr<FVoxelScatterActorRuntime> New = ScatterActor->Runtime;
	ASSERT_TRUE(New);
	EXPECT_TRUE(Old->RegisteredKeys.IsEmpty());
	// The graph was not compiled anew, so the same GUIDs come back, in the same order.
	EXPECT_EQ(New->RegisteredKeys, OldKeys);
	// The old keys went before the new ones came: the entries hold the new evaluators.
	const TSharedRef<FVoxelScatterManager> Manager = GetManager();
	ASSERT_EQ(Manager->Num(), 2);
	for (int32 Index = 0; Index < 2; Index++)
	{
		const FVoxelNodeEvaluator* Evaluator = Manager->GetNodes().Find(New->RegisteredKeys[Index]);
		ASSERT_TRUE(Evaluator);
		// The keys are equal before and after, so only the environment pointer tells a fresh entry
		// from a stale one.
		EXPECT_EQ(Evaluator->Environment, New->NodeEvaluators[Index].Environment);
	}

	ScatterActor->DestroyRuntime();
	EXPECT_EQ(Manager->Num(), 0);
}

TEST_F(VoxelScatterActorTest, AnEditedGraphRecreatesTheRuntimeOnTheGameThread)
{
	struct FCase
	{
		const char* What;
		bool bValid;
	};
	const FCase Cases[] = {
		{"two scatter nodes become three", true},
		{"the graph no longer compiles", false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		UVoxelScatterGraph* Graph = MakeGraph(2);
		UVoxelTerminalGraphRuntime& MainRuntime = Graph->GetMainTerminalGraph().GetRuntime();
		AVoxelScatterActor* ScatterActor = SpawnScatterActor(Graph);
		ScatterActor->DispatchBeginPlay();
		const TSharedPtr<FVoxelScatterActorRuntime> Old = ScatterActor->Runtime;
		ASSERT_TRUE(Old);
		const TArray<FVoxelScatterNodeKey> OldKeys = Old->RegisteredKeys;
		// Both cases share the world, so this count also shows that the previous case left nothing
		// behind.
		ASSERT_EQ(GetManager()->Num(), 2);

		// The edit is compiled on a worker: the actor's tracker fires there.
		MainRuntime.GetSerializedGraph() = MakeSerializedGraph({FGuid::NewGuid(), FGuid::NewGuid(), FGuid::NewGuid()}, Case.bValid);
		std::atomic<bool> bCompiled{false};
		std::atomic<bool> bRecreatedOnWorker{false};
		TArray<FString> Errors;
		const FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message)
		{
			if (Message->ToString().StartsWith(TEXT("Failed to compile ")))
			{
				Errors.Add(Message->ToString());
			}
		});
		Dized::AsyncTask(EVoxelTaskThread::Background, [&]
		{
			MainRuntime.EnsureIsCompiled(true);
			// Read on the worker straight after the compilation: the actor must still have its old
			// runtime, because the replacement waits for a game-thread flush.
			bRecreatedOnWorker = ScatterActor->Runtime != Old;
			// Written last. Once the game thread sees it set, the compilation is over and the
			// comparison above has been stored.
			bCompiled = true;
		});
		ASSERT_TRUE(FTestGameThread::PumpUntil([&]
		{
			// No flush until the worker is done. Flushing earlier could replace the runtime
			// between the compilation and the worker's comparison, which would then look like a
			// replacement made on the worker.
			if (!bCompiled.load())
			{
				return false;
			}
			FVoxelTaskContext::FlushGameThreadTasks();
			return ScatterActor->Runtime != Old;
		}));
		EXPECT_FALSE(bRecreatedOnWorker.load());
		EXPECT_TRUE(Old->RegisteredKeys.IsEmpty());

		// Every old key is gone; the manager holds the new runtime's keys and evaluators alone.
		const TSharedRef<FVoxelScatterManager> Manager = GetManager();
		// The edit gives all three nodes new GUIDs, so no old key may survive, even though the
		// graph still has scatter nodes.
		for (const FVoxelScatterNodeKey& Key : OldKeys)
		{
			EXPECT_FALSE(Manager->GetNodes().Contains(Key));
		}
		if (!Case.bValid)
		{
			EXPECT_FALSE(ScatterActor->Runtime);
			EXPECT_EQ(Manager->Num(), 0);
			// One report for the graph, though each of its three nodes has the broken pin.
			EXPECT_EQ(Errors.Num(), 1);
			continue;
		}
		const TSharedPtr<FVoxelScatterActorRuntime> New = ScatterActor->Runtime;
		ASSERT_TRUE(New);
		EXPECT_EQ(Errors.Num(), 0);
		ASSERT_EQ(New->RegisteredKeys.Num(), 3);
		ASSERT_EQ(Manager->Num(), 3);
		for (int32 Index = 0; Index < 3; Index++)
		{
			const FVoxelNodeEvaluator* Evaluator = Manager->GetNodes().Find(New->RegisteredKeys[Index]);
			ASSERT_TRUE(Evaluator);
			EXPECT_EQ(Evaluator->Environment, New->NodeEvaluators[Index].Environment);
		}
		// Empties the manager for the next case. The failing case needs no such step, since it
		// ends without a runtime.
		ScatterActor->DestroyRuntime();
	}
}

TEST_F(VoxelScatterActorTest, VoxelWorldBeginPlayStartsTheScatterActors)
{
	AVoxelScatterActor* ScatterActor = SpawnScatterActor(MakeGraph(1));
	ASSERT_FALSE(ScatterActor->HasActorBegunPlay());
	// Called on the stamp manager, yet it must begin play for scatter actors too; the actor was
	// spawned into a world that has not started it.
	FVoxelStampManager::BeginPlayStampActors(*World);
	EXPECT_TRUE(ScatterActor->HasActorBegunPlay());
	EXPECT_TRUE(ScatterActor->Runtime);
	EXPECT_EQ(GetManager()->Num(), 1);
}

TEST_F(VoxelScatterActorTest, DestroyWithTheWorldGoneForgetsTheKeys)
{
	AVoxelScatterActor* ScatterActor = SpawnScatterActor(MakeGraph(1));
	ScatterActor->DispatchBeginPlay();
	const TSharedPtr<FVoxelScatterActorRuntime> Runtime = ScatterActor->Runtime;
	ASSERT_TRUE(Runtime);
	// Clears only the runtime's reference. The real world and its manager still exist, which makes
	// it possible to see what Destroy does to them.
	Runtime->World = FVoxelObjectPtr();
	Runtime->Destroy();
	// The runtime drops its keys even when it cannot reach a manager to remove them from, so the
	// entry counted below stays.
	EXPECT_TRUE(Runtime->RegisteredKeys.IsEmpty());
	// The manager was not touched.
	EXPECT_EQ(GetManager()->Num(), 1);
}

// The entries are keyed by the GUIDs the asset stores for its scatter nodes, and a compilation of
// the unchanged graph keeps every key.
TEST_F(VoxelScatterActorTest, KeysAreTheStoredNodeGuidsAndOutliveARecompilation)
{
	const TArray<FGuid> Guids = {FGuid(0x5CA7, 0, 0, 1), FGuid(0x5CA7, 0, 0, 2)};
	UVoxelScatterGraph* Graph = MakeGraph(Guids);
	AVoxelScatterActor* ScatterActor = SpawnScatterActor(Graph);
	ScatterActor->DispatchBeginPlay();
	const TSharedPtr<FVoxelScatterActorRuntime> Old = ScatterActor->Runtime;
	ASSERT_TRUE(Old);
	const TSharedRef<FVoxelScatterManager> Manager = GetManager();
	EXPECT_EQ(EntryGuids(*Manager, ScatterActor), Sorted(Guids));
	// Kept only to compare addresses after the recompilation; it is not dereferenced.
	const FVoxelNode* OldNode = Old->NodeEvaluators[0].Node;

	Recompile(*Graph, *ScatterActor);
	const TSharedPtr<FVoxelScatterActorRuntime> New = ScatterActor->Runtime;
	ASSERT_TRUE(New);
	ASSERT_EQ(New->NodeEvaluators.Num(), 2);
	// Without this check the equal keys below would prove little, as they would also be equal had
	// nothing been compiled.
	EXPECT_NE(New->NodeEvaluators[0].Node, OldNode) << "not a new compilation";
	EXPECT_EQ(New->NodeEvaluators[0].Node->NodeGuid, Guids[0]);
	EXPECT_EQ(EntryGuids(*Manager, ScatterActor), Sorted(Guids));
	for (int32 Index = 0; Index < 2; Index++)
	{
		const FVoxelNodeEvaluator* Evaluator = Manager->GetNodes().Find(New->RegisteredKeys[Index]);
		ASSERT_TRUE(Evaluator);
		// The keys are unchanged, so the entries must have been replaced under them: each has to
		// point at the node of the new compilation.
		EXPECT_EQ(Evaluator->Node, New->NodeEvaluators[Index].Node);
	}
}

// An edit keeps the key of every node it keeps, changed or not; a removed node's key goes, and
// a new node stored under a removed node's name has a key of its own.
TEST_F(VoxelScatterActorTest, AnEditChangesOnlyTheKeysOfNodesThatCameOrWent)
{
	// The three nodes of the first graph and the one that takes the third node's place. Added is
	// stored under the same node name as Removed, so a key built from names would not notice the
	// exchange, while one built from GUIDs must.
	const FGuid Kept(0xED17, 0, 0, 1);
	const FGuid Changed(0xED17, 0, 0, 2);
	const FGuid Removed(0xED17, 0, 0, 3);
	const FGuid Added(0xED17, 0, 0, 4);
	UVoxelScatterGraph* Graph = MakeGraph({Kept, Changed, Removed});
	AVoxelScatterActor* ScatterActor = SpawnScatterActor(Graph);
	ScatterActor->DispatchBeginPlay();
	const TSharedRef<FVoxelScatterManager> Manager = GetManager();
	ASSERT_EQ(EntryGuids(*Manager, ScatterActor), Sorted({Kept, Changed, Removed}));

	// The third node's name, "Scatter_3", now stores the new node.
	StoreGraph(*Graph, {Kept, Changed, Added}, {TEXT("Scatter_1"), TEXT("Renamed")});
	Recompile(*Graph, *ScatterActor);
	ASSERT_TRUE(ScatterActor->Runtime);
	// From {Kept, Changed, Removed} to {Kept, Changed, Added}: one key leaves, one arrives, and a
	// different Name pin value does not count as a new node.
	EXPECT_EQ(EntryGuids(*Manager, ScatterActor), Sorted({Kept, Changed, Added}));
	EXPECT_EQ(ScatterActor->Runtime->RegisteredKeys.Num(), 3);
	// Three for the whole manager, so Removed's entry is gone and not merely replaced in the
	// actor's own list.
	EXPECT_EQ(Manager->Num(), 3);
}

// However an actor stops scattering, its entries go, and an invalidation of its old runtime that
// arrives afterwards brings none back.
TEST_F(VoxelScatterActorTest, TheEntriesGoWithTheActorHoweverItEnds)
{
	const TArray<FGuid> OtherGuids = {FGuid(0x07E4, 0, 0, 1)};
	UVoxelScatterGraph* OtherGraph = MakeGraph(OtherGuids);
	struct FCase
	{
		const char* What;
		TFunction<void(AVoxelScatterActor&)> End;
		// The GUIDs the actor may still have in the manager after End: none, except where another
		// graph takes over.
		TArray<FGuid> Left;
	};
	const FCase Cases[] = {
		{"ended play", [](AVoxelScatterActor& ScatterActor) { ScatterActor.EndPlay(EEndPlayReason::RemovedFromWorld); }, {}},
		{"destroyed", [](AVoxelScatterActor& ScatterActor) { ScatterActor.Destroy(); }, {}},
		{"its components unregistered", [](AVoxelScatterActor& ScatterActor) { ScatterActor.UnregisterAllComponents(); }, {}},
		{"its graph cleared", [](AVoxelScatterActor& ScatterActor)
		{
			ScatterActor.Graph = nullptr;
			// Assigning the graph is followed by construction, which is the step that brings the
			// runtime into line with it. Here it finds no graph and drops the runtime.
			ScatterActor.OnConstruction(FTransform::Identity);
		}, {}},
		{"its graph replaced", [OtherGraph](AVoxelScatterActor& ScatterActor)
		{
			ScatterActor.Graph = OtherGraph;
			// Construction normally keeps an existing runtime, but one made for another graph has
			// to be replaced.
			ScatterActor.OnConstruction(FTransform::Identity);
		}, OtherGuids},
	};
	const TSharedRef<FVoxelScatterManager> Manager = GetManager();
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		// New GUIDs for each case, so an entry left over from an earlier one cannot pass for this
		// actor's.
		const TArray<FGuid> Guids = {FGuid::NewGuid(), FGuid::NewGuid()};
		AVoxelScatterActor* ScatterActor = SpawnScatterActor(MakeGraph(Guids));
		ScatterActor->DispatchBeginPlay();
		// Keeps the old runtime alive after the actor has let go of it, so that it can still be
		// invalidated below.
		const TSharedPtr<FVoxelScatterActorRuntime> Old = ScatterActor->Runtime;
		ASSERT_TRUE(Old);
		ASSERT_EQ(EntryGuids(*Manager, ScatterActor), Sorted(Guids));

		Case.End(*ScatterActor);
		EXPECT_EQ(EntryGuids(*Manager, ScatterActor), Sorted(Case.Left));
		Old->OnInvalidated();
		// Recreation runs as a game-thread task, so the late invalidation has had its full effect
		// only after this flush. The entries must be the same as before it.
		FVoxelTaskContext::FlushGameThreadTasks();
		EXPECT_EQ(EntryGuids(*Manager, ScatterActor), Sorted(Case.Left));
		// Matters for the replaced graph, whose runtime is still registered; the count of zero
		// after the loop depends on it.
		ScatterActor->DestroyRuntime();
	}
	EXPECT_EQ(Manager->Num(), 0);
}

// Taken out of its world and put back while playing, an actor scatters again.
TEST_F(VoxelScatterActorTest, AnActorPutBackIntoItsWorldScattersAgain)
{
	const TArray<FGuid> Guids = {FGuid(0xBAC4, 0, 0, 1)};
	AVoxelScatterActor* ScatterActor = SpawnScatterActor(MakeGraph(Guids));
	ScatterActor->DispatchBeginPlay();
	// Takes the actor's entries away without ending its play, so registering the components again
	// has to restore the runtime with no second BeginPlay.
	ScatterActor->UnregisterAllComponents();
	const TSharedRef<FVoxelScatterManager> Manager = GetManager();
	EXPECT_EQ(Manager->Num(), 0);
	ScatterActor->RegisterAllComponents();
	ASSERT_TRUE(ScatterActor->Runtime);
	EXPECT_EQ(EntryGuids(*Manager, ScatterActor), Sorted(Guids));
}

// A world cleaned up takes the entries of actors that never played (made at construction).
TEST_F(VoxelScatterActorTest, AWorldCleanedUpTakesTheEntriesOfActorsThatNeverPlayed)
{
	AVoxelScatterActor* ScatterActor = SpawnScatterActor(MakeGraph(1));
	ScatterActor->OnConstruction(FTransform::Identity);
	// Holding the manager lets its count be read after the world has been cleaned up.
	const TSharedRef<FVoxelScatterManager> Manager = GetManager();
	ASSERT_EQ(Manager->Num(), 1);
	// The actor never began play, so no EndPlay can be relied on to remove its entry; the cleanup
	// itself has to.
	World->CleanupWorld();
	EXPECT_FALSE(ScatterActor->Runtime);
	EXPECT_EQ(Manager->Num(), 0);
}

// A saved reference to a scatter node loads as it was saved and names its entry in every later
// compilation of the graph.
TEST_F(VoxelScatterActorTest, ASavedScatterNodeRefNamesItsEntryAfterARecompilation)
{
	const TArray<FGuid> Guids = {FGuid(0x4EF0, 0, 0, 1), FGuid(0x4EF0, 0, 0, 2)};
	UVoxelScatterGraph* Graph = MakeGraph(Guids);
	AVoxelScatterActor* ScatterActor = SpawnScatterActor(Graph);
	ScatterActor->DispatchBeginPlay();

	FVoxelScatterNodeRef Saved;
	Saved.Actor = ScatterActor;
	// The second node, so a lookup that always gave the first entry would fail.
	Saved.NodeGuid = Guids[1];
	TArray<uint8> Bytes;
	{
		FMemoryWriter Memory(Bytes);
		// This archive stores the actor reference and names as strings, so the bytes hold no
		// pointer and the actor is found again by its path on loading.
		FObjectAndNameAsStringProxyArchive Writer(Memory, false);
		FVoxelScatterNodeRef::StaticStruct()->SerializeItem(Writer, &Saved, nullptr);
	}

	// Placed between saving and loading, so the reference was written under one compilation and is
	// resolved under the next.
	Recompile(*Graph, *ScatterActor);
	FVoxelScatterNodeRef Loaded;
	{
		FMemoryReader Memory(Bytes);
		FObjectAndNameAsStringProxyArchive Reader(Memory, true);
		FVoxelScatterNodeRef::StaticStruct()->SerializeItem(Reader, &Loaded, nullptr);
		EXPECT_FALSE(Reader.IsError());
	}
	EXPECT_EQ(Loaded.Actor, ScatterActor);
	EXPECT_EQ(Loaded.NodeGuid, Guids[1]);
	// The key is rebuilt from nothing but the loaded actor and GUID, which is all a saved
	// reference carries.
	const FVoxelNodeEvaluator* Evaluator = GetManager()->GetNodes().Find(FVoxelScatterNodeKey{FVoxelObjectPtr(Loaded.Actor.Get()), Loaded.NodeGuid});
	ASSERT_TRUE(Evaluator);
	// Index 1 matches Guids[1], as the evaluators keep the order of the stored nodes. The node is
	// that of the new compilation.
	EXPECT_EQ(Evaluator->Node, ScatterActor->Runtime->NodeEvaluators[1].Node);
}
