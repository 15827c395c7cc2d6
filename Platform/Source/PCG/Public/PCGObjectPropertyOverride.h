#pragma once

#include "CoreMinimal.h"
#include "Metadata/PCGAttributePropertySelector.h"
#include "PCGObjectPropertyOverride.generated.h"

// One override a node's settings hold: the value read from InputSource (an attribute or property
// of the node's override data) goes to PropertyTarget ("Property" or "Property.Inner", or a
// graph parameter's name, as the node decides).
USTRUCT()
struct PCG_API FPCGObjectPropertyOverrideDescription
{
	GENERATED_BODY()

	UPROPERTY()
	FPCGAttributePropertyInputSelector InputSource;

	UPROPERTY()
	FString PropertyTarget;
};
