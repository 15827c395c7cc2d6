#pragma once

#include "CoreTypes.h"

struct FVoxelTickerHandle;

// A game-thread tick for any object, from construction to destruction. Ticked by the engine's core
// ticker every frame and again on every world tick, so possibly several times per frame. Only a
// ticker constructed on the game thread is ticked.
class FVoxelTicker
{
public:
	FVoxelTicker();
	virtual ~FVoxelTicker();

	FVoxelTicker(const FVoxelTicker&) = delete;
	FVoxelTicker& operator=(const FVoxelTicker&) = delete;

	virtual void Tick() = 0;

private:
	FVoxelTickerHandle* Handle = nullptr;
};

// The ticker manager's lifetime, driven by the module's start-up and unload.
namespace FVoxelTickerManagerLifetime
{
	void Create();
	void Destroy();
	bool Exists();
	// One tick pass over every ticker.
	void TickAll();
}
