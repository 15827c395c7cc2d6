#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "GameInstance.generated.h"

class UWorld;

// The owner of a running game's worlds: the world it plays now is its current world, which it
// owns. A process may hold several (a server and a client in one test).
UCLASS()
class UGameInstance : public UObject
{
	GENERATED_BODY()

public:
	UWorld* GetWorld() const override
	{
		return CurrentWorld.Get();
	}
	// Makes World the current world and this instance its owner; the world keeps it alive.
	void SetCurrentWorld(UWorld* World);

private:
	TWeakObjectPtr<UWorld> CurrentWorld;
};
