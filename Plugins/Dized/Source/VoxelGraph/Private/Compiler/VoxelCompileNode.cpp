/*
 * Implements the nodes and pins that the compile passes edit. A link is stored in the lists of
 * both its pins, so edits go through the link methods to keep the two sides equal. Pins come from
 * the graph and stay listed in their node's Pins and in its input or output list until RemovePin.
 * Default values and voxel nodes can each be held without being owned, and a flag beside the
 * pointer records which case applies.
 */
#include "Compiler/VoxelCompileNode.h"
#include "Compiler/VoxelCompileGraph.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"
#include "Nodes/VoxelNode.h"

// The copy gets its own heap value even when Other's came from a graph, so it must delete it
// itself.
FVoxelCompilePinDefaultValue::FVoxelCompilePinDefaultValue(const FVoxelCompilePinDefaultValue& Other)
{
	if (Other.Value)
	{
		Value = new FVoxelPinValue(*Other.Value);
		bOwnsValue = true;
	}
}

FVoxelCompilePinDefaultValue& FVoxelCompilePinDefaultValue::operator=(const FVoxelCompilePinDefaultValue& Other)
{
	if (this == &Other)
	{
		return *this;
	}
	if (!Other.Value)
	{
		// A value allocated by a graph is only let go here; deleting it is not this object's job.
		if (bOwnsValue)
		{
			delete Value;
		}
		Value = nullptr;
		bOwnsValue = false;
		return *this;
	}
	return *this = *Other.Value;
}

// Existing storage is overwritten in place, so bOwnsValue keeps describing where that storage came
// from.
FVoxelCompilePinDefaultValue& FVoxelCompilePinDefaultValue::operator=(const FVoxelPinValue& NewValue)
{
	if (Value)
	{
		*Value = NewValue;
	}
	else
	{
		Value = new FVoxelPinValue(NewValue);
		bOwnsValue = true;
	}
	return *this;
}

FVoxelCompilePinDefaultValue::~FVoxelCompilePinDefaultValue()
{
	if (bOwnsValue)
	{
		delete Value;
	}
}

void FVoxelCompilePinDefaultValue::Set(FVoxelCompileGraph& Graph, const FVoxelPinValue& NewValue)
{
	if (Value)
	{
		*Value = NewValue;
	}
	else
	{
		// bOwnsValue stays false: the graph keeps ownership, and the destructor must not delete
		// the value.
		Value = &Graph.AllocateValue(NewValue);
	}
}

const FVoxelPinValue& FVoxelCompilePinDefaultValue::GetEmpty()
{
	static const FVoxelPinValue Empty;
	return Empty;
}

// Doesn't look for an existing link: a second call stores a second entry on both sides.
// CopyAllLinksToUnique checks first.
void FVoxelCompilePin::MakeLinkTo(FVoxelCompilePin& Other)
{
	LinkedTo.Add(&Other);
	Other.LinkedTo.Add(this);
}

// Reading one side is enough because links are always stored on both.
bool FVoxelCompilePin::IsLinkedTo(const FVoxelCompilePin& Other) const
{
	return LinkedTo.Contains(&Other);
}

// Remove drops every matching entry, so a link made twice is gone after one call.
void FVoxelCompilePin::BreakLinkTo(FVoxelCompilePin& Other)
{
	LinkedTo.Remove(&Other);
	Other.LinkedTo.Remove(this);
}

void FVoxelCompilePin::BreakAllLinks()
{
	for (FVoxelCompilePin* Other : LinkedTo)
	{
		// A pin linked to itself has nothing left to remove once its own list is empty.
		if (Other != this)
		{
			Other->LinkedTo.Remove(this);
		}
	}
	LinkedTo.Reset();
}

// Target gains these links on top of its own, and this pin keeps its links. Linked to X and Y, it
// leaves Target linked to X and Y as well. Without links, the default value is passed on instead.
void FVoxelCompilePin::CopyAllLinksTo(FVoxelCompilePin& Target) const
{
	if (LinkedTo.Num() == 0)
	{
		Target.SetDefaultValue(DefaultValue);
		return;
	}
	// Read once: linking may append to this list when Target is this pin.
	const int32 Num = LinkedTo.Num();
	for (int32 Index = 0; Index < Num; Index++)
	{
		LinkedTo[Index]->MakeLinkTo(Target);
	}
}

// Skips pins already linked to Target, so an X listed twice here is linked once. Unlike
// CopyAllLinksTo, it passes on no default value.
void FVoxelCompilePin::CopyAllLinksToUnique(FVoxelCompilePin& Target) const
{
	const int32 Num = LinkedTo.Num();
	for (int32 Index = 0; Index < Num; Index++)
	{
		FVoxelCompilePin& Other = *LinkedTo[Index];
		if (!Other.IsLinkedTo(Target))
		{
			Other.MakeLinkTo(Target);
		}
	}
}

// An invalid value is ignored, so this can replace a default but not clear it.
void FVoxelCompilePin::SetDefaultValue(const FVoxelPinValue& Value)
{
	if (Value.IsValid())
	{
		DefaultValue.Set(Node->Graph, Value);
	}
}

TSharedRef<FVoxelMessageToken> FVoxelCompilePin::MakeToken() const
{
	const TSharedRef<FVoxelMessageToken_PinRef> Token = FVoxelUtilities::MakeToken<FVoxelMessageToken_PinRef>();
	Token->NodeRef = Node->NodeRef;
	Token->PinName = Name;
	return Token;
}

FVoxelCompileNode::FVoxelCompileNode(const EVoxelCompileNodeType Type, const FVoxelGraphNodeRef& NodeRef, FVoxelCompileGraph& Graph)
	: Type(Type)
	, NodeRef(NodeRef)
	, Graph(Graph)
{
}

// Marks the node as this compile node's own: GetMutableVoxelNode will then hand it out for changes
// without copying.
void FVoxelCompileNode::SetVoxelNode(const TSharedPtr<FVoxelNode>& NewVoxelNode)
{
	VoxelNode = NewVoxelNode;
	bSharesVoxelNode = false;
}

void FVoxelCompileNode::ShareVoxelNode(const TSharedPtr<FVoxelNode>& SharedVoxelNode)
{
	VoxelNode = SharedVoxelNode;
	// Stays false for null, so GetMutableVoxelNode never tries to copy a missing node.
	bSharesVoxelNode = VoxelNode.IsValid();
}

// Anything that changes the voxel node must get it here. The first call on a shared node replaces
// it with a copy, so pointers taken earlier still refer to the shared one; later calls return the
// same copy.
FVoxelNode* FVoxelCompileNode::GetMutableVoxelNode()
{
	if (bSharesVoxelNode)
	{
		VoxelNode = VoxelNode->MakeSharedCopy<FVoxelNode>();
		bSharesVoxelNode = false;
	}
	return VoxelNode.Get();
}

void FVoxelCompileNode::AddError(const FString& Text)
{
	Errors.Add(Text);
}

// Replaces the errors of Other rather than adding to them.
void FVoxelCompileNode::CopyErrorsTo(FVoxelCompileNode& Other) const
{
	if (&Other != this)
	{
		Other.Errors = Errors;
	}
}

void FVoxelCompileNode::ReportErrors() const
{
	for (const FString& Error : Errors)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: {1}"), MakeToken(), Error);
	}
}

FVoxelCompilePin* FVoxelCompileNode::FindPin(const FName Name) const
{
	// A node has a handful of pins, laid out together in the graph's pool: a scan touches less
	// memory than a per-node hash map, which also cost an allocation per node.
	for (FVoxelCompilePin* Pin : Pins)
	{
		if (Pin->Name == Name && !Pin->bHiddenByNewerPin)
		{
			return Pin;
		}
	}
	return nullptr;
}

// For names known to exist; use FindPin when the pin may be missing.
FVoxelCompilePin& FVoxelCompileNode::GetPin(const FName Name) const
{
	FVoxelCompilePin* Pin = FindPin(Name);
	check(Pin);
	return *Pin;
}

FVoxelCompilePin& FVoxelCompileNode::NewInputPin(const FName Name, const FVoxelPinType& PinType)
{
	FVoxelCompilePin& Pin = NewPin(Name, PinType, EVoxelCompilePinDirection::Input);
	InputPins.Add(&Pin);
	return Pin;
}

FVoxelCompilePin& FVoxelCompileNode::NewInputPin(const FName Name, const FVoxelPinType& PinType, const FVoxelPinValue& DefaultValue)
{
	FVoxelCompilePin& Pin = NewPin(Name, PinType, EVoxelCompilePinDirection::Input);
	// Set directly, so an invalid value is stored too, which SetDefaultValue would skip.
	Pin.DefaultValue.Set(Graph, DefaultValue);
	InputPins.Add(&Pin);
	return Pin;
}

FVoxelCompilePin& FVoxelCompileNode::NewOutputPin(const FName Name, const FVoxelPinType& PinType)
{
	FVoxelCompilePin& Pin = NewPin(Name, PinType, EVoxelCompilePinDirection::Output);
	OutputPins.Add(&Pin);
	return Pin;
}

// Names are looked up across both sides, so a new output also hides an input of the same name. The
// hidden pin keeps its links and its place in the lists. The caller must add the new pin to the
// list matching Direction, since RemovePin picks the list from it.
FVoxelCompilePin& FVoxelCompileNode::NewPin(const FName Name, const FVoxelPinType& PinType, const EVoxelCompilePinDirection Direction)
{
	if (FVoxelCompilePin* Older = FindPin(Name))
	{
		Older->bHiddenByNewerPin = true;
	}
	FVoxelCompilePin& Pin = Graph.AllocatePin();
	Pin.Name = Name;
	Pin.Type = PinType;
	Pin.Direction = Direction;
	Pin.Node = this;
	Pins.Add(&Pin);
	return Pin;
}

void FVoxelCompileNode::RemovePin(FVoxelCompilePin& Pin)
{
	check(Pin.Node == this);
	// Links go first, so that no other pin's list still points at the removed pin.
	Pin.BreakAllLinks();
	Pins.Remove(&Pin);
	(Pin.IsInput() ? InputPins : OutputPins).Remove(&Pin);
}

void FVoxelCompileNode::BreakAllNodeLinks()
{
	for (FVoxelCompilePin* Pin : Pins)
	{
		Pin->BreakAllLinks();
	}
}

// Keeps the list flat: if B has already merged C, merging B into A records B and then C on A.
void FVoxelCompileNode::AddMergedNode(const FVoxelCompileNode& Other)
{
	MergedNodeRefs.Add(Other.NodeRef);
	MergedNodeRefs.Append(Other.MergedNodeRefs);
}

TSharedRef<FVoxelMessageToken> FVoxelCompileNode::MakeToken() const
{
	return FVoxelMessageToken_NodeRef::Make(NodeRef);
}
