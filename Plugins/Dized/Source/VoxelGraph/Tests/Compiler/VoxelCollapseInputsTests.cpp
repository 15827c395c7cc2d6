/*
 * Checks the pass that folds the separate input, default and preview nodes of a function input
 * into one generated node. The fixture declares a single known input with default 3, and each test
 * adds compile nodes that refer to it, or to an unknown input, by GUID. After CollapseInputs runs,
 * the tests follow the links from the consumer nodes to find the replacement and inspect its pins,
 * flags and stored default.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilerTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "UObject/Package.h"
#include "Nodes/VoxelFunctionInputNodes.h"

#include <gtest/gtest.h>

namespace
{
class VoxelCollapseInputsTest : public ::testing::Test
{
protected:
	FVoxelSerializedGraph SerializedGraph;
	TSharedPtr<FVoxelCompileGraph> Graph;
	const FVoxelPinType FloatType = FVoxelPinType::Make<float>();
	const FGuid Known = FGuid(1, 1, 1, 1);

	void SetUp() override
	{
		UVoxelTerminalGraph& TerminalGraph = NewObject<UVoxelGraph>(GetTransientPackage())->GetMainTerminalGraph();
		FVoxelGraphFunctionInput& Input = TerminalGraph.GetGuidToFunctionInput().Add(Known);
		Input.Name = "In";
		Input.Type = FloatType;
		Input.DefaultPinValue = FVoxelPinValue::Make(3.f);
		Graph = MakeShared<FVoxelCompileGraph>(&TerminalGraph, SerializedGraph);
	}

	template <typename T>
	FVoxelCompileNode& MakeNode(const TCHAR* Title, const FGuid& Guid)
	{
		FVoxelGraphNodeRef Ref;
		Ref.NodeId = Title;
		Ref.EdGraphNodeTitle = Title;
		FVoxelCompileNode& Node = Graph->NewNode(EVoxelCompileNodeType::Struct, Ref);
		const TSharedRef<T> VoxelNode = MakeShared<T>();
		VoxelNode->Guid = Guid;
		Node.SetVoxelNode(VoxelNode);
		// An input node supplies a value and so gets an output pin; default and preview nodes
		// receive one and get an input pin. Neither branch depends on T, so both compile for every
		// node type.
		if (!std::is_same_v<T, FVoxelNode_FunctionInput>)
		{
			Node.NewInputPin("Value", FloatType, FVoxelPinValue::Make(0.f));
		}
		else
		{
			Node.NewOutputPin("Value", FloatType);
		}
		return Node;
	}

	FVoxelCompileNode& MakeFloatNode(const TCHAR* Title)
	{
		FVoxelGraphNodeRef Ref;
		Ref.EdGraphNodeTitle = Title;
		FVoxelCompileNode& Node = Graph->NewNode(EVoxelCompileNodeType::Struct, Ref);
		Node.SetVoxelNode(MakeShared<FVoxelCompilerTestNode_Float>());
		Node.NewInputPin("A", FloatType, FVoxelPinValue::Make(0.f));
		Node.NewOutputPin("Value", FloatType);
		return Node;
	}
};

TEST_F(VoxelCollapseInputsTest, InputNodesBecomeOneNode)
{
	FVoxelCompileNode& First = MakeNode<FVoxelNode_FunctionInput>(TEXT("First"), Known);
	FVoxelCompileNode& Default = MakeNode<FVoxelNode_FunctionInputDefault>(TEXT("Default"), Known);
	FVoxelCompileNode& Second = MakeNode<FVoxelNode_FunctionInput>(TEXT("Second"), Known);
	FVoxelCompileNode& Source = MakeFloatNode(TEXT("Source"));
	FVoxelCompileNode& A = MakeFloatNode(TEXT("A"));
	FVoxelCompileNode& B = MakeFloatNode(TEXT("B"));
	Source.GetPin("Value").MakeLinkTo(Default.GetPin("Value"));
	First.GetPin("Value").MakeLinkTo(A.GetPin("A"));
	Second.GetPin("Value").MakeLinkTo(B.GetPin("A"));

	// The recorder is created before the pass so that it is in place when messages are raised.
	FVoxelMessageRecorder Recorder;
	Graph->CollapseInputs();
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
	// Six nodes went in. First, Default and Second are replaced by one, leaving 6 - 3 + 1 = 4.
	ASSERT_EQ(Graph->GetNodes().Num(), 4);
	const FVoxelCompileNode* Collapsed = A.GetPin("A").LinkedTo[0]->Node;
	EXPECT_EQ(B.GetPin("A").LinkedTo[0]->Node, Collapsed);
	// The replacement takes its title from the first input node created, not from Second.
	EXPECT_EQ(Collapsed->NodeRef.EdGraphNodeTitle, FName("First"));
	EXPECT_TRUE(Collapsed->NodeRef.bIsGenerated);
	const FVoxelNode_FunctionInput_WithDefaults* Node = Collapsed->GetVoxelNodeAs<FVoxelNode_FunctionInput_WithDefaults>();
	ASSERT_NE(Node, nullptr);
	EXPECT_EQ(Node->Guid, Known);
	EXPECT_TRUE(Node->bHasDefaultNode);
	EXPECT_FALSE(Node->bHasPreviewNode);
	// A default node makes the input's own default unused.
	EXPECT_FALSE(Node->DefaultValue.IsValid());
	EXPECT_TRUE(Collapsed->GetPin("Default").IsLinkedTo(Source.GetPin("Value")));
	// Without a preview node the Preview pin falls back to the float default 0, not to the input's
	// own default of 3.
	EXPECT_EQ(Collapsed->GetPin("Preview").DefaultValue, FVoxelPinValue::Make(0.f));
}

TEST_F(VoxelCollapseInputsTest, PreviewOnlyAndUnknownInputs)
{
	MakeNode<FVoxelNode_FunctionInputPreview>(TEXT("Preview"), Known);
	MakeNode<FVoxelNode_FunctionInput>(TEXT("Stray"), FGuid(9, 9, 9, 9));
	MakeNode<FVoxelNode_FunctionInputDefault>(TEXT("StrayDefault"), FGuid(9, 9, 9, 9));
	FVoxelMessageRecorder Recorder;
	Graph->CollapseInputs();
	// Two nodes carry the unknown GUID, yet a single message is expected.
	EXPECT_EQ(Recorder.Messages, TArray<FString>({TEXT("Invalid input")}));
	// The preview and default nodes go in any case; the stray input node stays.
	ASSERT_EQ(Graph->GetNodes().Num(), 1);
	EXPECT_EQ(Graph->GetNodes()[0]->NodeRef.EdGraphNodeTitle, FName("Stray"));
}

TEST_F(VoxelCollapseInputsTest, InputDefaultWithoutDefaultNode)
{
	FVoxelCompileNode& Input = MakeNode<FVoxelNode_FunctionInput>(TEXT("Input"), Known);
	FVoxelCompileNode& Consumer = MakeFloatNode(TEXT("Consumer"));
	Input.GetPin("Value").MakeLinkTo(Consumer.GetPin("A"));
	Graph->CollapseInputs();
	const FVoxelNode_FunctionInput_WithDefaults* Node = Consumer.GetPin("A").LinkedTo[0]->Node->GetVoxelNodeAs<FVoxelNode_FunctionInput_WithDefaults>();
	ASSERT_NE(Node, nullptr);
	// With no default node present, the 3 declared in SetUp must be carried into the replacement,
	// since nothing is linked to supply it.
	EXPECT_EQ(Node->DefaultValue, FVoxelPinValue::Make(3.f));
}
}
