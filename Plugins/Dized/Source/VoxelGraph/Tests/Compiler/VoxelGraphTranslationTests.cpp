/*
 * Checks how a stored graph becomes a compile graph, and what is reported when the stored data no
 * longer fits the node classes or its own links. Builder holds the stored form, which a test may
 * alter by hand before Translate builds a new compile graph from it. Sound graphs are checked for
 * pins, defaults, links and the sharing of stored voxel nodes. Damaged ones go through a single
 * table that compares result and messages separately, since some defects are reported and still
 * let the translation succeed.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilerTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Graph/VoxelSerializedGraphBuilder.h"

#include <gtest/gtest.h>

namespace
{
class VoxelGraphTranslationTest : public ::testing::Test
{
protected:
	FVoxelSerializedGraphBuilder Builder;
	TSharedPtr<FVoxelCompileGraph> Graph;
	TArray<FString> Messages;

	// The recorder lives for this call alone, so Messages holds nothing from an earlier
	// translation. The two flags are there because the call takes them; their values are not
	// looked at.
	bool Translate()
	{
		FVoxelMessageRecorder Recorder;
		Graph = MakeShared<FVoxelCompileGraph>(nullptr, Builder.Graph);
		bool bFlagA = false;
		bool bFlagB = false;
		const bool bResult = Graph->TranslateSerializedGraph(bFlagA, bFlagB);
		Messages = Recorder.Messages;
		return bResult;
	}

	// Index follows the order in which nodes were added to Builder. Tests assert that the
	// translation succeeded before they use it.
	FVoxelCompileNode& Node(const int32 Index) const
	{
		return *Graph->GetNodes()[Index];
	}
};

TEST_F(VoxelGraphTranslationTest, EmptyGraphSucceeds)
{
	EXPECT_TRUE(Translate());
	EXPECT_EQ(Graph->GetNodes().Num(), 0);
	EXPECT_TRUE(Messages.IsEmpty());
}

TEST_F(VoxelGraphTranslationTest, NodesPinsDefaultsAndLinks)
{
	Builder.AddNode<FVoxelCompilerTestNode_Float>("First");
	// A stored error text is carried over to the compile node; it is not reported as a message and
	// does not fail the translation.
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Second").Errors.Add(TEXT("Stored error"));
	Builder.AddNode<FVoxelCompilerTestNode_FloatBuffer>("Third");
	Builder.Input("First", "A").DefaultValue = FVoxelPinValue::Make(5.f);
	Builder.Link("First", "Value", "Second", "A");
	// A uniform float may feed a float buffer.
	Builder.Link("Second", "Value", "Third", "A");
	// Stored only on the input end: made all the same.
	Builder.Link("First", "Value", "Third", "A", false, true);
	// Third.A lists Second.Value at index 0 and the link just added at index 1. Dropping index 1
	// leaves the input a single source, as an input with two fails the translation.
	Builder.Input("Third", "A").LinkedTo.RemoveAt(1);
	ASSERT_TRUE(Translate()) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
	EXPECT_TRUE(Messages.IsEmpty());

	ASSERT_EQ(Graph->GetNodes().Num(), 3);
	const FVoxelCompileNode& First = Node(0);
	const FVoxelCompileNode& Second = Node(1);
	const FVoxelCompileNode& Third = Node(2);
	EXPECT_EQ(First.Type, EVoxelCompileNodeType::Struct);
	ASSERT_TRUE(First.VoxelNode);
	EXPECT_EQ(First.VoxelNode->GetStruct(), FVoxelCompilerTestNode_Float::StaticStruct());
	EXPECT_EQ(First.NodeRef.NodeId, Builder.Node("First").GetNodeId());
	EXPECT_EQ(First.NodeRef.TemplateInstance, 0);
	EXPECT_EQ(Second.Errors, TArray<FString>({TEXT("Stored error")}));

	// Inputs before outputs.
	ASSERT_EQ(First.Pins.Num(), 2);
	EXPECT_EQ(First.Pins[0]->Name, FName("A"));
	EXPECT_TRUE(First.Pins[0]->IsInput());
	EXPECT_EQ(First.GetPin("A").DefaultValue, FVoxelPinValue::Make(5.f));
	// An output has no default value, unlike the input above.
	EXPECT_FALSE(First.GetPin("Value").DefaultValue.IsValid());

	// A link stored on both ends is made once.
	EXPECT_EQ(First.GetPin("Value").LinkedTo.Num(), 1);
	EXPECT_TRUE(First.GetPin("Value").IsLinkedTo(Second.GetPin("A")));
	EXPECT_TRUE(Second.GetPin("Value").IsLinkedTo(Third.GetPin("A")));
	EXPECT_EQ(Third.GetPin("A").LinkedTo.Num(), 1);
}

TEST_F(VoxelGraphTranslationTest, StoredNodesAreSharedUntilChanged)
{
	Builder.AddNode<FVoxelCompilerTestNode_Float>("First");
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Second");
	ASSERT_TRUE(Translate()) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));
	FVoxelCompileNode& First = Node(0);
	const FVoxelCompileNode& Second = Node(1);
	FVoxelNode* Stored = Builder.Node("First").GetNode();
	// Translation does not copy the node: the compile node points at the very instance in the
	// serialized graph, so a write through this pointer would change the stored graph.
	EXPECT_EQ(First.VoxelNode.Get(), Stored);
	EXPECT_TRUE(First.SharesVoxelNode());

	// A change goes to the compile node's own copy, made once.
	const FGuid StoredGuid = Stored->NodeGuid;
	// The first call makes the copy and puts it in place of the shared node; a pointer taken
	// earlier, such as Stored, still leads to the stored one.
	FVoxelNode* Own = First.GetMutableVoxelNode();
	ASSERT_NE(Own, Stored);
	EXPECT_FALSE(First.SharesVoxelNode());
	EXPECT_EQ(Own->GetStruct(), FVoxelCompilerTestNode_Float::StaticStruct());
	Own->NodeGuid = FGuid(7, 7, 7, 7);
	EXPECT_EQ(Stored->NodeGuid, StoredGuid);
	// A fresh copy on each call would lose the guid written just above.
	EXPECT_EQ(First.GetMutableVoxelNode(), Own);

	// A node set by a pass is its own from the start.
	FVoxelCompileNode& Added = Graph->NewNode(EVoxelCompileNodeType::Struct, First.NodeRef);
	const TSharedRef<FVoxelCompilerTestNode_Float> AddedVoxelNode = MakeShared<FVoxelCompilerTestNode_Float>();
	Added.SetVoxelNode(AddedVoxelNode);
	// AddedVoxelNode is a second owner of the same instance, yet the node does not count as
	// shared: what matters is where it came from, not how many references it has.
	EXPECT_FALSE(Added.SharesVoxelNode());
	EXPECT_EQ(Added.GetMutableVoxelNode(), &AddedVoxelNode.Get());

	// The compile graph keeps a shared node alive once the serialized graph lets it go.
	Builder.Graph.NodeNameToNode.Reset();
	// Second never asked for a copy and still uses the stored instance. With a bare pointer, this
	// read after the reset would touch freed memory.
	EXPECT_EQ(Second.VoxelNode->GetStruct(), FVoxelCompilerTestNode_Float::StaticStruct());
	EXPECT_EQ(Second.VoxelNode->FindPin("A")->Type, FVoxelPinType::Make<float>());
}

TEST_F(VoxelGraphTranslationTest, SubPinsAndNoDefaultPins)
{
	FVoxelSerializedNode& Node = Builder.AddNode<FVoxelCompilerTestNode_NoDefaultValue>("Node");
	// Stored defaults a wildcard or a buffer array cannot take are ignored.
	Builder.Input("Node", "A").DefaultValue = FVoxelPinValue::Make(FName("Junk"));
	Builder.Input("Node", "B").DefaultValue = FVoxelPinValue::Make(3);
	// No class declares this pin. It is accepted because the last argument names a parent pin; the
	// extra pin "Gone" in DamagedGraphs has no parent and fails as unknown.
	FVoxelSerializedGraphBuilder::AddPin(Node, "Value|X", FVoxelPinType::Make<float>(), false, "Value");
	ASSERT_TRUE(Translate()) << TCHAR_TO_UTF8(*FString::Join(Messages, TEXT("\n")));

	// The local Node hides the fixture's method of that name, hence the explicit this.
	const FVoxelCompileNode& Compiled = this->Node(0);
	EXPECT_FALSE(Compiled.GetPin("A").DefaultValue.IsValid());
	EXPECT_FALSE(Compiled.GetPin("B").DefaultValue.IsValid());
	EXPECT_EQ(Compiled.GetPin("Value|X").ParentPinName, FName("Value"));
	EXPECT_TRUE(Compiled.GetPin("Value|X").IsOutput());
}

// One row of the table below: Damage alters a sound graph, and bSucceeds and Messages are what
// Translate must then give. The two are independent, as a row may succeed and still expect
// messages.
struct FTranslationFailure
{
	const TCHAR* Name;
	TFunction<void(FVoxelSerializedGraphBuilder&)> Damage;
	bool bSucceeds;
	TArray<FString> Messages;
};

TEST_F(VoxelGraphTranslationTest, DamagedGraphs)
{
	const FVoxelPinType FloatType = FVoxelPinType::Make<float>();
	const FVoxelPinType FloatBufferType = FloatType.GetBufferType();
	// Each row starts from First.Value linked to Second.A, stored on both ends. Lambdas that
	// capture by reference use the two types above, so the table must stay within this function.
	// The self link in the last row is a loop of one node, which translation lets through; the
	// CheckForLoops pass is what reports it.
	const TArray<FTranslationFailure> Cases = {
		{TEXT("class gained a pin"), [](FVoxelSerializedGraphBuilder& B) { B.Node("Second").InputPins.Remove("A"); B.Output("First", "Value").LinkedTo.Reset(); },
			false, {TEXT("Outdated node Second: missing pin A")}},
		{TEXT("class lost a pin"), [&](FVoxelSerializedGraphBuilder& B) { FVoxelSerializedGraphBuilder::AddPin(B.Node("Second"), "Gone", FloatType, true); },
			false, {TEXT("Outdated node Second: unknown pin Gone")}},
		{TEXT("pin changed type"), [&](FVoxelSerializedGraphBuilder& B) { B.Output("Second", "Value").Type = FloatBufferType; },
			false, {TEXT("Outdated node Second: type mismatch for pin Value")}},
		{TEXT("no node instance"), [](FVoxelSerializedGraphBuilder& B) { B.Node("Second").VoxelNode.Reset(); },
			false, {TEXT("Invalid struct on Second")}},
		{TEXT("invalid sub-pin type"), [](FVoxelSerializedGraphBuilder& B) { FVoxelSerializedGraphBuilder::AddPin(B.Node("Second"), "A|X", FVoxelPinType(), true, "A"); },
			false, {TEXT("Invalid pin Second.A|X")}},
		{TEXT("default of the wrong type"), [](FVoxelSerializedGraphBuilder& B) { B.Input("First", "A").DefaultValue = FVoxelPinValue::Make(FName("X")); },
			false, {TEXT("First.A: Invalid default value")}},
		{TEXT("missing default"), [](FVoxelSerializedGraphBuilder& B) { B.Input("First", "A").DefaultValue = {}; },
			false, {TEXT("First.A: Invalid default value")}},
		{TEXT("two links into an input"), [](FVoxelSerializedGraphBuilder& B) { B.Input("Second", "A").LinkedTo.Add({"First", "Value", false}); },
			false, {TEXT("Too many pins linked to Second.A")}},
		{TEXT("link stored on the output end only"), [](FVoxelSerializedGraphBuilder& B) { B.Input("Second", "A").LinkedTo.Reset(); },
			false, {TEXT("Translation error: First -> Second")}},
		{TEXT("missing node on both ends"), [](FVoxelSerializedGraphBuilder& B) {
			 // Both ends are renamed, so each reports its own bad ref, the input end first. The
			 // translation still succeeds, unlike in the row before, where the refs are valid but
			 // one end is missing.
			 B.Input("Second", "A").LinkedTo[0].NodeName = "Nowhere";
			 B.Output("First", "Value").LinkedTo[0].NodeName = "Nowhere"; },
			true, {TEXT("Invalid pin ref on Second"), TEXT("Invalid pin ref on First")}},
		{TEXT("input linked to an input"), [](FVoxelSerializedGraphBuilder& B) {
			 // First does have a pin A, so the ref fails on direction and not on a missing name.
			 // The output end is cleared because a link stored only there is a failure of its own.
			 B.Input("Second", "A").LinkedTo[0] = {"First", "A", true};
			 B.Output("First", "Value").LinkedTo.Reset(); },
			true, {TEXT("Invalid pin ref on Second")}},
		{TEXT("buffer into a uniform pin"), [&](FVoxelSerializedGraphBuilder& B) {
			 // The reverse of the allowed case, where a uniform float feeds a buffer. The link is
			 // stored on both ends, so it is reported twice with the two types swapped.
			 B.AddNode<FVoxelCompilerTestNode_FloatBuffer>("Buffer");
			 B.Link("Buffer", "Value", "First", "A"); },
			false, {TEXT("Invalid pin link from First.A to Buffer.Value: type mismatch: Float vs Float Buffer"),
				TEXT("Invalid pin link from Buffer.Value to First.A: type mismatch: Float Buffer vs Float")}},
		{TEXT("pin stored twice"), [&](FVoxelSerializedGraphBuilder& B) { B.Node("Second").InputPins.Add("Copy", B.Input("Second", "A")); },
			false, {TEXT("Second: pin A is stored twice")}},
		{TEXT("self link"), [](FVoxelSerializedGraphBuilder& B) { B.Link("First", "Value", "First", "A"); },
			true, {}},
	};
	for (const FTranslationFailure& Case : Cases)
	{
		// Start over for each row, or the damage of one would carry into the next.
		Builder = {};
		Builder.AddNode<FVoxelCompilerTestNode_Float>("First");
		Builder.AddNode<FVoxelCompilerTestNode_Float>("Second");
		Builder.Link("First", "Value", "Second", "A");
		Case.Damage(Builder);
		// EXPECT and not ASSERT, so that a failing row is named and the remaining ones still run.
		EXPECT_EQ(Translate(), Case.bSucceeds) << TCHAR_TO_UTF8(Case.Name);
		// The whole array is compared, so the order of messages counts and an extra one fails the
		// row.
		EXPECT_EQ(Messages, Case.Messages) << TCHAR_TO_UTF8(Case.Name);
	}
}
}
