#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "UObject/Object.h"
#include "EdGraphNode.generated.h"

class UEdGraphNode;

// One pin of an editor graph node: owned by its node, found again by its GUID.
class UEdGraphPin
{
public:
	FName PinName;
	FGuid PinId;

	UEdGraphNode* GetOwningNode() const
	{
		return OwningNode;
	}

private:
	UEdGraphNode* OwningNode = nullptr;

	friend class UEdGraphNode;
};

// A node of an editor graph, holding its pins.
UCLASS()
class UEdGraphNode : public UObject
{
	GENERATED_BODY()

public:
	~UEdGraphNode() override;

	TArray<UEdGraphPin*> Pins;

	UEdGraphPin* CreatePin(FName PinName);
	UEdGraphPin* FindPinById(const FGuid& PinId) const;
};
