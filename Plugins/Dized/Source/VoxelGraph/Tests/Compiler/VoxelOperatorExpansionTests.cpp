/*
 * Checks what the template pass puts in place of operator nodes and the random vector node: which
 * compute and conversion nodes appear, how many, and how they are wired. FExpansion builds a small
 * graph with one source per input, the template, and a consumer; Expand runs the pass, and the
 * tests query the result with Find and Trace. Each FExpansion is meant for a single Expand,
 * because Sources grows with each call while the links are made from its first entries. Type
 * combinations that cannot be expanded show up as one recorded error.
 */
#include "Buffers/VoxelDoubleTypes.h"
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "FunctionLibraries/VoxelRandomNodesFunctionLibrary.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Nodes/VoxelOperatorNodes.h"
#include "Nodes/VoxelRandomNodes.h"
#include "PinTypes/VoxelSeed.h"

#include <gtest/gtest.h>

namespace
{
const FVoxelPinType Float = FVoxelPinType::Make<float>();
const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();
const FVoxelPinType Double = FVoxelPinType::Make<double>();
const FVoxelPinType Int32 = FVoxelPinType::Make<int32>();
const FVoxelPinType Int64 = FVoxelPinType::Make<int64>();
const FVoxelPinType Bool = FVoxelPinType::Make<bool>();

// Name is a pin name of the template under test, such as Input_0 for Add, A for Subtract or Value
// for Abs.
struct FInput
{
	FName Name;
	FVoxelPinType Type;
};

// One template compile node fed by one source per input, its output feeding a consumer; the
// template pass then runs over the graph.
struct FExpansion
{
	// Must stay above Graph, whose initializer uses it and which is built without a terminal
	// graph.
	FVoxelSerializedGraph SerializedGraph;
	FVoxelCompileGraph Graph{nullptr, SerializedGraph};
	// Output pins of the sources, in input order. The pass leaves sources and consumer in place,
	// so the tests compare against these pointers afterwards.
	TArray<FVoxelCompilePin*> Sources;
	FVoxelCompileNode* Consumer = nullptr;
	FVoxelMessageRecorder Recorder;

	// T is the template node to expand. The pins get their types from the arguments and not from
	// T, so a test can ask for combinations that have no expansion. Failure is seen in Recorder,
	// not through a return value.
	template <typename T>
	void Expand(const TArray<FInput>& Inputs, const FVoxelPinType& ResultType, const FName OutputName = "Result")
	{
		for (int32 Index = 0; Index < Inputs.Num(); Index++)
		{
			FVoxelGraphNodeRef Ref;
			// FName stores its number one higher than it prints, with 0 meaning none, so index 0
			// gives Source_0 and each source has its own id.
			Ref.NodeId = FName("Source", Index + 1);
			// A pass-through node without inputs, which is where Trace stops.
			Sources.Add(&Graph.NewNode(EVoxelCompileNodeType::Passthrough, Ref).NewOutputPin("Value", Inputs[Index].Type));
		}
		FVoxelGraphNodeRef TemplateRef;
		TemplateRef.NodeId = "Template";
		TemplateRef.EdGraphNodeTitle = "Template";
		FVoxelCompileNode& Template = Graph.NewNode(EVoxelCompileNodeType::Struct, TemplateRef);
		for (int32 Index = 0; Index < Inputs.Num(); Index++)
		{
			Sources[Index]->MakeLinkTo(Template.NewInputPin(Inputs[Index].Name, Inputs[Index].Type));
		}
		FVoxelCompilePin& Output = Template.NewOutputPin(OutputName, ResultType);
		Template.SetVoxelNode(MakeShared<T>());

		FVoxelGraphNodeRef ConsumerRef;
		ConsumerRef.NodeId = "Consumer";
		Consumer = &Graph.NewNode(EVoxelCompileNodeType::Passthrough, ConsumerRef);
		Output.MakeLinkTo(Consumer->NewInputPin("Value", ResultType));

		Graph.ReplaceTemplates();
	}

	// Function nodes go by their library function and other struct nodes by struct name. A
	// pass-through node goes by its first pin, so it needs at least one; that is how
	// ZeroScalarInput is recognised.
	static FString Describe(const FVoxelCompileNode& Node)
	{
		if (const FVoxelNode_UFunction* Function = Node.GetVoxelNodeAs<FVoxelNode_UFunction>())
		{
			return Function->GetFunction()->GetName();
		}
		return Node.Type == EVoxelCompileNodeType::Passthrough ? Node.Pins[0]->Name.ToString() : Node.VoxelNode->GetStruct()->GetName();
	}

	// The nodes described as Name, in the order the expansion made them.
	TArray<const FVoxelCompileNode*> Find(const FString& Name) const
	{
		TArray<const FVoxelCompileNode*> Result;
		for (const FVoxelCompileNode* Node : Graph.GetNodes())
		{
			if (Describe(*Node) == Name)
			{
				Result.Add(Node);
			}
		}
		// The order of GetNodes is not relied on; the instance number in the node reference
		// decides. Sort dereferences pointer elements, hence the reference parameters.
		Result.Sort([](const FVoxelCompileNode& A, const FVoxelCompileNode& B) { return A.NodeRef.TemplateInstance < B.NodeRef.TemplateInstance; });
		return Result;
	}

	// The pin feeding Input, past the pass-through nodes that isolated the template.
	static const FVoxelCompilePin* Trace(const FVoxelCompilePin& Input)
	{
		// Null when the input is unlinked or has several sources.
		const FVoxelCompilePin* Pin = Input.LinkedTo.Num() == 1 ? Input.LinkedTo[0] : nullptr;
		// Stops at a pass-through node whose single input is unlinked and returns that node's own
		// output, so a default value such as the zero scalar can still be found.
		while (Pin && Pin->GetNode().Type == EVoxelCompileNodeType::Passthrough && Pin->GetNode().InputPins.Num() == 1 && Pin->GetNode().InputPins[0]->LinkedTo.Num() == 1)
		{
			Pin = Pin->GetNode().InputPins[0]->LinkedTo[0];
		}
		return Pin;
	}

	// Compares the whole list, so a second message or a different one makes this false.
	bool Failed() const
	{
		return Recorder.Messages == TArray<FString>({TEXT("Template: internal error when expanding template node")});
	}
};

TEST(VoxelOperatorExpansionTest, ThreeOperandsFoldFromTheEnd)
{
	FExpansion Test;
	Test.Expand<FVoxelTemplateNode_Add>({{"Input_0", Float}, {"Input_1", Float}, {"Input_2", Float}}, Float);
	EXPECT_TRUE(Test.Recorder.Messages.IsEmpty());
	const TArray<const FVoxelCompileNode*> Adds = Test.Find(TEXT("VoxelComputeNode_Add_Float"));
	// Three operands take two additions, built as I0 + (I1 + I2).
	ASSERT_EQ(Adds.Num(), 2);
	// The first adds I1 and I2, the second I0 and that sum.
	EXPECT_EQ(FExpansion::Trace(Adds[0]->GetPin("A")), Test.Sources[1]);
	EXPECT_EQ(FExpansion::Trace(Adds[0]->GetPin("B")), Test.Sources[2]);
	EXPECT_EQ(FExpansion::Trace(Adds[1]->GetPin("A")), Test.Sources[0]);
	EXPECT_EQ(FExpansion::Trace(Adds[1]->GetPin("B")), &Adds[0]->GetPin("ReturnValue"));
	EXPECT_EQ(FExpansion::Trace(Test.Consumer->GetPin("Value")), &Adds[1]->GetPin("ReturnValue"));
}

TEST(VoxelOperatorExpansionTest, ANarrowerOperandGetsZeroComponents)
{
	FExpansion Test;
	const FVoxelPinType Vector = FVoxelPinType::Make<FVector>();
	Test.Expand<FVoxelTemplateNode_Add>({{"Input_0", FVoxelPinType::Make<FVector2D>()}, {"Input_1", Vector}}, Vector);
	EXPECT_TRUE(Test.Recorder.Messages.IsEmpty());
	const TArray<const FVoxelCompileNode*> Adds = Test.Find(TEXT("VoxelComputeNode_Add_Float"));
	// One float addition per component of the result, in the order X, Y, Z.
	ASSERT_EQ(Adds.Num(), 3);
	// A is broken and made again with a zero Z, which Z adds to the vector's Z.
	const FVoxelCompilePin* ZOfA = FExpansion::Trace(Adds[2]->GetPin("A"));
	// This pin is an output of the node that breaks A into components; that node's first input
	// leads back to the node that made the three-component A.
	ASSERT_TRUE(ZOfA);
	const FVoxelCompilePin* Resized = FExpansion::Trace(*ZOfA->GetNode().InputPins[0]);
	ASSERT_TRUE(Resized);
	ASSERT_EQ(Resized->GetNode().InputPins.Num(), 3);
	const FVoxelCompilePin* Zero = FExpansion::Trace(*Resized->GetNode().InputPins[2]);
	ASSERT_TRUE(Zero);
	EXPECT_EQ(FExpansion::Describe(Zero->GetNode()), TEXT("ZeroScalarInput"));
	// X goes back one step further: from the make node to the node that breaks the original 2D
	// operand, and from there to the source.
	EXPECT_EQ(FExpansion::Trace(*FExpansion::Trace(*Resized->GetNode().InputPins[0])->GetNode().InputPins[0]), Test.Sources[0]);
	const FVoxelCompilePin* Result = FExpansion::Trace(Test.Consumer->GetPin("Value"));
	ASSERT_TRUE(Result);
	// The three sums are joined into a vector again before they reach the consumer.
	EXPECT_EQ(Result->Type, Vector);
}

// The result type alone picks the compute node, even against a wider operand, and operands of
// another type are converted to it first.
TEST(VoxelOperatorExpansionTest, TheResultsFamilyConvertsTheOperands)
{
	const struct
	{
		const TCHAR* Name;
		// Wrapped in a function because the template node type is a template argument and cannot
		// be stored in the table.
		TFunction<void(FExpansion&)> Expand;
		const TCHAR* ComputeNode;
		// One per component: 3 for an IntVector, 2 for an IntPoint, 1 for a scalar.
		int32 NumComputeNodes;
		// Null when the operands already have the right type and no conversion may appear.
		const TCHAR* Conversion;
	} Cases[] = {
		// A float result narrows a double operand.
		{TEXT("Min Float, Double -> Float"), [](FExpansion& Test) { Test.Expand<FVoxelTemplateNode_Min>({{"Input_0", Float}, {"Input_1", Double}}, Float); }, TEXT("VoxelComputeNode_Min_Float"), 1, TEXT("DoubleToFloat")},
		{TEXT("Multiply Int32, Int64 -> Int64"), [](FExpansion& Test) { Test.Expand<FVoxelTemplateNode_Multiply>({{"Input_0", Int32}, {"Input_1", Int64}}, Int64); }, TEXT("VoxelComputeNode_Multiply_Int64"), 1, TEXT("Int32ToInt64")},
		{TEXT("Subtract Int32, Double -> Double"), [](FExpansion& Test) { Test.Expand<FVoxelTemplateNode_Subtract>({{"A", Int32}, {"B", Double}}, Double); }, TEXT("VoxelComputeNode_Subtract_Double"), 1, TEXT("Int32ToDouble")},
		{TEXT("Multiply IntVector -> IntVector"), [](FExpansion& Test) { const FVoxelPinType Type = FVoxelPinType::Make<FIntVector>(); Test.Expand<FVoxelTemplateNode_Multiply>({{"Input_0", Type}, {"Input_1", Type}}, Type); }, TEXT("VoxelComputeNode_Multiply_Int32"), 3, nullptr},
		{TEXT("Abs Int32 -> Float"), [](FExpansion& Test) { Test.Expand<FVoxelTemplateNode_Abs>({{"Value", Int32}}, Float); }, TEXT("VoxelComputeNode_Abs_Float"), 1, TEXT("Int32ToFloat")},
		{TEXT("Sign IntPoint -> IntPoint"), [](FExpansion& Test) { const FVoxelPinType Type = FVoxelPinType::Make<FIntPoint>(); Test.Expand<FVoxelTemplateNode_Sign>({{"Value", Type}}, Type); }, TEXT("VoxelComputeNode_Sign_Int32"), 2, nullptr},
		{TEXT("OneMinus Double -> Double"), [](FExpansion& Test) { Test.Expand<FVoxelTemplateNode_OneMinus>({{"Value", Double}}, Double); }, TEXT("VoxelComputeNode_OneMinus_Double"), 1, nullptr},
	};
	for (const auto& Case : Cases)
	{
		// A new graph and recorder for each case, so neither nodes nor messages carry over.
		FExpansion Test;
		Case.Expand(Test);
		EXPECT_TRUE(Test.Recorder.Messages.IsEmpty()) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Test.Find(Case.ComputeNode).Num(), Case.NumComputeNodes) << TCHAR_TO_UTF8(Case.Name);
		int32 NumConversions = 0;
		for (const FVoxelCompileNode* Node : Test.Graph.GetNodes())
		{
			// Counts conversions of any kind, so an extra one is noticed too. The match is
			// case-sensitive because names containing Vector would otherwise match on their
			// lowercase letters.
			NumConversions += FExpansion::Describe(*Node).Contains(TEXT("To"), ESearchCase::CaseSensitive);
		}
		// Collected just for the failure text below.
		TArray<FString> Names;
		for (const FVoxelCompileNode* Node : Test.Graph.GetNodes())
		{
			Names.Add(FExpansion::Describe(*Node));
		}
		EXPECT_EQ(NumConversions, Case.Conversion ? 1 : 0) << TCHAR_TO_UTF8(Case.Name) << ": " << TCHAR_TO_UTF8(*FString::Join(Names, TEXT(", ")));
		if (Case.Conversion)
		{
			EXPECT_EQ(Test.Find(Case.Conversion).Num(), 1) << TCHAR_TO_UTF8(Case.Name);
		}
		const FVoxelCompilePin* Result = FExpansion::Trace(Test.Consumer->GetPin("Value"));
		// The consumer must read from a struct node made by the expansion, not from a source or an
		// unlinked pass-through node.
		EXPECT_TRUE(Result && Result->GetNode().Type == EVoxelCompileNodeType::Struct) << TCHAR_TO_UTF8(Case.Name);
	}
}

TEST(VoxelOperatorExpansionTest, ABufferResultMakesBufferComputeNodes)
{
	FExpansion Test;
	const FVoxelPinType VectorBuffer = FVoxelPinType::Make<FVector>().GetBufferType();
	Test.Expand<FVoxelTemplateNode_Subtract>({{"A", VectorBuffer}, {"B", FloatBuffer}}, VectorBuffer);
	EXPECT_TRUE(Test.Recorder.Messages.IsEmpty());
	const TArray<const FVoxelCompileNode*> Subtracts = Test.Find(TEXT("VoxelComputeNode_Subtract_Float"));
	// Vector minus scalar is done per component, so there are three subtractions.
	ASSERT_EQ(Subtracts.Num(), 3);
	for (const FVoxelCompileNode* Node : Subtracts)
	{
		// Includes the return pin, so inputs and output must all be float buffers.
		for (const FVoxelCompilePin* Pin : Node->Pins)
		{
			EXPECT_EQ(Pin->Type, FloatBuffer) << TCHAR_TO_UTF8(*Pin->Name.ToString());
		}
	}
	// B is repeated into a vector and broken again, so every component subtracts B itself.
	for (const FVoxelCompileNode* Node : Subtracts)
	{
		const FVoxelCompilePin* B = FExpansion::Trace(Node->GetPin("B"));
		ASSERT_TRUE(B);
		const FVoxelCompilePin* Repeated = FExpansion::Trace(*B->GetNode().InputPins[0]);
		ASSERT_TRUE(Repeated);
		for (const FVoxelCompilePin* Component : Repeated->GetNode().InputPins)
		{
			EXPECT_EQ(FExpansion::Trace(*Component), Test.Sources[1]);
		}
	}
	const FVoxelCompilePin* Result = FExpansion::Trace(Test.Consumer->GetPin("Value"));
	ASSERT_TRUE(Result);
	EXPECT_EQ(Result->Type, VectorBuffer);
}

// One element pin: the operand itself, converted to the result's type, as the boolean fold does.
TEST(VoxelOperatorExpansionTest, OneOperandIsTheResult)
{
	FExpansion Test;
	Test.Expand<FVoxelTemplateNode_Add>({{"Input_0", Int32}}, Float);
	EXPECT_TRUE(Test.Recorder.Messages.IsEmpty());
	// With nothing to fold, no addition is made; the conversion to the result type is all that
	// remains.
	EXPECT_EQ(Test.Find(TEXT("VoxelComputeNode_Add_Float")).Num(), 0);
	const TArray<const FVoxelCompileNode*> Conversions = Test.Find(TEXT("Int32ToFloat"));
	ASSERT_EQ(Conversions.Num(), 1);
	EXPECT_EQ(FExpansion::Trace(Test.Consumer->GetPin("Value")), Conversions[0]->OutputPins[0]);
}

// Covers operators without a node for the type, such as OneMinus on integers or Divide on
// booleans, operands that cannot become the result type, such as a boolean or a vector for a float
// result, and a quaternion, which is not handled as a vector of components.
TEST(VoxelOperatorExpansionTest, TypesWithoutAComputeNodeAreInternalErrors)
{
	// A local variable, so the lambdas that use it have to capture it; the types at namespace
	// scope need no capture.
	const FVoxelPinType Vector = FVoxelPinType::Make<FVector>();
	const struct
	{
		const TCHAR* Name;
		TFunction<void(FExpansion&)> Expand;
	} Cases[] = {
		{TEXT("OneMinus Int32"), [](FExpansion& Test) { Test.Expand<FVoxelTemplateNode_OneMinus>({{"Value", Int32}}, Int32); }},
		{TEXT("OneMinus Int64Point"), [](FExpansion& Test) { const FVoxelPinType Type = FVoxelPinType::Make<FInt64Point>(); Test.Expand<FVoxelTemplateNode_OneMinus>({{"Value", Type}}, Type); }},
		{TEXT("Divide Bool"), [](FExpansion& Test) { Test.Expand<FVoxelTemplateNode_Divide>({{"A", Bool}, {"B", Bool}}, Bool); }},
		{TEXT("Add Float, Bool -> Float"), [](FExpansion& Test) { Test.Expand<FVoxelTemplateNode_Add>({{"Input_0", Float}, {"Input_1", Bool}}, Float); }},
		{TEXT("Add Float, Float -> Int32"), [](FExpansion& Test) { Test.Expand<FVoxelTemplateNode_Add>({{"Input_0", Float}, {"Input_1", Float}}, Int32); }},
		{TEXT("Add Vector, Float -> Float"), [Vector](FExpansion& Test) { Test.Expand<FVoxelTemplateNode_Add>({{"Input_0", Vector}, {"Input_1", Float}}, Float); }},
		{TEXT("Add Vector -> Float"), [Vector](FExpansion& Test) { Test.Expand<FVoxelTemplateNode_Add>({{"Input_0", Vector}}, Float); }},
		{TEXT("Abs Quat"), [](FExpansion& Test) { const FVoxelPinType Type = FVoxelPinType::Make<FQuat>(); Test.Expand<FVoxelTemplateNode_Abs>({{"Value", Type}}, Type); }},
		// A uniform operand cannot give a buffer result.
		{TEXT("Add Float, Float -> Float buffer"), [](FExpansion& Test) { Test.Expand<FVoxelTemplateNode_Add>({{"Input_0", Float}, {"Input_1", Float}}, FloatBuffer); }},
	};
	for (const auto& Case : Cases)
	{
		FExpansion Test;
		Case.Expand(Test);
		// Prints the recorded messages on failure, which tells a missing error from a different
		// one.
		EXPECT_TRUE(Test.Failed()) << TCHAR_TO_UTF8(Case.Name) << ": " << TCHAR_TO_UTF8(*FString::Join(Test.Recorder.Messages, TEXT("; ")));
		// After an error the consumer may be left unlinked, but it must not have gained a second
		// source.
		EXPECT_TRUE(Test.Consumer->GetPin("Value").LinkedTo.Num() <= 1) << TCHAR_TO_UTF8(Case.Name);
	}
}

TEST(VoxelOperatorExpansionTest, RandomVectorBreaksItsSettings)
{
	FExpansion Test;
	const FVoxelPinType VectorBuffer = FVoxelPinType::Make<FVector>().GetBufferType();
	// The output pin of this template is called ReturnValue, so the default name Result is
	// overridden.
	Test.Expand<FVoxelTemplateNode_RandomVector>(
		{{"Settings", FVoxelPinType::Make<FVoxelRandomVectorSettings>()}, {"Seed", FVoxelPinType::Make<FVoxelSeed>().GetBufferType()}},
		VectorBuffer,
		"ReturnValue");
	EXPECT_TRUE(Test.Recorder.Messages.IsEmpty());
	// The break is a library function and is found by function name, while the random node is
	// found by its struct name.
	const TArray<const FVoxelCompileNode*> Breaks = Test.Find(TEXT("BreakRandomVectorSettings"));
	const TArray<const FVoxelCompileNode*> Randoms = Test.Find(TEXT("VoxelComputeNode_RandomVector"));
	ASSERT_EQ(Breaks.Num(), 1);
	ASSERT_EQ(Randoms.Num(), 1);
	EXPECT_EQ(FExpansion::Trace(*Breaks[0]->InputPins[0]), Test.Sources[0]);
	// RangeX, RangeY, RangeZ, then the type the function returns, then the seed.
	ASSERT_EQ(Randoms[0]->InputPins.Num(), 5);
	// Three ranges and the type. They are matched to the first four inputs by position, so a
	// change of order on either side fails the loop below.
	ASSERT_EQ(Breaks[0]->OutputPins.Num(), 4);
	for (int32 Index = 0; Index < 4; Index++)
	{
		EXPECT_EQ(FExpansion::Trace(*Randoms[0]->InputPins[Index]), Breaks[0]->OutputPins[Index]) << Index;
	}
	// The seed skips the break node and comes straight from the second source.
	EXPECT_EQ(FExpansion::Trace(*Randoms[0]->InputPins[4]), Test.Sources[1]);
	EXPECT_EQ(Randoms[0]->GetPin("Type").Type, FVoxelPinType::Make<EVoxelRandomVectorType>());
	EXPECT_EQ(FExpansion::Trace(Test.Consumer->GetPin("Value")), &Randoms[0]->GetPin("ReturnValue"));
}
}
