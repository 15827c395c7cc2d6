#include "Nodes/VoxelSpatialNodeTestGraph.h"
#include "Nodes/VoxelNode_OverrideDownstreamPosition.h"

#include <gtest/gtest.h>

using namespace VoxelSpatialNodeTest;

namespace
{
	// Output <- OutData of an override whose Data is Z of the positions and whose Position is the
	// query's positions moved by Offset on every axis (or left unlinked, one zero position).
	FVoxelNodeEvaluator MakeOverrideGraph(const float Offset, const bool bLinkPosition = true)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
		Builder.AddNode<FVoxelNode_OverrideDownstreamPosition>("Override");
		Builder.AddNode<FVoxelSpatialTestNode_Z>("Z");
		const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();
		FVoxelNode_OverrideDownstreamPosition& Override = EditNode<FVoxelNode_OverrideDownstreamPosition>(Builder, "Override");
		Override.PromotePin(Override.GetPin(FVoxelNode_OverrideDownstreamPosition::DataPinName), FloatBuffer);
		Override.PromotePin(Override.GetPin(FVoxelNode_OverrideDownstreamPosition::OutDataPinName), FloatBuffer);
		FVoxelSerializedGraphBuilder::StorePins(Builder.Node("Override"));
		Builder.Link("Z", "Z", "Override", "Data");
		Builder.Link("Override", "OutData", "Output", "Value");
		if (bLinkPosition)
		{
			Builder.AddNode<FVoxelSpatialTestNode_OffsetPositions>("Moved");
			Builder.Input("Moved", "Offset").DefaultValue = FVoxelPinValue::Make(Offset);
			Builder.Link("Moved", "Position", "Override", "Position");
		}
		TArray<FString> CompileMessages;
		const FVoxelNodeEvaluator Evaluator = MakeEvaluator<FVoxelRuntimeTestNode_Output>(Builder, &CompileMessages);
		EXPECT_TRUE(CompileMessages.IsEmpty()) << (CompileMessages.IsEmpty() ? "" : TCHAR_TO_UTF8(*CompileMessages[0]));
		return Evaluator;
	}
}

TEST(VoxelOverrideDownstreamPositionTest, DataIsComputedAtTheGivenPositions)
{
	const FVoxelNodeEvaluator Evaluator = MakeOverrideGraph(100.f);
	ASSERT_TRUE(Evaluator.IsValid());
	FVoxelMessageRecorder Recorder;
	EXPECT_EQ(VoxelRuntimeTest::ToArray(Evaluate<FVoxelRuntimeTestNode_Output>(Evaluator, {FVector(0, 0, -20), FVector(0, 0, 0), FVector(1, 2, 20)})),
		TArray<float>({80.f, 100.f, 120.f}));
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
}

// The query's own positions are left as they were: the override reads them, the clone its own.
TEST(VoxelOverrideDownstreamPositionTest, APositionOfOtherCountGivesDataOfThatCount)
{
	const FVoxelNodeEvaluator Evaluator = MakeOverrideGraph(0.f, false);
	ASSERT_TRUE(Evaluator.IsValid());
	// One unlinked (zero) position: Data is Z there, one element, whatever the query's count.
	EXPECT_EQ(VoxelRuntimeTest::ToArray(EvaluateRaw<FVoxelRuntimeTestNode_Output>(Evaluator, MakeGrid(7))), TArray<float>({0.f}));
}
