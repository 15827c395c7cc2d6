/*
 * Tests how a terminal graph's runtime turns a serialized graph into a compiled one, and what it
 * holds after success and after failure. The tests describe a graph with a builder, make a
 * UVoxelGraph from it, compile it through the runtime or through UVoxelGraph::GetCompiledGraph,
 * and then inspect nodes, value slots, GUIDs and messages. A failure is a result that is set but
 * holds a null graph, so bIsSet, Graph and CompileMessages have to be read together. The compile
 * scope test compiles nothing and looks at how messages find the scope that collects them.
 */
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelRuntimeTestGraph.h"
#include "Runtime/VoxelRuntimeTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelNode_FunctionOutput.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VoxelRuntimeTest;

namespace
{
	UVoxelTerminalGraphRuntime& GetRuntime(UVoxelGraph& Graph)
	{
		return Graph.GetMainTerminalGraph().GetRuntime();
	}

	// Matches a part of the text, so a test depends on the telling words of a message and not on
	// the node or graph names around them.
	bool HasMessage(const TArray<TSharedRef<FVoxelMessage>>& Messages, const TCHAR* Text)
	{
		for (const TSharedRef<FVoxelMessage>& Message : Messages)
		{
			if (Message->ToString().Contains(Text))
			{
				return true;
			}
		}
		return false;
	}

	// Output <- Add(PositionX, unlinked B).
	FVoxelSerializedGraphBuilder MakeAddGraph()
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
		Builder.AddNode<FVoxelRuntimeTestNode_Add>("Add");
		Builder.AddNode<FVoxelRuntimeTestNode_PositionX>("X");
		// Link takes the producing node and its output pin first, then the consuming node and its
		// input pin.
		Builder.Link("Add", "Result", "Output", "Value");
		Builder.Link("X", "X", "Add", "A");
		return Builder;
	}
}

TEST(VoxelCompiledTerminalGraphTest, AGraphReducedToNothingHasNoNodesAndNoSlots)
{
	FVoxelSerializedGraphBuilder Builder;
	// The counter's output feeds nothing, so no output node needs it and the compiler drops it.
	Builder.AddNode<FVoxelRuntimeTestNode_Counter>("Dangling");
	UVoxelGraph& Graph = MakeGraph(Builder);
	GetRuntime(Graph).EnsureIsCompiled(false);
	const TSharedPtr<const FVoxelCompiledTerminalGraph> Compiled = GetRuntime(Graph).GetCompiledGraph().Graph;
	// An empty result still counts as success: the pointer is set and the counts are zero, whereas
	// a failed build leaves the pointer null.
	ASSERT_TRUE(Compiled);
	EXPECT_EQ(Compiled->NumNodes, 0);
	EXPECT_EQ(Compiled->NumPinValues, 0);
	EXPECT_EQ(Compiled->TerminalGraphGuid, Graph.GetMainTerminalGraph().GetGuid());
}

TEST(VoxelCompiledTerminalGraphTest, OnlyLinkedOutputsTakeSlotsAndInputsAreWired)
{
	UVoxelGraph& Graph = MakeGraph(MakeAddGraph());
	GetRuntime(Graph).EnsureIsCompiled(false);
	const TSharedPtr<const FVoxelCompiledTerminalGraph> Compiled = GetRuntime(Graph).GetCompiledGraph().Graph;
	ASSERT_TRUE(Compiled);
	EXPECT_EQ(Compiled->NumNodes, 3);
	// One slot carries X to Add and one carries Add's result to Output. The unlinked B takes none,
	// which is why three nodes need just two slots.
	EXPECT_EQ(Compiled->NumPinValues, 2);

	// A node is listed under its base struct as well as its own, so a caller can find output nodes
	// without knowing their concrete type.
	const TArray<const FVoxelNode*>* Outputs = Compiled->StructToQueryableNodes.Find(FVoxelOutputNode::StaticStruct());
	ASSERT_TRUE(Outputs && Outputs->Num() == 1);
	EXPECT_TRUE(Compiled->StructToQueryableNodes.Contains(FVoxelRuntimeTestNode_Output::StaticStruct()));
	// The cast holds because the single output node in this graph is the test's own Output.
	const FVoxelRuntimeTestNode_Output& Output = static_cast<const FVoxelRuntimeTestNode_Output&>(*(*Outputs)[0]);
	EXPECT_TRUE(Compiled->NodeSet.Contains(&Output));
	const FVoxelNode* Add = Output.ValuePin.ProducerNode;
	ASSERT_TRUE(Add);
	// The index and the pointer describe the same producer and must agree, or code using one would
	// reach a different node from code using the other.
	EXPECT_EQ(Compiled->Nodes[Output.ValuePin.ProducerNodeIndex].Get(), Add);
	const FVoxelRuntimeTestNode_Add& AddNode = static_cast<const FVoxelRuntimeTestNode_Add&>(*Add);
	EXPECT_NE(AddNode.Kernel, nullptr);
	ASSERT_EQ(AddNode.ComputeInputPinRefs.Num(), 2);
	// B is unlinked: no slot, its default value, a one-element buffer.
	EXPECT_EQ(AddNode.ComputeInputPinRefs[1].ProducerValueSlotIndex, -1);
	ASSERT_TRUE(AddNode.ComputeInputPinRefs[1].DefaultValue.GetBuffer());
	EXPECT_EQ(AddNode.ComputeInputPinRefs[1].DefaultValue.GetBuffer()->Num(), 1);
	// Producer and consumer share one slot number. That is the whole connection at run time: Add
	// writes its value there and Output reads it.
	EXPECT_EQ(AddNode.ComputeOutputPinRefs[0].ValueSlotIndex, Output.ValuePin.ProducerValueSlotIndex);
	EXPECT_EQ(AddNode.ComputeOutputPinRefs[0].Node, Add);
}

// A copy takes a GUID of its own, but a runtime node made from a node of the asset carries the
// GUID the asset stores for it, in every compilation; nodes the compiler makes (here the
// conversion of the uniform constant for the buffer input) and stored nodes without a GUID keep
// their own.
TEST(VoxelCompiledTerminalGraphTest, RuntimeNodesCarryTheGuidsTheAssetStores)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	Builder.AddNode<FVoxelRuntimeTestNode_Constant>("Constant");
	Builder.Link("Constant", "Value", "Output", "Value");
	UVoxelGraph& Graph = MakeGraph(Builder);
	UVoxelTerminalGraphRuntime& Runtime = GetRuntime(Graph);
	// Set in the asset itself: a copy of a serialized graph gives its nodes GUIDs of their own.
	const FGuid OutputGuid(0x0A55E7, 0, 0, 1);
	Runtime.GetSerializedGraph().NodeNameToNode.FindChecked("Output").GetNode()->NodeGuid = OutputGuid;
	// Clearing the GUID makes Constant the case of a stored node without one; its runtime node
	// must still end up with a valid GUID.
	Runtime.GetSerializedGraph().NodeNameToNode.FindChecked("Constant").GetNode()->NodeGuid = FGuid();

	TArray<TSharedPtr<const FVoxelCompiledTerminalGraph>> Compilations;
	for (int32 Index = 0; Index < 2; Index++)
	{
		// Forced, because an unforced second call would return the first result and there would be
		// nothing to compare.
		Runtime.EnsureIsCompiled(true);
		Compilations.Add(Runtime.GetCompiledGraph().Graph);
		ASSERT_TRUE(Compilations.Last());
	}
	// Returns the first node the predicate accepts, or null, which the assertion on the three
	// results below catches before they are used.
	const auto Find = [](const FVoxelCompiledTerminalGraph& Compiled, const TFunctionRef<bool(const FVoxelNode&)> Predicate) -> const FVoxelNode*
	{
		for (const TSharedPtr<FVoxelNode>& Node : Compiled.Nodes)
		{
			if (Predicate(*Node))
			{
				return Node.Get();
			}
		}
		return nullptr;
	};
	TArray<FGuid> OwnGuids;
	for (const TSharedPtr<const FVoxelCompiledTerminalGraph>& Compiled : Compilations)
	{
		// Output, Constant and the conversion the compiler puts between them.
		ASSERT_EQ(Compiled->NumNodes, 3);
		const FVoxelNode* Output = Find(*Compiled, [](const FVoxelNode& Node) { return Node.GetStruct() == FVoxelRuntimeTestNode_Output::StaticStruct(); });
		const FVoxelNode* Constant = Find(*Compiled, [](const FVoxelNode& Node) { return Node.GetStruct() == FVoxelRuntimeTestNode_Constant::StaticStruct(); });
		const FVoxelNode* Generated = Find(*Compiled, [](const FVoxelNode& Node) { return Node.GetNodeRef().bIsGenerated; });
		ASSERT_TRUE(Output && Constant && Generated);
		EXPECT_EQ(Output->NodeGuid, OutputGuid);
		for (const FVoxelNode* Node : {Constant, Generated})
		{
			EXPECT_TRUE(Node->NodeGuid.IsValid());
			EXPECT_NE(Node->NodeGuid, OutputGuid);
			// The list spans both compilations, so the four GUIDs seen in the two passes must all
			// differ: Constant and the conversion get new ones each time.
			EXPECT_FALSE(OwnGuids.Contains(Node->NodeGuid)) << "a GUID of another node or compilation";
			OwnGuids.Add(Node->NodeGuid);
		}
	}
	// The asset is left as it was.
	EXPECT_EQ(Runtime.GetSerializedGraph().NodeNameToNode.FindChecked("Output").GetNode()->NodeGuid, OutputGuid);
	// The GUID given to the runtime Constant is not written back, so the stored node stays without
	// one.
	EXPECT_FALSE(Runtime.GetSerializedGraph().NodeNameToNode.FindChecked("Constant").GetNode()->NodeGuid.IsValid());
}

TEST(VoxelCompiledTerminalGraphTest, FunctionOutputsAreListedByGuid)
{
	FVoxelSerializedGraphBuilder Builder;
	// The values test the order of comparison. The two that start with 1 differ in the last part
	// alone, so 2 must come before 9, and 0x80000000 would come first if the parts were compared
	// as signed numbers.
	const FGuid Guids[] = {FGuid(3, 0, 0, 0), FGuid(1, 0, 0, 9), FGuid(0x80000000, 0, 0, 0), FGuid(1, 0, 0, 2)};
	for (int32 Index = 0; Index < 4; Index++)
	{
		const FName Name(FString::Printf(TEXT("Output%d"), Index));
		FVoxelSerializedNode& Node = Builder.AddNode<FVoxelNode_FunctionOutput>(Name);
		FVoxelNode_FunctionOutput& Output = Node.VoxelNode.Get<FVoxelNode_FunctionOutput>();
		Output.Guid = Guids[Index];
		// The type is set on the node by promotion and again on the serialized pin, which also
		// needs a float default since nothing is linked to it.
		Output.PromotePin(Output.GetPin(FVoxelNode_FunctionOutput::ValuePinName), FVoxelPinType::Make<float>());
		FVoxelSerializedPin& Value = Builder.Input(Name, FVoxelNode_FunctionOutput::ValuePinName);
		Value.Type = FVoxelPinType::Make<float>();
		Value.DefaultValue = FVoxelPinValue::Make(0.f);
	}
	UVoxelGraph& Graph = MakeGraph(Builder);
	GetRuntime(Graph).EnsureIsCompiled(false);
	const TSharedPtr<const FVoxelCompiledTerminalGraph> Compiled = GetRuntime(Graph).GetCompiledGraph().Graph;
	ASSERT_TRUE(Compiled);
	const TArray<const FVoxelNode*>* Outputs = Compiled->StructToQueryableNodes.Find(FVoxelNode_FunctionOutput::StaticStruct());
	ASSERT_TRUE(Outputs && Outputs->Num() == 4);
	// Sorted, the first parts read 1, 1, 3, 0x80000000, which gives indices 3, 1, 0, 2 whatever
	// the order in which the nodes were added.
	const FGuid Expected[] = {Guids[3], Guids[1], Guids[0], Guids[2]};
	for (int32 Index = 0; Index < 4; Index++)
	{
		EXPECT_EQ(static_cast<const FVoxelNode_FunctionOutput&>(*(*Outputs)[Index]).Guid, Expected[Index]) << Index;
	}
}

TEST(VoxelCompiledTerminalGraphTest, AnInvalidDefaultFailsTheBuild)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelRuntimeTestNode_Output>("Output");
	// A name as the default of a float pin: the types disagree, and the pin is unlinked, so the
	// default would really be used.
	Builder.Input("Output", "Value").DefaultValue = FVoxelPinValue::Make(FName(TEXT("NotAFloat")));
	UVoxelGraph& Graph = MakeGraph(Builder);
	UVoxelTerminalGraphRuntime& Runtime = GetRuntime(Graph);
	Runtime.EnsureIsCompiled(false);
	// The result is set although the build failed; that is how a failure is told from a graph that
	// was not compiled yet.
	EXPECT_TRUE(Runtime.GetCompiledGraph().bIsSet);
	EXPECT_FALSE(Runtime.GetCompiledGraph().Graph);
	EXPECT_TRUE(HasMessage(Runtime.CompileMessages, TEXT("Invalid default value")));
}

TEST(VoxelCompiledTerminalGraphTest, AFailureIsRememberedUntilAForcedCompilation)
{
	FVoxelSerializedGraphBuilder Builder = MakeAddGraph();
	// Feeds Add's result back into its own free input, the shortest possible loop.
	Builder.Link("Add", "Result", "Add", "B");
	UVoxelGraph& Graph = MakeGraph(Builder);
	UVoxelTerminalGraphRuntime& Runtime = GetRuntime(Graph);
	int32 NumCompilations = 0;
	Runtime.OnCompiled.AddLambda([&] { NumCompilations++; });

	Runtime.EnsureIsCompiled(false);
	// OnCompiled is broadcast for a failed compilation too, so the counter shows how often the
	// compiler really ran.
	EXPECT_EQ(NumCompilations, 1);
	EXPECT_TRUE(Runtime.GetCompiledGraph().bIsSet);
	EXPECT_FALSE(Runtime.GetCompiledGraph().Graph);
	EXPECT_TRUE(HasMessage(Runtime.CompileMessages, TEXT("Loop detected")));

	// The remembered failure answers this call, so a broken graph is not compiled again on every
	// request.
	Runtime.EnsureIsCompiled(false);
	EXPECT_EQ(NumCompilations, 1);

	Runtime.GetSerializedGraph() = MakeAddGraph().Graph;
	// A result is already set, so the repaired graph is compiled here because the call is forced.
	Runtime.EnsureIsCompiled(true);
	EXPECT_EQ(NumCompilations, 2);
	EXPECT_TRUE(Runtime.GetCompiledGraph().Graph);
	EXPECT_TRUE(Runtime.GetCompiledGraph().Graph->DependencyTracker);
}

TEST(VoxelCompiledTerminalGraphTest, GetCompiledGraphMapsAFailedTerminalGraphToNullAndCaches)
{
	FVoxelSerializedGraphBuilder Builder = MakeAddGraph();
	Builder.Link("Add", "Result", "Add", "B");
	UVoxelGraph& Graph = MakeGraph(Builder);
	FVoxelMessageRecorder Recorder;
	const TSharedRef<const FVoxelCompiledGraph> Compiled = UVoxelGraph::GetCompiledGraph(Graph, FVoxelDependencyCollector::Null);
	// Two levels of pointer keep two cases apart: a null outer pointer means the GUID is not in
	// the map, a null inner one means the terminal graph is known but failed.
	const FVoxelCompiledTerminalGraph* const* Main = Compiled->GuidToCompiledTerminalGraph.Find(Graph.GetMainTerminalGraph().GetGuid());
	ASSERT_TRUE(Main);
	EXPECT_EQ(*Main, nullptr);
	EXPECT_EQ(Compiled->Graph.Resolve(), &Graph);
	ASSERT_EQ(Recorder.Messages.Num(), 1);
	EXPECT_TRUE(Recorder.Messages[0].Contains(TEXT("failed to compile")));
	// Compiled keeps the first result alive, so its address cannot be reused and equal addresses
	// prove that the cached object was returned.
	EXPECT_EQ(&UVoxelGraph::GetCompiledGraph(Graph, FVoxelDependencyCollector::Null).Get(), &Compiled.Get());
}

TEST(VoxelCompiledTerminalGraphTest, CompileScopesArePerThreadAndNest)
{
	FVoxelSerializedGraphBuilder Builder;
	UVoxelGraph& Graph = MakeGraph(Builder);
	UVoxelTerminalGraph& TerminalGraph = Graph.GetMainTerminalGraph();
	EXPECT_EQ(FVoxelGraphCompileScope::GetCurrent(), nullptr);
	{
		FVoxelGraphCompileScope Outer(TerminalGraph);
		{
			FVoxelGraphCompileScope Inner(TerminalGraph);
			EXPECT_EQ(FVoxelGraphCompileScope::GetCurrent(), &Inner);
			// A new thread sees no scope even while two are open here. Joining at once ends it
			// before either scope closes.
			std::thread([] { EXPECT_EQ(FVoxelGraphCompileScope::GetCurrent(), nullptr); }).join();
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Inner"));
			EXPECT_TRUE(Inner.bHasError);
		}
		EXPECT_EQ(FVoxelGraphCompileScope::GetCurrent(), &Outer);
		FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("Outer"));
		// A warning is collected but does not mark the scope as failed; only the error above did
		// that for Inner.
		EXPECT_FALSE(Outer.bHasError);
		// The count of one also shows that Inner's error stayed with Inner and was not passed on
		// when it closed.
		EXPECT_EQ(Outer.Messages.Num(), 1);
	}
	EXPECT_EQ(FVoxelGraphCompileScope::GetCurrent(), nullptr);
}
