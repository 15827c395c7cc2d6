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
	FixupParameterOverrides();
}

void AVoxelScatterActor::OnConstruction(const FTransform& Transform)
{
	CreateRuntime();
}

void AVoxelScatterActor::BeginPlay()
{
	Super::BeginPlay();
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
	DestroyRuntime();
	Super::BeginDestroy();
}

UVoxelGraph* AVoxelScatterActor::GetGraph() const
{
	return Graph;
}

void AVoxelScatterActor::CreateRuntime()
{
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

void AVoxelScatterActor::RecreateRuntime()
{
	DestroyRuntime();
	Runtime = FVoxelScatterActorRuntime::Create(*this);
}

TSharedPtr<FVoxelScatterActorRuntime> FVoxelScatterActorRuntime::Create(AVoxelScatterActor& ScatterActor)
{
	check(IsInGameThread());
	if (!ScatterActor.Graph)
	{
		return nullptr;
	}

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
	Runtime->NodeEvaluators = MoveTemp(NodeEvaluators);
	Runtime->Register();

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
		const FVoxelScatterNodeKey Key{Actor, Evaluator.Node->NodeGuid};
		RegisteredKeys.Add(Key);
		Manager->AddNode(Key, Evaluator);
	}
}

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

void FVoxelScatterActorRuntime::OnInvalidated()
{
	const FVoxelObjectPtr WeakActor = Actor;
	const auto Recreate = [WeakActor]
	{
		if (AVoxelScatterActor* ScatterActor = Cast<AVoxelScatterActor>(WeakActor.Resolve()))
		{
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
