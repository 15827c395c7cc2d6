/*
 * Tests the state behind one evaluation of a graph: pooled task records, arena memory, the current
 * context of a thread, and the parameters that queries see. Most tests make a context over an
 * empty environment and drive it directly, without a compiled graph behind it. Queued tasks wait
 * in one list until RunTasks or RunTasksUntil is called. Queries made from a context look up
 * parameters in their own set and then in the environment, while child queries read through their
 * parent.
 */
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelLODParameter.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "Buffers/VoxelBufferSplitter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VoxelRuntimeTest;

TEST(VoxelGraphTaskTest, TheSixtyFifthFreshRecordStartsASecondChunk)
{
	FEmptyEnvironment Empty;
	FVoxelGraphContext Context(*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null);
	// A chunk holds 64 records, so this loop fills the first one exactly and the next allocation
	// has to open a second.
	for (int32 Index = 0; Index < 64; Index++)
	{
		FVoxelGraphTask& Task = Context.AllocateTask();
		// A fresh record starts with null fields; the next test shows that a recycled one does
		// not.
		EXPECT_EQ(Task.Function, nullptr);
		EXPECT_EQ(Task.Next, nullptr);
	}
	EXPECT_EQ(Context.NumTaskPoolChunks(), 1);
	(void)Context.AllocateTask();
	EXPECT_EQ(Context.NumTaskPoolChunks(), 2);
}

TEST(VoxelGraphTaskTest, RecordsAreRecycledAsTheyWereLeft)
{
	FEmptyEnvironment Empty;
	FVoxelGraphContext Context(*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null);
	int32 NumRuns = 0;
	for (int32 Index = 0; Index < 1000; Index++)
	{
		// Each task is run before the next is queued, so its record is free again in time and a
		// thousand tasks never need more than one chunk.
		Context.QueueTask([&NumRuns] { NumRuns++; });
		Context.RunTasks();
	}
	EXPECT_EQ(NumRuns, 1000);
	EXPECT_EQ(Context.NumTaskPoolChunks(), 1);

	FVoxelGraphTask& Reused = Context.AllocateTask();
	// The record still holds the function of an earlier task. Recycling clears nothing, so whoever
	// takes a record must set its fields and not rely on null.
	EXPECT_NE(Reused.Function, nullptr);
}

TEST(VoxelGraphTaskTest, TasksRunDepthFirst)
{
	FEmptyEnvironment Empty;
	FVoxelGraphContext Context(*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null);
	TArray<FString> Order;
	// T and C are pending, T at the head; T queues A then B, which queue tasks of their own.
	Context.QueueTask([&]
	{
		Order.Add(TEXT("T"));
		Context.QueueTask([&]
		{
			Order.Add(TEXT("A"));
			Context.QueueTask([&] { Order.Add(TEXT("A1")); });
			Context.QueueTask([&] { Order.Add(TEXT("A2")); });
		});
		Context.QueueTask([&]
		{
			Order.Add(TEXT("B"));
			Context.QueueTask([&] { Order.Add(TEXT("B1")); });
		});
	});
	Context.QueueTask([&] { Order.Add(TEXT("C")); });
	// Tasks queued by a running task go ahead of those already waiting, in the order they were
	// queued. After T the list is A B C, after A it is A1 A2 B C, and after B it is B1 C.
	Context.RunTasks();
	EXPECT_EQ(FString::Join(Order, TEXT(" ")), TEXT("T A A1 A2 B B1 C"));
}

TEST(VoxelGraphTaskTest, RunUntilLeavesOlderTasksPending)
{
	FEmptyEnvironment Empty;
	FVoxelGraphContext Context(*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null);
	TArray<FString> Order;
	Context.QueueTask([&] { Order.Add(TEXT("Older")); });
	Context.QueueTask([&] { Order.Add(TEXT("Newer")); });
	// The list now holds Older then Newer: running until Newer runs Older alone.
	Context.RunTasksUntil(Context.GetTaskInsertPoint());
	EXPECT_EQ(FString::Join(Order, TEXT(" ")), TEXT("Older"));
	// Newer was left in the list and not dropped, so a plain RunTasks picks it up.
	Context.RunTasks();
	EXPECT_EQ(FString::Join(Order, TEXT(" ")), TEXT("Older Newer"));
}

TEST(VoxelGraphContextTest, ArenaBlocksAreNeverOverfilled)
{
	FEmptyEnvironment Empty;
	FVoxelGraphContext Context(*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null);
	// Leaves exactly 32 bytes in a block of 16384.
	uint8* First = static_cast<uint8*>(Context.Allocate(16384 - 32));
	EXPECT_EQ(reinterpret_cast<UPTRINT>(First) % 16, 0u);
	uint8* Fits = static_cast<uint8*>(Context.Allocate(32));
	// 16352 + 32 = 16384, so the request ends exactly at the end of the block and must not open a
	// new one.
	EXPECT_EQ(Fits, First + 16384 - 32);
	EXPECT_EQ(Context.NumArenaBlocks(), 1);
	(void)Context.Allocate(16);
	// The first block is full, so even 16 bytes need another.
	EXPECT_EQ(Context.NumArenaBlocks(), 2);
	(void)Context.Allocate(16384);
	// The second block has 16368 bytes left, too few for 16384, so a third is opened and filled at
	// once.
	EXPECT_EQ(Context.NumArenaBlocks(), 3);
	// The rest of the second block stays unused, even for a small allocation.
	(void)Context.Allocate(16);
	// Only the newest block is tried. It is full, and the allocator does not go back to the second
	// one.
	EXPECT_EQ(Context.NumArenaBlocks(), 4);
}

TEST(VoxelGraphContextTest, NestedContextsRestoreTheirThreadsPreviousContext)
{
	FEmptyEnvironment Empty;
	EXPECT_EQ(FVoxelGraphContext::GetCurrent(), nullptr);
	{
		FVoxelGraphContext Outer(*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null);
		EXPECT_EQ(FVoxelGraphContext::GetCurrent(), &Outer);
		{
			FVoxelGraphContext Inner(*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null);
			EXPECT_EQ(FVoxelGraphContext::GetCurrent(), &Inner);
			// The current context belongs to a thread: the new thread sees none although two are
			// alive on this one. Work moved to another thread cannot count on finding it.
			std::thread([] { EXPECT_EQ(FVoxelGraphContext::GetCurrent(), nullptr); }).join();
		}
		EXPECT_EQ(FVoxelGraphContext::GetCurrent(), &Outer);
	}
	EXPECT_EQ(FVoxelGraphContext::GetCurrent(), nullptr);
}

TEST(VoxelGraphContextTest, DestructorsRunInRegistrationOrder)
{
	// Declared outside the block because the recorders write to it while the context is being
	// destroyed.
	TArray<int32> Order;
	{
		FEmptyEnvironment Empty;
		FVoxelGraphContext Context(*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null);
		struct FRecorder
		{
			FRecorder(TArray<int32>* InOrder, const int32 InId)
				: Order(InOrder)
				, Id(InId)
			{
			}
			// Leaves a trace of when the context destroys the object.
			~FRecorder() { Order->Add(Id); }
			TArray<int32>* Order;
			int32 Id;
		};
		Context.New<FRecorder>(&Order, 1);
		Context.New<FRecorder>(&Order, 2);
		EXPECT_TRUE(Order.IsEmpty());
	}
	// First registered, first destroyed, the reverse of C++ locals. An object whose destructor
	// uses an earlier one would find it already gone.
	EXPECT_EQ(Order, TArray<int32>({1, 2}));
}

TEST(VoxelGraphParameterManagerTest, NamesGetDenseStableIndices)
{
	FVoxelGraphParameterManager& Manager = FVoxelGraphParameterManager::Get();
	// The manager is shared by the whole process and other code may have registered names, so the
	// test compares with the count beforehand and not with a fixed number.
	const int32 Num = Manager.NumUniformParameters();
	const int32 Index = Manager.GetUniformIndex(FName(TEXT("VoxelGraphParameterManagerTest_New")));
	// A new name takes the next free index, equal to the old count, so indices stay without gaps.
	// This needs a name that was not asked for earlier in the process.
	EXPECT_EQ(Index, Num);
	EXPECT_EQ(Manager.GetUniformIndex(FName(TEXT("VoxelGraphParameterManagerTest_New"))), Index);
	EXPECT_EQ(GetGeneratedTypeName<FVoxelGraphParameters::FLOD>(), TEXT("FVoxelGraphParameters::FLOD"));
	EXPECT_EQ(GetGeneratedTypeName<FVoxelGraphParameters::FPosition3D>(), TEXT("FVoxelGraphParameters::FPosition3D"));
}

TEST(VoxelGraphQueryTest, UniformParametersHideTheEnvironmentsForTheQueryItsClonesAndChildrenOnly)
{
	FEmptyEnvironment Empty;
	Empty.Environment->AddParameter<FVoxelGraphParameters::FLOD>().Value = 1;
	FVoxelGraphContext Context(*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null);

	FVoxelGraphQuery& Query = Context.MakeQuery();
	FVoxelGraphQuery& Other = Context.MakeQuery();
	// The clone and the child are both made before Query gets a value of its own, to show that
	// they react differently to it.
	FVoxelGraphQuery& EarlyClone = Query.CloneQuery();
	FVoxelGraphQuery& Child = Query.FindOrAddChildQuery(nullptr, nullptr);
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FLOD>()->Value, 1);

	Query.AddParameter<FVoxelGraphParameters::FLOD>().Value = 2;
	FVoxelGraphQuery& LateClone = Query.CloneQuery();
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FLOD>()->Value, 2);
	EXPECT_EQ(LateClone.FindParameter<FVoxelGraphParameters::FLOD>()->Value, 2);
	// A child reads its parent at the time of the lookup, so it sees 2 although it was made
	// earlier.
	EXPECT_EQ(Child.FindParameter<FVoxelGraphParameters::FLOD>()->Value, 2);
	// A clone takes the parameters as they are when it is made. Query had none of its own then, so
	// the environment's 1 still shows.
	EXPECT_EQ(EarlyClone.FindParameter<FVoxelGraphParameters::FLOD>()->Value, 1);
	EXPECT_EQ(Other.FindParameter<FVoxelGraphParameters::FLOD>()->Value, 1);

	LateClone.AddParameter<FVoxelGraphParameters::FLOD>().Value = 3;
	// Cloning also separates in the other direction: a value set on the clone does not reach the
	// query it came from.
	EXPECT_EQ(Query.FindParameter<FVoxelGraphParameters::FLOD>()->Value, 2);
	// A child's own parameters are not what it reads.
	Child.AddParameter<FVoxelGraphParameters::FLOD>().Value = 4;
	EXPECT_EQ(Child.FindParameter<FVoxelGraphParameters::FLOD>()->Value, 2);
}

TEST(VoxelGraphQueryTest, ChildQueriesAreOnePerGraphAndCaller)
{
	FEmptyEnvironment Empty;
	FVoxelGraphContext Context(*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context.MakeQuery();
	// These addresses serve as distinct keys only. No node lies there, so finding or adding a
	// child must not dereference them.
	const FVoxelNode* NodeA = reinterpret_cast<const FVoxelNode*>(uintptr_t(16));
	const FVoxelNode* NodeB = reinterpret_cast<const FVoxelNode*>(uintptr_t(32));
	FVoxelGraphQuery& A = Query.FindOrAddChildQuery(nullptr, nullptr, FVoxelGraphQueryCaller{NodeA, &Query});
	EXPECT_EQ(&Query.FindOrAddChildQuery(nullptr, nullptr, FVoxelGraphQueryCaller{NodeA, &Query}), &A);
	// Another calling node gets another child, even with the same graph and the same calling
	// query.
	EXPECT_NE(&Query.FindOrAddChildQuery(nullptr, nullptr, FVoxelGraphQueryCaller{NodeB, &Query}), &A);
	EXPECT_EQ(A.Caller->CallingNode, NodeA);
}

TEST(VoxelGraphQueryTest, SplitGivesEachValidOutputItsPositions)
{
	FEmptyEnvironment Empty;
	FVoxelGraphContext Context(*Empty.Environment, Empty.CompiledTerminalGraph, FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context.MakeQuery();
	Query.AddParameter<FVoxelGraphParameters::FLOD>().Value = 5;

	FVoxelVectorBuffer Positions;
	Positions.Allocate(4);
	for (int32 Index = 0; Index < 4; Index++)
	{
		// Element i is (i, 10 * i, 0), so a value read after the split tells which position it
		// came from.
		Positions.SetGeneric(Index, FVoxelRuntimePinValue::Make(FVector(float(Index), 10.f * float(Index), 0.f)));
	}
	FVoxelGraphParameters::FPosition3D& Position3D = Query.AddParameter<FVoxelGraphParameters::FPosition3D>();
	// The 2D view is built right after the positions are set, so that the split finds one to
	// divide.
	Position3D.SetLocalFloat(Positions);
	(void)Position3D.GetPosition2D();

	// Outputs 0 and 2 get elements, output 1 none.
	FVoxelInt32Buffer Selector;
	Selector.Allocate(4);
	for (const int32 Index : {0, 1, 2, 3})
	{
		// Elements 0 and 2 go to output 0, elements 1 and 3 to output 2.
		Selector.SetGeneric(Index, FVoxelRuntimePinValue::Make(int32(Index % 2 == 0 ? 0 : 2)));
	}
	const FVoxelBufferSplitter Splitter(Selector, 3);
	const TArray<FVoxelGraphQuery*, TInlineAllocator<8>> Queries = Query.Split(Splitter);
	ASSERT_EQ(Queries.Num(), 3);
	// An output without elements gets a null query, and the array still has one entry per output,
	// so callers index by output and check for null.
	EXPECT_EQ(Queries[1], nullptr);
	ASSERT_NE(Queries[0], nullptr);
	ASSERT_NE(Queries[2], nullptr);

	FVoxelGraphParameters::FPosition3D* Even = Queries[0]->FindParameter<FVoxelGraphParameters::FPosition3D>();
	FVoxelGraphParameters::FPosition3D* Odd = Queries[2]->FindParameter<FVoxelGraphParameters::FPosition3D>();
	ASSERT_TRUE(Even && Odd);
	// The split query has a position parameter of its own; the original keeps all four positions.
	EXPECT_NE(Even, &Position3D);
	EXPECT_EQ(Even->GetLocalFloat(*Queries[0]).X.Num(), 2);
	// Output 2 holds positions 1 and 3, so its second X is 3.
	EXPECT_EQ(Odd->GetLocalFloat(*Queries[2]).X.GetGeneric(1).Get<float>(), 3.f);
	// The built 2D view is split too.
	ASSERT_TRUE(Odd->bPosition2DBuilt);
	// The first element of output 2 is position 1, whose Y is 10.
	EXPECT_EQ(Odd->Position2D.LocalFloat.Get().Y.GetGeneric(0).Get<float>(), 10.f);
	EXPECT_EQ(Odd->GetPosition2D().Num(), 2);
	// Uniform parameters stay shared.
	EXPECT_EQ(Queries[0]->FindParameter<FVoxelGraphParameters::FLOD>(), Query.FindParameter<FVoxelGraphParameters::FLOD>());
}
