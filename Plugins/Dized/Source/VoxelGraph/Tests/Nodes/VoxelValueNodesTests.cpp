/*
 * Runs one node at a time inside a small graph built in code and checks the value that reaches the
 * graph's output. Sources put constants into a static registry and feed them to the node under
 * test, whose result is linked to the "Output" node. The output's type is fixed when the graph is
 * constructed, pins are promoted inside the setup callback of AddNode, links come next, and
 * Evaluate then compiles and reads once. Compare wraps this sequence for the equality tests, while
 * the other tests spell it out or set default values on pins instead of using sources.
 */
#include "Nodes/VoxelNode_AppendNames.h"
#include "Nodes/VoxelNode_Equal.h"
#include "Nodes/VoxelNode_IsValidObject.h"
#include "Nodes/VoxelNode_MakeValue.h"
#include "Nodes/VoxelValueNodesTestGraph.h"
#include "Graph/VoxelGraph.h"
#include "PinTypes/VoxelRuntimeObject.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>
#include <limits>

using namespace VoxelValueNodesTest;

namespace
{
	// Result of Equal (or NotEqual) of A and B, both of A's type.
	template <typename NodeType>
	FVoxelRuntimePinValue Compare(const FVoxelRuntimePinValue& A, const FVoxelRuntimePinValue& B, FVoxelMessageRecorder* Recorder = nullptr)
	{
		// The output type has to be known before the graph exists, because the FGraph constructor
		// promotes the output pin. A buffer operand gives one bool per element, a uniform a single
		// bool. Only A is asked, so a buffer must not be passed as B against a uniform A.
		const bool bBuffer = A.GetType().IsBuffer();
		FGraph Graph(bBuffer ? FVoxelPinType::Make<bool>().GetBufferType() : FVoxelPinType::Make<bool>());
		Graph.AddSource("A", A);
		Graph.AddSource("B", B);
		Graph.AddNode<NodeType>("Equal", [&](NodeType& Node)
		{
			// Promotion belongs in this callback: AddNode stores the pins as soon as it returns,
			// so a later promotion would not reach the serialized node that the links refer to.
			Node.PromotePin(Node.GetPin("A"), A.GetType());
			Node.PromotePin(Node.GetPin("B"), B.GetType());
		});
		Graph.Link("A", "Value", "Equal", "A");
		Graph.Link("B", "Value", "Equal", "B");
		// The omitted arguments default to the "Value" pin of "Output".
		Graph.Link("Equal", "Result");
		return Graph.Evaluate();
	}
}

TEST(VoxelValueNodesTest, EqualComparesBuffersByBitsAndUniformsAsNumbers)
{
	// NaN and signed zero are where the two kinds of comparison disagree. By bits 0 and -0 differ
	// and a NaN equals the same NaN, which gives {false, true}; as numbers the answers swap, as
	// the first two uniform cases expect.
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const FVoxelRuntimePinValue Left = MakeBuffer<FVoxelFloatBuffer>(TArray<float>{0.f, NaN});
	const FVoxelRuntimePinValue Right = MakeBuffer<FVoxelFloatBuffer>(TArray<float>{-0.f, NaN});
	EXPECT_EQ(Elements<bool>(Compare<FVoxelNode_Equal>(Left, Right)), TArray<bool>({false, true}));
	EXPECT_EQ(Elements<bool>(Compare<FVoxelNode_NotEqual>(Left, Right)), TArray<bool>({true, false}));

	struct FCase
	{
		FVoxelRuntimePinValue A;
		FVoxelRuntimePinValue B;
		bool bEqual;
	};
	// Names are compared with their number: Rock 2 and Rock 3 share the text and still differ. The
	// unequal vectors differ in Z alone, so a comparison that stopped after X and Y would fail
	// here.
	const FCase Cases[] = {
		{FVoxelRuntimePinValue::Make(0.f), FVoxelRuntimePinValue::Make(-0.f), true},
		{FVoxelRuntimePinValue::Make(NaN), FVoxelRuntimePinValue::Make(NaN), false},
		{FVoxelRuntimePinValue::Make(1.5), FVoxelRuntimePinValue::Make(1.5), true},
		{FVoxelRuntimePinValue::Make(int32(3)), FVoxelRuntimePinValue::Make(int32(4)), false},
		{FVoxelRuntimePinValue::Make(FName("Rock", 2)), FVoxelRuntimePinValue::Make(FName("Rock", 2)), true},
		{FVoxelRuntimePinValue::Make(FName("Rock", 2)), FVoxelRuntimePinValue::Make(FName("Rock", 3)), false},
		{FVoxelRuntimePinValue::Make(FVector(1, 2, 3)), FVoxelRuntimePinValue::Make(FVector(1, 2, 3)), true},
		{FVoxelRuntimePinValue::Make(FVector(1, 2, 3)), FVoxelRuntimePinValue::Make(FVector(1, 2, 4)), false},
	};
	for (const FCase& Case : Cases)
	{
		// Both nodes run on the same operands, so NotEqual is held to be the exact negation of
		// Equal, for NaN as well.
		EXPECT_EQ(Element<bool>(Compare<FVoxelNode_Equal>(Case.A, Case.B)), Case.bEqual) << TCHAR_TO_UTF8(*Case.A.GetType().ToString());
		EXPECT_EQ(Element<bool>(Compare<FVoxelNode_NotEqual>(Case.A, Case.B)), !Case.bEqual) << TCHAR_TO_UTF8(*Case.A.GetType().ToString());
	}
}

TEST(VoxelValueNodesTest, EqualBroadcastsOneElementAndRefusesOtherSizes)
{
	// A single element is compared with each element of the other side: 1 against {1, 2, 1} gives
	// true, false, true. Both orders are run because either operand may be the short one.
	const FVoxelRuntimePinValue Three = MakeBuffer<FVoxelInt32Buffer>(TArray<int32>{1, 2, 1});
	const FVoxelRuntimePinValue One = MakeBuffer<FVoxelInt32Buffer>(TArray<int32>{1});
	EXPECT_EQ(Elements<bool>(Compare<FVoxelNode_Equal>(Three, One)), TArray<bool>({true, false, true}));
	EXPECT_EQ(Elements<bool>(Compare<FVoxelNode_Equal>(One, Three)), TArray<bool>({true, false, true}));

	// The recorder is not handed to Compare, so it has to be alive while the graph is evaluated
	// for the message to land in it.
	FVoxelMessageRecorder Recorder;
	const FVoxelRuntimePinValue Two = MakeBuffer<FVoxelInt32Buffer>(TArray<int32>{1, 2});
	// Three elements against two can be neither paired nor broadcast. The result shrinks to one
	// false instead of comparing the two elements that would match.
	EXPECT_EQ(Elements<bool>(Compare<FVoxelNode_Equal>(Three, Two)), TArray<bool>({false}));
	ASSERT_EQ(Recorder.Messages.Num(), 1);
	EXPECT_TRUE(Recorder.Messages[0].EndsWith(TEXT(": Inputs have different buffer sizes")));
}

TEST(VoxelValueNodesTest, AppendNamesJoinsTheTextsWithTheirNumbers)
{
	struct FCase
	{
		TArray<FName> Names;
		FName Expected;
	};
	// An FName stores its number one higher than the suffix it prints, so FName("Bar", 2) reads
	// "Bar_1" and FName("A", 1) reads "A_0". Joining works on the printed texts: "A_0", "B" and
	// "C_11" give "A_0BC_11", whose trailing 11 is then parsed back into the number 12.
	const FCase Cases[] = {
		{{FName("Foo"), FName("Bar", 2)}, FName("FooBar_1")},
		{{FName("Rock"), FName("Top")}, FName("RockTop")},
		{{FName("A", 1), FName("B"), FName("C", 12)}, FName("A_0BC_11")},
	};
	for (const FCase& Case : Cases)
	{
		FGraph Graph(FVoxelPinType::Make<FName>());
		TArray<FName> Pins;
		Graph.AddNode<FVoxelNode_AppendNames>("Append", [&](FVoxelNode_AppendNames& Node)
		{
			// The array pin can only grow here, so a case needs at least as many names as the node
			// has pins to begin with; the assertion on the count below catches a shorter one.
			while (Node.GetNameToVariadicPin().FindChecked("Names")->PinNames.Num() < Case.Names.Num())
			{
				Node.AddPinToArray("Names");
			}
			// Copied after the last pin was added, since the names are needed outside the callback
			// to reach the serialized pins.
			Pins = Node.GetNameToVariadicPin().FindChecked("Names")->PinNames;
		});
		ASSERT_EQ(Pins.Num(), Case.Names.Num());
		for (int32 Index = 0; Index < Pins.Num(); Index++)
		{
			// The inputs stay unlinked, so the node reads these defaults.
			Graph.Input("Append", Pins[Index]).DefaultValue = FVoxelPinValue::Make(Case.Names[Index]);
		}
		Graph.Link("Append", "Name");
		EXPECT_EQ(Element<FName>(Graph.Evaluate()), Case.Expected);
	}
}

TEST(VoxelValueNodesTest, MakeValueGivesItsConstant)
{
	FGraph Graph(FVoxelPinType::Make<float>());
	Graph.AddNode<FVoxelNode_MakeValue>("Value", [](FVoxelNode_MakeValue& Node)
	{
		Node.PromotePin(Node.GetPin("Value"), FVoxelPinType::Make<float>());
		Node.Value = FVoxelPinValue::Make(2.5f);
	});
	Graph.Link("Value", "Value");
	EXPECT_EQ(Element<float>(Graph.Evaluate()), 2.5f);

	// Loading follows the pin's type: a Wildcard pin holds nothing, a typed one a value of its type.
	FVoxelNode_MakeValue Node;
	// This node stands alone, and its pin is still a wildcard because nothing has promoted it. The
	// order matters: the first call drops the float, so the second one starts from no value and
	// has to create the int32 itself.
	Node.Value = FVoxelPinValue::Make(2.5f);
	Node.FixupValue();
	EXPECT_FALSE(Node.Value.IsValid());
	Node.PromotePin(Node.GetPin("Value"), FVoxelPinType::Make<int32>());
	Node.FixupValue();
	EXPECT_EQ(Node.Value.GetType(), FVoxelPinType::Make<int32>());
}

TEST(VoxelValueNodesTest, IsValidObjectTellsSetReferences)
{
	UObject* Object = NewObject<UVoxelGraph>(GetTransientPackage());
	FVoxelRuntimeObject Set;
	Set.Object = FVoxelObjectPtr(Object);
	const FVoxelRuntimeObject Unset;

	// Uniform: a set reference, none, and a structure that is no object type.
	struct FCase
	{
		FVoxelRuntimePinValue Value;
		bool bExpected;
	};
	const FCase Cases[] = {
		{FVoxelRuntimePinValue::Make(Set), true},
		{FVoxelRuntimePinValue::Make(Unset), false},
		{FVoxelRuntimePinValue::Make(FVector(1, 2, 3)), false},
	};
	for (const FCase& Case : Cases)
	{
		FGraph Graph(FVoxelPinType::Make<bool>());
		Graph.AddSource("Object", Case.Value);
		Graph.AddNode<FVoxelNode_IsValidObject>("Valid", [&](FVoxelNode_IsValidObject& Node)
		{
			// The pin takes the type of the case, so the vector case really reaches the node as a
			// vector and must answer false rather than fail to compile.
			Node.PromotePin(Node.GetPin("Object"), Case.Value.GetType());
		});
		Graph.Link("Object", "Value", "Valid", "Object");
		Graph.Link("Valid", "Result");
		EXPECT_EQ(Element<bool>(Graph.Evaluate()), Case.bExpected) << TCHAR_TO_UTF8(*Case.Value.GetType().ToString());
	}

	// Per element.
	const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeEmpty(FVoxelPinType::Make<FVoxelRuntimeObject>());
	// Room for the elements has to exist before SetGeneric writes to them by index.
	Buffer->Allocate(3);
	Buffer->SetGeneric(0, FVoxelRuntimePinValue::Make(Unset));
	Buffer->SetGeneric(1, FVoxelRuntimePinValue::Make(Set));
	Buffer->SetGeneric(2, FVoxelRuntimePinValue::Make(Unset));
	// The contents move into the pin value, so Buffer is not read after this.
	const FVoxelRuntimePinValue Objects = FVoxelRuntimePinValue::Make(MoveTemp(*Buffer));
	FGraph Graph(FVoxelPinType::Make<bool>().GetBufferType());
	Graph.AddSource("Objects", Objects);
	Graph.AddNode<FVoxelNode_IsValidObject>("Valid", [&](FVoxelNode_IsValidObject& Node)
	{
		Node.PromotePin(Node.GetPin("Object"), Objects.GetType());
	});
	Graph.Link("Objects", "Value", "Valid", "Object");
	Graph.Link("Valid", "Result");
	// The set reference sits in the middle, so a node that answered for the whole buffer from its
	// first element would be caught.
	EXPECT_EQ(Elements<bool>(Graph.Evaluate()), TArray<bool>({false, true, false}));
}
