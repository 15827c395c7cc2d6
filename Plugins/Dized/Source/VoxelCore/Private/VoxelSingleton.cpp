/*
 * Gathers singletons as they are constructed and hands them to one manager, which initialises,
 * ticks and deletes them. Constructors push onto a linked list, and creating the manager drains
 * that list into its array. A singleton constructed after that stays on the list and is not ticked
 * by the existing manager.
 */
#include "VoxelMinimal/VoxelSingleton.h"

#include "CoreGlobals.h"
#include "VoxelMinimal/VoxelTaskContext.h"
#include "VoxelRenderCommands.h"
#include "VoxelSingletonManager.h"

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
			// Link points at the pointer that led here, either the head or a Next, so removing the
			// first node needs no special case.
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
	// Popping from the top reverses construction order: A, B, C are stored, initialised and
	// deleted as C, B, A.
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

	// Starts once the list is drained. A singleton constructed inside Initialize goes on the
	// awaiting list, so this array does not change under the loop.
	for (FVoxelSingleton* Singleton : Singletons)
	{
		Singleton->Initialize();
		Singleton->bIsInitialized = true;
	}
}

FVoxelSingletonManager::~FVoxelSingletonManager()
{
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
		// Only the pointers were copied, so the singletons must still exist when this runs.
		FRHICommandListImmediate& RHICmdList = FVoxelRenderCommands::GetImmediateCommandList();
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
	// Assigned after the constructor returns, so Get() is still null while singletons initialise.
	GVoxelSingletonManager = new FVoxelSingletonManager();
}

void FVoxelSingletonManager::Destroy()
{
	check(IsInGameThread());
	delete GVoxelSingletonManager;
	GVoxelSingletonManager = nullptr;
}
