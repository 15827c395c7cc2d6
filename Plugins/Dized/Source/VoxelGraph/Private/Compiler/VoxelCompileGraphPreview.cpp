/*
 * Adds helper nodes to the compile graph: one node that reads the pin chosen for preview, and
 * conversion nodes wherever a buffer input is linked to a non-buffer source. Both passes follow
 * the same pattern: build a voxel node, promote its pins to the types at hand, then create compile
 * pins with the same names and types and link them. Existing nodes are kept; only links and new
 * nodes change.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelNode_Preview.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "FunctionLibraries/VoxelBasicFunctionLibrary.h"

void FVoxelCompileGraph::AddPreviewNode()
{
	const FVoxelSerializedPinRef& PreviewedPin = SerializedGraph->PreviewedPin;
	// No name means that no preview was asked for, so this is silent, unlike a name that matches
	// nothing.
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
	// An input is previewed through what it reads: its sources are linked to Value or, when it has
	// none, its default is copied. An unlinked input holding 3 thus previews as 3. An output is
	// itself a source and is linked directly.
	if (Pin->IsInput())
	{
		Pin->CopyAllLinksTo(Value);
	}
	else
	{
		Pin->MakeLinkTo(Value);
	}
}

void FVoxelCompileGraph::AddToBuffer()
{
	UFunction* Function = FVoxelNode_UFunction::FindLibraryFunction(UVoxelBasicFunctionLibrary::StaticClass(), TEXT("ToBuffer"));
	if (!Function)
	{
		return;
	}

	// NewToBufferNode appends to Nodes, so the walk needs its own list.
	const TArray<FVoxelCompileNode*> NodesCopy = Nodes;
	for (FVoxelCompileNode* Node : NodesCopy)
	{
		for (FVoxelCompilePin* Pin : TArray<FVoxelCompilePin*, TInlineAllocator<8>>(Node->InputPins))
		{
			if (!Pin->Type.IsBuffer())
			{
				continue;
			}
			// One conversion per input pin, created at the first non-buffer source and typed after
			// it.
			FVoxelCompileNode* Conversion = nullptr;
			// BreakLinkTo below removes entries from Pin->LinkedTo, hence the copy.
			for (FVoxelCompilePin* Source : TArray<FVoxelCompilePin*, TInlineAllocator<4>>(Pin->LinkedTo))
			{
				if (Source->Type.IsBuffer())
				{
					continue;
				}
				if (!Conversion)
				{
					Conversion = &NewToBufferNode(*Pin, Source->Type, *Function);
				}
				// NewToBufferNode gives the node one compile pin per side, so Last is that pin.
				Source->MakeLinkTo(*Conversion->InputPins.Last());
				Pin->MakeLinkTo(*Conversion->OutputPins.Last());
				Pin->BreakLinkTo(*Source);
			}
		}
	}
}

FVoxelCompileNode& FVoxelCompileGraph::NewToBufferNode(const FVoxelCompilePin& BufferPin, const FVoxelPinType& UniformType, UFunction& Function)
{
	// The reference is a child of the node that reads the buffer: its input "Density" gives
	// "Density_ToBuffer".
	FVoxelGraphNodeRef NodeRef = BufferPin.GetNode().NodeRef.MakeChild(BufferPin.Name.ToString() + TEXT("_ToBuffer"));
	NodeRef.bIsGenerated = true;
	FVoxelCompileNode& Node = NewNode(EVoxelCompileNodeType::Struct, NodeRef);

	const TSharedRef<FVoxelNode_UFunction> VoxelNode = FVoxelNode_UFunction::Make(&Function);
	FVoxelPin* Input = FVoxelNode_UFunction::GetLastPin(*VoxelNode, true);
	FVoxelPin* Output = FVoxelNode_UFunction::GetLastPin(*VoxelNode, false);
	check(Input && Output);
	const FName InputName = Input->Name;
	const FName OutputName = Output->Name;
	VoxelNode->PromotePin(*Input, UniformType);
	VoxelNode->PromotePin(*Output, BufferPin.Type);
	Node.SetVoxelNode(VoxelNode);

	Node.NewInputPin(InputName, UniformType);
	Node.NewOutputPin(OutputName, BufferPin.Type);
	return Node;
}
