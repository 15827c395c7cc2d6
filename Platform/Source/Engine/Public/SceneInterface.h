#pragma once

#include "CoreMinimal.h"

class UWorld;

/** The renderer's side of a world: what views are rendered from. Made and read on any thread; it does not own its world. */
class FSceneInterface
{
public:
	explicit FSceneInterface(UWorld* InWorld)
		: World(InWorld)
	{
	}
	virtual ~FSceneInterface() = default;

	UWorld* GetWorld() const
	{
		return World;
	}

private:
	UWorld* World;
};
