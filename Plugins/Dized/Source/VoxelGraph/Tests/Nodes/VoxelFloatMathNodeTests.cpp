/*
 * Expands template math nodes for given input and output types and checks the nodes and links that
 * take their place. A test calls Expand with a template struct, the input types and the output
 * type, then reads the outcome through AddedNodes, Count, NodesOf and Result. Links are followed
 * backwards with SourceOf until they reach an entry of Sources, the pin that fed the template
 * input of the same index. Tests that go through a table make a new expansion for each row, so the
 * nodes of one row cannot be counted in the next.
 */
#include "Compiler/VoxelMathNodeExpansionTest.h"
#include "Nodes/VoxelBooleanNodes.h"
#include "Nodes/VoxelFloatMathNodes.h"
#include "Nodes/VoxelNearlyEqualNodes.h"

namespace
{
using FFloatMathNodeTest = VoxelMathNodeExpansionTest;

// The precision follows the output alone; the inputs are converted to it.
TEST_F(FFloatMathNodeTest, OutputTypeChoosesThePrecision)
{
	const struct
	{
		const UScriptStruct* Template;
		FVoxelPinType Input;
		FVoxelPinType Output;
		// The last name must be the node that drives the result; the whole list is compared
		// sorted, so the order of the others does not matter.
		TArray<FString> Nodes;
	} Cases[] = {
		{FVoxelTemplateNode_Sin::StaticStruct(), Uniform<double>(), Uniform<float>(), {TEXT("DoubleToFloat"), TEXT("VoxelComputeNode_Sin_Float")}},
		{FVoxelTemplateNode_Sin::StaticStruct(), Uniform<float>(), Uniform<double>(), {TEXT("FloatToDouble"), TEXT("VoxelComputeNode_Sin_Double")}},
		{FVoxelTemplateNode_Sqrt::StaticStruct(), Uniform<int32>(), Uniform<float>(), {TEXT("Int32ToFloat"), TEXT("VoxelComputeNode_Sqrt_Float")}},
		{FVoxelTemplateNode_Frac::StaticStruct(), Buffer<float>(), Buffer<float>(), {TEXT("VoxelComputeNode_Frac_Float")}},
		{FVoxelTemplateNode_Acos::StaticStruct(), Buffer<double>(), Buffer<double>(), {TEXT("VoxelComputeNode_Acos_Double")}},
	};
	for (const auto& Case : Cases)
	{
		FVoxelMathNodeExpansion Test;
		Test.Expand(Case.Template, {Case.Input}, Case.Output);
		EXPECT_EQ(Test.AddedNodes(), Sorted(Case.Nodes)) << TCHAR_TO_UTF8(*Case.Template->GetName());
		const FVoxelCompilePin* Result = Test.Result();
		ASSERT_TRUE(Result);
		EXPECT_EQ(Result->Type, Case.Output);
		// The compute node gives the result directly: conversions sit on the input side, none
		// after it.
		EXPECT_EQ(Describe(Result->GetNode()), Case.Nodes.Last());
		EXPECT_TRUE(Test.Recorder.Messages.IsEmpty());
	}
}

// The fraction's template input is "A", its compute nodes' "Value": linked by position.
TEST_F(FFloatMathNodeTest, FracLinksItsValueToWhatFedA)
{
	Expand(FVoxelTemplateNode_Frac::StaticStruct(), {Uniform<float>()}, Uniform<float>());
	ASSERT_EQ(Count(TEXT("VoxelComputeNode_Frac_Float")), 1);
	const FVoxelCompileNode& Frac = Result()->GetNode();
	// The pin is looked up by the compute node's own name, so a link made by matching the
	// template's name would not be found here.
	EXPECT_EQ(SourceOf(Frac.GetPin(FVoxelComputeNode_Frac_Float::ValuePinName)), Sources[0]);
}

// A Vector result: the scalar exponent is repeated, each component gets its own node.
TEST_F(FFloatMathNodeTest, PowerOfAVectorBaseAndAScalarExponent)
{
	// The base is broken into components once. The exponent is first repeated into a vector and
	// then broken the same way, which makes two break nodes for three power nodes.
	Expand(FVoxelTemplateNode_Power::StaticStruct(), {Buffer<FVector>(), Buffer<float>()}, Buffer<FVector>());
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
	const TArray<const FVoxelCompileNode*> Powers = NodesOf(TEXT("VoxelComputeNode_Power_Float"));
	ASSERT_EQ(Powers.Num(), 3);
	EXPECT_EQ(Count(TEXT("BreakVector")), 2);
	// The local variable hides the fixture's method of the same name, even in its own initialiser,
	// so the call needs this.
	const FVoxelCompilePin* Result = this->Result();
	ASSERT_TRUE(Result);
	EXPECT_EQ(Result->Type, Buffer<FVector>());
	const FVoxelCompileNode& Make = Result->GetNode();
	EXPECT_EQ(Describe(Make), TEXT("MakeVector"));
	// Walks back from each input of the final make node: power node Index must read output Index
	// of both breaks, so a swapped component would fail here.
	for (int32 Index = 0; Index < 3; Index++)
	{
		const FVoxelCompileNode& Power = SourceOf(*Make.InputPins[Index])->GetNode();
		EXPECT_EQ(Power.GetVoxelNodeAs<FVoxelComputeNode_Power_Float>() != nullptr, true);
		const FVoxelCompilePin* Base = SourceOf(Power.GetPin(FVoxelComputeNode_Power_Float::BasePinName));
		const FVoxelCompilePin* Exp = SourceOf(Power.GetPin(FVoxelComputeNode_Power_Float::ExpPinName));
		ASSERT_TRUE(Base && Exp);
		EXPECT_EQ(Base->GetNode().OutputPins.IndexOfByKey(Base), Index);
		EXPECT_EQ(Exp->GetNode().OutputPins.IndexOfByKey(Exp), Index);
		EXPECT_EQ(SourceOf(*Base->GetNode().InputPins[0]), Sources[0]);
		// The exponent's break reads the broadcast, which reads the exponent three times.
		const FVoxelCompileNode& Broadcast = SourceOf(*Exp->GetNode().InputPins[0])->GetNode();
		EXPECT_EQ(Describe(Broadcast), TEXT("MakeVector"));
		EXPECT_EQ(SourceOf(*Broadcast.InputPins[Index]), Sources[1]);
		EXPECT_EQ(Power.GetPin(FVoxelComputeNode_Power_Float::ReturnValuePinName).Type, Buffer<float>());
		// The typed node's own pins follow the links: buffers.
		EXPECT_TRUE(Power.VoxelNode->GetPin(FVoxelComputeNode_Power_Float::BasePinName).Type.IsBuffer());
	}
}

TEST_F(FFloatMathNodeTest, Atan2OfAVector2DAndAUniformFloat)
{
	Expand(FVoxelTemplateNode_Atan2::StaticStruct(), {Uniform<FVector2D>(), Uniform<float>()}, Uniform<FVector2D>());
	EXPECT_EQ(Count(TEXT("VoxelComputeNode_Atan2_Float")), 2);
	// One make node repeats the float for the second operand, the other joins the two answers.
	EXPECT_EQ(Count(TEXT("MakeVector2D")), 2);
	ASSERT_TRUE(Result());
	EXPECT_EQ(Result()->Type, Uniform<FVector2D>());
}

// No input: one node per component of the output, without a make node for a scalar.
TEST_F(FFloatMathNodeTest, GetPIMakesOneNodePerComponent)
{
	// With no operands to look at, the output type alone decides: a float vector takes three float
	// nodes and a make node, a double scalar just one double node.
	Expand(FVoxelTemplateNode_GetPI::StaticStruct(), {}, Uniform<FVector>());
	EXPECT_EQ(AddedNodes(), Sorted({TEXT("VoxelComputeNode_GetPI_Float"), TEXT("VoxelComputeNode_GetPI_Float"), TEXT("VoxelComputeNode_GetPI_Float"), TEXT("MakeVector")}));
	ASSERT_TRUE(Result());
	EXPECT_EQ(Result()->Type, Uniform<FVector>());

	// The fixture already holds the nodes of the vector case, so the scalar case gets its own
	// expansion.
	FVoxelMathNodeExpansion Double;
	Double.Expand(FVoxelTemplateNode_GetPI::StaticStruct(), {}, Uniform<double>());
	EXPECT_EQ(Double.AddedNodes(), Sorted({TEXT("VoxelComputeNode_GetPI_Double")}));
	ASSERT_TRUE(Double.Result());
	EXPECT_EQ(Double.Result()->Type, Uniform<double>());
}

TEST_F(FFloatMathNodeTest, ADoubleColourOutputMakesFourDoubleNodes)
{
	const FVoxelPinType Colour = Buffer<FVoxelDoubleLinearColor>();
	Expand(FVoxelTemplateNode_Cos::StaticStruct(), {Colour}, Colour);
	// One node per channel, alpha included, and none of them in float.
	EXPECT_EQ(Count(TEXT("VoxelComputeNode_Cos_Double")), 4);
	ASSERT_TRUE(Result());
	EXPECT_EQ(Result()->Type, Colour);
}

// Outputs of neither floating-point family, and operands wider or narrower than the result:
// nothing replaces the output, and the expansion reports it.
TEST_F(FFloatMathNodeTest, UnfitTypesAreAnInternalError)
{
	// The first three rows have an output the expansion cannot produce: an integer, a bool and a
	// buffer array. The next two mix a three-component result with a two-component operand, and
	// the last feeds a bool to a float result.
	const struct
	{
		const UScriptStruct* Template;
		TArray<FVoxelPinType> Inputs;
		FVoxelPinType Output;
	} Cases[] = {
		{FVoxelTemplateNode_Sqrt::StaticStruct(), {Uniform<int32>()}, Uniform<int32>()},
		{FVoxelTemplateNode_Sin::StaticStruct(), {Uniform<bool>()}, Uniform<bool>()},
		{FVoxelTemplateNode_Sin::StaticStruct(), {Uniform<float>()}, Uniform<float>().GetBufferArrayType()},
		{FVoxelTemplateNode_Sin::StaticStruct(), {Uniform<FVector2D>()}, Uniform<FVector>()},
		{FVoxelTemplateNode_Power::StaticStruct(), {Uniform<FVector>(), Uniform<FVector2D>()}, Uniform<FVector>()},
		{FVoxelTemplateNode_Sin::StaticStruct(), {Uniform<bool>()}, Uniform<float>()},
	};
	for (const auto& Case : Cases)
	{
		FVoxelMathNodeExpansion Test;
		Test.Expand(Case.Template, Case.Inputs, Case.Output);
		EXPECT_TRUE(Test.ReportedInternalError()) << TCHAR_TO_UTF8(*Case.Output.ToString());
		const FVoxelCompilePin* Result = Test.Result();
		// Having no result pin is accepted; a result pin that still belongs to the template node
		// is not.
		EXPECT_TRUE(!Result || Result->GetNode().NodeRef.NodeId != FName("Template")) << TCHAR_TO_UTF8(*Case.Output.ToString());
	}
}

using FNearlyEqualNodeTest = VoxelMathNodeExpansionTest;

// Per component, then c0 AND (c1 AND c2): the AND made first joins the Y and Z answers.
TEST_F(FNearlyEqualNodeTest, VectorsWithAScalarToleranceAreComparedPerComponent)
{
	Expand(FVoxelTemplateNode_NearlyEqual::StaticStruct(), {Buffer<FVector>(), Buffer<FVector>(), Uniform<float>()}, Buffer<bool>());
	// Joined into one string so that a failure prints the messages themselves.
	EXPECT_EQ(FString::Join(Recorder.Messages, TEXT("\n")), TEXT(""));
	const TArray<const FVoxelCompileNode*> Compares = NodesOf(TEXT("VoxelComputeNode_NearlyEqual_Float"));
	const TArray<const FVoxelCompileNode*> Ands = NodesOf(TEXT("VoxelComputeNode_BooleanAND"));
	ASSERT_EQ(Compares.Num(), 3);
	ASSERT_EQ(Ands.Num(), 2);
	// The make node is the one that repeats the tolerance; the answer is a bool and needs none.
	EXPECT_EQ(Count(TEXT("MakeVector")), 1);
	// The component a comparison reads: the index of A's break output.
	const auto ComponentOf = [](const FVoxelCompilePin* Answer)
	{
		// Returns -1 when A is not linked, which matches none of the components expected below.
		const FVoxelCompilePin* A = SourceOf(Answer->GetNode().GetPin(FVoxelComputeNode_NearlyEqual_Float::APinName));
		return A ? A->GetNode().OutputPins.IndexOfByKey(A) : -1;
	};
	const FVoxelCompilePin* Result = this->Result();
	ASSERT_TRUE(Result);
	EXPECT_EQ(Result->Type, Buffer<bool>());
	// The shape of the AND tree is checked, not just its logic: the outer node takes X as A and
	// the inner node as B, and the inner one joins Y and Z.
	const FVoxelCompileNode& Outer = Result->GetNode();
	ASSERT_EQ(Describe(Outer), TEXT("VoxelComputeNode_BooleanAND"));
	EXPECT_EQ(ComponentOf(SourceOf(Outer.GetPin("A"))), 0);
	const FVoxelCompileNode& Inner = SourceOf(Outer.GetPin("B"))->GetNode();
	ASSERT_EQ(Describe(Inner), TEXT("VoxelComputeNode_BooleanAND"));
	EXPECT_EQ(ComponentOf(SourceOf(Inner.GetPin("A"))), 1);
	EXPECT_EQ(ComponentOf(SourceOf(Inner.GetPin("B"))), 2);
	// The tolerance reaches every comparison through the broadcast.
	for (const FVoxelCompileNode* Compare : Compares)
	{
		const FVoxelCompilePin* Tolerance = SourceOf(Compare->GetPin(FVoxelComputeNode_NearlyEqual_Float::ErrorTolerancePinName));
		ASSERT_TRUE(Tolerance);
		// Goes back two nodes from the comparison: the break's input leads to the make node, whose
		// first input must read the tolerance.
		EXPECT_EQ(SourceOf(*SourceOf(*Tolerance->GetNode().InputPins[0])->GetNode().InputPins[0]), Sources[2]);
	}
}

TEST_F(FNearlyEqualNodeTest, OneDoubleOperandMakesTheComparisonDouble)
{
	// The output is a bool and says nothing about precision, so the operands decide. A single
	// double converts the other operand and the tolerance, hence two conversions.
	Expand(FVoxelTemplateNode_NearlyEqual::StaticStruct(), {Uniform<double>(), Uniform<float>(), Uniform<float>()}, Uniform<bool>());
	EXPECT_EQ(AddedNodes(), Sorted({TEXT("FloatToDouble"), TEXT("FloatToDouble"), TEXT("VoxelComputeNode_NearlyEqual_Double")}));
	ASSERT_TRUE(Result());
	EXPECT_EQ(Describe(Result()->GetNode()), TEXT("VoxelComputeNode_NearlyEqual_Double"));
}

// Scalars: one node and no AND; integers compare as floats.
TEST_F(FNearlyEqualNodeTest, ScalarsAndIntegers)
{
	// Just the integer needs a conversion, and with no double among the operands the comparison
	// stays in float.
	Expand(FVoxelTemplateNode_NearlyEqual::StaticStruct(), {Uniform<float>(), Uniform<int32>(), Uniform<float>()}, Uniform<bool>());
	EXPECT_EQ(AddedNodes(), Sorted({TEXT("Int32ToFloat"), TEXT("VoxelComputeNode_NearlyEqual_Float")}));
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
}

TEST_F(FNearlyEqualNodeTest, OperandsOfDifferentWidthsOrNoNumberAreRefused)
{
	// The first set mixes three components with two; the second has a bool, which is not accepted
	// as a number.
	for (const TArray<FVoxelPinType>& Inputs : {TArray<FVoxelPinType>{Uniform<FVector>(), Uniform<FVector2D>(), Uniform<float>()}, TArray<FVoxelPinType>{Uniform<bool>(), Uniform<float>(), Uniform<float>()}})
	{
		FVoxelMathNodeExpansion Test;
		Test.Expand(FVoxelTemplateNode_NearlyEqual::StaticStruct(), Inputs, Uniform<bool>());
		EXPECT_TRUE(Test.ReportedInternalError()) << TCHAR_TO_UTF8(*Inputs[0].ToString());
		EXPECT_EQ(Test.Count(TEXT("VoxelComputeNode_NearlyEqual_Float")), 0);
	}
}
}
