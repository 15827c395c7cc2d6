#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "VoxelMinimal/VoxelSingleton.h"
#include "VoxelMinimal/VoxelTicker.h"

/**
 * Owns every singleton: initialises them when created (at start-up), ticks them on the game
 * thread and, through one render command per tick, on the render thread, and deletes them when
 * destroyed (at module unload).
 */
class FVoxelSingletonManager : public FVoxelTicker
{
public:
	FVoxelSingletonManager();
	~FVoxelSingletonManager() override;

	void Tick() override;
	void AddReferencedObjects(FReferenceCollector& Collector);

	const TArray<FVoxelSingleton*>& GetSingletons() const
	{
		return Singletons;
	}

	static FVoxelSingletonManager* Get();
	static void Create();
	static void Destroy();

private:
	TArray<FVoxelSingleton*> Singletons;
};
