#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilerTestTypes.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
class VoxelMergeSubTreesTest : public ::testing::Test
{
protected:
	FVoxelSerializedGraphBuilder Builder;
	TSharedPtr<FVoxelCompileGraph> Graph;

	// Two identical sources P1 and P2 (and a different one, P3), two additions of them in
	// crossed order, and a queryable consumer for each addition.
	void SetUp() override
	{
		for (const TCHAR* Name : {TEXT("P1"), TEXT("P2"), TEXT("P3")})
		{
			Builder.AddNode<FVoxelCompilerTestNode_Float>(Name);
		}
		Builder.Input("P1", "A").DefaultValue = FVoxelPinValue::Make(1.f);
		Builder.Input("P2", "A").DefaultValue = FVoxelPinValue::Make(1.f);
		Builder.Input("P3", "A").DefaultValue = FVoxelPinValue::Make(2.f);
		Builder.AddNode<FVoxelCompilerTestNode_Add>("Add1");
		Builder.AddNode<FVoxelCompilerTestNode_Add>("Add2");
		Builder.AddNode<FVoxelCompilerTestNode_Output>("Out1");
		Builder.AddNode<FVoxelCompilerTestNode_Output>("Out2");
		Builder.Link("P1", "Value", "Add1", "A");
		Builder.Link("P2", "Value", "Add1", "B");
		Builder.Link("P2", "Value", "Add2", "A");
		Builder.Link("P1", "Value", "Add2", "B");
		Builder.Link("Add1", "Value", "Out1", "Value");
		Builder.Link("Add2", "Value", "Out2", "Value");
	}

	void Run(UVoxelTerminalGraph* TerminalGraph = nullptr)
	{
		Graph = Builder.Translate(TerminalGraph);
		Graph->MergeSameSubTrees();
	}

	TArray<FName> NodeTitles() const
	{
		TArray<FName> Titles;
		for (const FVoxelCompileNode* Node : Graph->GetNodes())
		{
			Titles.Add(Node->NodeRef.EdGraphNodeTitle);
		}
		Titles.Sort([](const FName A, const FName B) { return A.LexicalLess(B); });
		return Titles;
	}

	FVoxelCompileNode& FindNode(const FName Title) const
	{
		for (FVoxelCompileNode* Node : Graph->GetNodes())
		{
			if (Node->NodeRef.EdGraphNodeTitle == Title)
			{
				return *Node;
			}
		}
		check(false);
		return *Graph->GetNodes()[0];
	}
};

TEST_F(VoxelMergeSubTreesTest, IdenticalSourcesThenTheirConsumersMerge)
{
	Run();
	// The consumers of the merged additions are identical in turn.
	EXPECT_EQ(NodeTitles(), TArray<FName>({"Add1", "Out1", "P1", "P3"}));

	const FVoxelCompileNode& P1 = FindNode("P1");
	ASSERT_EQ(P1.MergedNodeRefs.Num(), 1);
	EXPECT_EQ(P1.MergedNodeRefs[0].EdGraphNodeTitle, FName("P2"));
	const FVoxelCompileNode& Add1 = FindNode("Add1");
	ASSERT_EQ(Add1.MergedNodeRefs.Num(), 1);
	EXPECT_EQ(Add1.MergedNodeRefs[0].EdGraphNodeTitle, FName("Add2"));

	EXPECT_EQ(FindNode("Out1").MergedNodeRefs.Num(), 1);

	// One link per consumer: no duplicate links from merging.
	EXPECT_EQ(P1.GetPin("Value").LinkedTo.Num(), 2);
	EXPECT_EQ(Add1.GetPin("A").LinkedTo.Num(), 1);
	EXPECT_EQ(Add1.GetPin("Value").LinkedTo.Num(), 1);
}

TEST_F(VoxelMergeSubTreesTest, DifferencesKeepNodesApart)
{
	// Add2 now adds P3: same class, a different source.
	Builder.Input("Add2", "A").LinkedTo[0].NodeName = "P3";
	Builder.Output("P2", "Value").LinkedTo.RemoveAt(1);
	Builder.Output("P3", "Value").LinkedTo.Add({"Add2", "A", true});
	Run();
	EXPECT_EQ(NodeTitles(), TArray<FName>({"Add1", "Add2", "Out1", "Out2", "P1", "P3"}));
}

TEST_F(VoxelMergeSubTreesTest, CyclesCompareAsDifferent)
{
	// Out1 and Out2 are identical only if Add1 and Add2 are, which are fed from each other.
	FVoxelGraphNodeRef Ref;
	Graph = MakeShared<FVoxelCompileGraph>(nullptr, Builder.Graph);
	FVoxelCompileNode& A = Graph->NewNode(EVoxelCompileNodeType::Struct, Ref);
	FVoxelCompileNode& B = Graph->NewNode(EVoxelCompileNodeType::Struct, Ref);
	for (FVoxelCompileNode* Node : {&A, &B})
	{
		Node->SetVoxelNode(MakeShared<FVoxelCompilerTestNode_Float>());
		Node->NewInputPin("A", FVoxelPinType::Make<float>());
		Node->NewOutputPin("Value", FVoxelPinType::Make<float>());
	}
	A.GetPin("Value").MakeLinkTo(B.GetPin("A"));
	B.GetPin("Value").MakeLinkTo(A.GetPin("A"));
	EXPECT_FALSE(FVoxelCompileGraph::AreNodesIdentical(A, B));
	EXPECT_TRUE(FVoxelCompileGraph::AreNodesIdentical(A, A));
}

TEST_F(VoxelMergeSubTreesTest, DisabledMergingKeepsDuplicates)
{
	UVoxelGraph* Asset = NewObject<UVoxelGraph>(GetTransientPackage());
	UVoxelTerminalGraph& TerminalGraph = Asset->GetMainTerminalGraph();
	TerminalGraph.bDisableNodeMerging = true;
	Run(&TerminalGraph);
	EXPECT_EQ(Graph->GetNodes().Num(), 7);
}

// The pairing scan of one group: a node found identical leaves the group and the group's last
// node takes its place, to be examined next. With A1, A2, X, A3, A4 the scan meets A2, then A4
// (moved into A2's place), then A3 (moved into A4's). A3's -0 equals the others' 0.
TEST(VoxelMergeSubTreesScanTest, IdenticalNodesJoinInScanOrder)
{
	FVoxelSerializedGraphBuilder Builder;
	const TPair<const TCHAR*, float> Nodes[] = {{TEXT("A1"), 0.f}, {TEXT("A2"), 0.f}, {TEXT("X"), 2.f}, {TEXT("A3"), -0.f}, {TEXT("A4"), 0.f}};
	for (const auto& [Name, Default] : Nodes)
	{
		Builder.AddNode<FVoxelCompilerTestNode_Float>(Name);
		Builder.Input(Name, "A").DefaultValue = FVoxelPinValue::Make(Default);
	}
	const TSharedRef<FVoxelCompileGraph> Graph = Builder.Translate();
	Graph->MergeSameSubTrees();

	TArray<FName> Kept;
	for (const FVoxelCompileNode* Node : Graph->GetNodes())
	{
		Kept.Add(Node->NodeRef.EdGraphNodeTitle);
	}
	Kept.Sort([](const FName A, const FName B) { return A.LexicalLess(B); });
	EXPECT_EQ(Kept, TArray<FName>({"A1", "X"}));

	const auto MergedTitles = [&](const FName Title)
	{
		TArray<FName> Titles;
		for (const FVoxelCompileNode* Node : Graph->GetNodes())
		{
			if (Node->NodeRef.EdGraphNodeTitle == Title)
			{
				for (const FVoxelGraphNodeRef& Ref : Node->MergedNodeRefs)
				{
					Titles.Add(Ref.EdGraphNodeTitle);
				}
			}
		}
		return Titles;
	};
	EXPECT_EQ(MergedTitles("A1"), TArray<FName>({"A2", "A4", "A3"}));
	EXPECT_TRUE(MergedTitles("X").IsEmpty());
}
}
