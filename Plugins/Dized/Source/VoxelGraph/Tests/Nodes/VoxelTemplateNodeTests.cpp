/*
 * Tests the helpers that template nodes use to build their expansions, and the pass that replaces
 * template nodes in a compile graph. The helper tests put source pins in a bare graph, call static
 * helpers on them, and inspect the returned pins and the nodes appended to the graph. The pass
 * tests build a serialized graph, translate it, run the replacement and look at what remains and
 * what was reported. Many helper checks index nodes by creation order, so an extra source or
 * helper call shifts every index after it.
 */
#include "Buffers/VoxelDoubleTypes.h"
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilerTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Nodes/VoxelTemplateNode.h"

#include <gtest/gtest.h>

namespace
{
// The expansion helpers, on a compile graph with one source pin per test.
class VoxelTemplateHelpersTest : public ::testing::Test
{
protected:
	// Declared before Graph, which is constructed with a reference to it: members are initialized
	// in declaration order and destroyed in reverse.
	FVoxelSerializedGraph SerializedGraph;
	FVoxelCompileGraph Graph{nullptr, SerializedGraph};

	// Each call appends another passthrough node, although all of them carry the same NodeId. The
	// helpers are given only pins, so it is through the pin's node that they reach this graph.
	FVoxelCompilePin& MakeSource(const FVoxelPinType& Type)
	{
		FVoxelGraphNodeRef Ref;
		Ref.NodeId = "Source";
		return Graph.NewNode(EVoxelCompileNodeType::Passthrough, Ref).NewOutputPin("Value", Type);
	}

	// All function nodes have the same struct, so they are named by the function they call. A
	// passthrough is named by its first pin, and that case is tested before VoxelNode is
	// dereferenced.
	static FString Describe(const FVoxelCompileNode& Node)
	{
		if (const FVoxelNode_UFunction* Function = Node.GetVoxelNodeAs<FVoxelNode_UFunction>())
		{
			return Function->GetFunction()->GetName();
		}
		return Node.Type == EVoxelCompileNodeType::Passthrough ? Node.Pins[0]->Name.ToString() : Node.VoxelNode->GetStruct()->GetName();
	}

	// What the helper added after the source node, in creation order.
	TArray<FString> AddedNodes() const
	{
		TArray<FString> Result;
		// Starts at 1 because the source is node 0. Sources made later would be listed too, so the
		// tests call this while there is only one.
		for (int32 Index = 1; Index < Graph.GetNodes().Num(); Index++)
		{
			Result.Add(Describe(*Graph.GetNodes()[Index]));
		}
		return Result;
	}
};

TEST_F(VoxelTemplateHelpersTest, Dimensions)
{
	// The dimension is the number of components, the same for a uniform and its buffer. Types
	// outside the supported families, such as FName, uint16 and FQuat, give 0.
	const struct
	{
		FVoxelPinType Type;
		int32 Dimension;
	} Cases[] = {
		{FVoxelPinType::Make<float>().GetBufferType(), 1},
		{FVoxelPinType::Make<bool>(), 1},
		{FVoxelPinType::Make<FVector2D>(), 2},
		{FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), 3},
		{FVoxelPinType::Make<FIntVector4>().GetBufferType(), 4},
		{FVoxelTemplateNode::GetInt64Types()[3], 4},
		{FVoxelPinType::Make<FName>(), 0},
		{FVoxelPinType::Make<uint16>(), 0},
		{FVoxelPinType::Make<FQuat>(), 0},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(FVoxelTemplateNode::GetDimension(Case.Type), Case.Dimension) << TCHAR_TO_UTF8(*Case.Type.ToString());
	}
	// The families hold what the engine names, uniforms then buffers.
	for (const TArray<FVoxelPinType>* Family : {&FVoxelTemplateNode::GetFloatTypes(), &FVoxelTemplateNode::GetDoubleTypes(), &FVoxelTemplateNode::GetInt32Types(), &FVoxelTemplateNode::GetInt64Types()})
	{
		// Index 0 to 3 are the uniforms of one to four components and Index + 4 is the matching
		// buffer, so the buffer of entry 3 is entry 7. The size is asserted first because the loop
		// indexes without further checks.
		ASSERT_EQ(Family->Num(), 8);
		for (int32 Index = 0; Index < 4; Index++)
		{
			EXPECT_TRUE((*Family)[Index].IsValid()) << Index;
			EXPECT_EQ((*Family)[Index + 4], (*Family)[Index].GetBufferType());
		}
	}
	EXPECT_TRUE(FVoxelTemplateNode::IsIntType(FVoxelPinType::Make<FIntPoint>().GetBufferType()));
	// Doubles form a family of their own and do not count as floats.
	EXPECT_FALSE(FVoxelTemplateNode::IsFloatType(FVoxelPinType::Make<double>()));
}

TEST_F(VoxelTemplateHelpersTest, ConversionsBetweenFamilies)
{
	const FVoxelPinType DoubleVectorBuffer = FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType();
	FVoxelCompilePin& Source = MakeSource(DoubleVectorBuffer);
	FVoxelCompilePin* Converted = FVoxelTemplateNode::ConvertToFloat(&Source);
	// The source is not listed, so a single function node does the whole conversion.
	EXPECT_EQ(AddedNodes(), TArray<FString>({TEXT("DoubleVectorToVector")}));
	ASSERT_NE(Converted, &Source);
	EXPECT_EQ(Converted->Type, FVoxelPinType::Make<FVector>().GetBufferType());
	const FVoxelCompileNode& Conversion = Converted->GetNode();
	ASSERT_EQ(Conversion.InputPins.Num(), 1);
	EXPECT_TRUE(Conversion.InputPins[0]->IsLinkedTo(Source));
	// A buffer input turns every pin of the conversion into a buffer, the result included.
	for (const auto& It : Conversion.VoxelNode->GetNameToPin())
	{
		EXPECT_TRUE(It.Value->Type.IsBuffer()) << TCHAR_TO_UTF8(*It.Key.ToString());
	}

	// Already of the family, or of none: the pin itself.
	FVoxelCompilePin& Float = MakeSource(FVoxelPinType::Make<float>());
	// A float is not widened to an integer type either: it comes back as it is, with no conversion
	// node.
	EXPECT_EQ(FVoxelTemplateNode::ConvertToInt64(&Float), &Float);
	EXPECT_EQ(FVoxelTemplateNode::ConvertToFloat(&Float), &Float);
	FVoxelCompilePin& Name = MakeSource(FVoxelPinType::Make<FName>());
	EXPECT_EQ(FVoxelTemplateNode::ConvertToDouble(&Name), &Name);
	// Three sources and the one conversion from above; the calls that returned their own pin added
	// nothing.
	EXPECT_EQ(Graph.GetNodes().Num(), 4);

	FVoxelCompilePin& Int = MakeSource(FVoxelPinType::Make<FIntPoint>());
	const FVoxelCompilePin* Wide = FVoxelTemplateNode::ConvertToInt64(&Int);
	EXPECT_EQ(Describe(Wide->GetNode()), TEXT("IntPointToInt64Point"));
	// Entry 1 of a family is its two-component uniform, so FIntPoint keeps both its dimension and
	// its uniformity.
	EXPECT_EQ(Wide->Type, FVoxelTemplateNode::GetInt64Types()[1]);
}

TEST_F(VoxelTemplateHelpersTest, ChangingDimensions)
{
	const FVoxelPinType Vector = FVoxelPinType::Make<FVector>();
	FVoxelCompilePin& Source = MakeSource(Vector);
	// Asking for the dimension the pin already has adds no node, which the list of added nodes
	// below also relies on.
	EXPECT_EQ(FVoxelTemplateNode::ChangeDimension(&Source, 3), &Source);

	FVoxelCompilePin* Color = FVoxelTemplateNode::ChangeDimension(&Source, 4);
	// Growing from three to four components takes a break, one zero constant and a make. The
	// constant is a passthrough, hence its description by pin name.
	EXPECT_EQ(AddedNodes(), TArray<FString>({TEXT("BreakVector"), TEXT("ZeroScalarInput"), TEXT("MakeLinearColor")}));
	EXPECT_EQ(Color->Type, FVoxelTemplateNode::GetFloatTypes()[3]);
	const FVoxelCompileNode& Break = *Graph.GetNodes()[1];
	const FVoxelCompileNode& Zero = *Graph.GetNodes()[2];
	const FVoxelCompileNode& Make = Color->GetNode();
	EXPECT_TRUE(Break.InputPins[0]->IsLinkedTo(Source));
	EXPECT_EQ(Zero.GetPin("ZeroScalarInput").DefaultValue, FVoxelPinValue::Make(0.f));
	ASSERT_EQ(Make.InputPins.Num(), 4);
	for (int32 Index = 0; Index < 3; Index++)
	{
		EXPECT_TRUE(Make.InputPins[Index]->IsLinkedTo(*Break.OutputPins[Index])) << Index;
	}
	// The added component is zero: (1, 2, 3) becomes (1, 2, 3, 0).
	EXPECT_TRUE(Make.InputPins[3]->IsLinkedTo(Zero.GetPin("ZeroScalarOutput")));

	// Down to two: the third component is dropped.
	FVoxelCompilePin& Other = MakeSource(Vector);
	const FVoxelCompilePin* Vector2D = FVoxelTemplateNode::ChangeDimension(&Other, 2);
	// Nodes 0 to 3 are the first source, its break, the zero and the make; node 4 is the second
	// source, so its break is node 5.
	const FVoxelCompileNode& Break2 = *Graph.GetNodes()[5];
	EXPECT_EQ(Describe(Break2), TEXT("BreakVector"));
	EXPECT_EQ(Describe(Vector2D->GetNode()), TEXT("MakeVector2D"));
	// The break still has a pin for the dropped component, but nothing reads it.
	EXPECT_EQ(Break2.OutputPins[2]->LinkedTo.Num(), 0);

	// A scalar broadcast to three components.
	FVoxelCompilePin& Scalar = MakeSource(FVoxelPinType::Make<float>().GetBufferType());
	// The scalar is repeated instead of padded with zeros, so 2 becomes (2, 2, 2). All three
	// inputs link straight to the one source pin.
	const FVoxelCompilePin* Broadcast = FVoxelTemplateNode::ConvertToDimension(&Scalar, 3);
	EXPECT_EQ(Describe(Broadcast->GetNode()), TEXT("MakeVector"));
	EXPECT_EQ(Broadcast->Type, Vector.GetBufferType());
	for (const FVoxelCompilePin* Input : Broadcast->GetNode().InputPins)
	{
		EXPECT_TRUE(Input->IsLinkedTo(Scalar));
	}
}

TEST_F(VoxelTemplateHelpersTest, BreakMakeCallAndReduce)
{
	FVoxelCompilePin& Source = MakeSource(FVoxelPinType::Make<FIntVector>().GetBufferType());
	// Breaking keeps the buffer nature: a buffer of FIntVector gives three buffers of int32, and
	// making a pin from them restores the source type.
	const TArray<FVoxelCompilePin*> Components = FVoxelTemplateNode::BreakPin(&Source);
	ASSERT_EQ(Components.Num(), 3);
	EXPECT_EQ(Components[0]->Type, FVoxelPinType::Make<int32>().GetBufferType());
	EXPECT_EQ(FVoxelTemplateNode::MakePin(Components)->Type, Source.Type);
	// A pin of one component is its own only component.
	EXPECT_EQ(FVoxelTemplateNode::BreakPin(Components[0]), TArray<FVoxelCompilePin*>({Components[0]}));

	FVoxelCompilePin& A = MakeSource(FVoxelPinType::Make<float>());
	FVoxelCompilePin& B = MakeSource(FVoxelPinType::Make<float>());
	const int32 NumNodes = Graph.GetNodes().Num();
	// With one pin there is nothing to combine: the callback, which would return null, is not used
	// and the pin itself comes back.
	EXPECT_EQ(FVoxelTemplateNode::Reduce({&A}, [](FVoxelCompilePin*, FVoxelCompilePin*) -> FVoxelCompilePin* { return nullptr; }), &A);
	EXPECT_EQ(Graph.GetNodes().Num(), NumNodes);

	// Three operands of three components each: three nodes; an empty first operand: none.
	const TArray<TArray<FVoxelCompilePin*>> Operands = {{&A, &B, &A}, {&B, &A, &B}};
	// The outer array holds operands and the inner ones their components. Result i combines
	// component i of each operand, so the three nodes compute A + B, B + A and A + B.
	const TArray<FVoxelCompilePin*> Sums = FVoxelTemplateNode::CallVector(FVoxelCompilerTestNode_Add::StaticStruct(), Operands);
	ASSERT_EQ(Sums.Num(), 3);
	EXPECT_EQ(Graph.GetNodes().Num(), NumNodes + 3);
	EXPECT_TRUE(Sums[1]->GetNode().GetPin("A").IsLinkedTo(B));
	EXPECT_TRUE(Sums[1]->GetNode().GetPin("B").IsLinkedTo(A));
	// The first operand sets the number of components, so an empty one gives no results even
	// though the second has a component.
	EXPECT_TRUE(FVoxelTemplateNode::CallVector(FVoxelCompilerTestNode_Add::StaticStruct(), {{}, {&A}}).IsEmpty());
	EXPECT_EQ(Graph.GetNodes().Num(), NumNodes + 3);

	// The reduction nests to the right, which matters for operations that are not associative and
	// for the order in which nodes are created.
	FVoxelCompilePin* Nested = FVoxelTemplateNode::Reduce({&A, &B, &A}, [](FVoxelCompilePin* X, FVoxelCompilePin* Y)
	{
		return FVoxelTemplateNode::Call(FVoxelCompilerTestNode_Add::StaticStruct(), {X, Y});
	});
	// a + (b + a): the inner sum is made first.
	EXPECT_TRUE(Nested->GetNode().GetPin("A").IsLinkedTo(A));
	// Input B of the outer sum is fed by the inner sum, whose own first input is the second
	// operand.
	EXPECT_EQ(Nested->GetNode().GetPin("B").LinkedTo[0]->GetNode().GetPin("A").LinkedTo[0], &B);
}

TEST_F(VoxelTemplateHelpersTest, NodesOfAClassWithFixedPinsShareTheirNodeObject)
{
	FVoxelCompilePin& A = MakeSource(FVoxelPinType::Make<float>());
	FVoxelCompilePin& B = MakeSource(FVoxelPinType::Make<float>());
	const TArray<TArray<FVoxelCompilePin*>> Operands = {{&A, &B}, {&B, &A}};
	const TArray<FVoxelCompilePin*> Sums = FVoxelTemplateNode::CallVector(FVoxelCompilerTestNode_Add::StaticStruct(), Operands);
	ASSERT_EQ(Sums.Num(), 2);
	FVoxelCompileNode& First = Sums[0]->GetNode();
	FVoxelCompileNode& Second = Sums[1]->GetNode();
	// Nodes of a class whose pins cannot vary need no object each, so both calls point to the same
	// one. Code that wants to alter such a node must go through GetMutableVoxelNode, or it would
	// alter the others too.
	EXPECT_TRUE(First.SharesVoxelNode());
	EXPECT_EQ(First.VoxelNode.Get(), Second.VoxelNode.Get());

	// A node that must change takes its own copy; the other keeps the shared one.
	FVoxelNode* Own = First.GetMutableVoxelNode();
	EXPECT_NE(Own, Second.VoxelNode.Get());
	EXPECT_EQ(Own->GetStruct(), FVoxelCompilerTestNode_Add::StaticStruct());
	EXPECT_TRUE(Second.SharesVoxelNode());
	// The graph goes on handing out the original shared object for this class; the copy made for
	// First did not replace it.
	EXPECT_EQ(Second.VoxelNode.Get(), Graph.FindShareableNode(*FVoxelCompilerTestNode_Add::StaticStruct()).Get());
}

TEST_F(VoxelTemplateHelpersTest, PinDefaultsReadTheSameWhereverTheyAreKept)
{
	FVoxelCompileNode& Node = MakeSource(FVoxelPinType::Make<float>()).GetNode();
	// One pin gets its default on creation and the other gets none. Reading the missing default is
	// allowed and gives an invalid value.
	FVoxelCompilePin& Pooled = Node.NewInputPin("Pooled", FVoxelPinType::Make<float>(), FVoxelPinValue::Make(2.f));
	FVoxelCompilePin& None = Node.NewInputPin("None", FVoxelPinType::Make<float>());
	EXPECT_EQ(Pooled.DefaultValue, FVoxelPinValue::Make(2.f));
	EXPECT_FALSE(None.DefaultValue.IsValid());

	// Assigned directly, copied and set again: each pin keeps its own value.
	None.DefaultValue = FVoxelPinValue::Make(3.f);
	// This copies the value, not a tie to the other pin: None is set to 4 on the next line while
	// Pooled stays at 3.
	Pooled.DefaultValue = None.DefaultValue;
	None.SetDefaultValue(FVoxelPinValue::Make(4.f));
	EXPECT_EQ(Pooled.DefaultValue.Get<float>(), 3.f);
	EXPECT_EQ(None.DefaultValue.Get<float>(), 4.f);
	EXPECT_TRUE(Pooled.DefaultValue == FVoxelPinValue::Make(3.f));
	EXPECT_FALSE(Pooled.DefaultValue == None.DefaultValue);
}

TEST_F(VoxelTemplateHelpersTest, NodesOfOneExpansionAreNumbered)
{
	FVoxelGraphNodeRef TemplateRef;
	TemplateRef.NodeId = "Template";
	FVoxelCompilePin& Source = MakeSource(FVoxelPinType::Make<FVector>());
	{
		// While the scope lives, new nodes take the template's reference and a running instance
		// number. The braces end it before the constant below is made.
		FVoxelTemplateExpansionScope Scope(TemplateRef);
		FVoxelTemplateNode::ChangeDimension(&Source, 4);
	}
	ASSERT_EQ(Graph.GetNodes().Num(), 4);
	// Node 0 is the source, made before the scope. The break, the zero and the make follow as
	// nodes 1 to 3, so here index and instance number coincide.
	for (int32 Index = 1; Index < 4; Index++)
	{
		EXPECT_EQ(Graph.GetNodes()[Index]->NodeRef.NodeId, FName("Template"));
		EXPECT_EQ(Graph.GetNodes()[Index]->NodeRef.TemplateInstance, Index);
	}
	// Outside a scope, nodes keep the reference of the node they are made for.
	FVoxelTemplateNode::MakeConstant(*Graph.GetNodes()[0], FVoxelPinValue::Make(2.f));
	// The constant is made for node 0 and takes its NodeId; instance 0 shows that it belongs to no
	// numbered expansion.
	EXPECT_EQ(Graph.GetNodes().Last()->NodeRef.NodeId, FName("Source"));
	EXPECT_EQ(Graph.GetNodes().Last()->NodeRef.TemplateInstance, 0);
}

// The expansion pass on translated graphs.
class VoxelReplaceTemplatesTest : public ::testing::Test
{
protected:
	FVoxelSerializedGraphBuilder Builder;
};

TEST_F(VoxelReplaceTemplatesTest, ExpansionsThatYieldTemplatesAreExpandedToo)
{
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Source");
	Builder.AddNode<FVoxelCompilerTestTemplate_Outer>("Template");
	// This template is linked to nothing. The pass has to leave it in the graph without reporting
	// a message.
	Builder.AddNode<FVoxelCompilerTestTemplate_Wildcard>("Stuck");
	Builder.AddNode<FVoxelCompilerTestNode_Output>("Output");
	// An error already on the template must end up on the node that replaces it, through both
	// levels of expansion.
	Builder.Node("Template").Errors.Add(TEXT("Carried"));
	Builder.Link("Source", "Value", "Template", "A");
	Builder.Link("Template", "Value", "Output", "Value");
	const TSharedRef<FVoxelCompileGraph> Graph = Builder.Translate();
	FVoxelMessageRecorder Recorder;
	// Expansion comes first and the passthroughs go afterwards, so that the node count and the
	// direct links checked below involve no intermediate nodes.
	Graph->ReplaceTemplates();
	Graph->RemovePassthroughs();
	EXPECT_TRUE(Recorder.Messages.IsEmpty());

	// Source, the stuck template, Output and the node the inner template became.
	ASSERT_EQ(Graph->GetNodes().Num(), 4);
	// Nodes are looked up by title, so the checks do not depend on their order after the pass. The
	// expanded node is found under the title of the template it came from.
	const FVoxelCompileNode* Source = nullptr;
	const FVoxelCompileNode* Output = nullptr;
	const FVoxelCompileNode* Expanded = nullptr;
	bool bStuckRemains = false;
	for (const FVoxelCompileNode* Node : Graph->GetNodes())
	{
		const FName Title = Node->NodeRef.EdGraphNodeTitle;
		Source = Title == "Source" && Node->NodeRef.TemplateInstance == 0 ? Node : Source;
		Output = Title == "Output" ? Node : Output;
		bStuckRemains |= Title == "Stuck";
		Expanded = Title == "Template" ? Node : Expanded;
	}
	ASSERT_TRUE(Source && Output && Expanded);
	EXPECT_TRUE(bStuckRemains);
	EXPECT_EQ(Expanded->VoxelNode->GetStruct(), FVoxelCompilerTestNode_Float::StaticStruct());
	// A positive instance number shows that the node was created by an expansion and is not one of
	// the translated nodes.
	EXPECT_GT(Expanded->NodeRef.TemplateInstance, 0);
	EXPECT_EQ(Expanded->Errors, TArray<FString>({TEXT("Carried")}));
	EXPECT_TRUE(Expanded->GetPin("A").IsLinkedTo(Source->GetPin("Value")));
	ASSERT_EQ(Output->GetPin("Value").LinkedTo.Num(), 1);
	EXPECT_TRUE(Output->GetPin("Value").IsLinkedTo(Expanded->GetPin("Value")));
}

TEST_F(VoxelReplaceTemplatesTest, ResultOfTheWrongTypeIsAnInternalError)
{
	Builder.AddNode<FVoxelCompilerTestTemplate_WrongType>("Template");
	Builder.AddNode<FVoxelCompilerTestNode_Output>("Output");
	Builder.Link("Template", "Value", "Output", "Value");
	const TSharedRef<FVoxelCompileGraph> Graph = Builder.Translate();
	FVoxelMessageRecorder Recorder;
	// Passthroughs are not removed in this test, so the one left in front of the output can still
	// be seen below.
	Graph->ReplaceTemplates();
	EXPECT_EQ(Recorder.Messages, TArray<FString>({TEXT("Template: internal error when expanding template node")}));
	// The output keeps only its pass-through source.
	for (const FVoxelCompileNode* Node : Graph->GetNodes())
	{
		if (Node->NodeRef.EdGraphNodeTitle == "Output")
		{
			ASSERT_EQ(Node->GetPin("Value").LinkedTo.Num(), 1);
			EXPECT_EQ(Node->GetPin("Value").LinkedTo[0]->GetNode().Type, EVoxelCompileNodeType::Passthrough);
		}
	}
}
}
