#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VoxelSculptActorBase.generated.h"

// The base of the actors that carry sculpt data. ClearCache drops what the actor keeps only to
// speed up its next edit; the data are never touched. Game thread only.
UCLASS(Abstract)
class AVoxelSculptActorBase : public AActor
{
	GENERATED_BODY()

public:
	virtual void ClearCache()
	{
	}
};
