#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"
#include "UObject/GCObject.h"
#include "Singletons/VoxelSingleton.h"
#include "Tasks/VoxelTicker.h"

// Owns every singleton: initialises them when created (at start-up), ticks them on the game
// thread and, through one render command per tick, on the render thread, and deletes them when
// destroyed (at module unload).
class FVoxelSingletonManager : public FVoxelTicker, public FGCObject
{
public:
	FVoxelSingletonManager();
	~FVoxelSingletonManager() override;

	void Tick() override;
	void AddReferencedObjects(FReferenceCollector& Collector) override;
	FString GetReferencerName() const override
	{
		return TEXT("FVoxelSingletonManager");
	}

	const TArray<FVoxelSingleton*>& GetSingletons() const
	{
		return Singletons;
	}

	static FVoxelSingletonManager* Get();
	static void Create();
	static void Destroy();

	// Made at the first core tick after creation (game thread); null before.
	const TSharedPtr<class FVoxelSingletonSceneViewExtension>& GetSceneViewExtension() const
	{
		return SceneViewExtension;
	}

	// Render-thread frames seen since the frame hooks were installed.
	static int32 GetRenderFrameCounter();

private:
	TArray<FVoxelSingleton*> Singletons;

	// Set on the game thread at the first core tick after creation, read on the render thread.
	TArray<class FVoxelRenderSingleton*> RenderSingletons;
	TSharedPtr<class FVoxelSingletonSceneViewExtension> SceneViewExtension;
	FDelegateHandle FirstEndFrameHandle;
	FDelegateHandle BeginFrameHandle;
	FDelegateHandle EndFrameHandle;
	int32 FrameNumber = 0;
	bool bInFrame = false;
	// Cleared when the manager dies, so that the delayed set-up then does nothing.
	TSharedRef<bool> bAlive = MakeShared<bool>(true);

	void InstallRenderHooks();
	void RemoveRenderHooks();
};
