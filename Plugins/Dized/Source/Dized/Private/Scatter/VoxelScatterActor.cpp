/*
 * Ties a scatter graph to the life of its actor. The actor's events create or destroy a runtime,
 * which builds evaluators for the graph's scatter nodes and registers them with the world's
 * scatter manager. The runtime also tracks what its environment depended on; when that is
 * invalidated, it has the actor replace it on the game thread. Creating and destroying can be
 * requested repeatedly, since several events overlap.
 */
#include "Scatter/VoxelScatterActor.h"
#include "Scatter/VoxelScatterGraph.h"
#include "Scatter/VoxelScatterManager.h"
#include "Components/SceneComponent.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Engine/World.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Tasks/VoxelTaskContext.h"

void AVoxelScatterActor::PostInitProperties()
{
	Super::PostInitProperties();
	FixupParameterOverrides();
}

void AVoxelScatterActor::PostLoad()
{
	Super::PostLoad();
	// Loading has filled in the saved properties since PostInitProperties ran, so the overrides
	// are fixed up again.
	FixupParameterOverrides();
}

void AVoxelScatterActor::OnConstruction(const FTransform& Transform)
{
	CreateRuntime();
}

void AVoxelScatterActor::BeginPlay()
{
	Super::BeginPlay();
	// Keeps a runtime that construction already made for the same graph.
	CreateRuntime();
}

void AVoxelScatterActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	DestroyRuntime();
	Super::EndPlay(EndPlayReason);
}

void AVoxelScatterActor::Destroyed()
{
	DestroyRuntime();
	Super::Destroyed();
}

void AVoxelScatterActor::BeginDestroy()
{
	// Does nothing if an earlier event has already destroyed the runtime.
	DestroyRuntime();
	Super::BeginDestroy();
}

void AVoxelScatterActor::PostRegisterAllComponents()
{
	Super::PostRegisterAllComponents();
	// Back in a world it plays in; before play, construction and begin play make the runtime,
	// once the actor has its place.
	if (HasActorBegunPlay())
	{
		CreateRuntime();
	}
}

void AVoxelScatterActor::PostUnregisterAllComponents()
{
	// Taken out of its world (also when the world is cleaned up before the actor played).
	DestroyRuntime();
	Super::PostUnregisterAllComponents();
}

UVoxelGraph* AVoxelScatterActor::GetGraph() const
{
	return Graph;
}

// Makes sure a runtime for the current graph exists. If creation fails, Runtime stays null and the
// next call tries again.
void AVoxelScatterActor::CreateRuntime()
{
	// Graph was cleared or replaced since: the registrations are the old graph's.
	if (Runtime && !(Runtime->Graph == FVoxelObjectPtr(Graph.Get())))
	{
		DestroyRuntime();
	}
	if (!Runtime)
	{
		Runtime = FVoxelScatterActorRuntime::Create(*this);
	}
}

void AVoxelScatterActor::DestroyRuntime()
{
	if (Runtime)
	{
		Runtime->Destroy();
		Runtime.Reset();
	}
}

// Rebuilds even when the graph is the same, unlike CreateRuntime. The old runtime must go first:
// both use the same node keys, so destroying it later would remove the new registrations.
void AVoxelScatterActor::RecreateRuntime()
{
	DestroyRuntime();
	Runtime = FVoxelScatterActorRuntime::Create(*this);
}

// Returns null without a graph, an environment, a main terminal graph or its compiled form;
// nothing has been registered by then.
TSharedPtr<FVoxelScatterActorRuntime> FVoxelScatterActorRuntime::Create(AVoxelScatterActor& ScatterActor)
{
	check(IsInGameThread());
	if (!ScatterActor.Graph)
	{
		return nullptr;
	}

	// Creating the environment fills this collector; Finalize below turns it into the tracker that
	// reports changes.
	FVoxelDependencyCollector DependencyCollector(FName(TEXT("FVoxelScatterActorRuntime")));

	FTransform LocalToWorld = FTransform::Identity;
	if (const USceneComponent* Root = ScatterActor.GetRootComponent())
	{
		LocalToWorld = Root->GetComponentTransform();
	}
	UWorld* World = ScatterActor.GetWorld();
	if (World)
	{
		const FIntVector& Origin = World->OriginLocation;
		// Adds the world's origin offset back: with an origin at X = 100000, a root at X = 500
		// yields 100500, which stays the same when the origin is shifted.
		LocalToWorld.AddToTranslation(FVector(double(Origin.X), double(Origin.Y), double(Origin.Z)));
	}

	const TSharedPtr<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::CreateForOwner(FVoxelObjectPtr(&ScatterActor), ScatterActor, LocalToWorld, DependencyCollector);
	if (!Environment)
	{
		return nullptr;
	}
	UVoxelTerminalGraph* TerminalGraph = ScatterActor.Graph->FindMainTerminalGraphInHierarchy();
	if (!TerminalGraph)
	{
		return nullptr;
	}
	const FVoxelCompiledTerminalGraph* const* Found = Environment->CompiledGraph->GuidToCompiledTerminalGraph.Find(TerminalGraph->GetGuid());
	if (!Found || !*Found)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Failed to compile {0}"), TerminalGraph);
		return nullptr;
	}
	const FVoxelCompiledTerminalGraph& CompiledTerminalGraph = **Found;

	TArray<FVoxelNodeEvaluator> NodeEvaluators;
	// A graph without scatter nodes still gets a runtime, which registers nothing but keeps
	// tracking its dependencies.
	if (const TArray<const FVoxelNode*>* Nodes = CompiledTerminalGraph.StructToQueryableNodes.Find(FVoxelNode_ScatterBase::StaticStruct()))
	{
		NodeEvaluators.Reserve(Nodes->Num());
		for (const FVoxelNode* Node : *Nodes)
		{
			FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(FVoxelNode_ScatterBase::StaticStruct(), Environment.ToSharedRef(), TerminalGraph, Node);
			if (Evaluator.IsValid())
			{
				NodeEvaluators.Add(MoveTemp(Evaluator));
			}
		}
	}

	const TSharedRef<FVoxelScatterActorRuntime> Runtime = MakeShared<FVoxelScatterActorRuntime>();
	Runtime->World = FVoxelObjectPtr(World);
	Runtime->Actor = FVoxelObjectPtr(&ScatterActor);
	Runtime->Graph = FVoxelObjectPtr(ScatterActor.Graph.Get());
	Runtime->NodeEvaluators = MoveTemp(NodeEvaluators);
	Runtime->Register();

	// The runtime owns the tracker, so a strong reference in the callback could keep both alive
	// forever.
	const TWeakPtr<FVoxelScatterActorRuntime> WeakRuntime = Runtime;
	Runtime->DependencyTracker = DependencyCollector.Finalize(nullptr, [WeakRuntime](const FVoxelInvalidationToken&)
	{
		if (const TSharedPtr<FVoxelScatterActorRuntime> PinnedRuntime = WeakRuntime.Pin())
		{
			PinnedRuntime->OnInvalidated();
		}
	});
	return Runtime;
}

void FVoxelScatterActorRuntime::Register()
{
	UWorld* ResolvedWorld = Cast<UWorld>(World.Resolve());
	if (!ResolvedWorld)
	{
		return;
	}
	const TSharedRef<FVoxelScatterManager> Manager = FVoxelScatterManager::Get(*ResolvedWorld);
	RegisteredKeys.Reserve(NodeEvaluators.Num());
	for (const FVoxelNodeEvaluator& Evaluator : NodeEvaluators)
	{
		// A compiled node carries the GUID its asset stores: the key outlives recompilations.
		const FVoxelScatterNodeKey Key{Actor, Evaluator.Node->NodeGuid};
		// Remembered so that Destroy removes exactly what was added here.
		RegisteredKeys.Add(Key);
		Manager->AddNode(Key, Evaluator);
	}
}

// If the world is already gone there is no manager to clean up, and the keys are just forgotten.
// Emptying them makes a second call remove nothing.
void FVoxelScatterActorRuntime::Destroy()
{
	check(IsInGameThread());
	if (UWorld* ResolvedWorld = Cast<UWorld>(World.Resolve()))
	{
		const TSharedRef<FVoxelScatterManager> Manager = FVoxelScatterManager::Get(*ResolvedWorld);
		for (const FVoxelScatterNodeKey& Key : RegisteredKeys)
		{
			Manager->RemoveNode(Key);
		}
	}
	RegisteredKeys.Empty();
}

// Can arrive on another thread, in which case the rebuild is queued for the game thread, where
// runtimes must be created and destroyed.
void FVoxelScatterActorRuntime::OnInvalidated()
{
	const FVoxelObjectPtr WeakActor = Actor;
	// Weak: a runtime the actor has dropped meanwhile (it ended, or its graph changed) must not
	// bring its registrations back.
	const TWeakPtr<FVoxelScatterActorRuntime> WeakThis = AsWeak();
	const auto Recreate = [WeakActor, WeakThis]
	{
		AVoxelScatterActor* ScatterActor = Cast<AVoxelScatterActor>(WeakActor.Resolve());
		const TSharedPtr<FVoxelScatterActorRuntime> This = WeakThis.Pin();
		// If two invalidations of one runtime are queued, the first replaces it and the second
		// then finds that it is no longer the actor's and does nothing.
		if (ScatterActor && This && ScatterActor->Runtime == This)
		{
			// The actor drops its reference to the old runtime in this call; the pinned pointer
			// keeps that object alive until the lambda ends.
			ScatterActor->RecreateRuntime();
		}
	};
	if (IsInGameThread())
	{
		Recreate();
		return;
	}
	Dized::AsyncTask(EVoxelTaskThread::GameThread, Recreate);
}
