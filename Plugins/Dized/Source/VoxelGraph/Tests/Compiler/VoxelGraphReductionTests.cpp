/*
 * Tests the steps that add a preview node, collapse pass-through chains and drop nodes that
 * nothing queryable depends on. Most tests describe the stored graph in Builder and let Run
 * translate it, call a single pass and keep the messages. The pass-through test calls the
 * translation itself, because its extra nodes must be added between translation and pass. Results
 * are looked up by name with FindNode, and since Run replaces Graph, nodes have to be looked up
 * again after each call.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilerTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Nodes/VoxelNode_Preview.h"

#include <gtest/gtest.h>

namespace
{
// Passes that add, bypass or drop nodes, run one at a time on translated graphs.
class VoxelGraphReductionTest : public ::testing::Test
{
protected:
	FVoxelSerializedGraphBuilder Builder;
	TSharedPtr<FVoxelCompileGraph> Graph;
	TArray<FString> Messages;
	const FVoxelPinType FloatType = FVoxelPinType::Make<float>();

	// Takes the pass as a member function pointer, so it fits passes without arguments or result.
	// The recorder starts before the translation, so Messages holds what either step reported.
	void Run(void (FVoxelCompileGraph::*Pass)())
	{
		FVoxelMessageRecorder Recorder;
		Graph = Builder.Translate();
		(Graph.Get()->*Pass)();
		Messages = Recorder.Messages;
	}

	// Returns the first match, or null. Both names are compared because the preview node is titled
	// "Preview Node" and found by its id "Preview", while MakePassthrough sets an id and no title.
	FVoxelCompileNode* FindNode(const FName Id) const
	{
		for (FVoxelCompileNode* Node : Graph->GetNodes())
		{
			if (Node->NodeRef.EdGraphNodeTitle == Id || Node->NodeRef.NodeId == Id)
			{
				return Node;
			}
		}
		return nullptr;
	}

	// Graph must be translated first, as the node is added straight to it. The 7 is what the node
	// hands on while InputA is unlinked.
	FVoxelCompileNode& MakePassthrough(const TCHAR* Id)
	{
		FVoxelGraphNodeRef Ref;
		Ref.NodeId = Id;
		FVoxelCompileNode& Node = Graph->NewNode(EVoxelCompileNodeType::Passthrough, Ref);
		Node.NewInputPin("InputA", FloatType, FVoxelPinValue::Make(7.f));
		Node.NewOutputPin("A", FloatType);
		return Node;
	}
};

TEST_F(VoxelGraphReductionTest, PreviewOfAnUnlinkedInputTakesItsDefault)
{
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Node");
	Builder.Input("Node", "A").DefaultValue = FVoxelPinValue::Make(5.f);
	// The last value tells whether the pin is an input: true for A here, false for an output such
	// as Value.
	Builder.Graph.PreviewedPin = {"Node", "A", true};
	Run(&FVoxelCompileGraph::AddPreviewNode);
	EXPECT_TRUE(Messages.IsEmpty());

	const FVoxelCompileNode* Preview = FindNode("Preview");
	ASSERT_NE(Preview, nullptr);
	EXPECT_TRUE(Preview->NodeRef.bIsGenerated);
	EXPECT_EQ(Preview->NodeRef.EdGraphNodeTitle, FName("Preview Node"));
	ASSERT_TRUE(Preview->VoxelNode);
	EXPECT_TRUE(Preview->VoxelNode->IsQueryable());
	// The voxel node's own pin must take the type of the previewed pin, a float here.
	EXPECT_EQ(Preview->VoxelNode->GetPin("Value").Type, FloatType);
	const FVoxelCompilePin& Value = Preview->GetPin("Value");
	// An unlinked input has no source to connect to, so the preview pin carries the 5 itself.
	EXPECT_EQ(Value.DefaultValue, FVoxelPinValue::Make(5.f));
	EXPECT_EQ(Value.LinkedTo.Num(), 0);
}

TEST_F(VoxelGraphReductionTest, PreviewOfAnOutputIsOneMoreConsumer)
{
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Source");
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Consumer");
	Builder.Link("Source", "Value", "Consumer", "A");
	Builder.Graph.PreviewedPin = {"Source", "Value", false};
	Run(&FVoxelCompileGraph::AddPreviewNode);
	const FVoxelCompilePin& Value = FindNode("Source")->GetPin("Value");
	ASSERT_EQ(Value.LinkedTo.Num(), 2);
	// The link to Consumer keeps index 0 and the preview comes after it, so previewing does not
	// disturb the graph.
	EXPECT_EQ(Value.LinkedTo[1], &FindNode("Preview")->GetPin("Value"));
}

TEST_F(VoxelGraphReductionTest, UnknownPreviewPinWarns)
{
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Node");
	// The first ref names no existing node, the second a missing pin on a node that exists; both
	// give the same warning.
	for (const FVoxelSerializedPinRef& Ref : {FVoxelSerializedPinRef{"Nowhere", "A", true}, FVoxelSerializedPinRef{"Node", "Missing", true}})
	{
		Builder.Graph.PreviewedPin = Ref;
		Run(&FVoxelCompileGraph::AddPreviewNode);
		// Run assigns Messages anew, so the single warning belongs to this round.
		EXPECT_EQ(Messages, TArray<FString>({TEXT("Invalid preview pin")}));
		EXPECT_EQ(FindNode("Preview"), nullptr);
	}
}

TEST_F(VoxelGraphReductionTest, PassthroughChainsCollapse)
{
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Source");
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Consumer1");
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Consumer2");
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Defaulted");
	Graph = Builder.Translate();
	// Source -> Second -> First -> consumers, the chain listed against its order; an unlinked
	// pass-through hands its default on.
	FVoxelCompileNode& First = MakePassthrough(TEXT("First"));
	FVoxelCompileNode& Second = MakePassthrough(TEXT("Second"));
	FVoxelCompileNode& Unlinked = MakePassthrough(TEXT("Unlinked"));
	FindNode("Source")->GetPin("Value").MakeLinkTo(Second.GetPin("InputA"));
	Second.GetPin("A").MakeLinkTo(First.GetPin("InputA"));
	First.GetPin("A").MakeLinkTo(FindNode("Consumer1")->GetPin("A"));
	First.GetPin("A").MakeLinkTo(FindNode("Consumer2")->GetPin("A"));
	Unlinked.GetPin("A").MakeLinkTo(FindNode("Defaulted")->GetPin("A"));

	Graph->RemovePassthroughs();
	// Four translated nodes and three pass-throughs went in. Source began with one link, to
	// Second, and ends with two, one for each consumer at the far end of the chain.
	EXPECT_EQ(Graph->GetNodes().Num(), 4);
	const FVoxelCompilePin& Source = FindNode("Source")->GetPin("Value");
	ASSERT_EQ(Source.LinkedTo.Num(), 2);
	EXPECT_TRUE(Source.IsLinkedTo(FindNode("Consumer1")->GetPin("A")));
	EXPECT_TRUE(Source.IsLinkedTo(FindNode("Consumer2")->GetPin("A")));
	// Exactly one: the link from First must be gone, not merely joined by the one from Source.
	EXPECT_EQ(FindNode("Consumer1")->GetPin("A").LinkedTo.Num(), 1);
	EXPECT_EQ(FindNode("Defaulted")->GetPin("A").LinkedTo.Num(), 0);
	EXPECT_EQ(FindNode("Defaulted")->GetPin("A").DefaultValue, FVoxelPinValue::Make(7.f));
}

TEST_F(VoxelGraphReductionTest, NodesFeedingNothingQueryableAreRemoved)
{
	// Private feeds only Dead, which feeds nothing queryable; Lone has no links at all.
	for (const TCHAR* Name : {TEXT("Dead"), TEXT("Shared"), TEXT("Private"), TEXT("Kept")})
	{
		Builder.AddNode<FVoxelCompilerTestNode_Float>(Name);
	}
	Builder.AddNode<FVoxelCompilerTestNode_Output>("Output");
	Builder.AddNode<FVoxelCompilerTestNode_NoDefaultValue>("Lone");
	Builder.Link("Shared", "Value", "Kept", "A");
	Builder.Link("Kept", "Value", "Output", "Value");
	Builder.Link("Private", "Value", "Dead", "A");
	// From Output the dependencies lead back to Kept and then Shared. Private does have a
	// consumer, so looking for unlinked outputs alone would miss it at first.
	Run(&FVoxelCompileGraph::RemoveNodesNotLinkedToQueryableNodes);

	TArray<FName> Left;
	for (const FVoxelCompileNode* Node : Graph->GetNodes())
	{
		Left.Add(Node->NodeRef.EdGraphNodeTitle);
	}
	// Removal can move the last node into a gap, so the order is not fixed. LexicalLess sorts by
	// text, which a comparison of FName indices would not do.
	Left.Sort([](const FName A, const FName B) { return A.LexicalLess(B); });
	EXPECT_EQ(Left, TArray<FName>({"Kept", "Output", "Shared"}));
	EXPECT_EQ(FindNode("Shared")->GetPin("Value").LinkedTo.Num(), 1);
}
}
