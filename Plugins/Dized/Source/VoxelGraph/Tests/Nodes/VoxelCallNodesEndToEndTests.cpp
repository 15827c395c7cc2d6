#include "Nodes/VoxelCallNodeTestGraphs.h"
#include "Nodes/VoxelCallNodeTestTypes.h"
#include "Runtime/VoxelGraphQuery.h"

#include <gtest/gtest.h>

using namespace VoxelCallNodeTest;

// A serialized graph: Output <- CallMemberFunction(F).Out, F passing its input H to its output,
// H fed by Z of the positions. Compiled through the graph asset and evaluated over positions.
TEST(VoxelCallNodesEndToEnd, AFunctionPassesItsInputToItsOutput)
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
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	Builder.Link("Z", "Z", "Call", PinName(Function.Inputs[0]));
	Builder.Link("Call", PinName(Function.Outputs[0]), "Output", "Value");
	SetGraph(Graph.GetMainTerminalGraph(), Builder);

	FVoxelMessageRecorder Recorder;
	const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelRuntimeTestNode_Output::StaticStruct(), MakeEnvironment(Graph));
	ASSERT_TRUE(Evaluator.IsValid());
	const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
	FVoxelGraphQuery& Query = Context->MakeQuery();
	Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(MakePositions({FVector(3, 1, -20), FVector(0, 0, 0), FVector(-7, 2, 20)}));
	EXPECT_EQ(ToArray(Evaluator.GetNode<FVoxelRuntimeTestNode_Output>().ValuePin.GetSynchronous(Query)), TArray<float>({-20.f, 0.f, 20.f}));
	EXPECT_TRUE(Recorder.Messages.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Recorder.Messages, TEXT("\n")));
	EXPECT_EQ(Context->CallCounts.Num(), 1);
	for (const auto& It : Context->CallCounts)
	{
		EXPECT_EQ(It.Value, 0);
	}
}
