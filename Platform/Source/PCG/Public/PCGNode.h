#pragma once

#include "CoreMinimal.h"
#include "PCGSettings.h"
#include "PCGNode.generated.h"

// A node of a procedural graph: its settings and which of its output pins lead somewhere.
UCLASS()
class PCG_API UPCGNode : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	TObjectPtr<UPCGSettings> Settings;

	const UPCGSettings* GetSettings() const
	{
		return Settings;
	}
	// A pin counts as connected when an edge leaves it, or when a test says so.
	bool IsOutputPinConnected(const FName Label) const
	{
		return ConnectedOutputPins.Contains(Label);
	}
	TSet<FName> ConnectedOutputPins;
};
