#pragma once

#include "CoreMinimal.h"
#include "EdGraph/EdGraphNode.h"
#include "UObject/WeakObjectPtr.h"

// A pin named by its node (weakly) and its GUID: resolves to null once the node is gone or no
// longer has the pin.
struct FEdGraphPinReference
{
	FEdGraphPinReference() = default;
	FEdGraphPinReference(const UEdGraphPin* Pin);

	void SetPin(const UEdGraphPin* Pin);
	UEdGraphPin* Get() const;

private:
	TWeakObjectPtr<UEdGraphNode> OwningNode;
	FGuid PinId;
};
