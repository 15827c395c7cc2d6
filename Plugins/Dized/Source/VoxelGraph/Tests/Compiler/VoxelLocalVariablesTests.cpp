/*
 * Tests the pass that takes local variable nodes out of the graph and gives their readers the
 * declaration's source or default instead. SetUp makes a terminal graph that knows one variable
 * id, and the tests build nodes straight on Graph through the Make helpers. Once the links are in
 * place, Run applies the pass and returns its messages, and the tests compare the remaining nodes,
 * links and defaults. Broken variables must give one message and leave the node count as it was.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilerTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "UObject/Package.h"
#include "Nodes/VoxelLocalVariableNodes.h"

#include <gtest/gtest.h>

namespace
{
class VoxelLocalVariablesTest : public ::testing::Test
{
protected:
	// Stays empty, as the tests add nodes by hand. Declared before Graph, so it is destroyed after
	// it.
	FVoxelSerializedGraph SerializedGraph;
	UVoxelTerminalGraph* TerminalGraph = nullptr;
	TSharedPtr<FVoxelCompileGraph> Graph;
	const FVoxelPinType FloatType = FVoxelPinType::Make<float>();
	const FGuid Variable = FGuid(1, 2, 3, 4);

	void SetUp() override
	{
		TerminalGraph = &NewObject<UVoxelGraph>(GetTransientPackage())->GetMainTerminalGraph();
		// Registers the id; a declaration whose id is absent here is reported as invalid.
		TerminalGraph->GetGuidToLocalVariable().Add(Variable);
		Graph = MakeShared<FVoxelCompileGraph>(TerminalGraph, SerializedGraph);
	}

	// Every node uses the pin names In and Out, so the tests can link them without knowing their
	// kind. Usages pass false for bHasInput, as their value comes from the declaration.
	FVoxelCompileNode& MakeNode(const TCHAR* Title, const TSharedRef<FVoxelNode>& VoxelNode, const bool bHasInput = true)
	{
		FVoxelGraphNodeRef Ref;
		Ref.NodeId = Title;
		Ref.EdGraphNodeTitle = Title;
		FVoxelCompileNode& Node = Graph->NewNode(EVoxelCompileNodeType::Struct, Ref);
		Node.SetVoxelNode(VoxelNode);
		if (bHasInput)
		{
			Node.NewInputPin("In", FloatType, FVoxelPinValue::Make(4.f));
		}
		Node.NewOutputPin("Out", FloatType);
		return Node;
	}

	FVoxelCompileNode& MakeDeclaration(const TCHAR* Title, const FGuid& Guid)
	{
		const TSharedRef<FVoxelNode_LocalVariableDeclaration> Node = MakeShared<FVoxelNode_LocalVariableDeclaration>();
		Node->Guid = Guid;
		return MakeNode(Title, Node);
	}

	FVoxelCompileNode& MakeUsage(const TCHAR* Title, const FGuid& Guid)
	{
		const TSharedRef<FVoxelNode_LocalVariableUsage> Node = MakeShared<FVoxelNode_LocalVariableUsage>();
		Node->Guid = Guid;
		return MakeNode(Title, Node, false);
	}

	FVoxelCompileNode& MakeConsumer(const TCHAR* Title, FVoxelCompileNode& Source)
	{
		FVoxelCompileNode& Node = MakeNode(Title, MakeShared<FVoxelCompilerTestNode_Float>());
		Source.GetPin("Out").MakeLinkTo(Node.GetPin("In"));
		return Node;
	}

	TArray<FString> Run()
	{
		// A new recorder for each call keeps the messages of one case out of the next.
		FVoxelMessageRecorder Recorder;
		Graph->RemoveLocalVariables();
		return Recorder.Messages;
	}
};

TEST_F(VoxelLocalVariablesTest, UsagesAreFedFromTheDeclarationSource)
{
	FVoxelCompileNode& Source = MakeNode(TEXT("Source"), MakeShared<FVoxelCompilerTestNode_Float>());
	// Made before the declaration, while Second comes after it, so the result must not depend on
	// node order.
	FVoxelCompileNode& First = MakeUsage(TEXT("First"), Variable);
	FVoxelCompileNode& Declaration = MakeDeclaration(TEXT("Declaration"), Variable);
	FVoxelCompileNode& Second = MakeUsage(TEXT("Second"), Variable);
	Source.GetPin("Out").MakeLinkTo(Declaration.GetPin("In"));
	FVoxelCompileNode& A = MakeConsumer(TEXT("A"), First);
	FVoxelCompileNode& B = MakeConsumer(TEXT("B"), Second);
	// Reads the declaration's own output, which has to be bypassed just like a usage.
	FVoxelCompileNode& C = MakeConsumer(TEXT("C"), Declaration);

	EXPECT_TRUE(Run().IsEmpty());
	// Seven nodes were made; the declaration and both usages go, leaving the source and three
	// consumers.
	EXPECT_EQ(Graph->GetNodes().Num(), 4);
	for (FVoxelCompileNode* Consumer : {&A, &B, &C})
	{
		ASSERT_EQ(Consumer->GetPin("In").LinkedTo.Num(), 1);
		EXPECT_EQ(Consumer->GetPin("In").LinkedTo[0], &Source.GetPin("Out"));
	}
}

TEST_F(VoxelLocalVariablesTest, UnlinkedDeclarationHandsOnItsDefault)
{
	MakeDeclaration(TEXT("Declaration"), Variable);
	FVoxelCompileNode& Usage = MakeUsage(TEXT("Usage"), Variable);
	FVoxelCompileNode& Consumer = MakeConsumer(TEXT("Consumer"), Usage);
	// MakeNode gave this pin 4 as well, so without this change the last check would pass even if
	// nothing were handed on.
	Consumer.GetPin("In").DefaultValue = FVoxelPinValue::Make(0.f);

	EXPECT_TRUE(Run().IsEmpty());
	EXPECT_EQ(Consumer.GetPin("In").LinkedTo.Num(), 0);
	EXPECT_EQ(Consumer.GetPin("In").DefaultValue, FVoxelPinValue::Make(4.f));
}

TEST_F(VoxelLocalVariablesTest, BrokenVariablesStopThePass)
{
	const FGuid Unknown(9, 9, 9, 9);
	struct FCase
	{
		// Deferred so that the nodes are made after Initialize, inside the loop.
		TFunction<void()> Make;
		const TCHAR* Message;
	};
	const TArray<FCase> Cases = {
		{[&] { MakeDeclaration(TEXT("Stray"), Unknown); }, TEXT("Invalid local variable node: Stray")},
		{[&] { MakeDeclaration(TEXT("D1"), Variable); MakeDeclaration(TEXT("D2"), Variable); }, TEXT("Multiple local variable declarations not supported: D1, D2")},
		{[&] { MakeUsage(TEXT("Orphan"), Variable); }, TEXT("Missing local variable declaration: Orphan")},
	};
	for (const FCase& Case : Cases)
	{
		// Has to drop the nodes of the previous case: if D1 and D2 stayed, the orphan case would
		// not report a missing declaration.
		Graph->Initialize();
		Case.Make();
		const int32 NumNodes = Graph->GetNodes().Num();
		EXPECT_EQ(Run(), TArray<FString>({Case.Message}));
		EXPECT_EQ(Graph->GetNodes().Num(), NumNodes);
	}
}
}
