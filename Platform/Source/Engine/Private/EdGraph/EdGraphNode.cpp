/*
 * Creates, finds and frees the pins of a graph node, which owns them. A pin reference stores the
 * node and the pin's id instead of a pin pointer, so Get searches the node afresh and returns null
 * once either is gone.
 */
#include "EdGraph/EdGraphNode.h"
#include "EdGraph/EdGraphPinReference.h"

UEdGraphNode::~UEdGraphNode()
{
	for (UEdGraphPin* Pin : Pins)
	{
		delete Pin;
	}
}

UEdGraphPin* UEdGraphNode::CreatePin(FName PinName)
{
	UEdGraphPin* Pin = new UEdGraphPin();
	Pin->PinName = PinName;
	Pin->PinId = FGuid::NewGuid();
	Pin->OwningNode = this;
	Pins.Add(Pin);
	return Pin;
}

UEdGraphPin* UEdGraphNode::FindPinById(const FGuid& PinId) const
{
	for (UEdGraphPin* Pin : Pins)
	{
		if (Pin->PinId == PinId)
		{
			return Pin;
		}
	}
	return nullptr;
}

FEdGraphPinReference::FEdGraphPinReference(const UEdGraphPin* Pin)
{
	SetPin(Pin);
}

void FEdGraphPinReference::SetPin(const UEdGraphPin* Pin)
{
	OwningNode = Pin ? Pin->GetOwningNode() : nullptr;
	PinId = Pin ? Pin->PinId : FGuid();
}

UEdGraphPin* FEdGraphPinReference::Get() const
{
	const UEdGraphNode* Node = OwningNode.Get();
	return Node ? Node->FindPinById(PinId) : nullptr;
}
