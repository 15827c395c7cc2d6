#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "PCGCommon.h"
#include "PCGData.h"
#include "PCGStack.h"
#include "PCGComponent.generated.h"

class UPCGGraph;
class UPCGNode;
class UPCGManagedResource;
class IPCGElement;
struct FPCGContext;

// The component that runs a procedural graph for its actor. A generation runs the graph's nodes
// in order on the game thread, a step per call of TickGeneration (the world's procedural subsystem
// calls it every tick): an element whose dependency checksum equals the cached one of its node
// gives the cached output; otherwise its context is made, prepared, and executed until it is done,
// never while it is paused. Generate restarts a running generation; Cleanup cancels it (the
// context is destroyed).
//
//     Component->Graph = Graph;
//     Component->Generate();
//     while (Component->IsGenerating()) { World->Tick(LEVELTICK_All, 0.1f); }
UCLASS()
class PCG_API UPCGComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	void BeginDestroy() override;

	UPROPERTY()
	int32 Seed = 42;
	UPROPERTY()
	EPCGComponentGenerationTrigger GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnLoad;
	UPROPERTY()
	TObjectPtr<UPCGGraph> Graph;

	// The generation in flight, or InvalidPCGTaskId.
	FPCGTaskId CurrentGenerationTask = InvalidPCGTaskId;

	// A generation task of this component is scheduled or running.
	bool IsGenerating() const { return bGenerating || CurrentGenerationTask != InvalidPCGTaskId; }
	// Stand-in only: what the procedural scheduler would report.
	void SetGeneratingForTesting(bool bInGenerating) { bGenerating = bInGenerating; }

	void BeginPlay() override;
	void Generate();
	void Cleanup();
	// One executor step; true when no generation is left.
	bool TickGeneration();

	// The spatial data of the actor: its bounds, as set by the actor or a test.
	UPCGSpatialData* GetActorPCGData() const { return ActorData; }
	UPROPERTY()
	TObjectPtr<UPCGSpatialData> ActorData;

	// The outputs of the last node of the last finished generation.
	const FPCGDataCollection& GetGeneratedGraphOutput() const { return GeneratedOutput; }
	// The outputs of one node in the last finished or running generation; null before it ran.
	const FPCGDataCollection* FindNodeOutput(const UPCGNode& Node) const { return NodeOutputs.Find(&Node); }
	// Finished generations, and executions of elements (cache hits not counted).
	int32 NumGenerations = 0;
	int32 NumExecutions = 0;

	// What generations left in the world (PCGManagedResources.h): marked unused when a generation
	// starts, released when it ends still unused, all released by Cleanup. Game thread.
	void AddToManagedResources(UPCGManagedResource* Resource);
	void ForEachManagedResource(TFunctionRef<void(UPCGManagedResource*)> Function) const;
	UPROPERTY()
	TArray<TObjectPtr<UPCGManagedResource>> GeneratedResources;
	EPCGEditorDirtyMode CurrentEditingMode = EPCGEditorDirtyMode::Normal;
	// Whether the components of the actor feed its data; spawners may turn it off.
	UPROPERTY()
	bool bParseActorComponents = true;

private:
	bool bGenerating = false;
	int32 NodeIndex = 0;
	FPCGContext* Context = nullptr;
	TSharedPtr<IPCGElement, ESPMode::ThreadSafe> Element;
	FPCGStack Stack;
	TMap<const UPCGNode*, FPCGDataCollection> NodeOutputs;
	TMap<const UPCGNode*, TPair<uint32, FPCGDataCollection>> Cache;
	FPCGDataCollection GeneratedOutput;

	void DestroyContext();
	FPCGDataCollection GatherInput(const UPCGNode& Node) const;
	void MarkResourcesUnused();
	void ReleaseUnusedResources();
	void ReleaseAllResources();
};
