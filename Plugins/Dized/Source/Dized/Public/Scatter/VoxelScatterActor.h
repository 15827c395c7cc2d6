#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Scatter/VoxelScatterNode.h"
#include "VoxelScatterActor.generated.h"

class AVoxelScatterActor;
class FVoxelDependencyTracker;
class UVoxelScatterGraph;

// Places one scatter graph in a level: the actor compiles Graph for itself and registers each of
// its scatter nodes in the world's FVoxelScatterManager, from where every world state's scatter
// subsystem picks them up:
//
//     AVoxelScatterActor* Actor = World->SpawnActor<AVoxelScatterActor>();
//     Actor->Graph = Graph;
//     Actor->DispatchBeginPlay();   // registers the graph's scatter nodes
//
// The registrations belong to one actor runtime, made at construction or begin play, destroyed
// at end play, destruction or when the actor's components are unregistered, and made anew on the
// game thread whenever anything its compilation read changes (the invalidation may come from any
// thread) or Graph is no longer the graph it was made for. Each entry is keyed by the actor and
// the NodeGuid its graph asset stores for the scatter node, so the keys of a node stay the same
// through every recompilation. Game thread otherwise.
UCLASS(Config = Engine)
class DIZED_API AVoxelScatterActor : public AActor, public IVoxelParameterOverridesObjectOwner
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelScatterGraph> Graph;

	UPROPERTY()
	FVoxelParameterOverrides ParameterOverrides;

	TSharedPtr<class FVoxelScatterActorRuntime> Runtime;

	//~ Begin UObject and AActor
	void PostInitProperties() override;
	void PostLoad() override;
	void OnConstruction(const FTransform& Transform) override;
	void BeginPlay() override;
	void EndPlay(EEndPlayReason::Type EndPlayReason) override;
	void Destroyed() override;
	void BeginDestroy() override;
	void PostRegisterAllComponents() override;
	void PostUnregisterAllComponents() override;
	//~ End UObject and AActor

	//~ Begin IVoxelParameterOverridesOwner
	UVoxelGraph* GetGraph() const override;
	FVoxelParameterOverrides& GetParameterOverrides() override
	{
		return ParameterOverrides;
	}
	//~ End IVoxelParameterOverridesOwner

	// Makes the runtime when there is none, or when the one there was made for another graph.
	void CreateRuntime();
	void DestroyRuntime();
	void RecreateRuntime();
};

// The reflected name of one scatter node of one scatter actor (FVoxelScatterNodeKey): NodeGuid is
// the one the graph asset stores for the node, which every compilation of the graph keeps.
USTRUCT()
struct DIZED_API FVoxelScatterNodeRef
{
	GENERATED_BODY()

	UPROPERTY()
	TObjectPtr<AVoxelScatterActor> Actor;

	UPROPERTY()
	FGuid NodeGuid;
};

// The registrations of one scatter actor: one manager entry per scatter node of its compiled
// graph, in the compiled graph's order.
class DIZED_API FVoxelScatterActorRuntime : public TSharedFromThis<FVoxelScatterActorRuntime>
{
public:
	FVoxelObjectPtr World;
	FVoxelObjectPtr Actor;
	// The actor's Graph when the runtime was made.
	FVoxelObjectPtr Graph;
	TArray<FVoxelNodeEvaluator> NodeEvaluators;
	// What building the environment read; fires OnInvalidated.
	TSharedPtr<FVoxelDependencyTracker> DependencyTracker;
	TArray<FVoxelScatterNodeKey> RegisteredKeys;

	// Empty when the actor cannot scatter (no graph, no environment, no main terminal graph, or
	// "Failed to compile {0}"). Game thread.
	[[nodiscard]] static TSharedPtr<FVoxelScatterActorRuntime> Create(AVoxelScatterActor& ScatterActor);

	// Removes the registrations (forgets them when the world is gone). Game thread.
	void Destroy();
	// Any thread: recreates the actor's runtime on the game thread, unless the actor holds
	// another runtime or none by then (it ended, or its graph changed meanwhile).
	void OnInvalidated();

private:
	void Register();
};
