/*
 * Runs serialized graphs through the whole path: build, compile, create an evaluator, then
 * evaluate over a set of positions. The tests start from one shared graph that adds 2 to the X of
 * each position, and change its links to cause a loop or a size error. A loop stops the evaluator
 * from being created, while buffers of different sizes are noticed only when it is evaluated.
 */
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "Runtime/VoxelRuntimeTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "FunctionLibraries/VoxelBasicFunctionLibrary.h"
#include "Nodes/VoxelNode_UFunction.h"

#include <gtest/gtest.h>

using namespace VoxelRuntimeTest;

namespace
{
	// Output <- Add(X of the positions, uniform constant 2), and a node nothing reads.
	FVoxelSerializedGraphBuilder MakeGraphBuilder()
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
		Builder.AddNode<FVoxelRuntimeTestNode_Add>("Add");
		Builder.AddNode<FVoxelRuntimeTestNode_PositionX>("X");
		Builder.AddNode<FVoxelRuntimeTestNode_Constant>("Two");
		Builder.AddNode<FVoxelRuntimeTestNode_Counter>("Dangling");
		Builder.Link("Add", "Result", "Output", "Value");
		Builder.Link("X", "X", "Add", "A");
		Builder.Link("Two", "Value", "Add", "B");
		// Two hands on the default of its input A as its value, so this is the 2 that Add
		// receives.
		Builder.Input("Two", "A").DefaultValue = FVoxelPinValue::Make(2.f);
		return Builder;
	}

	FVoxelRuntimePinValue Evaluate(const FVoxelNodeEvaluator& Evaluator, const TArray<FVector>& Positions)
	{
		// The context and its queries live for this call only, which is why the result is returned
		// by value.
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		// Positions have to be on the query before the pin is read, since PositionX takes them
		// from there.
		Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions(Positions));
		// Evaluation is pulled from the end: asking the output's pin for its value makes the nodes
		// before it run.
		return Evaluator.GetNode<FVoxelRuntimeTestNode_Output>().ValuePin.GetSynchronous(Query);
	}
}

TEST(VoxelGraphEndToEndTest, ASerializedGraphEvaluatesOverPositions)
{
	UVoxelGraph& Graph = MakeGraph(MakeGraphBuilder());
	// Created before the environment, because making the environment already compiles the graph
	// and could report messages.
	FVoxelMessageRecorder Recorder;
	const TSharedRef<FVoxelGraphEnvironment> Environment = MakeEnvironment(Graph);
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), Environment);
	ASSERT_TRUE(Evaluator.IsValid());
	EXPECT_TRUE(Recorder.Messages.IsEmpty());

	// The dangling node was pruned.
	for (const TSharedPtr<FVoxelNode>& Node : Evaluator.CompiledTerminalGraph->Nodes)
	{
		EXPECT_FALSE(Node->GetStruct()->IsChildOf(FVoxelRuntimeTestNode_Counter::StaticStruct()));
	}
	// Only X counts: 3 + 2, 0 + 2 and 1 + 2.
	EXPECT_EQ(ToArray(Evaluate(Evaluator, {FVector(3, 4, 0), FVector(0, 0, 0), FVector(1, 2, 2)})), TArray<float>({5.f, 2.f, 3.f}));
}

// The compiler inserts ToBuffer where the uniform constant feeds Add's buffer input.
TEST(VoxelGraphEndToEndTest, ToBufferIsInsertedBetweenTheUniformConstantAndAdd)
{
	UVoxelGraph& Graph = MakeGraph(MakeGraphBuilder());
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(Graph));
	ASSERT_TRUE(Evaluator.IsValid());
	int32 NumToBuffers = 0;
	for (const TSharedPtr<FVoxelNode>& Node : Evaluator.CompiledTerminalGraph->Nodes)
	{
		// Adds 1 for each function node. The builder adds none, so any that is found was put in by
		// the compiler.
		NumToBuffers += Node->GetStruct()->IsChildOf(FVoxelNode_UFunction::StaticStruct());
	}
	EXPECT_EQ(NumToBuffers, 1);
	// Output, Add, X, Two and the inserted conversion; the dangling counter is gone.
	EXPECT_EQ(Evaluator.CompiledTerminalGraph->NumNodes, 5);
}

TEST(VoxelGraphEndToEndTest, ACycleFailsTheCompilationAndTheEvaluator)
{
	FVoxelSerializedGraphBuilder Builder = MakeGraphBuilder();
	// A link is stored at both ends, so both lists are cleared before B gets its new source.
	Builder.Input("Add", "B").LinkedTo.Reset();
	Builder.Output("Two", "Value").LinkedTo.Reset();
	Builder.Link("Add", "Result", "Add", "B");
	UVoxelGraph& Graph = MakeGraph(Builder);

	FVoxelMessageRecorder Recorder;
	const TSharedRef<FVoxelGraphEnvironment> Environment = MakeEnvironment(Graph);
	EXPECT_TRUE(Graph.GetMainTerminalGraph().GetRuntime().CompileMessages.ContainsByPredicate([](const TSharedRef<FVoxelMessage>& Message)
	{
		return Message->ToString().Contains(TEXT("Loop detected"));
	}));
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), Environment);
	EXPECT_FALSE(Evaluator.IsValid());
	// The recorder receives two general messages, while the reason, the loop, is kept in the
	// runtime's CompileMessages checked above.
	ASSERT_EQ(Recorder.Messages.Num(), 2);
	EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": failed to compile"))) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
	EXPECT_TRUE(Recorder.Messages[1].StartsWith(TEXT("Failed to compile "))) << TCHAR_TO_UTF8(*Recorder.Messages[1]);
}

TEST(VoxelGraphEndToEndTest, AFixedThreeElementInputOverFourPositionsIsASizeError)
{
	FVoxelSerializedGraphBuilder Builder = MakeGraphBuilder();
	Builder.AddNode<FVoxelRuntimeTestNode_ThreeElements>("Three");
	Builder.Input("Add", "B").LinkedTo.Reset();
	Builder.Output("Two", "Value").LinkedTo.Reset();
	Builder.Link("Three", "Value", "Add", "B");
	UVoxelGraph& Graph = MakeGraph(Builder);
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(Graph));
	// Compilation succeeds because the number of positions is not known until a query brings them.
	ASSERT_TRUE(Evaluator.IsValid());

	// Created after the evaluator, so it holds only what the evaluation reports.
	FVoxelMessageRecorder Recorder;
	// Four X values meet three elements. Add gives no result, and the output reads as a single 0
	// instead of a partly computed buffer.
	EXPECT_EQ(ToArray(Evaluate(Evaluator, {FVector(0), FVector(1), FVector(2), FVector(3)})), TArray<float>({0.f}));
	ASSERT_EQ(Recorder.Messages.Num(), 1);
	EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": Inputs have different buffer sizes")));

	// The same evaluator works again once the sizes match, so the error left nothing behind. The
	// fixed input holds 0, 1, 2, giving 10 + 0, 20 + 1 and 30 + 2.
	EXPECT_EQ(ToArray(Evaluate(Evaluator, {FVector(10), FVector(20), FVector(30)})), TArray<float>({10.f, 21.f, 32.f}));
}
