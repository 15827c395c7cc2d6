#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "PCGPartitionActor.generated.h"

// The actor a partitioned procedural graph places its output of one grid cell in; the stand-in
// has only the class.
UCLASS()
class APCGPartitionActor : public AActor
{
	GENERATED_BODY()
};
