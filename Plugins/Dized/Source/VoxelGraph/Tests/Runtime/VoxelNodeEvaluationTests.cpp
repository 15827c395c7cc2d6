/*
 * Checks how a compiled graph is evaluated through its output node: defaults, caching, buffer size
 * checks, lazy reads and the choice of the output node. FEvaluation takes a builder through graph,
 * environment, evaluator, context and query, and the tests then set positions and read the output.
 * Positions have to be set before the first read, because a query keeps what its nodes have
 * computed. Message recorders are opened late in the tests, so that they count the messages of the
 * step being examined and not those of the setup.
 */
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "Runtime/VoxelRuntimeTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"

#include <gtest/gtest.h>

using namespace VoxelRuntimeTest;

namespace
{
	// One graph compiled and ready to be queried through its output node.
	struct FEvaluation
	{
		// Graph, Environment and Evaluator are each initialised from the one before, so their
		// order of declaration must stay as it is.
		UVoxelGraph& Graph;
		TSharedRef<FVoxelGraphEnvironment> Environment;
		FVoxelNodeEvaluator Evaluator;
		TUniquePtr<FVoxelGraphContext> Context;
		// Stays null when the evaluator is invalid. SetPositions and Read use it without a check,
		// so a test asserts that the evaluator is valid first.
		FVoxelGraphQuery* Query = nullptr;

		// Read looks up FVoxelRuntimeTestNode_Output, so an evaluation made with another
		// OutputStruct must be read by other means.
		explicit FEvaluation(const FVoxelSerializedGraphBuilder& Builder, const UScriptStruct* OutputStruct = FVoxelRuntimeTestNode_Output::StaticStruct())
			: Graph(MakeGraph(Builder))
			, Environment(MakeEnvironment(Graph))
			, Evaluator(FVoxelNodeEvaluator::Create(OutputStruct, Environment))
		{
			if (Evaluator.IsValid())
			{
				Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
				Query = &Context->MakeQuery();
			}
		}

		void SetPositions(const TArray<FVector>& Positions) const
		{
			// The method can be const because it changes the query that the pointer refers to and
			// not the members of this struct.
			Query->AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions(Positions));
		}
		FVoxelRuntimePinValue Read() const
		{
			return Evaluator.GetNode<FVoxelRuntimeTestNode_Output>().ValuePin.GetSynchronous(*Query);
		}
	};
}

TEST(VoxelNodeEvaluationTest, AnUnlinkedInputGivesItsDefaultAndRunsNoTask)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	FVoxelPinValue Default = FVoxelPinValue::Make(4.f);
	Builder.Input("Output", "Value").DefaultValue = Default;
	FEvaluation Evaluation(Builder);
	ASSERT_TRUE(Evaluation.Evaluator.IsValid());
	bool bRan = false;
	// This task acts as a probe: if reading the pin ran the queued tasks, it would run too and set
	// bRan.
	Evaluation.Context->QueueTask([&] { bRan = true; });
	EXPECT_EQ(ToArray(Evaluation.Read()), TArray<float>({4.f}));
	EXPECT_FALSE(bRan);
}

TEST(VoxelNodeEvaluationTest, TwoReadsRunTheProducerOnce)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	Builder.AddNode<FVoxelRuntimeTestNode_Counter>("Counter");
	Builder.Link("Counter", "Value", "Output", "Value");
	FEvaluation Evaluation(Builder);
	ASSERT_TRUE(Evaluation.Evaluator.IsValid());
	// The counter is static and shared by all graphs in the process, so it is reset before the
	// runs are counted.
	FVoxelRuntimeTestNode_Counter::NumRuns() = 0;
	// The counter stores nothing: its output is filled with the type's default.
	EXPECT_EQ(ToArray(Evaluation.Read()), TArray<float>({0.f}));
	EXPECT_EQ(ToArray(Evaluation.Read()), TArray<float>({0.f}));
	// Both reads used the same query, so the second was answered from the result of the first.
	EXPECT_EQ(FVoxelRuntimeTestNode_Counter::NumRuns(), 1);
	// A clone computes again.
	const FVoxelRuntimePinValue CloneValue = Evaluation.Evaluator.GetNode<FVoxelRuntimeTestNode_Output>().ValuePin.GetSynchronous(Evaluation.Query->CloneQuery());
	EXPECT_EQ(FVoxelRuntimeTestNode_Counter::NumRuns(), 2);
}

// A buffer passes when it has one element or as many as there are positions. The producer makes
// three elements, so 3 positions pass, while 4 and 1 are reported and the read gives a single
// default of 0.
TEST(VoxelNodeEvaluationTest, BufferSizesAreCheckedAgainstThePositions)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	Builder.AddNode<FVoxelRuntimeTestNode_ThreeElements>("Three");
	Builder.Link("Three", "Value", "Output", "Value");

	struct FCase
	{
		// -1 means that no position parameter is added at all, in which case there is no size to
		// compare with and the three elements pass.
		int32 NumPositions;
		TArray<float> Expected;
		bool bError;
	};
	const FCase Cases[] = {
		{-1, {0.f, 1.f, 2.f}, false},
		{3, {0.f, 1.f, 2.f}, false},
		{4, {0.f}, true},
		{1, {0.f}, true},
	};
	for (const FCase& Case : Cases)
	{
		// Each case compiles its own evaluation, so no cached value or position parameter is
		// carried over from the case before.
		FEvaluation Evaluation(Builder);
		ASSERT_TRUE(Evaluation.Evaluator.IsValid());
		if (Case.NumPositions >= 0)
		{
			TArray<FVector> Positions;
			Positions.SetNum(Case.NumPositions);
			Evaluation.SetPositions(Positions);
		}
		// Opened after the setup, so exactly the messages of the read are counted.
		FVoxelMessageRecorder Recorder;
		const FVoxelRuntimePinValue Value = Evaluation.Read();
		EXPECT_EQ(ToArray(Value), Case.Expected) << Case.NumPositions;
		EXPECT_TRUE(Value.GetType().IsBuffer());
		EXPECT_EQ(Recorder.Messages.Num(), Case.bError ? 1 : 0) << Case.NumPositions;
		// The count is tested again because EXPECT_EQ carries on after a failure, and indexing an
		// empty list would stop the run.
		if (Case.bError && Recorder.Messages.Num() == 1)
		{
			EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": Inputs have different buffer sizes"))) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
		}
	}

	// A one-element buffer passes whatever the positions.
	FVoxelSerializedGraphBuilder Constant;
	Constant.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	// The output has no link here, so the read gives its one-element default, which is accepted
	// beside two positions.
	FEvaluation Evaluation(Constant);
	Evaluation.SetPositions({FVector(0), FVector(1)});
	FVoxelMessageRecorder Recorder;
	EXPECT_EQ(ToArray(Evaluation.Read()).Num(), 1);
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
}

TEST(VoxelNodeEvaluationTest, ALazyNodeReadingInItsOwnTaskSeesItsInput)
{
	// Output <- Add(Lazy(PositionX), 1): the lazy node's read must not run the tasks pending
	// behind it, among them its own FillMissingOutputs and the Add kernel.
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	Builder.AddNode<FVoxelRuntimeTestNode_Add>("Add");
	Builder.AddNode<FVoxelRuntimeTestNode_Lazy>("Lazy");
	Builder.AddNode<FVoxelRuntimeTestNode_PositionX>("X");
	Builder.Link("Add", "Result", "Output", "Value");
	Builder.Link("Lazy", "Value", "Add", "A");
	Builder.Link("X", "X", "Lazy", "A");
	Builder.Input("Add", "B").DefaultValue = FVoxelPinValue::Make(1.f);
	FEvaluation Evaluation(Builder);
	ASSERT_TRUE(Evaluation.Evaluator.IsValid());
	// The X values 3 and 5 pass through the lazy node and get 1 added, giving 4 and 6. If the lazy
	// node's outputs were filled with defaults too early, the results would be 1.
	Evaluation.SetPositions({FVector(3, 0, 0), FVector(5, 0, 0)});
	EXPECT_EQ(ToArray(Evaluation.Read()), TArray<float>({4.f, 6.f}));
}

TEST(VoxelNodeEvaluationTest, TheEvaluatorNeedsExactlyOneOutputOfTheType)
{
	struct FCase
	{
		TArray<const UScriptStruct*> Nodes;
		const UScriptStruct* Expected;
		// A null message marks the case that must succeed. Otherwise it is a part of the text
		// expected in the one message reported.
		const TCHAR* Message;
	};
	const FCase Cases[] = {
		{{}, FVoxelRuntimeTestNode_Output::StaticStruct(), TEXT("is missing an output node of type")},
		{{FVoxelRuntimeTestNode_Output::StaticStruct(), FVoxelRuntimeTestNode_Output::StaticStruct()}, FVoxelRuntimeTestNode_Output::StaticStruct(), TEXT("has more than one output node")},
		{{FVoxelRuntimeTestNode_OtherOutput::StaticStruct()}, FVoxelRuntimeTestNode_Output::StaticStruct(), TEXT("has an output node of type VoxelRuntimeTestNode_OtherOutput, but VoxelRuntimeTestNode_Output was expected")},
		{{FVoxelRuntimeTestNode_Output::StaticStruct()}, FVoxelRuntimeTestNode_Output::StaticStruct(), nullptr},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelSerializedGraphBuilder Builder;
		for (int32 Index = 0; Index < Case.Nodes.Num(); Index++)
		{
			const FName Name(FString::Printf(TEXT("Output%d"), Index));
			// Any struct other than the plain output is added as OtherOutput, so a new node type
			// in the table needs its own branch here.
			if (Case.Nodes[Index] == FVoxelRuntimeTestNode_Output::StaticStruct())
			{
				Builder.AddNode<FVoxelRuntimeTestNode_Output>(Name);
			}
			else
			{
				Builder.AddNode<FVoxelRuntimeTestNode_OtherOutput>(Name);
			}
			// Different defaults, so that merging keeps both.
			Builder.Input(Name, "Value").DefaultValue = FVoxelPinValue::Make(float(Index));
		}
		UVoxelGraph& Graph = MakeGraph(Builder);
		const TSharedRef<FVoxelGraphEnvironment> Environment = MakeEnvironment(Graph);
		// Placed after the environment is made and before Create, so that the single message
		// expected is the evaluator's own.
		FVoxelMessageRecorder Recorder;
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(Case.Expected, Environment);
		EXPECT_EQ(Evaluator.IsValid(), Case.Message == nullptr);
		if (Case.Message)
		{
			ASSERT_EQ(Recorder.Messages.Num(), 1);
			EXPECT_TRUE(Recorder.Messages[0].Contains(Case.Message)) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
		}
	}
}
