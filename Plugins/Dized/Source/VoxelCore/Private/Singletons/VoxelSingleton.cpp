#include "Singletons/VoxelSingleton.h"

#include "CoreGlobals.h"
#include "Misc/CoreDelegates.h"
#include "Utilities/VoxelThreadUtilities.h"
#include "Singletons/VoxelRenderSingleton.h"
#include "Tasks/VoxelTaskContext.h"
#include "RHICommandList.h"
#include "RenderingThread.h"
#include "Singletons/VoxelSingletonManager.h"
#include "Singletons/VoxelSingletonSceneViewExtension.h"

namespace
{
	struct FAwaitingSingleton
	{
		FVoxelSingleton* Singleton;
		FAwaitingSingleton* Next;
	};

	// Singletons constructed and not yet taken by the manager; the last constructed on top.
	FAwaitingSingleton*& GetAwaitingSingletons()
	{
		static FAwaitingSingleton* Head = nullptr;
		return Head;
	}

	FVoxelSingletonManager* GVoxelSingletonManager = nullptr;

	std::atomic<int32> GVoxelRenderFrameCounter{0};
}

FVoxelSingleton::FVoxelSingleton()
{
	FAwaitingSingleton*& Head = GetAwaitingSingletons();
	Head = new FAwaitingSingleton{this, Head};
}

FVoxelSingleton::~FVoxelSingleton()
{
	// A static singleton that the manager never took leaves the awaiting list with it.
	for (FAwaitingSingleton** Link = &GetAwaitingSingletons(); *Link; Link = &(*Link)->Next)
	{
		if ((*Link)->Singleton == this)
		{
			FAwaitingSingleton* Node = *Link;
			*Link = Node->Next;
			delete Node;
			break;
		}
	}
}

FVoxelSingletonManager::FVoxelSingletonManager()
{
	FAwaitingSingleton*& Head = GetAwaitingSingletons();
	while (Head)
	{
		FAwaitingSingleton* Node = Head;
		Head = Node->Next;
		if (!Node->Singleton->IsEditorOnly())
		{
			Singletons.Add(Node->Singleton);
		}
		delete Node;
	}

	for (FVoxelSingleton* Singleton : Singletons)
	{
		Singleton->Initialize();
		Singleton->bIsInitialized = true;
	}

	// The render side is set up once the engine ticks, when rendering runs.
	FVoxelUtilities::RunOnGameThreadAfterDelay([this, bWeakAlive = TWeakPtr<bool>(bAlive)]
	{
		if (bWeakAlive.IsValid())
		{
			InstallRenderHooks();
		}
	}, 0.0f);
}

void FVoxelSingletonManager::InstallRenderHooks()
{
	check(IsInGameThread());
	for (FVoxelSingleton* Singleton : Singletons)
	{
		if (Singleton->IsRenderSingleton())
		{
			RenderSingletons.Add(static_cast<FVoxelRenderSingleton*>(Singleton));
		}
	}
	SceneViewExtension = FSceneViewExtensions::NewExtension<FVoxelSingletonSceneViewExtension>(RenderSingletons);

	// The frame in flight may have begun before we listened: start with the next whole one.
	FirstEndFrameHandle = FCoreDelegates::OnEndFrameRT.AddLambda([this]
	{
		FCoreDelegates::OnEndFrameRT.Remove(FirstEndFrameHandle);
		BeginFrameHandle = FCoreDelegates::OnBeginFrameRT.AddLambda([this]
		{
			FrameNumber = GVoxelRenderFrameCounter.fetch_add(1) + 1;
			bInFrame = true;
			for (FVoxelRenderSingleton* Singleton : RenderSingletons)
			{
				Singleton->BeginFrame();
			}
		});
		EndFrameHandle = FCoreDelegates::OnEndFrameRT.AddLambda([this]
		{
			bInFrame = false;
			for (FVoxelRenderSingleton* Singleton : RenderSingletons)
			{
				Singleton->EndFrame();
			}
		});
	});
}

void FVoxelSingletonManager::RemoveRenderHooks()
{
	// Render commands that broadcast the frame events must not reach a deleted manager.
	FlushRenderingCommands();
	FCoreDelegates::OnEndFrameRT.Remove(FirstEndFrameHandle);
	FCoreDelegates::OnBeginFrameRT.Remove(BeginFrameHandle);
	FCoreDelegates::OnEndFrameRT.Remove(EndFrameHandle);
}

int32 FVoxelSingletonManager::GetRenderFrameCounter()
{
	return GVoxelRenderFrameCounter.load();
}

FVoxelSingletonManager::~FVoxelSingletonManager()
{
	*bAlive = false;
	RemoveRenderHooks();
	SceneViewExtension.Reset();
	for (FVoxelSingleton* Singleton : Singletons)
	{
		delete Singleton;
	}
	Singletons.Empty();
}

void FVoxelSingletonManager::Tick()
{
	for (FVoxelSingleton* Singleton : Singletons)
	{
		Singleton->Tick();
	}

	// Not awaited: the render ticks run whenever the render thread reaches this command.
	FVoxelTaskContext::Get().Dispatch(EVoxelTaskThread::RenderThread, [SingletonsCopy = Singletons]
	{
		FRHICommandListImmediate& RHICmdList = FRHICommandListExecutor::GetImmediateCommandList();
		for (FVoxelSingleton* Singleton : SingletonsCopy)
		{
			Singleton->Tick_RenderThread(RHICmdList);
		}
	});
}

void FVoxelSingletonManager::AddReferencedObjects(FReferenceCollector& Collector)
{
	for (FVoxelSingleton* Singleton : Singletons)
	{
		Singleton->AddReferencedObjects(Collector);
	}
}

FVoxelSingletonManager* FVoxelSingletonManager::Get()
{
	return GVoxelSingletonManager;
}

void FVoxelSingletonManager::Create()
{
	check(IsInGameThread());
	check(!GVoxelSingletonManager);
	GVoxelSingletonManager = new FVoxelSingletonManager();
}

void FVoxelSingletonManager::Destroy()
{
	check(IsInGameThread());
	delete GVoxelSingletonManager;
	GVoxelSingletonManager = nullptr;
}
