#include "Compiler/VoxelCompileGraph.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelNode_Preview.h"

void FVoxelCompileGraph::AddPreviewNode()
{
	const FVoxelSerializedPinRef& PreviewedPin = SerializedGraph->PreviewedPin;
	if (PreviewedPin.NodeName.IsNone())
	{
		return;
	}

	// The last node of that name decides, even when it lacks the pin.
	FVoxelCompilePin* Pin = nullptr;
	for (FVoxelCompileNode* Node : Nodes)
	{
		if (Node->NodeRef.EdGraphNodeName == PreviewedPin.NodeName)
		{
			Pin = Node->FindPin(PreviewedPin.PinName);
		}
	}
	if (!Pin)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("Invalid preview pin"));
		return;
	}

	FVoxelGraphNodeRef NodeRef;
	NodeRef.TerminalGraph = FVoxelObjectPtr(TerminalGraph);
	NodeRef.NodeId = TEXT("Preview");
	NodeRef.bIsGenerated = true;
	NodeRef.EdGraphNodeTitle = TEXT("Preview Node");
	FVoxelCompileNode& PreviewNode = NewNode(EVoxelCompileNodeType::Struct, NodeRef);
	const TSharedRef<FVoxelNode_Preview> VoxelNode = MakeShared<FVoxelNode_Preview>();
	VoxelNode->PromotePin(VoxelNode->GetPin(FVoxelNode_Preview::ValuePinName), Pin->Type);
	PreviewNode.SetVoxelNode(VoxelNode);

	FVoxelCompilePin& Value = PreviewNode.NewInputPin(FVoxelNode_Preview::ValuePinName, Pin->Type);
	if (Pin->IsInput())
	{
		Pin->CopyAllLinksTo(Value);
	}
	else
	{
		Pin->MakeLinkTo(Value);
	}
}
