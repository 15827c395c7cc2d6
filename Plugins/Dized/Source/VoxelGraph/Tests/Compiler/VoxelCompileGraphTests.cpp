/*
 * Checks the bookkeeping of the compile graph on its own, with no stored nodes to translate: links
 * between pins, pin lookup by name, the node list, the storage behind nodes and pins, and the
 * error and merged-node records. Tests make bare pass-through nodes through the fixture, change
 * them by graph, node or pin calls, and then look at both ends of what changed. Nodes and pins are
 * held by reference throughout, so the tests rely on the graph keeping them at fixed addresses.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Graph/VoxelSerializedGraph.h"

#include <gtest/gtest.h>

namespace
{
class VoxelCompileGraphTest : public ::testing::Test
{
protected:
	FVoxelSerializedGraph SerializedGraph;
	// Declared after SerializedGraph: members are built in this order and destroyed in reverse, so
	// the graph passed in is alive as long as this one.
	FVoxelCompileGraph Graph{nullptr, SerializedGraph};
	const FVoxelPinType FloatType = FVoxelPinType::Make<float>();

	// Id becomes both node id and title, so a message reads the same whichever of the two it
	// prints: an error on node B comes out as "B: first".
	FVoxelCompileNode& MakeNode(const TCHAR* Id)
	{
		FVoxelGraphNodeRef Ref;
		Ref.NodeId = Id;
		Ref.EdGraphNodeTitle = Id;
		return Graph.NewNode(EVoxelCompileNodeType::Passthrough, Ref);
	}
};

TEST_F(VoxelCompileGraphTest, RepeatedLinksAreKeptAndBrokenTogether)
{
	FVoxelCompileNode& Producer = MakeNode(TEXT("P"));
	FVoxelCompileNode& Consumer = MakeNode(TEXT("C"));
	FVoxelCompilePin& Out = Producer.NewOutputPin("Value", FloatType);
	FVoxelCompilePin& Other = Producer.NewOutputPin("Other", FloatType);
	FVoxelCompilePin& In = Consumer.NewInputPin("A", FloatType);

	Out.MakeLinkTo(In);
	Other.MakeLinkTo(In);
	// Links form a list, not a set: In now has three entries, two of them Out, and Out has In
	// twice.
	Out.MakeLinkTo(In);
	ASSERT_EQ(In.LinkedTo.Num(), 3);
	EXPECT_EQ(Out.LinkedTo.Num(), 2);

	// One break removes both entries of the pair at both ends, so In goes from three to one.
	Out.BreakLinkTo(In);
	EXPECT_EQ(Out.LinkedTo.Num(), 0);
	ASSERT_EQ(In.LinkedTo.Num(), 1);
	EXPECT_EQ(In.LinkedTo[0], &Other);
	EXPECT_TRUE(Other.IsLinkedTo(In));
	EXPECT_FALSE(Out.IsLinkedTo(In));

	Consumer.BreakAllNodeLinks();
	EXPECT_EQ(Other.LinkedTo.Num(), 0);
	EXPECT_EQ(In.LinkedTo.Num(), 0);
}

TEST_F(VoxelCompileGraphTest, CopyAllLinks)
{
	FVoxelCompileNode& Producer = MakeNode(TEXT("P"));
	FVoxelCompileNode& Consumer = MakeNode(TEXT("C"));
	FVoxelCompilePin& Out = Producer.NewOutputPin("Value", FloatType);
	FVoxelCompilePin& Target = Producer.NewOutputPin("Target", FloatType);
	FVoxelCompilePin& A = Consumer.NewInputPin("A", FloatType);
	FVoxelCompilePin& B = Consumer.NewInputPin("B", FloatType, FVoxelPinValue::Make(5.f));
	FVoxelCompilePin& Unlinked = Consumer.NewInputPin("C", FloatType);
	Out.MakeLinkTo(A);

	// Links are copied, not moved; a second unique copy adds nothing.
	Out.CopyAllLinksTo(Target);
	Out.CopyAllLinksToUnique(Target);
	EXPECT_TRUE(Out.IsLinkedTo(A));
	EXPECT_EQ(Target.LinkedTo.Num(), 1);
	EXPECT_EQ(A.LinkedTo.Num(), 2);
	// The plain copy does not look for a link that is already there, so Target goes from one link
	// to A to two.
	Out.CopyAllLinksTo(Target);
	EXPECT_EQ(Target.LinkedTo.Num(), 2);

	// An unlinked pin hands its default value on, unless it has none.
	B.CopyAllLinksTo(Unlinked);
	EXPECT_EQ(Unlinked.DefaultValue, FVoxelPinValue::Make(5.f));
	FVoxelCompilePin& NoDefault = Consumer.NewInputPin("D", FloatType);
	// NoDefault has neither links nor a valid default; the 5 must survive and not be overwritten
	// by an empty value.
	NoDefault.CopyAllLinksTo(Unlinked);
	EXPECT_EQ(Unlinked.DefaultValue, FVoxelPinValue::Make(5.f));
}

TEST_F(VoxelCompileGraphTest, RemovedPinNameFindsNothingUntilReused)
{
	FVoxelCompileNode& Node = MakeNode(TEXT("N"));
	FVoxelCompileNode& Producer = MakeNode(TEXT("P"));
	FVoxelCompilePin& First = Node.NewInputPin("A", FloatType);
	FVoxelCompilePin& Out = Producer.NewOutputPin("Value", FloatType);
	Out.MakeLinkTo(First);
	EXPECT_EQ(Node.FindPin("A"), &First);

	// The name lookup, both pin lists and the link held by Out all have to let go of the pin.
	Node.RemovePin(First);
	EXPECT_EQ(Node.FindPin("A"), nullptr);
	EXPECT_EQ(Node.Pins.Num(), 0);
	EXPECT_EQ(Node.InputPins.Num(), 0);
	EXPECT_EQ(Out.LinkedTo.Num(), 0);

	FVoxelCompilePin& Second = Node.NewInputPin("A", FloatType);
	EXPECT_EQ(Node.FindPin("A"), &Second);
	// The later of two pins of one name is found; removing the older leaves it found.
	FVoxelCompilePin& Third = Node.NewOutputPin("A", FloatType);
	EXPECT_EQ(Node.FindPin("A"), &Third);
	// The name leads to Third by now. A removal that erased the name without checking which pin it
	// leads to would lose Third.
	Node.RemovePin(Second);
	EXPECT_EQ(Node.FindPin("A"), &Third);
	EXPECT_EQ(Node.OutputPins.Num(), 1);
}

TEST_F(VoxelCompileGraphTest, RemovingANodeMovesTheLastIntoItsPlace)
{
	FVoxelCompileNode& A = MakeNode(TEXT("A"));
	FVoxelCompileNode& B = MakeNode(TEXT("B"));
	FVoxelCompileNode& C = MakeNode(TEXT("C"));
	FVoxelCompilePin& Out = A.NewOutputPin("Value", FloatType);
	FVoxelCompilePin& In = B.NewInputPin("A", FloatType);
	Out.MakeLinkTo(In);

	Graph.RemoveNode(B);
	ASSERT_EQ(Graph.GetNodes().Num(), 2);
	EXPECT_EQ(Graph.GetNodes()[0], &A);
	EXPECT_EQ(Graph.GetNodes()[1], &C);
	EXPECT_EQ(Out.LinkedTo.Num(), 0);
	// The removed node stays addressable.
	EXPECT_EQ(In.GetNode().NodeRef.NodeId, FName("B"));

	// C moves from index 1 to 0: an index kept across a removal goes stale, a pointer does not.
	Graph.RemoveNode(A);
	ASSERT_EQ(Graph.GetNodes().Num(), 1);
	EXPECT_EQ(Graph.GetNodes()[0], &C);
	Graph.RemoveNode(C);
	EXPECT_EQ(Graph.GetNodes().Num(), 0);
}

TEST_F(VoxelCompileGraphTest, PoolsKeepAddressesAcrossBlocks)
{
	TArray<FVoxelCompilePin*> Pins;
	TArray<FVoxelCompileNode*> Nodes;
	for (int32 Index = 0; Index < 100; Index++)
	{
		FVoxelCompileNode& Node = MakeNode(TEXT("N"));
		Nodes.Add(&Node);
		// The number makes the names differ: FName("A", 0) prints as A, FName("A", 1) as A_0.
		Pins.Add(&Node.NewInputPin(FName("A", Index), FloatType));
	}
	for (int32 Index = 0; Index < 100; Index++)
	{
		// Compared only once all hundred exist, so an address moved by later growth would show up
		// here.
		EXPECT_EQ(Pins[Index]->Node, Nodes[Index]);
		EXPECT_EQ(Nodes[Index]->FindPin(FName("A", Index)), Pins[Index]);
	}
}

TEST_F(VoxelCompileGraphTest, HookSeesNodesBeforeNewNodeReturns)
{
	Graph.OnNodeAdded = [](FVoxelCompileNode& Node) { Node.AddError(TEXT("Seen")); };
	FVoxelCompileNode& Node = MakeNode(TEXT("N"));
	EXPECT_EQ(Node.Errors, TArray<FString>({TEXT("Seen")}));

	// Initialize drops the hook along with the nodes: M gets no error, so a caller who still wants
	// the hook must set it again.
	Graph.Initialize();
	EXPECT_EQ(Graph.GetNodes().Num(), 0);
	EXPECT_TRUE(MakeNode(TEXT("M")).Errors.IsEmpty());
}

TEST_F(VoxelCompileGraphTest, ErrorsAndMergedNodes)
{
	FVoxelCompileNode& A = MakeNode(TEXT("A"));
	FVoxelCompileNode& B = MakeNode(TEXT("B"));
	FVoxelCompileNode& C = MakeNode(TEXT("C"));
	A.AddError(TEXT("first"));
	A.AddError(TEXT("second"));
	A.CopyErrorsTo(B);
	// Copying a node's errors to itself must change nothing; appending them would give four.
	A.CopyErrorsTo(A);
	EXPECT_EQ(A.Errors.Num(), 2);

	FVoxelMessageRecorder Recorder;
	B.ReportErrors();
	EXPECT_EQ(Recorder.Messages, TArray<FString>({TEXT("B: first"), TEXT("B: second")}));

	// B takes C first, so merging B into A brings B's own ref followed by the one B already holds.
	B.AddMergedNode(C);
	A.AddMergedNode(B);
	ASSERT_EQ(A.MergedNodeRefs.Num(), 2);
	EXPECT_EQ(A.MergedNodeRefs[0], B.NodeRef);
	EXPECT_EQ(A.MergedNodeRefs[1], C.NodeRef);
}
}
