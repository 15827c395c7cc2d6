/*
 * Runs the debug nodes in one-node graphs and checks that they leave the value passing through
 * them alone. PassThrough does this for nodes that have just an In and an Out pin, while the error
 * node gets a graph of its own because its message is checked too.
 */
#include "Nodes/VoxelNode_RaiseError.h"
#include "Nodes/VoxelNode_RangeDebug.h"
#include "Nodes/VoxelNode_ValueDebug.h"
#include "Nodes/VoxelValueNodesTestGraph.h"

#include <gtest/gtest.h>

using namespace VoxelValueNodesTest;

namespace
{
	const FVoxelPinType FloatBufferType = FVoxelPinType::Make<float>().GetBufferType();

	template <typename NodeType>
	FVoxelRuntimePinValue PassThrough(const FVoxelRuntimePinValue& Value)
	{
		FGraph Graph(Value.GetType());
		Graph.AddSource("Value", Value);
		Graph.AddNode<NodeType>("Debug", [&](NodeType& Node)
		{
			// Both pins take the type of the incoming value, so the same helper serves buffers and
			// single values.
			Node.PromotePin(Node.GetPin("In"), Value.GetType());
			Node.PromotePin(Node.GetPin("Out"), Value.GetType());
		});
		Graph.Link("Value", "Value", "Debug", "In");
		Graph.Link("Debug", "Out");
		return Graph.Evaluate();
	}
}

TEST(VoxelDebugNodesTest, DebugNodesHandOnTheVeryBuffer)
{
	const FVoxelRuntimePinValue Buffer = MakeBuffer<FVoxelFloatBuffer>(TArray<float>{1.f, 2.f, 3.f});
	// Pointers are compared, not contents: a copy holding the same 1, 2, 3 would fail. Buffer
	// stays alive meanwhile, so its address cannot be reused.
	EXPECT_EQ(PassThrough<FVoxelNode_RangeDebug>(Buffer).GetBuffer(), Buffer.GetBuffer());
	EXPECT_EQ(PassThrough<FVoxelNode_ValueDebug>(Buffer).GetBuffer(), Buffer.GetBuffer());
	// A single value is compared by content instead.
	EXPECT_EQ(Element<int32>(PassThrough<FVoxelNode_ValueDebug>(FVoxelRuntimePinValue::Make(int32(9)))), 9);
}

TEST(VoxelDebugNodesTest, RaiseErrorReportsOncePerQueryAndPassesItsInputOn)
{
	FGraph Graph(FVoxelPinType::Make<float>());
	Graph.AddNode<FVoxelNode_RaiseError>("Raise", [](FVoxelNode_RaiseError& Node)
	{
		Node.PromotePin(Node.GetPin("In"), FVoxelPinType::Make<float>());
		Node.PromotePin(Node.GetPin("Out"), FVoxelPinType::Make<float>());
	});
	Graph.Input("Raise", "In").DefaultValue = FVoxelPinValue::Make(3.5f);
	Graph.Input("Raise", "Error").DefaultValue = FVoxelPinValue::Make(FName("Broken"));
	Graph.Link("Raise", "Out");
	// Created before the evaluation so that the node's message lands in it.
	FVoxelMessageRecorder Recorder;
	EXPECT_EQ(Element<float>(Graph.Evaluate()), 3.5f);
	// One evaluation must give exactly one message; ASSERT also guards the index below.
	ASSERT_EQ(Recorder.Messages.Num(), 1);
	EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": Broken"))) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
}
