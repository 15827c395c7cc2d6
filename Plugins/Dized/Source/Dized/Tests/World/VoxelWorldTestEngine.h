#pragma once

#include "CoreMinimal.h"
#include "Engine/Engine.h"

// An engine for tests that read what is posted on screen; the one before comes back after. The
// engine is not initialised: it opens no world.
class FVoxelWorldTestEngine
{
public:
	FVoxelWorldTestEngine()
		: Previous(GEngine)
	{
		GEngine = NewObject<UEngine>();
		GEngine->AddToRoot();
	}
	~FVoxelWorldTestEngine()
	{
		GEngine->RemoveFromRoot();
		GEngine = Previous;
	}
	FVoxelWorldTestEngine(const FVoxelWorldTestEngine&) = delete;
	FVoxelWorldTestEngine& operator=(const FVoxelWorldTestEngine&) = delete;

private:
	UEngine* const Previous;
};
