#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Level.generated.h"

class AActor;
class UWorld;

// A group of actors loaded and unloaded together. Every world has its persistent level; further
// levels join with UWorld::AddToWorld. The world keeps the actors alive; the level only lists them
// (a destroyed actor leaves the list).
UCLASS()
class ULevel : public UObject
{
	GENERATED_BODY()

public:
	TArray<AActor*> Actors;

	UWorld* OwningWorld = nullptr;
};
