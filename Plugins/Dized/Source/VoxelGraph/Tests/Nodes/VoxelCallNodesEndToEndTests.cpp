/*
 * Builds small graph assets in memory, compiles them through an evaluator and compares the
 * evaluated floats with expected ones, so serialization, compilation and function calls are
 * exercised together. The function's own graph is stored first, then the main graph that calls it,
 * and only then is the evaluator created. A query holding three positions then pulls the output
 * pin, which draws Z through the call.
 */
#include "Nodes/VoxelCallNodeTestGraphs.h"
#include "Nodes/VoxelCallNodeTestTypes.h"
#include "Nodes/VoxelNode_HeightSplitter.h"
#include "Runtime/VoxelGraphQuery.h"

#include <gtest/gtest.h>

using namespace VoxelCallNodeTest;

// A serialized graph: Output <- CallMemberFunction(F).Out, F passing its input H to its output,
// H fed by Z of the positions. Compiled through the graph asset and evaluated over positions.
TEST(VoxelCallNodesEndToEnd, AFunctionPassesItsInputToItsOutput)
{
	UVoxelGraph& Graph = *NewObject<UVoxelGraph>(GetTransientPackage());
	const FFunction Function = AddFunction(Graph, 1, 1);
	// Replaces the generated name Input_0. Links are unaffected, since the call's pin names are
	// made from the member's Guid and not from its name.
	Function.TerminalGraph->GetGuidToFunctionInput()[Function.Inputs[0]].Name = TEXT("H");
	{
		FVoxelSerializedGraphBuilder Builder;
		AddInputNode(Builder, "H", Function.Inputs[0]);
		AddOutputNode(Builder, "Out", Function.Outputs[0]);
		Builder.Link("H", "Value", "Out", "Value");
		SetGraph(*Function.TerminalGraph, Builder);
	}
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelCallNodeTestNode_PositionZ>("Z");
	AddCallNode(Builder, "Call", Graph, Function);
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	Builder.Link("Z", "Z", "Call", PinName(Function.Inputs[0]));
	Builder.Link("Call", PinName(Function.Outputs[0]), "Output", "Value");
	SetGraph(Graph.GetMainTerminalGraph(), Builder);

	// Exists before the evaluator does, so that messages from compilation as well as from
	// evaluation are caught by the emptiness check below.
	FVoxelMessageRecorder Recorder;
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(Graph));
	ASSERT_TRUE(Evaluator.IsValid());
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	// Must be set before the output is read: the Z node writes no value when the query has no
	// position parameter.
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions({FVector(3, 1, -20), FVector(0, 0, 0), FVector(-7, 2, 20)}));
	EXPECT_EQ(ToArray(Evaluator.GetNode<FVoxelRuntimeTestNode_Output>().ValuePin.GetSynchronous(Query)), TArray<float>({-20.f, 0.f, 20.f}));
	EXPECT_TRUE(Recorder.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Recorder.Messages, TEXT("\n")));
	// The single call leaves one entry behind, and its count must be 0 once evaluation is over.
	EXPECT_EQ(Context->CallCounts.Num(), 1);
	for (const auto& It : Context->CallCounts)
	{
		EXPECT_EQ(It.Value, 0);
	}
}

// The whole path of a terrain height: Output <- Strength_1 of a HeightSplitter (boundary 0 at 0,
// falloff 10) whose Height is CallMemberFunction(F), F passing its input H to its output, H fed
// by Z of the positions.
TEST(VoxelCallNodesEndToEnd, ASplitterReadsItsHeightThroughAFunctionCall)
{
	UVoxelGraph& Graph = *NewObject<UVoxelGraph>(GetTransientPackage());
	const FFunction Function = AddFunction(Graph, 1, 1);
	Function.TerminalGraph->GetGuidToFunctionInput()[Function.Inputs[0]].Name = TEXT("H");
	{
		FVoxelSerializedGraphBuilder Builder;
		AddInputNode(Builder, "H", Function.Inputs[0]);
		AddOutputNode(Builder, "Out", Function.Outputs[0]);
		Builder.Link("H", "Value", "Out", "Value");
		SetGraph(*Function.TerminalGraph, Builder);
	}
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelCallNodeTestNode_PositionZ>("Z");
	AddCallNode(Builder, "Call", Graph, Function);
	FVoxelSerializedNode& SplitterNode = Builder.AddNode<FVoxelNode_HeightSplitter>("Splitter");
	FVoxelNode_HeightSplitter& Splitter = SplitterNode.VoxelNode.Get<FVoxelNode_HeightSplitter>();
	// The layer count has to be set before the fixup that makes pins from it, and the pins have to
	// be stored in the serialized node before their defaults are set below.
	Splitter.NumLayerPins = 1;
	Splitter.FixupLayerPins();
	FVoxelSerializedGraphBuilder::StorePins(SplitterNode);
	// An FName number is stored one above the number shown, so this is Height_0, the boundary. It
	// is a different pin from the plain Height linked to the call below. Likewise Strength with
	// number 2 is Strength_1.
	Builder.Input("Splitter", FName(TEXT("Height"), 1)).DefaultValue = FVoxelPinValue::Make(0.f);
	Builder.Input("Splitter", FName(TEXT("Falloff"), 1)).DefaultValue = FVoxelPinValue::Make(10.f);
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	Builder.Link("Z", "Z", "Call", PinName(Function.Inputs[0]));
	Builder.Link("Call", PinName(Function.Outputs[0]), "Splitter", "Height");
	Builder.Link("Splitter", FName(TEXT("Strength"), 2), "Output", "Value");
	SetGraph(Graph.GetMainTerminalGraph(), Builder);

	FVoxelMessageRecorder Recorder;
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(Graph));
	ASSERT_TRUE(Evaluator.IsValid());
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions({FVector(3, 1, -20), FVector(0, 0, 0), FVector(-7, 2, 20)}));
	// Strength_1 is the layer above the boundary. Z = -20 lies below the blend and gives 0, Z = 0
	// sits on the boundary and gives 0.5, and Z = 20 lies past the falloff and gives 1.
	EXPECT_EQ(ToArray(Evaluator.GetNode<FVoxelRuntimeTestNode_Output>().ValuePin.GetSynchronous(Query)), TArray<float>({0.f, 0.5f, 1.f}));
	EXPECT_TRUE(Recorder.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Recorder.Messages, TEXT("\n")));
}
