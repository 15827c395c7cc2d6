/*
 * Runs the full list of compile passes over small graphs and checks which passes ran, what was
 * reported and what graph was left. RunPasses translates a builder's graph, runs the passes with
 * one callback that tells whether anything was reported and one that notes pass names, and returns
 * it all as an FPassRun. PassNames reads the registered list, so a full run can be compared with
 * it. The cases turn on one difference: a reported message ends the run, an error text stored on a
 * node does not.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilePasses.h"
#include "Compiler/VoxelCompilerTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Nodes/VoxelFunctionInputNodes.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// What is left of one run. Graph is shared so that tests can look at its nodes after RunPasses has
// returned.
struct FPassRun
{
	bool bSucceeded = false;
	TSharedPtr<FVoxelCompileGraph> Graph;
	TArray<FName> ObservedPasses;
	TArray<FString> Messages;
};

FPassRun RunPasses(FVoxelSerializedGraphBuilder& Builder, UVoxelTerminalGraph* TerminalGraph = nullptr)
{
	FPassRun Run;
	// In place before the translation, so a message from that step would count in the stop
	// callback too.
	FVoxelMessageRecorder Recorder;
	Run.Graph = Builder.Translate(TerminalGraph);
	Run.bSucceeded = RunVoxelCompilePasses(
		*Run.Graph,
		[&] { return Recorder.Messages.Num() > 0; },
		[&](const FName Name, FVoxelCompileGraph&) { Run.ObservedPasses.Add(Name); });
	// Copied out because the recorder ends with this function.
	Run.Messages = Recorder.Messages;
	return Run;
}

TArray<FName> PassNames()
{
	TArray<FName> Names;
	for (const FVoxelCompilePass& Pass : GetVoxelCompilePasses())
	{
		Names.Add(Pass.Name);
	}
	return Names;
}

TEST(VoxelCompilePassesTest, ConcreteGraphPassesUnchanged)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelCompilerTestNode_Float>("First");
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Second");
	Builder.AddNode<FVoxelCompilerTestNode_Output>("Output");
	Builder.Link("First", "Value", "Second", "A");
	Builder.Link("Second", "Value", "Output", "Value");
	const FPassRun Run = RunPasses(Builder);
	EXPECT_TRUE(Run.bSucceeded);
	EXPECT_TRUE(Run.Messages.IsEmpty());
	EXPECT_EQ(Run.ObservedPasses, PassNames());

	// Output is queryable, Second feeds it and First feeds Second, so none is dropped and the
	// indices below follow the order of adding.
	ASSERT_EQ(Run.Graph->GetNodes().Num(), 3);
	const FVoxelCompileNode& First = *Run.Graph->GetNodes()[0];
	const FVoxelCompileNode& Second = *Run.Graph->GetNodes()[1];
	EXPECT_EQ(First.Pins.Num(), 2);
	EXPECT_EQ(Second.Pins.Num(), 2);
	ASSERT_EQ(First.GetPin("Value").LinkedTo.Num(), 1);
	EXPECT_TRUE(First.GetPin("Value").IsLinkedTo(Second.GetPin("A")));
	EXPECT_TRUE(First.Errors.IsEmpty());
	EXPECT_TRUE(Second.Errors.IsEmpty());
}

TEST(VoxelCompilePassesTest, NodeErrorTextsDoNotStopThePasses)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelCompilerTestNode_FloatBuffer>("Node");
	Builder.AddNode<FVoxelCompilerTestNode_FloatBuffer>("Unused");
	Builder.AddNode<FVoxelCompilerTestNode_Output>("Output");
	// Pin Required takes no default and stays unlinked on both buffer nodes, so each would carry
	// the error text.
	Builder.Link("Node", "Value", "Output", "Buffer");
	const FPassRun Run = RunPasses(Builder);
	EXPECT_TRUE(Run.bSucceeded);
	EXPECT_EQ(Run.ObservedPasses, PassNames());
	// The unused node and its error text are gone.
	ASSERT_EQ(Run.Graph->GetNodes().Num(), 2);
	// Unused leaves index 1 and Output, the last node, takes its place; Node is still at 0.
	EXPECT_EQ(Run.Graph->GetNodes()[0]->Errors, TArray<FString>({TEXT("Pin Required needs to be connected")}));
	EXPECT_TRUE(Run.Graph->GetNodes()[1]->Errors.IsEmpty());
}

TEST(VoxelCompilePassesTest, ReportedErrorStopsLaterPasses)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelCompilerTestNode_Float>("First");
	Builder.AddNode<FVoxelCompilerTestNode_Output>("Output");
	// A loop of one node. Output is not part of it, only fed by it, yet the message names it as
	// well.
	Builder.Link("First", "Value", "First", "A");
	Builder.Link("First", "Value", "Output", "Value");
	const FPassRun Run = RunPasses(Builder);
	EXPECT_FALSE(Run.bSucceeded);
	EXPECT_EQ(Run.Messages, TArray<FString>({TEXT("Loop detected: First, Output")}));
	ASSERT_GT(Run.ObservedPasses.Num(), 0);
	// The pass that reports the error is itself observed; the run ends before the next one.
	EXPECT_EQ(Run.ObservedPasses.Last(), FName("CheckForLoops"));
	EXPECT_LT(Run.ObservedPasses.Num(), PassNames().Num());
}

TEST(VoxelCompilePassesTest, FunctionInputErrorStopsTheBufferConversions)
{
	UVoxelGraph* Asset = NewObject<UVoxelGraph>(GetTransientPackage());
	UVoxelTerminalGraph* Function = NewObject<UVoxelTerminalGraph>(Asset);
	Asset->GetGuidToTerminalGraph().Add(FGuid(7, 7, 7, 7), Function);

	FVoxelSerializedGraphBuilder Builder;
	// Function is given no inputs in this test, so this guid matches none.
	const FGuid Unknown(2, 2, 2, 2);
	Builder.AddNode<FVoxelNode_FunctionInput>("Stray").VoxelNode.Get<FVoxelNode_FunctionInput>().Guid = Unknown;
	Builder.AddNode<FVoxelCompilerTestNode_Float>("Uniform");
	Builder.AddNode<FVoxelCompilerTestNode_Output>("Output");
	// Serves as a marker: a uniform float feeding a buffer pin is a link that a later pass would
	// rewrite.
	Builder.Link("Uniform", "Value", "Output", "Buffer");
	const FPassRun Run = RunPasses(Builder, Function);
	EXPECT_FALSE(Run.bSucceeded);
	ASSERT_EQ(Run.Messages.Num(), 1);
	EXPECT_TRUE(Run.Messages[0].EndsWith(TEXT(": No input with GUID ") + Unknown.ToString())) << TCHAR_TO_UTF8(*Run.Messages[0]);
	ASSERT_GT(Run.ObservedPasses.Num(), 0);
	EXPECT_EQ(Run.ObservedPasses.Last(), FName("CheckFunctionInputs"));
	// AddToBuffer never ran: the uniform output still feeds the buffer input directly.
	EXPECT_EQ(Run.Graph->GetNodes().Num(), 3);
	// Stray still holds index 0 although it feeds nothing, as the run ended before unused nodes
	// were dropped. Uniform is therefore 1 and Output 2.
	const FVoxelCompileNode& Output = *Run.Graph->GetNodes()[2];
	ASSERT_EQ(Output.GetPin("Buffer").LinkedTo.Num(), 1);
	EXPECT_EQ(&Output.GetPin("Buffer").LinkedTo[0]->GetNode(), Run.Graph->GetNodes()[1]);
}

TEST(VoxelCompilePassesTest, WildcardPinFeedingAQueryableNodeFailsAfterTheLastPass)
{
	FVoxelSerializedGraphBuilder Builder;
	Builder.AddNode<FVoxelCompilerTestNode_NoDefaultValue>("Node");
	Builder.AddNode<FVoxelCompilerTestNode_Output>("Output");
	// Without this link Node would be dropped as unused, and its error text with it.
	Builder.Link("Node", "Value", "Output", "Value");
	const FPassRun Run = RunPasses(Builder);
	// Node error texts do not stop the passes: all twenty run.
	EXPECT_TRUE(Run.bSucceeded);
	EXPECT_EQ(Run.ObservedPasses, PassNames());
	// Adding or removing a pass means changing this number too.
	EXPECT_EQ(Run.ObservedPasses.Num(), 20);

	// The passes leave the error on the node; it becomes a message only when ReportErrors is
	// called. Pin B, a buffer array without a default, gives none.
	FVoxelMessageRecorder Recorder;
	for (const FVoxelCompileNode* Node : Run.Graph->GetNodes())
	{
		Node->ReportErrors();
	}
	EXPECT_EQ(Recorder.Messages, TArray<FString>({
		TEXT("Node: Wildcard pin A needs to be converted. Please connect it to another pin or right click it -> Convert"),
	}));
}
}
