/*
 * Checks the validation passes of the compile graph by injecting faulty nodes and comparing the
 * exact message texts, including their order. The first fixture works without a graph asset and
 * covers unconverted wildcard pins, unconnected required pins, loops and duplicated GUIDs. The
 * second builds an asset with a parameter, inputs and outputs, since its passes look up node GUIDs
 * there. Most messages arrive through a recorder that must exist while the pass runs; the pin
 * errors are collected on the nodes themselves.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilerTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Graph/VoxelFunctionLibraryAsset.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "UObject/Package.h"
#include "Nodes/VoxelFunctionInputNodes.h"
#include "Nodes/VoxelNode_CustomizeParameter.h"
#include "Nodes/VoxelNode_FunctionOutput.h"
#include "Nodes/VoxelNode_Parameter.h"

#include <gtest/gtest.h>

namespace
{
// The checks run on compile graphs made directly: translation gives every node copy a fresh
// GUID, so duplicates and odd shapes are injected here.
class VoxelCompileGraphChecksTest : public ::testing::Test
{
protected:
	FVoxelSerializedGraph SerializedGraph;
	// The terminal graph is null, so the passes run by this fixture have to work from the nodes
	// alone. Members are initialized in declaration order, which is why SerializedGraph has to
	// stand before this one.
	FVoxelCompileGraph Graph{nullptr, SerializedGraph};
	const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();

	// A node of the float buffer test class with compile pins A, Required and Value.
	FVoxelCompileNode& MakeNode(const TCHAR* Title, const FGuid& Guid = {})
	{
		FVoxelGraphNodeRef Ref;
		Ref.NodeId = Title;
		Ref.EdGraphNodeTitle = Title;
		FVoxelCompileNode& Node = Graph.NewNode(EVoxelCompileNodeType::Struct, Ref);
		const TSharedRef<FVoxelCompilerTestNode_FloatBuffer> VoxelNode = MakeShared<FVoxelCompilerTestNode_FloatBuffer>();
		VoxelNode->NodeGuid = Guid;
		Node.SetVoxelNode(VoxelNode);
		Node.NewInputPin("A", FloatBuffer, FVoxelPinValue::Make(0.f));
		Node.NewInputPin("Required", FloatBuffer, FVoxelPinValue::Make(0.f));
		Node.NewOutputPin("Value", FloatBuffer);
		return Node;
	}

	static void Link(FVoxelCompileNode& From, FVoxelCompileNode& To, const TCHAR* Pin = TEXT("A"))
	{
		From.GetPin("Value").MakeLinkTo(To.GetPin(Pin));
	}
};

TEST_F(VoxelCompileGraphChecksTest, NodeErrorTexts)
{
	FVoxelCompileNode& Linked = MakeNode(TEXT("Linked"));
	FVoxelCompileNode& Unlinked = MakeNode(TEXT("Unlinked"));
	// The link runs from the output of Unlinked into the Required pin of Linked. Linked is
	// therefore satisfied, while the Required pin of Unlinked stays open.
	Link(Unlinked, Linked, TEXT("Required"));
	Unlinked.NewInputPin("W1", FVoxelPinType::MakeWildcard());
	Unlinked.NewOutputPin("W2", FVoxelPinType::MakeWildcard());

	FVoxelMessageRecorder Recorder;
	Graph.AddWildcardErrors();
	Graph.AddNoDefaultErrors();
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
	EXPECT_TRUE(Linked.Errors.IsEmpty());
	// The wildcard errors come first because that pass ran first. Pin A of Unlinked is open as
	// well but raises nothing, although both pins were created with the same default, so that
	// default does not decide what is required.
	EXPECT_EQ(Unlinked.Errors, TArray<FString>({
		TEXT("Wildcard pin W1 needs to be converted. Please connect it to another pin or right click it -> Convert"),
		TEXT("Wildcard pin W2 needs to be converted. Please connect it to another pin or right click it -> Convert"),
		TEXT("Pin Required needs to be connected"),
	}));
}

TEST_F(VoxelCompileGraphChecksTest, Loops)
{
	{
		FVoxelCompileNode& A = MakeNode(TEXT("A"));
		FVoxelCompileNode& B = MakeNode(TEXT("B"));
		FVoxelCompileNode& C = MakeNode(TEXT("C"));
		// Listed against the flow, so a sweep cannot finish the chain at once.
		Link(C, B);
		Link(B, A);
		FVoxelMessageRecorder Recorder;
		Graph.CheckForLoops();
		EXPECT_TRUE(Recorder.Messages.IsEmpty());
	}
	Graph.Initialize();
	{
		FVoxelCompileNode& A = MakeNode(TEXT("A"));
		FVoxelCompileNode& B = MakeNode(TEXT("B"));
		FVoxelCompileNode& C = MakeNode(TEXT("C"));
		FVoxelCompileNode& D = MakeNode(TEXT("D"));
		Link(A, B);
		Link(B, C);
		Link(C, B, TEXT("Required"));
		Link(C, D);
		FVoxelMessageRecorder Recorder;
		Graph.CheckForLoops();
		// B and C feed each other. D is not on the loop but waits for C, so it is listed too,
		// while A has no incoming link and is left out.
		EXPECT_EQ(Recorder.Messages, TArray<FString>({TEXT("Loop detected: D, B, C")}));
	}
	// The reset removes the earlier nodes. Otherwise the loop of B and C would still be there and
	// be reported along with Self.
	Graph.Initialize();
	{
		FVoxelCompileNode& Self = MakeNode(TEXT("Self"));
		Link(Self, Self);
		FVoxelMessageRecorder Recorder;
		Graph.CheckForLoops();
		EXPECT_EQ(Recorder.Messages, TArray<FString>({TEXT("Loop detected: Self")}));
	}
}

TEST_F(VoxelCompileGraphChecksTest, DuplicatedGuids)
{
	const FGuid Guid(1, 2, 3, 4);
	MakeNode(TEXT("First"), Guid);
	// Zero1 and Zero2 share the default zero GUID and are not reported: a zero GUID counts as
	// unset, not as a duplicate.
	MakeNode(TEXT("Zero1"));
	MakeNode(TEXT("Other"), FGuid(5, 6, 7, 8));
	MakeNode(TEXT("Second"), Guid);
	MakeNode(TEXT("Zero2"));
	MakeNode(TEXT("Third"), Guid);

	FVoxelMessageRecorder Recorder;
	Graph.CheckNodeGuids();
	// Each later node is paired with the first holder of the GUID, so three equal GUIDs give two
	// messages, and Third is compared with First, not with Second.
	EXPECT_EQ(Recorder.Messages, TArray<FString>({
		TEXT("Duplicated node GUID: Second and First have the same GUID"),
		TEXT("Duplicated node GUID: Third and First have the same GUID"),
	}));
}
}

namespace
{
// Checks that read the graph asset: parameters, function inputs and outputs.
class VoxelGraphMemberChecksTest : public ::testing::Test
{
protected:
	FVoxelSerializedGraph SerializedGraph;
	UVoxelGraph* Asset = nullptr;
	UVoxelTerminalGraph* Function = nullptr;
	TSharedPtr<FVoxelCompileGraph> Graph;
	const FGuid Known = FGuid(1, 1, 1, 1);
	const FGuid Unknown = FGuid(2, 2, 2, 2);

	void SetUp() override
	{
		Asset = NewObject<UVoxelGraph>(GetTransientPackage());
		Asset->GetGuidToParameter().Add(Known, FVoxelParameter{FName("Height"), FVoxelPinType::Make<float>()});
		Function = NewObject<UVoxelTerminalGraph>(Asset);
		Asset->GetGuidToTerminalGraph().Add(FGuid(7, 7, 7, 7), Function);
		// Both graphs declare the same members, so a different outcome between them comes from the
		// kind of graph and not from missing declarations.
		for (UVoxelTerminalGraph* TerminalGraph : {Function, &Asset->GetMainTerminalGraph()})
		{
			TerminalGraph->GetGuidToFunctionInput().Add(Known).Name = "In";
			TerminalGraph->GetGuidToFunctionOutput().Add(Known).Name = "Out";
			TerminalGraph->GetGuidToFunctionOutput().Add(FGuid(3, 3, 3, 3)).Name = "Other";
		}
		UseTerminalGraph(Function);
	}

	// Replaces the compile graph, so nodes added before belong to the old one. Call it before
	// making the nodes a check should see.
	void UseTerminalGraph(UVoxelTerminalGraph* TerminalGraph)
	{
		Graph = MakeShared<FVoxelCompileGraph>(TerminalGraph, SerializedGraph);
	}

	template <typename T>
	T& MakeNode(const TCHAR* Title)
	{
		FVoxelGraphNodeRef Ref;
		Ref.NodeId = Title;
		Ref.EdGraphNodeTitle = Title;
		const TSharedRef<T> VoxelNode = MakeShared<T>();
		Graph->NewNode(EVoxelCompileNodeType::Struct, Ref).SetVoxelNode(VoxelNode);
		// The local shared reference ends here, so the caller relies on the compile graph to keep
		// the node alive. Do not use the returned reference once UseTerminalGraph has replaced
		// that graph.
		return *VoxelNode;
	}

	// Takes the pass as a member function pointer and gives each run its own recorder, so messages
	// from an earlier run do not carry over.
	TArray<FString> Run(void (FVoxelCompileGraph::*Pass)())
	{
		FVoxelMessageRecorder Recorder;
		(Graph.Get()->*Pass)();
		return Recorder.Messages;
	}
};

TEST_F(VoxelGraphMemberChecksTest, Parameters)
{
	MakeNode<FVoxelNode_Parameter>(TEXT("Good")).ParameterGuid = Known;
	FVoxelNode_Parameter& Missing = MakeNode<FVoxelNode_Parameter>(TEXT("Missing"));
	Missing.ParameterGuid = Unknown;
	// The unknown GUID leads to no parameter, so the name in the message has to come from the node
	// itself.
	Missing.ParameterName = "Gone";
	MakeNode<FVoxelNode_CustomizeParameter>(TEXT("C1")).ParameterGuid = Known;
	FVoxelNode_CustomizeParameter& Stray = MakeNode<FVoxelNode_CustomizeParameter>(TEXT("Stray"));
	Stray.ParameterGuid = Unknown;
	Stray.ParameterName = "Gone";
	MakeNode<FVoxelNode_CustomizeParameter>(TEXT("C2")).ParameterGuid = Known;
	// C1 and C2 are paired by GUID although Stray was created between them. The conflict is listed
	// last, after the missing parameters.
	EXPECT_EQ(Run(&FVoxelCompileGraph::CheckParameters), TArray<FString>({
		TEXT("Missing: No parameter named Gone"),
		TEXT("Stray: No parameter named Gone"),
		TEXT("Conflicting Customize nodes: C1, C2"),
	}));
}

TEST_F(VoxelGraphMemberChecksTest, FunctionInputs)
{
	MakeNode<FVoxelNode_FunctionInput>(TEXT("Input")).Guid = Known;
	MakeNode<FVoxelNode_FunctionInputDefault>(TEXT("D1")).Guid = Known;
	MakeNode<FVoxelNode_FunctionInputPreview>(TEXT("P1")).Guid = Known;
	MakeNode<FVoxelNode_FunctionInputDefault>(TEXT("D2")).Guid = Known;
	MakeNode<FVoxelNode_FunctionInputPreview>(TEXT("P2")).Guid = Known;
	MakeNode<FVoxelNode_FunctionInput>(TEXT("Stray")).Guid = Unknown;
	// Stray was created last but is reported first, ahead of the duplicates. The default and
	// preview nodes alternate, yet each kind is grouped on its own, so D1 and P1 do not conflict.
	EXPECT_EQ(Run(&FVoxelCompileGraph::CheckFunctionInputs), TArray<FString>({
		TEXT("Stray: No input with GUID ") + Unknown.ToString(),
		TEXT("Multiple default value input nodes for input In: D1, D2"),
		TEXT("Multiple preview input nodes for input In: P1, P2"),
	}));
}

TEST_F(VoxelGraphMemberChecksTest, FunctionOutputs)
{
	MakeNode<FVoxelNode_FunctionOutput>(TEXT("O1")).Guid = Known;
	MakeNode<FVoxelNode_FunctionOutput>(TEXT("O2")).Guid = Known;
	MakeNode<FVoxelNode_FunctionOutput>(TEXT("Stray")).Guid = Unknown;
	// Known has two nodes and counts as duplicated, Unknown matches no declared output, and Other
	// is declared without a node and so is missing.
	EXPECT_EQ(Run(&FVoxelCompileGraph::CheckFunctionOutputs), TArray<FString>({
		TEXT("Duplicated output nodes: O1, O2"),
		TEXT("Stray: No output named ") + Unknown.ToString(),
		FString::Printf(TEXT("%s: Missing function output node for Other"), *Function->GetName()),
	}));

	// The main graph of a graph asset is no function: nothing is checked.
	UseTerminalGraph(&Asset->GetMainTerminalGraph());
	// In a function this graph would give messages for the stray node and for the two declared
	// outputs without a node, so an empty result shows that the whole check is skipped.
	MakeNode<FVoxelNode_FunctionOutput>(TEXT("Stray")).Guid = Unknown;
	EXPECT_TRUE(Run(&FVoxelCompileGraph::CheckFunctionOutputs).IsEmpty());
	EXPECT_TRUE(Run(&FVoxelCompileGraph::CheckFunctionInputs).IsEmpty());

	// The main graph of a function library is a function: the library is its graph's outer.
	UVoxelFunctionLibraryAsset* Library = NewObject<UVoxelFunctionLibraryAsset>(GetTransientPackage());
	UseTerminalGraph(&Library->GetGraph().GetMainTerminalGraph());
	MakeNode<FVoxelNode_FunctionOutput>(TEXT("Stray")).Guid = Unknown;
	MakeNode<FVoxelNode_FunctionInput>(TEXT("StrayInput")).Guid = Unknown;
	// The new library declares no outputs, so no missing node is reported. Both stray nodes are in
	// the graph, and each pass reports only the kind it checks.
	EXPECT_EQ(Run(&FVoxelCompileGraph::CheckFunctionOutputs), TArray<FString>({TEXT("Stray: No output named ") + Unknown.ToString()}));
	EXPECT_EQ(Run(&FVoxelCompileGraph::CheckFunctionInputs), TArray<FString>({TEXT("StrayInput: No input with GUID ") + Unknown.ToString()}));
}
}
