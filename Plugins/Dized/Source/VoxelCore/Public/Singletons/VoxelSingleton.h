#pragma once

#include "CoreTypes.h"

class FReferenceCollector;
class FRHICommandListImmediate;

// A process-wide service: a static object (or one made at static initialisation), created before
// the engine runs and initialised, ticked and deleted by the singleton manager. Singletons are
// initialised and ticked in the reverse of their construction order.
class FVoxelSingleton
{
public:
	FVoxelSingleton();
	virtual ~FVoxelSingleton();

	FVoxelSingleton(const FVoxelSingleton&) = delete;
	FVoxelSingleton& operator=(const FVoxelSingleton&) = delete;

	// Game thread, once, when the manager is created.
	virtual void Initialize()
	{
	}
	// Game thread, every manager tick.
	virtual void Tick()
	{
	}
	// Render thread, once per manager tick.
	virtual void Tick_RenderThread(FRHICommandListImmediate& RHICmdList)
	{
	}
	virtual void AddReferencedObjects(FReferenceCollector& Collector)
	{
	}
	// An editor-only singleton is never initialised, ticked or deleted.
	virtual bool IsEditorOnly() const
	{
		return false;
	}

	bool IsInitialized() const
	{
		return bIsInitialized;
	}
	bool IsRenderSingleton() const
	{
		return bIsRenderSingleton;
	}

protected:
	bool bIsInitialized = false;
	bool bIsRenderSingleton = false;

	friend class FVoxelSingletonManager;
};
