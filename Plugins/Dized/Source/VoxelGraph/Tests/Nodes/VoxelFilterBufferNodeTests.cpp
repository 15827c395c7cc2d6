/*
 * Runs the buffer filter node, and the template node that filters several buffers by one
 * condition, inside small graphs and checks which elements are kept. Filter wires one value and
 * one condition into a node and evaluates its output, while MakeCondition builds the condition
 * from raw bytes. The template test first checks the generated pins and then evaluates each
 * filtered output in its own graph.
 */
#include "Nodes/VoxelFilterBufferNodes.h"
#include "Nodes/VoxelValueNodesTestGraph.h"

#include <gtest/gtest.h>

using namespace VoxelValueNodesTest;

namespace
{
	const FVoxelPinType FloatBufferType = FVoxelPinType::Make<float>().GetBufferType();

	// Copies the bytes in unchanged instead of converting them to bool, so a test can pass a
	// condition such as 2, which is neither 0 nor 1.
	FVoxelRuntimePinValue MakeCondition(const TArray<uint8>& Bytes)
	{
		FVoxelBoolBuffer Buffer;
		Buffer.Allocate(Bytes.Num());
		FMemory::Memcpy(Buffer.GetRawData(), Bytes.GetData(), Bytes.Num());
		return FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
	}

	FVoxelRuntimePinValue Filter(const FVoxelRuntimePinValue& Value, const TArray<uint8>& Condition)
	{
		// The graph is given the type of the output it will return.
		FGraph Graph(FloatBufferType);
		Graph.AddSource("Value", Value);
		Graph.AddSource("Condition", MakeCondition(Condition));
		Graph.AddNode<FVoxelNode_FilterBuffer>("Filter", [](FVoxelNode_FilterBuffer& Node)
		{
			// Input and output are promoted one by one to the same buffer type; the condition pin
			// needs no promotion.
			Node.PromotePin(Node.GetPin("Value"), FloatBufferType);
			Node.PromotePin(Node.GetPin("OutValue"), FloatBufferType);
		});
		Graph.Link("Value", "Value", "Filter", "Value");
		Graph.Link("Condition", "Value", "Filter", "Condition");
		Graph.Link("Filter", "OutValue");
		return Graph.Evaluate();
	}
}

TEST(VoxelFilterBufferNodeTest, KeepsTheElementsWhoseConditionIsExactlyOne)
{
	struct FCase
	{
		TArray<float> Value;
		TArray<uint8> Condition;
		TArray<float> Expected;
	};
	// In the first row the byte 2 is non-zero but not 1, so the third element is dropped. In the
	// last row a single 0 stands for all three elements and nothing is kept.
	const FCase Cases[] = {
		{{1.f, 2.f, 3.f}, {1, 0, 2}, {1.f}},
		{{1.f, 2.f, 3.f}, {1, 0, 1}, {1.f, 3.f}},
		{{1.f, 2.f, 3.f}, {0, 0, 0}, {}},
		// A constant value gives one copy per kept element.
		{{7.f}, {1, 1, 0, 1}, {7.f, 7.f, 7.f}},
		{{1.f, 2.f, 3.f}, {0}, {}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Elements<float>(Filter(MakeBuffer<FVoxelFloatBuffer>(Case.Value), Case.Condition)), Case.Expected);
	}

	// A constant true condition hands the value on, whatever its count.
	const FVoxelRuntimePinValue Value = MakeBuffer<FVoxelFloatBuffer>(TArray<float>{1.f, 2.f, 3.f, 4.f, 5.f});
	EXPECT_EQ(Filter(Value, {1}).GetBuffer(), Value.GetBuffer());
}

TEST(VoxelFilterBufferNodeTest, DifferentCountsAreReported)
{
	// The recorder has to exist before the graph runs to catch its message. Three values against
	// two conditions give a single 0, not an empty buffer.
	FVoxelMessageRecorder Recorder;
	EXPECT_EQ(Elements<float>(Filter(MakeBuffer<FVoxelFloatBuffer>(TArray<float>{1.f, 2.f, 3.f}), {1, 0})), TArray<float>({0.f}));
	ASSERT_EQ(Recorder.Messages.Num(), 1);
	EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": Inputs have different buffer sizes")));
}

TEST(VoxelFilterBufferNodeTest, TheTemplateFiltersEveryBufferByTheOneCondition)
{
	FVoxelTemplateNode_FilterBuffer Template;
	Template.NumBufferPins = 2;
	// FixupBuffers generates the pins from NumBufferPins, so it has to run after each change of
	// the count and before a generated pin is looked up.
	Template.FixupBuffers();
	TArray<FName> Inputs;
	for (const auto& It : Template.GetNameToPin())
	{
		if (It.Value->bIsInput)
		{
			Inputs.Add(It.Key);
		}
	}
	// The order matters too: the condition comes after the generated values.
	EXPECT_EQ(Inputs, TArray<FName>({FName("Value_1"), FName("Value_2"), FName("Condition")}));

	// Saved counts are bounded.
	Template.NumBufferPins = 100000;
	Template.FixupBuffers();
	EXPECT_EQ(Template.ValuePins.Num(), GVoxelMaxGeneratedPins);

	// A graph returns one output, so each pair is evaluated in a graph of its own: 0 reads the
	// floats, 1 the integers. The condition {0, 1, 1} drops the first element of both buffers.
	for (const int32 Pair : {0, 1})
	{
		FGraph Graph(Pair == 0 ? FloatBufferType : FVoxelPinType::Make<int32>().GetBufferType());
		Graph.AddSource("A", MakeBuffer<FVoxelFloatBuffer>(TArray<float>{1.f, 2.f, 3.f}));
		Graph.AddSource("B", MakeBuffer<FVoxelInt32Buffer>(TArray<int32>{4, 5, 6}));
		Graph.AddSource("Condition", MakeCondition({0, 1, 1}));
		Graph.AddNode<FVoxelTemplateNode_FilterBuffer>("Filter", [](FVoxelTemplateNode_FilterBuffer& Node)
		{
			Node.NumBufferPins = 2;
			Node.FixupBuffers();
			Node.PromotePin(Node.GetPin("Value_1"), FloatBufferType);
			Node.PromotePin(Node.GetPin("FilteredValue_1"), FloatBufferType);
			Node.PromotePin(Node.GetPin("Value_2"), FVoxelPinType::Make<int32>().GetBufferType());
			Node.PromotePin(Node.GetPin("FilteredValue_2"), FVoxelPinType::Make<int32>().GetBufferType());
		});
		Graph.Link("A", "Value", "Filter", "Value_1");
		Graph.Link("B", "Value", "Filter", "Value_2");
		Graph.Link("Condition", "Value", "Filter", "Condition");
		Graph.Link("Filter", Pair == 0 ? "FilteredValue_1" : "FilteredValue_2");
		const FVoxelRuntimePinValue Value = Graph.Evaluate();
		if (Pair == 0)
		{
			EXPECT_EQ(Elements<float>(Value), TArray<float>({2.f, 3.f}));
		}
		else
		{
			EXPECT_EQ(Elements<int32>(Value), TArray<int32>({5, 6}));
		}
	}
}
