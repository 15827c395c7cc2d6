#include "Compiler/VoxelCompileGraph.h"
#include "Compiler/VoxelCompilerTestTypes.h"
#include "Compiler/VoxelMessageRecorder.h"
#include "Graph/VoxelSerializedGraph.h"

#include <gtest/gtest.h>

namespace
{
// The checks run on compile graphs made directly: translation gives every node copy a fresh
// GUID, so duplicates and odd shapes are injected here.
class VoxelCompileGraphChecksTest : public ::testing::Test
{
protected:
	FVoxelSerializedGraph SerializedGraph;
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
	Link(Unlinked, Linked, TEXT("Required"));
	Unlinked.NewInputPin("W1", FVoxelPinType::MakeWildcard());
	Unlinked.NewOutputPin("W2", FVoxelPinType::MakeWildcard());

	FVoxelMessageRecorder Recorder;
	Graph.AddWildcardErrors();
	Graph.AddNoDefaultErrors();
	EXPECT_TRUE(Recorder.Messages.IsEmpty());
	EXPECT_TRUE(Linked.Errors.IsEmpty());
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
		EXPECT_EQ(Recorder.Messages, TArray<FString>({TEXT("Loop detected: D, B, C")}));
	}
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
	MakeNode(TEXT("Zero1"));
	MakeNode(TEXT("Other"), FGuid(5, 6, 7, 8));
	MakeNode(TEXT("Second"), Guid);
	MakeNode(TEXT("Zero2"));
	MakeNode(TEXT("Third"), Guid);

	FVoxelMessageRecorder Recorder;
	Graph.CheckNodeGuids();
	EXPECT_EQ(Recorder.Messages, TArray<FString>({
		TEXT("Duplicated node GUID: Second and First have the same GUID"),
		TEXT("Duplicated node GUID: Third and First have the same GUID"),
	}));
}
}
