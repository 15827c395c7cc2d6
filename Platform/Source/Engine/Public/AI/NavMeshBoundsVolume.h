#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "NavMeshBoundsVolume.generated.h"

// A box of the level inside which navigation is built. The stand-in keeps the box itself (world
// space) instead of a brush.
UCLASS()
class ANavMeshBoundsVolume : public AActor
{
	GENERATED_BODY()

public:
	void SetBounds(const FBox& InBox) { Box = InBox; }
	FBoxSphereBounds GetBounds() const { return FBoxSphereBounds(Box); }

private:
	FBox Box = FBox(FVector::ZeroVector, FVector::ZeroVector);
};
