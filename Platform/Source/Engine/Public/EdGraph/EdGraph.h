#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "EdGraph.generated.h"

// An editor graph document. Only referenced here (by the documents a graph editor remembers);
// editing happens in tools outside the runtime.
UCLASS()
class UEdGraph : public UObject
{
	GENERATED_BODY()
};
