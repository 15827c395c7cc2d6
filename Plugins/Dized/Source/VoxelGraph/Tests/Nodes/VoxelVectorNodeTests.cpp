/*
 * Expands vector template nodes for given operand and result types and checks which typed compute
 * nodes take their place. Expand builds and runs one case; the tests then walk backwards from the
 * result pin, through SourceOf, to the sources that stand for the operands. Covered are the choice
 * of dimension and precision, the conversions put in front of the typed node, the sharing of a
 * repeated scalar, and the refusal of operands that do not fit. The last test skips expansion and
 * asks the template nodes directly for their typed nodes.
 */
#include "Compiler/VoxelMathNodeExpansionTest.h"
#include "Nodes/VoxelVectorNodes.h"

namespace
{
using FVectorNodeTest = VoxelMathNodeExpansionTest;

TEST_F(FVectorNodeTest, OneTypedNodeTakesWholeVectors)
{
	// The operands' dimension picks the 2D or 3D node, and a double on either side picks Double.
	// For Distance of a double 2D vector and a float, the float is converted to double, repeated
	// into a double 2D vector and passed to Distance_2D_Double. LengthXY and Distance2D on 2D
	// operands use the plain Length and Distance nodes, as there is no Z to leave out.
	const struct
	{
		const UScriptStruct* Template;
		TArray<FVoxelPinType> Inputs;
		FVoxelPinType Output;
		// Nodes the expansion must add, with duplicates listed once per node. The typed node has
		// to come last, because the checks below take Last() as the producer of the result; the
		// order of the others is free, since the list is sorted before it is compared.
		TArray<FString> Nodes;
	} Cases[] = {
		{FVoxelTemplateNode_Length::StaticStruct(), {Buffer<FVector>()}, Buffer<float>(), {TEXT("VoxelComputeNode_Length_3D_Float")}},
		{FVoxelTemplateNode_LengthXY::StaticStruct(), {Uniform<FVector2D>()}, Uniform<float>(), {TEXT("VoxelComputeNode_Length_2D_Float")}},
		{FVoxelTemplateNode_LengthXY::StaticStruct(), {Uniform<FVector>()}, Uniform<float>(), {TEXT("VoxelComputeNode_LengthXY_3D_Float")}},
		{FVoxelTemplateNode_Distance2D::StaticStruct(), {Buffer<FVector>(), Buffer<FVector>()}, Buffer<float>(), {TEXT("VoxelComputeNode_Distance2D_3D_Float")}},
		{FVoxelTemplateNode_Distance2D::StaticStruct(), {Buffer<FVector2D>(), Buffer<FVector2D>()}, Buffer<float>(), {TEXT("VoxelComputeNode_Distance_2D_Float")}},
		{FVoxelTemplateNode_Distance::StaticStruct(), {Uniform<FVoxelDoubleVector2D>(), Uniform<float>()}, Uniform<double>(), {TEXT("FloatToDouble"), TEXT("MakeDoubleVector2D"), TEXT("VoxelComputeNode_Distance_2D_Double")}},
		{FVoxelTemplateNode_Distance2D::StaticStruct(), {Uniform<FVector>(), Uniform<int32>()}, Uniform<float>(), {TEXT("Int32ToFloat"), TEXT("MakeVector"), TEXT("VoxelComputeNode_Distance2D_3D_Float")}},
		// A Double result alone makes the node Double.
		{FVoxelTemplateNode_CrossProduct::StaticStruct(), {Uniform<FVector2D>(), Uniform<FVector2D>()}, Uniform<double>(), {TEXT("Vector2DToDoubleVector2D"), TEXT("Vector2DToDoubleVector2D"), TEXT("VoxelComputeNode_CrossProduct_2D_Double")}},
		{FVoxelTemplateNode_DotProduct::StaticStruct(), {Buffer<FVector2D>(), Buffer<FVector2D>()}, Buffer<double>(), {TEXT("Vector2DToDoubleVector2D"), TEXT("Vector2DToDoubleVector2D"), TEXT("VoxelComputeNode_DotProduct_2D_Double")}},
		{FVoxelTemplateNode_CrossProduct::StaticStruct(), {Uniform<FVector>(), Uniform<FVector>()}, Uniform<FVector>(), {TEXT("VoxelComputeNode_CrossProduct_3D_Float")}},
		{FVoxelTemplateNode_Normalize::StaticStruct(), {Buffer<FVoxelDoubleVector>()}, Buffer<FVoxelDoubleVector>(), {TEXT("VoxelComputeNode_Normalize_3D_Double")}},
		{FVoxelTemplateNode_NormalToSlope::StaticStruct(), {Uniform<FVector2D>()}, Uniform<float>(), {TEXT("VoxelComputeNode_NormalToSlope_2D_Float")}},
	};
	for (const auto& Case : Cases)
	{
		// A new expansion for each case, so that added nodes and messages do not carry over from
		// the one before.
		FVoxelMathNodeExpansion Test;
		Test.Expand(Case.Template, Case.Inputs, Case.Output);
		const FString Context = Case.Template->GetName() + TEXT(" ") + Case.Nodes.Last();
		EXPECT_EQ(Test.AddedNodes(), Sorted(Case.Nodes)) << TCHAR_TO_UTF8(*Context);
		EXPECT_TRUE(Test.Recorder.Messages.IsEmpty()) << TCHAR_TO_UTF8(*Context);
		const FVoxelCompilePin* Result = Test.Result();
		// The result is dereferenced from here on, so an unlinked output has to stop the test.
		ASSERT_TRUE(Result) << TCHAR_TO_UTF8(*Context);
		EXPECT_EQ(Describe(Result->GetNode()), Case.Nodes.Last());
		EXPECT_EQ(Result->Type, Case.Output);
		// The typed node reads the operands unbroken, in input order.
		const FVoxelCompileNode& Typed = Result->GetNode();
		ASSERT_EQ(Typed.InputPins.Num(), Case.Inputs.Num());
		// With a single node nothing stands between the operands and the typed node, so its inputs
		// must lead straight to the sources. In the other cases at least one input comes from a
		// conversion, and this check would not hold.
		if (Case.Nodes.Num() == 1)
		{
			for (int32 Index = 0; Index < Case.Inputs.Num(); Index++)
			{
				EXPECT_EQ(SourceOf(*Typed.InputPins[Index]), Test.Sources[Index]) << TCHAR_TO_UTF8(*Context);
				// Looks at the pin of the node itself, not only at the compile pin, so a buffer
				// operand must have promoted it to the buffer type.
				EXPECT_EQ(Typed.VoxelNode->GetPin(Typed.InputPins[Index]->Name).Type, Case.Inputs[Index]) << TCHAR_TO_UTF8(*Context);
			}
		}
	}
}

// The broadcast of a scalar operand feeds both components from it.
TEST_F(FVectorNodeTest, AScalarOperandIsRepeated)
{
	// Expected chain: the float source goes through one conversion to double, whose output feeds
	// both inputs of the node that makes the vector, and that vector goes into V2.
	Expand(FVoxelTemplateNode_Distance::StaticStruct(), {Uniform<FVoxelDoubleVector2D>(), Uniform<float>()}, Uniform<double>());
	const FVoxelCompileNode& Distance = Result()->GetNode();
	const FVoxelCompileNode& Make = SourceOf(Distance.GetPin(FVoxelComputeNode_Distance_2D_Double::V2PinName))->GetNode();
	const FVoxelCompilePin* Converted = SourceOf(*Make.InputPins[0]);
	// The same pin, not just an equal one: the scalar is converted once and its result is used
	// twice.
	EXPECT_EQ(SourceOf(*Make.InputPins[1]), Converted);
	EXPECT_EQ(SourceOf(*Converted->GetNode().InputPins[0]), Sources[1]);
	// The first operand already has the right type and must arrive without any node in between.
	EXPECT_EQ(SourceOf(Distance.GetPin(FVoxelComputeNode_Distance_2D_Double::V1PinName)), Sources[0]);
}

// What a typed node cannot take is refused rather than linked to a pin of another type, and a
// result of the wrong type is not linked either.
TEST_F(FVectorNodeTest, UnfitOperandsAreAnInternalError)
{
	// Each case breaks one thing: normalizing a 3D vector cannot give a 2D one, a lone scalar has
	// no vector to set the dimension, 3D and 2D operands do not mix, and a name is not numeric.
	// Only scalars are broadcast, so the 2D operand is not widened to 3D.
	const struct
	{
		const UScriptStruct* Template;
		TArray<FVoxelPinType> Inputs;
		FVoxelPinType Output;
	} Cases[] = {
		{FVoxelTemplateNode_Normalize::StaticStruct(), {Uniform<FVector>()}, Uniform<FVector2D>()},
		{FVoxelTemplateNode_Length::StaticStruct(), {Uniform<float>()}, Uniform<float>()},
		{FVoxelTemplateNode_Length::StaticStruct(), {LinearColor()}, Uniform<float>()},
		{FVoxelTemplateNode_Distance::StaticStruct(), {Uniform<FVector>(), Uniform<FVector2D>()}, Uniform<float>()},
		{FVoxelTemplateNode_Length::StaticStruct(), {Uniform<FName>()}, Uniform<float>()},
	};
	for (const auto& Case : Cases)
	{
		FVoxelMathNodeExpansion Test;
		Test.Expand(Case.Template, Case.Inputs, Case.Output);
		EXPECT_TRUE(Test.ReportedInternalError()) << TCHAR_TO_UTF8(*Case.Inputs[0].ToString());
		const FVoxelCompilePin* Result = Test.Result();
		// Either outcome is accepted: the output is left without a source, or its source is a node
		// with an id other than "Template".
		EXPECT_TRUE(!Result || Result->GetNode().NodeRef.NodeId != FName("Template")) << TCHAR_TO_UTF8(*Case.Inputs[0].ToString());
	}
}

TEST_F(FVectorNodeTest, TemplateNodesAnswerTheirTypedNodes)
{
	// The nodes are allocated in the table as plain pointers and get their owner in the loop, so
	// every entry has to be visited exactly once.
	const struct
	{
		FVoxelTemplateNode_AbstractVectorBase* Node;
		// Whether the result is one number for 2D operands, and below for 3D ones. Only the cross
		// product differs between the two: a number in 2D, a vector in 3D.
		bool bScalar2D;
		bool bScalar3D;
		// Names without prefix and precision suffix; the loop adds both, so one entry checks the
		// Float and the Double node.
		const TCHAR* Node2D;
		const TCHAR* Node3D;
	} Cases[] = {
		{new FVoxelTemplateNode_CrossProduct(), true, false, TEXT("CrossProduct_2D"), TEXT("CrossProduct_3D")},
		{new FVoxelTemplateNode_DotProduct(), true, true, TEXT("DotProduct_2D"), TEXT("DotProduct_3D")},
		{new FVoxelTemplateNode_Normalize(), false, false, TEXT("Normalize_2D"), TEXT("Normalize_3D")},
		{new FVoxelTemplateNode_Length(), true, true, TEXT("Length_2D"), TEXT("Length_3D")},
		{new FVoxelTemplateNode_LengthXY(), true, true, TEXT("Length_2D"), TEXT("LengthXY_3D")},
		{new FVoxelTemplateNode_Distance(), true, true, TEXT("Distance_2D"), TEXT("Distance_3D")},
		{new FVoxelTemplateNode_Distance2D(), true, true, TEXT("Distance_2D"), TEXT("Distance2D_3D")},
		{new FVoxelTemplateNode_NormalToSlope(), true, true, TEXT("NormalToSlope_2D"), TEXT("NormalToSlope_3D")},
	};
	for (const auto& Case : Cases)
	{
		// Takes ownership of the table's pointer, which is left dangling once this iteration ends.
		const TUniquePtr<FVoxelTemplateNode_AbstractVectorBase> Node(Case.Node);
		const FString Prefix = TEXT("VoxelComputeNode_");
		EXPECT_EQ(Node->Is2DResultScalar(), Case.bScalar2D);
		EXPECT_EQ(Node->Is3DResultScalar(), Case.bScalar3D);
		EXPECT_EQ(Node->Get2DFloatNode()->GetName(), Prefix + Case.Node2D + TEXT("_Float"));
		EXPECT_EQ(Node->Get2DDoubleNode()->GetName(), Prefix + Case.Node2D + TEXT("_Double"));
		EXPECT_EQ(Node->Get3DFloatNode()->GetName(), Prefix + Case.Node3D + TEXT("_Float"));
		EXPECT_EQ(Node->Get3DDoubleNode()->GetName(), Prefix + Case.Node3D + TEXT("_Double"));
	}
	// The base class on its own names no typed nodes: the getters return null and the result does
	// not count as scalar.
	const FVoxelTemplateNode_VectorBinaryOperator Base;
	EXPECT_FALSE(Base.Get3DFloatNode() || Base.Get2DDoubleNode() || Base.Is2DResultScalar());
}
}
