/*
 * Runs the registered scatter nodes of a world and carries their runtimes from one subsystem to
 * the next. LoadFromPrevious has to come before Initialize, which takes over the old runtimes that
 * still match and builds the others. Compute then sends each runtime to a background task with the
 * invoker positions, and Render draws the current runtimes and destroys the old ones left over.
 * The point cache is handed on as well, and is cleared for an actor when one of its runtimes is
 * rebuilt or its last node is gone.
 */
#include "Scatter/VoxelScatterSubsystem.h"
#include "Scatter/VoxelScatterCacheManager.h"
#include "Scatter/VoxelScatterInvokersManager.h"
#include "Scatter/VoxelScatterManager.h"
#include "Scatter/VoxelScatterNodeRuntime.h"
#include "World/VoxelWorldConfig.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Containers/VoxelHashSet.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Engine/World.h"
#include "Tasks/VoxelFuture.h"
#include "Tasks/VoxelTaskContext.h"

void FVoxelScatterSubsystem::LoadFromPrevious(FVoxelSubsystem& Previous)
{
	FVoxelScatterSubsystem& PreviousScatter = static_cast<FVoxelScatterSubsystem&>(Previous);
	// These are only candidates: Initialize moves out the ones it keeps, and whatever stays here
	// is destroyed by Render.
	PreviousNodeRuntimes = MoveTemp(PreviousScatter.NodeRuntimes);
	PreviousScatter.NodeRuntimes.Reset();
	CacheManager = MoveTemp(PreviousScatter.CacheManager);
}

void FVoxelScatterSubsystem::Initialize()
{
	const FVoxelWorldConfig& Config = GetConfig();
	if (!Config.bRenderScatterActors)
	{
		// With scatter off or no world, NodeRuntimes stays empty and no view is made, so Compute
		// does nothing and Render destroys all the previous runtimes.
		return;
	}
	UWorld* World = Cast<UWorld>(Config.World.Resolve());
	if (!World)
	{
		return;
	}

	FVoxelDependencyCollector Collector(TEXT("FVoxelScatterSubsystem"));
	const TSharedRef<FVoxelScatterManager> Manager = FVoxelScatterManager::Get(*World);
	Collector.AddDependency(*Manager->Dependency);

	NodeRuntimes.Reserve(Manager->Num());
	if (!CacheManager)
	{
		CacheManager = FVoxelScatterCacheManager::Create();
	}

	for (const auto& Entry : Manager->GetNodes())
	{
		const FVoxelScatterNodeKey& Key = Entry.Key;
		const FVoxelNodeEvaluator& Evaluator = Entry.Value;

		if (const TSharedPtr<FVoxelScatterNodeRuntime>* Previous = PreviousNodeRuntimes.Find(Key))
		{
			const FVoxelScatterNodeRuntime& Runtime = **Previous;
			// A runtime is kept only if nothing it read has changed and its node, environment and
			// compiled graph are the very ones registered now. A runtime without a tracker counts
			// as not invalidated.
			if (!(Runtime.DependencyTracker && Runtime.DependencyTracker->IsInvalidated()) &&
				Runtime.Evaluator.Node == Evaluator.Node &&
				Runtime.Evaluator.Environment == Evaluator.Environment &&
				Runtime.Evaluator.CompiledTerminalGraph == Evaluator.CompiledTerminalGraph)
			{
				TSharedPtr<FVoxelScatterNodeRuntime> TakenOver;
				// Taking it out of the previous map is what keeps Render from destroying it.
				PreviousNodeRuntimes.RemoveAndCopyValue(Key, TakenOver);
				if (!NodeRuntimes.Contains(Key))
				{
					NodeRuntimes.Add_CheckNew(Key, MoveTemp(TakenOver));
				}
				continue;
			}
		}

		const TSharedPtr<FVoxelScatterNodeRuntime> Runtime = Evaluator.GetNode<FVoxelNode_ScatterBase>().MakeRuntime();
		if (!Runtime)
		{
			// An older runtime under the same key stays in the previous map, so Render still
			// removes it.
			continue;
		}
		Runtime->Initialize(*this, Key, Evaluator);
		if (!NodeRuntimes.Contains(Key))
		{
			NodeRuntimes.Add_CheckNew(Key, Runtime);
		}
		// The new runtime computes its chunks afresh: the points cached for the actor may come
		// from the graph it replaces.
		CacheManager->RemoveOwner(Key.Actor);
	}

	// An actor no entry names any more (destroyed, taken out of its world, its graph cleared) never
	// asks for the points cached for it again: they go with its runtimes.
	TVoxelHashSet<FVoxelObjectPtr> RegisteredActors;
	RegisteredActors.Reserve(Manager->Num());
	for (const auto& Entry : Manager->GetNodes())
	{
		RegisteredActors.Add(Entry.Key.Actor);
	}
	for (const auto& Element : PreviousNodeRuntimes)
	{
		if (!RegisteredActors.Contains(Element.Key.Actor))
		{
			CacheManager->RemoveOwner(Element.Key.Actor);
		}
	}

	if (!InvokersView)
	{
		InvokersView = FVoxelScatterInvokersManager::Get(*World)->CreateView(*this);
	}

	// Covers the node list: a change to the manager's dependency invalidates this tracker.
	DependencyTracker = CreateDependencyTracker(Collector);
}

void FVoxelScatterSubsystem::Compute()
{
	if (!InvokersView)
	{
		return;
	}

	FVoxelDependencyCollector Collector(TEXT("FVoxelScatterSubsystem Invokers"));
	Collector.AddDependency(*InvokersView->Dependency);
	const TSharedRef<const TArray<FVector>> Positions = InvokersView->GetPositions();
	// Held apart from DependencyTracker, so invoker changes and node list changes are tracked
	// separately.
	InvokersDependencyTracker = CreateDependencyTracker(Collector);

	for (const auto& Element : NodeRuntimes)
	{
		const FVoxelPromise Promise;
		// The captured shared reference keeps the runtime alive until its task ends, and the tasks
		// share one read-only array of positions.
		Dized::AsyncTask(EVoxelTaskThread::Background, [this, Runtime = Element.Value.ToSharedRef(), Positions, Promise]
		{
			Runtime->Compute(*this, Positions);
			Promise.Set();
		});
	}
}

void FVoxelScatterSubsystem::Render(FVoxelWorldRuntime& Runtime)
{
	for (const auto& Element : NodeRuntimes)
	{
		Element.Value->Render(Runtime);
	}
	for (const auto& Element : PreviousNodeRuntimes)
	{
		Element.Value->Destroy(Runtime);
	}
	PreviousNodeRuntimes.Empty();
}
