/*
 * Runs the array nodes (length, get item, make, add, append) inside small graphs and compares
 * their results with expected float lists. Each test promotes the node's pins to concrete float
 * types inside the AddNode callback, links source values or sets pin defaults, links the result to
 * the graph output and evaluates. Get item is also checked for the message it reports on an index
 * out of range.
 */
#include "Nodes/VoxelArrayNodes.h"
#include "Nodes/VoxelValueNodesTestGraph.h"

#include <gtest/gtest.h>

using namespace VoxelValueNodesTest;

namespace
{
	const FVoxelPinType FloatType = FVoxelPinType::Make<float>();
	const FVoxelPinType FloatArrayType = FloatType.GetBufferArrayType();

	FVoxelRuntimePinValue MakeFloatArray(const TArray<float>& Values)
	{
		return AsArray(MakeBuffer<FVoxelFloatBuffer>(Values));
	}

	// The names of the element pins of Node's variadic pin Name.
	TArray<FName> GetElementPins(FVoxelNode& Node, const FName Name)
	{
		// Returns a copy of the names, so callers may add, remove or promote pins while they hold
		// it.
		return Node.GetNameToVariadicPin().FindChecked(Name)->PinNames;
	}

	// Node's variadic Item pin holding float elements with the given defaults.
	void SetItems(FVoxelNode& Node, const int32 NumItems)
	{
		// Element pin names are fetched again on each pass because adding and removing changes the
		// list. Pins go from the end, so the earlier ones keep their order. The items' values are
		// not set here; the tests set them as pin defaults by the names they collect.
		while (GetElementPins(Node, "Item").Num() < NumItems)
		{
			Node.AddPinToArray("Item");
		}
		while (GetElementPins(Node, "Item").Num() > NumItems)
		{
			Node.RemovePin(GetElementPins(Node, "Item").Last());
		}
		for (const FName Pin : GetElementPins(Node, "Item"))
		{
			Node.PromotePin(Node.GetPin(Pin), FloatType);
		}
		Node.PromotePin(Node.GetPin("Result"), FloatArrayType);
	}
}

TEST(VoxelArrayNodesTest, LengthCountsTheItems)
{
	for (const TArray<float>& Items : {TArray<float>{}, TArray<float>{7.f}, TArray<float>{1.f, 2.f, 3.f}})
	{
		FGraph Graph(FVoxelPinType::Make<int32>());
		Graph.AddSource("Values", MakeFloatArray(Items));
		Graph.AddNode<FVoxelNode_ArrayLength>("Length", [](FVoxelNode_ArrayLength& Node)
		{
			Node.PromotePin(Node.GetPin("Values"), FloatArrayType);
		});
		Graph.Link("Values", "Value", "Length", "Values");
		Graph.Link("Length", "Result");
		EXPECT_EQ(Element<int32>(Graph.Evaluate()), Items.Num());
	}
}

TEST(VoxelArrayNodesTest, GetItemChecksEveryIndex)
{
	// A set UniformIndex gives the index as a pin default and expects a single float; otherwise
	// Indices is linked as a buffer and the result is a buffer. A null Message means that nothing
	// may be reported.
	struct FCase
	{
		TArray<float> Values;
		TOptional<int32> UniformIndex;
		TArray<int32> Indices;
		TArray<float> Expected;
		const TCHAR* Message;
	};
	const FCase Cases[] = {
		{{10.f, 20.f, 30.f}, {}, {0, 2, 0}, {10.f, 30.f, 10.f}, nullptr},
		{{10.f, 20.f, 30.f}, {}, {0, 5}, {0.f}, TEXT(": Invalid Index 5. Values.Num=3")},
		{{10.f, 20.f, 30.f}, {}, {-1, 0}, {0.f}, TEXT(": Invalid Index -1. Values.Num=3")},
		{{10.f, 20.f, 30.f}, 1, {}, {20.f}, nullptr},
		{{10.f, 20.f, 30.f}, 3, {}, {0.f}, TEXT(": Invalid Index 3. Values.Num=3")},
		{{10.f, 20.f, 30.f}, -1, {}, {0.f}, TEXT(": Invalid Index -1. Values.Num=3")},
		{{}, 0, {}, {0.f}, TEXT(": Invalid Index 0. Values.Num=0")},
	};
	// One bad index discards the whole result: indices 0 and 5 into three values give a single 0,
	// not 10 and 0, and the message names 5.
	for (const FCase& Case : Cases)
	{
		const bool bUniform = Case.UniformIndex.IsSet();
		FGraph Graph(bUniform ? FloatType : FloatType.GetBufferType());
		Graph.AddSource("Values", MakeFloatArray(Case.Values));
		Graph.AddNode<FVoxelNode_ArrayGetItem>("Get", [&](FVoxelNode_ArrayGetItem& Node)
		{
			Node.PromotePin(Node.GetPin("Values"), FloatArrayType);
			// The result pin and the graph's output type must agree: a float for a uniform index,
			// a float buffer otherwise.
			Node.PromotePin(Node.GetPin("Result"), bUniform ? FloatType : FloatType.GetBufferType());
		});
		Graph.Link("Values", "Value", "Get", "Values");
		if (bUniform)
		{
			Graph.Input("Get", "Index").DefaultValue = FVoxelPinValue::Make(*Case.UniformIndex);
		}
		else
		{
			Graph.AddSource("Indices", MakeBuffer<FVoxelInt32Buffer>(Case.Indices));
			Graph.Link("Indices", "Value", "Get", "Index");
		}
		Graph.Link("Get", "Result");

		FVoxelMessageRecorder Recorder;
		const FVoxelRuntimePinValue Value = Graph.Evaluate();
		EXPECT_EQ(Value.GetType().IsBuffer(), !bUniform);
		if (bUniform)
		{
			EXPECT_EQ(TArray<float>{Element<float>(Value)}, Case.Expected);
		}
		else
		{
			EXPECT_EQ(Elements<float>(Value), Case.Expected);
		}
		ASSERT_EQ(Recorder.Messages.Num(), Case.Message ? 1 : 0);
		if (Case.Message)
		{
			EXPECT_TRUE(Recorder.Messages[0].EndsWith(Case.Message)) << TCHAR_TO_UTF8(*Recorder.Messages[0]);
		}
	}
}

// A variadic pin never has fewer element pins than it starts with (one item): the no-item
// forms cannot be reached from a saved graph.
TEST(VoxelArrayNodesTest, MakeArrayKeepsThePinOrder)
{
	for (const int32 NumItems : {3, 1})
	{
		FGraph Graph(FloatArrayType);
		TArray<FName> Items;
		Graph.AddNode<FVoxelNode_MakeArray>("Make", [&](FVoxelNode_MakeArray& Node)
		{
			SetItems(Node, NumItems);
			// The element pins get their names from the node, so they are collected here for
			// setting their defaults below.
			Items = GetElementPins(Node, "Item");
		});
		for (int32 Index = 0; Index < Items.Num(); Index++)
		{
			// Defaults 1, 2, 3 in pin order make a swapped item visible.
			Graph.Input("Make", Items[Index]).DefaultValue = FVoxelPinValue::Make(float(Index + 1));
		}
		Graph.Link("Make", "Result");
		const FVoxelRuntimePinValue Value = Graph.Evaluate();
		EXPECT_TRUE(Value.GetType().IsBufferArray());
		EXPECT_EQ(Elements<float>(Value), NumItems == 3 ? TArray<float>({1.f, 2.f, 3.f}) : TArray<float>({1.f}));
	}
}

TEST(VoxelArrayNodesTest, AddToArrayAppendsItemsAfterTheArray)
{
	// Both passes share this value: the second expects 1, 2, 3, 10, so it would fail if the first
	// had appended its 10 and 20 to the source itself.
	const FVoxelRuntimePinValue Array = MakeFloatArray({1.f, 2.f, 3.f});
	for (const int32 NumItems : {2, 1})
	{
		FGraph Graph(FloatArrayType);
		Graph.AddSource("Array", Array);
		TArray<FName> Items;
		Graph.AddNode<FVoxelNode_AddToArray>("Add", [&](FVoxelNode_AddToArray& Node)
		{
			Node.PromotePin(Node.GetPin("Array"), FloatArrayType);
			SetItems(Node, NumItems);
			Items = GetElementPins(Node, "Item");
		});
		for (int32 Index = 0; Index < Items.Num(); Index++)
		{
			Graph.Input("Add", Items[Index]).DefaultValue = FVoxelPinValue::Make(float(10 * (Index + 1)));
		}
		Graph.Link("Array", "Value", "Add", "Array");
		Graph.Link("Add", "Result");
		const FVoxelRuntimePinValue Value = Graph.Evaluate();
		EXPECT_EQ(Elements<float>(Value), NumItems == 2 ? TArray<float>({1.f, 2.f, 3.f, 10.f, 20.f}) : TArray<float>({1.f, 2.f, 3.f, 10.f}));
	}
}

TEST(VoxelArrayNodesTest, AppendJoinsBothArrays)
{
	struct FCase
	{
		TArray<float> A;
		TArray<float> B;
	};
	// The pairs cover unequal lengths, two empty arrays and an empty A; B's items must follow A's.
	const FCase Cases[] = {{{1.f, 2.f}, {3.f}}, {{1.f}, {2.f, 3.f, 4.f}}, {{}, {}}, {{}, {5.f}}};
	for (const FCase& Case : Cases)
	{
		FGraph Graph(FloatArrayType);
		Graph.AddSource("A", MakeFloatArray(Case.A));
		Graph.AddSource("B", MakeFloatArray(Case.B));
		Graph.AddNode<FVoxelNode_AppendArray>("Append", [](FVoxelNode_AppendArray& Node)
		{
			Node.PromotePin(Node.GetPin("A"), FloatArrayType);
			Node.PromotePin(Node.GetPin("B"), FloatArrayType);
			Node.PromotePin(Node.GetPin("Result"), FloatArrayType);
		});
		Graph.Link("A", "Value", "Append", "A");
		Graph.Link("B", "Value", "Append", "B");
		Graph.Link("Append", "Result");
		TArray<float> Expected = Case.A;
		Expected.Append(Case.B);
		EXPECT_EQ(Elements<float>(Graph.Evaluate()), Expected);
	}
}
