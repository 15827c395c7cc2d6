#include "Compiler/VoxelCompileGraph.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelNode.h"

namespace
{
// The member a sub-pin stands for: the text after its last "|".
FName GetMemberName(const FName SubPinName)
{
	TArray<FString> Parts;
	SubPinName.ToString().ParseIntoArray(Parts, TEXT("|"), true);
	return Parts.Num() < 2 ? SubPinName : FName(Parts.Last());
}

// A make node feeding Parent (an input) or a break node fed by Parent (an output); null, with
// an error reported, when the serialized graph holds none for Parent's type.
FVoxelCompileNode* MakeSplitNode(FVoxelCompileGraph& Graph, FVoxelCompilePin& Parent)
{
	const bool bIsMake = Parent.IsInput();
	const FVoxelNode* Prototype = bIsMake ? Graph.SerializedGraph->FindMakeNode(Parent.Type) : Graph.SerializedGraph->FindBreakNode(Parent.Type);
	if (!Prototype)
	{
		FVoxelMessage::Report(
			EVoxelMessageSeverity::Error,
			bIsMake ? TEXT("{0}: No make node for type {1}") : TEXT("{0}: No break node for type {1}"),
			Parent.MakeToken(),
			Parent.Type.ToString());
		return nullptr;
	}

	FVoxelGraphNodeRef NodeRef = Parent.GetNode().NodeRef.MakeChild((bIsMake ? TEXT("Make_") : TEXT("Break_")) + Parent.Name.ToString());
	NodeRef.bIsGenerated = true;
	FVoxelCompileNode& Node = Graph.NewNode(EVoxelCompileNodeType::Struct, NodeRef);
	const TSharedRef<FVoxelNode> VoxelNode = StaticCastSharedRef<FVoxelNode>(Prototype->MakeSharedCopy());
	Node.SetVoxelNode(VoxelNode);

	// The value pin is the last pin on the parent's side of the split node.
	TArray<FVoxelPin*> ValueSidePins;
	TArray<FVoxelPin*> MemberPins;
	for (const auto& It : VoxelNode->GetNameToPin())
	{
		(It.Value->bIsInput == bIsMake ? MemberPins : ValueSidePins).Add(It.Value.Get());
	}
	if (ValueSidePins.Num() > 0)
	{
		FVoxelPin& ValuePin = *ValueSidePins.Last();
		VoxelNode->PromotePin(ValuePin, Parent.Type);
		FVoxelCompilePin& CompileValuePin = bIsMake ? Node.NewOutputPin(ValuePin.Name, ValuePin.Type) : Node.NewInputPin(ValuePin.Name, ValuePin.Type);
		CompileValuePin.MakeLinkTo(Parent);
	}
	for (const FVoxelPin* MemberPin : MemberPins)
	{
		if (bIsMake)
		{
			Node.NewInputPin(MemberPin->Name, MemberPin->Type);
		}
		else
		{
			Node.NewOutputPin(MemberPin->Name, MemberPin->Type);
		}
	}
	return &Node;
}
}

void FVoxelCompileGraph::RemoveSplitPins()
{
	const TArray<FVoxelCompileNode*> NodesCopy = Nodes;
	for (FVoxelCompileNode* Node : NodesCopy)
	{
		TMap<const FVoxelCompilePin*, FVoxelCompileNode*> ParentToSplitNode;
		TArray<FVoxelCompilePin*> SubPins;
		for (FVoxelCompilePin* SubPin : Node->Pins)
		{
			if (SubPin->ParentPinName.IsNone())
			{
				continue;
			}
			FVoxelCompilePin* Parent = Node->FindPin(SubPin->ParentPinName);
			if (!Parent)
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Invalid parent pin"), SubPin->MakeToken());
				return;
			}
			FVoxelCompileNode*& SplitNode = ParentToSplitNode.FindOrAdd(Parent);
			if (!SplitNode)
			{
				SplitNode = MakeSplitNode(*this, *Parent);
				if (!SplitNode)
				{
					return;
				}
			}
			FVoxelCompilePin* MemberPin = SplitNode->FindPin(GetMemberName(SubPin->Name));
			// A damaged graph can pair a sub-pin with a parent on the other side, or with a member
			// of another type.
			const bool bCanLink = MemberPin && (SubPin->IsInput() ? SubPin->Type.CanBeLinkedTo(MemberPin->Type) : MemberPin->Type.CanBeLinkedTo(SubPin->Type));
			if (!bCanLink || SubPin->Direction != Parent->Direction || MemberPin->Direction != Parent->Direction)
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Invalid sub-pin"), SubPin->MakeToken());
				return;
			}
			if (SubPin->IsInput())
			{
				SubPin->CopyAllLinksTo(*MemberPin);
			}
			else
			{
				SubPin->CopyAllLinksToUnique(*MemberPin);
			}
			SubPins.Add(SubPin);
		}
		for (FVoxelCompilePin* SubPin : SubPins)
		{
			Node->RemovePin(*SubPin);
		}
	}
}
