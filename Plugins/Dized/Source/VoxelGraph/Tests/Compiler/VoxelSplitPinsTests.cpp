/*
 * Checks how RemoveSplitPins replaces pins that were split into sub-pins with generated make and
 * break nodes. The fixture describes a graph in Builder; a test adds sub-pins and links around the
 * Split node, then Run translates the graph, applies the pass and keeps the resulting graph and
 * messages. The tests look nodes up by title and inspect their links and defaults. Graph and
 * Messages mean nothing until Run has filled them.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilerTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Graph/VoxelSerializedGraphBuilder.h"

#include <gtest/gtest.h>

namespace
{
class VoxelSplitPinsTest : public ::testing::Test
{
protected:
	FVoxelSerializedGraphBuilder Builder;
	TSharedPtr<FVoxelCompileGraph> Graph;
	TArray<FString> Messages;
	const FVoxelPinType FloatType = FVoxelPinType::Make<float>();
	const FVoxelPinType VectorType = FVoxelPinType::Make<FVector>();

	void SetUp() override
	{
		Builder.Graph.TypeToMakeNode.Add(VectorType).InitializeAs<FVoxelCompilerTestNode_MakeVector>();
		Builder.Graph.TypeToBreakNode.Add(VectorType).InitializeAs<FVoxelCompilerTestNode_BreakVector>();
		Builder.AddNode<FVoxelCompilerTestNode_Vector>("Split");
	}

	// Parent names the pin being split. Nothing is validated here, so a test can also build
	// sub-pins with a wrong parent, name or direction.
	void AddSubPin(const FName Name, const bool bIsInput, const FName Parent)
	{
		FVoxelSerializedGraphBuilder::AddPin(Builder.Node("Split"), Name, FloatType, bIsInput, Parent);
	}

	void Run()
	{
		// Declared before Translate so that messages from both translation and the pass are
		// recorded, and copied out below because the recorder ends with this function.
		FVoxelMessageRecorder Recorder;
		Graph = Builder.Translate();
		Graph->RemoveSplitPins();
		Messages = Recorder.Messages;
	}

	FVoxelCompileNode& FindNode(const TCHAR* Title) const
	{
		for (FVoxelCompileNode* Node : Graph->GetNodes())
		{
			if (Node->NodeRef.EdGraphNodeTitle == FName(Title))
			{
				return *Node;
			}
		}
		// An unknown title stops the run here; the return after it only gives the function a value
		// on this path.
		check(false);
		return *Graph->GetNodes()[0];
	}
};

TEST_F(VoxelSplitPinsTest, SplitInputGetsAMakeNode)
{
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Source");
	// A sub-pin may carry its parent's name, as Vector|X does, or the bare component name, as Z
	// does. Both forms must reach the matching pin of the make node.
	AddSubPin("Vector|X", true, "Vector");
	AddSubPin("Vector|Y", true, "Vector");
	AddSubPin("Z", true, "Vector");
	Builder.Input("Split", "Vector|Y").DefaultValue = FVoxelPinValue::Make(2.f);
	Builder.Input("Split", "Z").DefaultValue = FVoxelPinValue::Make(3.f);
	Builder.Link("Source", "Value", "Split", "Vector|X");
	Run();
	ASSERT_TRUE(Messages.IsEmpty());

	const FVoxelCompileNode& Split = FindNode(TEXT("Split"));
	const FVoxelCompileNode& Make = FindNode(TEXT("Split (Make_Vector)"));
	EXPECT_TRUE(Make.NodeRef.bIsGenerated);
	EXPECT_EQ(Make.NodeRef.NodeId, FName(Split.NodeRef.NodeId.ToString() + TEXT("_Make_Vector")));
	// Five pins went in, Vector, Result and three sub-pins, and only the first two may remain.
	EXPECT_EQ(Split.Pins.Num(), 2);
	EXPECT_EQ(Split.FindPin("Vector|X"), nullptr);
	ASSERT_EQ(Split.GetPin("Vector").LinkedTo.Num(), 1);
	EXPECT_EQ(Split.GetPin("Vector").LinkedTo[0], &Make.GetPin("Value"));

	const FVoxelCompilePin& Source = FindNode(TEXT("Source")).GetPin("Value");
	// Still a single link: the one to Vector|X was moved to the make node's X, not copied.
	EXPECT_EQ(Source.LinkedTo.Num(), 1);
	EXPECT_TRUE(Source.IsLinkedTo(Make.GetPin("X")));
	EXPECT_EQ(Make.GetPin("Y").DefaultValue, FVoxelPinValue::Make(2.f));
	EXPECT_EQ(Make.GetPin("Z").DefaultValue, FVoxelPinValue::Make(3.f));
}

TEST_F(VoxelSplitPinsTest, SplitOutputFeedsEveryConsumerOnce)
{
	AddSubPin("Result|X", false, "Result");
	AddSubPin("Result|Y", false, "Result");
	for (const TCHAR* Name : {TEXT("C1"), TEXT("C2"), TEXT("C3")})
	{
		Builder.AddNode<FVoxelCompilerTestNode_Float>(Name);
	}
	// Two sub-pins with three links share one break node: X serves C1 and C2, Y serves C3, and Z,
	// which had no sub-pin, stays unlinked.
	Builder.Link("Split", "Result|X", "C1", "A");
	Builder.Link("Split", "Result|X", "C2", "A");
	Builder.Link("Split", "Result|Y", "C3", "A");
	Run();
	ASSERT_TRUE(Messages.IsEmpty());

	const FVoxelCompileNode& Break = FindNode(TEXT("Split (Break_Result)"));
	EXPECT_TRUE(Break.GetPin("Value").IsLinkedTo(FindNode(TEXT("Split")).GetPin("Result")));
	EXPECT_EQ(Break.GetPin("X").LinkedTo.Num(), 2);
	EXPECT_TRUE(Break.GetPin("X").IsLinkedTo(FindNode(TEXT("C2")).GetPin("A")));
	EXPECT_EQ(Break.GetPin("Y").LinkedTo.Num(), 1);
	EXPECT_TRUE(Break.GetPin("Y").IsLinkedTo(FindNode(TEXT("C3")).GetPin("A")));
	EXPECT_EQ(Break.GetPin("Z").LinkedTo.Num(), 0);
	EXPECT_EQ(FindNode(TEXT("C1")).GetPin("A").LinkedTo.Num(), 1);
}

TEST_F(VoxelSplitPinsTest, BrokenSplitsStopThePass)
{
	struct FCase
	{
		const TCHAR* SubPin;
		bool bIsInput;
		const TCHAR* Parent;
		bool bDropSplitNodes;
		const TCHAR* Message;
	};
	const FCase Cases[] = {
		{TEXT("Vector|X"), true, TEXT("Vector"), true, TEXT("Split.Vector: No make node for type Vector")},
		// A graph split on an output of a type its graph has no break node for.
		{TEXT("Result|X"), false, TEXT("Result"), true, TEXT("Split.Result: No break node for type Vector")},
		{TEXT("Vector|X"), true, TEXT("Missing"), false, TEXT("Split.Vector|X: Invalid parent pin")},
		{TEXT("Vector|W"), true, TEXT("Vector"), false, TEXT("Split.Vector|W: Invalid sub-pin")},
		// A sub-pin on the other side than its parent.
		{TEXT("Value"), false, TEXT("Vector"), false, TEXT("Split.Value: Invalid sub-pin")},
	};
	for (const FCase& Case : Cases)
	{
		// The framework has already called SetUp once, so each case starts over: a new builder
		// drops the Split node and the registered make and break nodes, and SetUp puts them back.
		Builder = {};
		SetUp();
		if (Case.bDropSplitNodes)
		{
			Builder.Graph.TypeToMakeNode.Reset();
			Builder.Graph.TypeToBreakNode.Reset();
		}
		AddSubPin(Case.SubPin, Case.bIsInput, Case.Parent);
		Run();
		// Comparing the whole array means a second, follow-on message fails the case too.
		EXPECT_EQ(Messages, TArray<FString>({Case.Message})) << TCHAR_TO_UTF8(Case.Message);
		// When the pass gives up, the offending sub-pin must still be on its node.
		EXPECT_NE(FindNode(TEXT("Split")).FindPin(Case.SubPin), nullptr) << TCHAR_TO_UTF8(Case.Message);
	}
}
}
