#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "PCGPoint.h"
#include "VoxelPCGSpawnActorTestTypes.generated.h"

class UPCGMetadata;

// An actor whose functions the spawner may run after spawning it: they record their calls.
UCLASS()
class AVoxelPCGPostSpawnTestActor : public AActor
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void OnSpawned()
	{
		NumCalls++;
	}

	UFUNCTION()
	void OnSpawnedAtPoint(FPCGPoint Point, const UPCGMetadata* Metadata)
	{
		NumPointCalls++;
		PointLocation = Point.Transform.GetLocation();
		PointMetadata = Metadata;
	}

	// Matches neither prototype.
	UFUNCTION()
	void OnSpawnedWithCount(int32 Count)
	{
		NumCalls += Count;
	}

	int32 NumCalls = 0;
	int32 NumPointCalls = 0;
	FVector PointLocation = FVector::ZeroVector;
	const UPCGMetadata* PointMetadata = nullptr;
};
