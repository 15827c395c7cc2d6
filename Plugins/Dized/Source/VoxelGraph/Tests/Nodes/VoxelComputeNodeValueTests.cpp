/*
 * Builds small graphs around one template node, compiles and evaluates them, and compares the
 * resulting elements with values worked out by hand. MakeUnaryGraph feeds the template from the X
 * of the query positions, while MakeBoolGraph feeds it from pin defaults. Evaluate then compiles
 * the graph and reads its output node, and Elements unpacks the buffer into an array. The last
 * test takes the other way out: its template cannot be expanded, and it follows the error from the
 * compile messages to the evaluator that is not valid.
 */
#include "Nodes/VoxelBooleanNodes.h"
#include "Nodes/VoxelClampNodes.h"
#include "Nodes/VoxelComparisonNodes.h"
#include "Nodes/VoxelComputeNodeTestGraph.h"
#include "Nodes/VoxelComputeNodeTestTypes.h"
#include "Nodes/VoxelRoundingNodes.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "Runtime/VoxelRuntimeTestTypes.h"
#include "Startup/VoxelStartupFunctions.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace VoxelRuntimeTest;

namespace
{
const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();

// Compiles Test's graph, whose one output node is OutputType, and reads that output over the
// positions whose X are Xs; the compiled graph holds no template node.
template <typename OutputType>
FVoxelRuntimePinValue Evaluate(FVoxelComputeNodeTestGraph& Test, const TArray<float>& Xs = {0.f})
{
	// Called on every evaluation, so a test that goes through this function needs no setup of its
	// own.
	FVoxelStartupFunctions::RunPhase0();
	UVoxelGraph& Graph = MakeGraph(Test.Builder);
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(OutputType::StaticStruct(), MakeEnvironment(Graph));
	if (!Evaluator.IsValid())
	{
		// ADD_FAILURE records the failure without leaving the function, which has to return a
		// value; the caller's comparison then runs on an empty one.
		ADD_FAILURE() << "The graph did not compile";
		return {};
	}
	for (const TSharedPtr<FVoxelNode>& Node : Evaluator.CompiledTerminalGraph->Nodes)
	{
		// Templates have to be gone after compilation, replaced by the nodes they expand to. One
		// that is left over is reported by name.
		EXPECT_FALSE(Node->GetStruct()->IsChildOf(FVoxelTemplateNode::StaticStruct())) << TCHAR_TO_UTF8(*Node->GetStruct()->GetName());
	}
	TArray<FVector> Positions;
	for (const float X : Xs)
	{
		// Only X varies. With the default Xs there is one position at the origin, so graphs fed by
		// constants are still queried at one point.
		Positions.Add(FVector(X, 0, 0));
	}
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	// The positions have to be on the query before the pin is read, because the X node takes its
	// values from them.
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions(Positions));
	return Evaluator.GetNode<OutputType>().ValuePin.GetSynchronous(Query);
}

template <typename T>
TArray<T> Elements(const FVoxelRuntimePinValue& Value)
{
	TArray<T> Result;
	const FVoxelBuffer* Buffer = Value.GetBuffer();
	// A null buffer ends the loop at once and gives an empty array, which then fails the caller's
	// comparison instead of crashing. T has to be the element type of the buffer.
	for (int32 Index = 0; Buffer && Index < Buffer->Num(); Index++)
	{
		Result.Add(Buffer->GetGeneric(Index).Get<T>());
	}
	return Result;
}

// Output <- Template(Value <- X of the positions), the template's pins of the given types.
template <typename TemplateType, typename OutputType>
FVoxelComputeNodeTestGraph MakeUnaryGraph(const TArray<TPair<FName, FVoxelPinType>>& Types)
{
	FVoxelComputeNodeTestGraph Test;
	Test.Builder.AddNode<OutputType>("Output");
	Test.Builder.AddNode<FVoxelRuntimeTestNode_PositionX>("X");
	// The node names are fixed because callers use them: tests set defaults through "Template",
	// and the failure test expects that name in its message. Linking comes after AddTemplate,
	// which rebuilds the pin lists and would drop earlier links.
	Test.AddTemplate<TemplateType>("Template", Types);
	Test.Builder.Link("X", "X", "Template", "Value");
	Test.Builder.Link("Template", "Result", "Output", "Value");
	return Test;
}

// Output <- Template, every input of the template unlinked with the given default.
template <typename TemplateType>
FVoxelComputeNodeTestGraph MakeBoolGraph(const TArray<TPair<FName, FVoxelPinType>>& Types, const TArray<FVoxelPinValue>& Defaults, const int32 ArrayNum = 0)
{
	FVoxelComputeNodeTestGraph Test;
	Test.Builder.AddNode<FVoxelComputeNodeTestOutput_Bool>("Output");
	// ArrayNum matters for variadic templates: element pins are added until there are that many.
	// With 0 the node keeps the pins it has.
	FVoxelSerializedNode& Node = Test.AddTemplate<TemplateType>("Template", Types, ArrayNum);
	int32 Index = 0;
	for (const auto& It : Node.VoxelNode.Get<TemplateType>().GetNameToPin())
	{
		if (It.Value->bIsInput)
		{
			// Index moves on for input pins alone, so Defaults follows the pin order with outputs
			// left out. For Less the first value goes to A and the second to B. Defaults needs at
			// least as many values as there are inputs.
			Test.Builder.Input("Template", It.Key).DefaultValue = Defaults[Index++];
		}
	}
	Test.Builder.Link("Template", "Result", "Output", "Value");
	return Test;
}
}

TEST(VoxelComputeNodeValues, RoundingThroughCompiledGraphs)
{
	FVoxelComputeNodeTestGraph Round = MakeUnaryGraph<FVoxelTemplateNode_Round, FVoxelRuntimeTestNode_Output>({{"Value", FloatBuffer}, {"Result", FloatBuffer}});
	const TArray<float> Rounded = Elements<float>(Evaluate<FVoxelRuntimeTestNode_Output>(Round, {0.5f, 1.5f, 2.5f, -0.5f, 3.5f}));
	// Halves go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, and 3.5 gives 4.
	EXPECT_EQ(Rounded, TArray<float>({0.f, 2.f, 2.f, -0.f, 4.f}));
	ASSERT_EQ(Rounded.Num(), 5);
	// -0.f equals 0.f in the comparison above, so the sign of the rounded -0.5 needs a check of
	// its own. The ASSERT before it guards the index.
	EXPECT_TRUE(std::signbit(Rounded[3]));

	FVoxelComputeNodeTestGraph Floor = MakeUnaryGraph<FVoxelTemplateNode_Floor, FVoxelComputeNodeTestOutput_Int32>({{"Value", FloatBuffer}, {"Result", FVoxelPinType::Make<int32>().GetBufferType()}});
	// NaN and 3e9 have no int32 value and both give MIN_int32. 2147483520 is the largest float
	// below 2^31 and comes through unchanged. -0.5 becomes -1, which shows a floor and not a
	// truncation toward zero.
	EXPECT_EQ(Elements<int32>(Evaluate<FVoxelComputeNodeTestOutput_Int32>(Floor, {NAN, -0.5f, 3e9f, 2147483520.f})),
		TArray<int32>({MIN_int32, -1, MIN_int32, 2147483520}));
}

TEST(VoxelComputeNodeValues, ComparisonsAndFoldsThroughCompiledGraphs)
{
	const FVoxelPinType Bool = FVoxelPinType::Make<bool>();
	const FVoxelPinType Int32 = FVoxelPinType::Make<int32>();
	const struct
	{
		float A;
		float B;
		// Less is strict, so 2 < 2 is false, and a comparison with NaN is false too.
		bool bLess;
	} Comparisons[] = {{1.5f, 2.f, true}, {2.f, 2.f, false}, {NAN, 2.f, false}};
	for (const auto& Case : Comparisons)
	{
		FVoxelComputeNodeTestGraph Less = MakeBoolGraph<FVoxelTemplateNode_Less>({{"A", FVoxelPinType::Make<float>()}, {"B", FVoxelPinType::Make<float>()}, {"Result", Bool}},
			{FVoxelPinValue::Make(Case.A), FVoxelPinValue::Make(Case.B)});
		EXPECT_EQ(Elements<bool>(Evaluate<FVoxelComputeNodeTestOutput_Bool>(Less)), TArray<bool>({Case.bLess})) << Case.A;
	}
	// Signed.
	FVoxelComputeNodeTestGraph Less = MakeBoolGraph<FVoxelTemplateNode_Less>({{"A", Int32}, {"B", Int32}, {"Result", Bool}}, {FVoxelPinValue::Make(-1), FVoxelPinValue::Make(0)});
	// Read as unsigned, -1 would be the largest value and the result would be false.
	EXPECT_EQ(Elements<bool>(Evaluate<FVoxelComputeNodeTestOutput_Bool>(Less)), TArray<bool>({true}));
	// Mixed classes compare as Double, through the library's conversions.
	FVoxelComputeNodeTestGraph Mixed = MakeBoolGraph<FVoxelTemplateNode_Less>({{"A", FVoxelPinType::Make<float>()}, {"B", Int32}, {"Result", Bool}}, {FVoxelPinValue::Make(1.5f), FVoxelPinValue::Make(2)});
	EXPECT_EQ(Elements<bool>(Evaluate<FVoxelComputeNodeTestOutput_Bool>(Mixed)), TArray<bool>({true}));
	FVoxelComputeNodeTestGraph GreaterEqual = MakeBoolGraph<FVoxelTemplateNode_GreaterEqual>({{"A", Int32}, {"B", Int32}, {"Result", Bool}}, {FVoxelPinValue::Make(3), FVoxelPinValue::Make(3)});
	// Equal operands tell GreaterEqual from a strict Greater.
	EXPECT_EQ(Elements<bool>(Evaluate<FVoxelComputeNodeTestOutput_Bool>(GreaterEqual)), TArray<bool>({true}));

	const FVoxelPinValue True = FVoxelPinValue::Make(true);
	const FVoxelPinValue False = FVoxelPinValue::Make(false);
	const struct
	{
		bool bNAND;
		TArray<FVoxelPinValue> Inputs;
		// With three inputs NAND depends on the grouping, and the expected values group the last
		// two first. True, False, False: NAND(False, False) is True, then NAND(True, True) is
		// False. Grouped from the left the same inputs would give True. AND gives the same result
		// either way.
		bool bResult;
	} Cases[] = {
		{false, {True, True, False}, false},
		{false, {True, True, True}, true},
		{true, {True, True, True}, true},
		{true, {False, True, True}, true},
		{true, {True, False, False}, false},
		{true, {True, True}, false},
	};
	for (const auto& Case : Cases)
	{
		// The number of inputs doubles as ArrayNum, so the template has exactly one element pin
		// for each value in the three-input cases. The inputs need no entry in the type list,
		// which names just Result.
		FVoxelComputeNodeTestGraph Test = Case.bNAND
			? MakeBoolGraph<FVoxelTemplateNode_BooleanNAND>({{"Result", Bool}}, Case.Inputs, Case.Inputs.Num())
			: MakeBoolGraph<FVoxelTemplateNode_BooleanAND>({{"Result", Bool}}, Case.Inputs, Case.Inputs.Num());
		EXPECT_EQ(Elements<bool>(Evaluate<FVoxelComputeNodeTestOutput_Bool>(Test)), TArray<bool>({Case.bResult})) << Case.bNAND << " " << Case.Inputs.Num();
	}
}

TEST(VoxelComputeNodeValues, ClampThroughACompiledGraph)
{
	FVoxelComputeNodeTestGraph Test = MakeUnaryGraph<FVoxelTemplateNode_Clamp, FVoxelRuntimeTestNode_Output>({{"Value", FloatBuffer}, {"Min", FloatBuffer}, {"Max", FloatBuffer}, {"Result", FloatBuffer}});
	// Min and Max are float buffer pins, yet their defaults are single floats that apply to every
	// position: 5 lies inside 0 to 7 and stays, -1 is raised to 0 and 9 is lowered to 7.
	Test.Builder.Input("Template", "Min").DefaultValue = FVoxelPinValue::Make(0.f);
	Test.Builder.Input("Template", "Max").DefaultValue = FVoxelPinValue::Make(7.f);
	EXPECT_EQ(Elements<float>(Evaluate<FVoxelRuntimeTestNode_Output>(Test, {5.f, -1.f, 9.f})), TArray<float>({5.f, 0.f, 7.f}));
}

// An expansion that fails fails the compilation: no graph computes defaults in its place.
TEST(VoxelComputeNodeValues, AFailedExpansionFailsTheCompilation)
{
	FVoxelComputeNodeTestGraph Test = MakeUnaryGraph<FVoxelTemplateNode_Round, FVoxelComputeNodeTestOutput_Int32>(
		{{"Value", FVoxelPinType::Make<int32>().GetBufferType()}, {"Result", FVoxelPinType::Make<int32>().GetBufferType()}});
	// The position's X is no Int32: feed Value from nothing.
	Test.Builder.Input("Template", "Value").LinkedTo.Reset();
	// A link is stored on both of its pins, so both ends are cleared; resetting one would leave
	// the other pointing at it.
	Test.Builder.Output("X", "X").LinkedTo.Reset();
	UVoxelGraph& Graph = MakeGraph(Test.Builder);

	// Nothing is handed to the recorder: it collects messages for as long as it exists, so it has
	// to be created before the evaluator that reports the failure.
	FVoxelMessageRecorder Recorder;
	const TSharedRef<FVoxelGraphEnvironment> Environment = MakeEnvironment(Graph);
	// The expansion error is kept with the compiled graph itself and starts with the node's name.
	// The recorder is checked separately below for the message about the whole graph.
	EXPECT_TRUE(Graph.GetMainTerminalGraph().GetRuntime().CompileMessages.ContainsByPredicate([](const TSharedRef<FVoxelMessage>& Message)
	{
		return Message->ToString() == TEXT("Template: internal error when expanding template node");
	}));
	EXPECT_FALSE(FVoxelNodeEvaluator::Create(FVoxelComputeNodeTestOutput_Int32::StaticStruct(), Environment).IsValid());
	ASSERT_FALSE(Recorder.Messages.IsEmpty());
	// Only the ending is compared, as the text before it names the graph.
	EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": failed to compile"))) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
}
