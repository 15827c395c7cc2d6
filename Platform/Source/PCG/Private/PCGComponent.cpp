/*
 * Runs a graph's nodes one after another, spread over as many ticks as they need. Generate resets
 * the run state and draws a task id, and TickGeneration then feeds each node from stored outputs,
 * reusing a cached result or executing its element. Context, Element and NodeIndex carry
 * unfinished work from one tick to the next. Managed resources are marked unused at the start, and
 * those still unused at the end are released.
 */
#include "PCGComponent.h"
#include "PCGElement.h"
#include "PCGGraph.h"
#include "PCGManagedResources.h"
#include "PCGNode.h"
#include "PCGSubsystem.h"
#include "Engine/World.h"
#include <atomic>

namespace
{
	std::atomic<FPCGTaskId> GPCGNextTaskId{1};
}

void UPCGComponent::BeginDestroy()
{
	DestroyContext();
	Super::BeginDestroy();
}

void UPCGComponent::BeginPlay()
{
	Super::BeginPlay();
	if (GenerationTrigger != EPCGComponentGenerationTrigger::GenerateOnDemand)
	{
		Generate();
	}
}

void UPCGComponent::Generate()
{
	// A context left from an interrupted run would otherwise be resumed as if it belonged to node
	// 0.
	DestroyContext();
	NodeIndex = 0;
	NodeOutputs.Reset();
	Stack = FPCGStack();
	Stack.PushFrame(Graph);
	// Marking instead of releasing gives the new run a chance to reuse them.
	MarkResourcesUnused();
	CurrentGenerationTask = GPCGNextTaskId.fetch_add(1);
	if (UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(GetWorld()))
	{
		Subsystem->RegisterGeneration(this);
	}
}

void UPCGComponent::Cleanup()
{
	DestroyContext();
	CurrentGenerationTask = InvalidPCGTaskId;
	ReleaseAllResources();
}

void UPCGComponent::DestroyContext()
{
	delete Context;
	Context = nullptr;
	Element.Reset();
}

FPCGDataCollection UPCGComponent::GatherInput(const UPCGNode& Node) const
{
	FPCGDataCollection Input;
	bool bHasEdge = false;
	for (const UPCGGraph::FEdge& Edge : Graph->GetEdges())
	{
		if (Edge.To != &Node)
		{
			continue;
		}
		bHasEdge = true;
		// A source that has not run yet adds nothing, so the node list must place sources before
		// their targets.
		if (const FPCGDataCollection* Output = NodeOutputs.Find(Edge.From))
		{
			// Taken by value, so renaming the pin leaves the stored output alone.
			for (FPCGTaggedData Data : Output->GetInputsByPin(Edge.FromPin))
			{
				Data.Pin = Edge.ToPin;
				Input.TaggedData.Add(MoveTemp(Data));
			}
		}
	}
	// Only a node with no incoming edge gets the actor data; an edge that delivers nothing does
	// not count as missing.
	if (!bHasEdge && ActorData)
	{
		FPCGTaggedData& Data = Input.TaggedData.AddDefaulted_GetRef();
		Data.Data = ActorData.Get();
		Data.Pin = PCGPinConstants::DefaultInputLabel;
	}
	return Input;
}

bool UPCGComponent::TickGeneration()
{
	if (CurrentGenerationTask == InvalidPCGTaskId)
	{
		return true;
	}
	const TArray<TObjectPtr<UPCGNode>> NoNodes;
	const TArray<TObjectPtr<UPCGNode>>& Nodes = Graph ? Graph->GetNodes() : NoNodes;
	// Bounded so that an element that answers false without pausing waits for the next tick.
	for (int32 Step = 0; Step < 64; Step++)
	{
		if (NodeIndex >= Nodes.Num())
		{
			// The last node in the list supplies the component's output.
			GeneratedOutput = Nodes.Num() > 0 ? NodeOutputs.FindRef(Nodes.Last().Get()) : FPCGDataCollection();
			CurrentGenerationTask = InvalidPCGTaskId;
			ReleaseUnusedResources();
			NumGenerations++;
			return true;
		}
		const UPCGNode* Node = Nodes[NodeIndex];
		// No context means the node has not started; an existing one is resumed.
		if (!Context)
		{
			const FPCGDataCollection Input = GatherInput(*Node);
			Element = Node->GetSettings() ? Node->GetSettings()->CreateElement() : nullptr;
			if (!Element)
			{
				NodeOutputs.Add(Node, {});
				NodeIndex++;
				continue;
			}
			FPCGCrc Crc;
			Element->GetDependenciesCrc(Input, Node->GetSettings(), this, Crc);
			const bool bCacheable = Element->IsCacheable(Node->GetSettings());
			// Each node has one cached result, used only while the checksum of its dependencies is
			// valid and unchanged.
			if (const TPair<uint32, FPCGDataCollection>* Cached = Cache.Find(Node); bCacheable && Cached && Crc.IsValid() && Cached->Key == Crc.Value)
			{
				NodeOutputs.Add(Node, Cached->Value);
				Element.Reset();
				NodeIndex++;
				continue;
			}
			Context = Element->Initialize(Input, this, Node);
			Context->Stack = &Stack;
			Context->DependenciesCrc = Crc;
			NumExecutions++;
		}
		if (Context->bIsPaused)
		{
			return false;
		}
		// Saved before Execute, which may move the phase on. A changed phase earns another step in
		// this tick, while an unchanged one waits for the next.
		const EPCGExecutionPhase Phase = Context->CurrentPhase;
		if (Element->Execute(Context))
		{
			NodeOutputs.Add(Node, Context->OutputData);
			if (Element->IsCacheable(Node->GetSettings()) && Context->DependenciesCrc.IsValid())
			{
				Cache.Add(Node, {Context->DependenciesCrc.Value, Context->OutputData});
			}
			else
			{
				// Drops an older result that this run has replaced but could not store.
				Cache.Remove(Node);
			}
			DestroyContext();
			NodeIndex++;
			continue;
		}
		if (Context->bIsPaused || Context->CurrentPhase == Phase)
		{
			return false;
		}
	}
	return false;
}

void UPCGComponent::AddToManagedResources(UPCGManagedResource* Resource)
{
	if (Resource)
	{
		// A resource added twice is listed once, so it is released once.
		GeneratedResources.AddUnique(Resource);
	}
}

void UPCGComponent::ForEachManagedResource(TFunctionRef<void(UPCGManagedResource*)> Function) const
{
	// A copy: a callback may add resources.
	const TArray<TObjectPtr<UPCGManagedResource>> Resources = GeneratedResources;
	for (UPCGManagedResource* Resource : Resources)
	{
		if (Resource)
		{
			Function(Resource);
		}
	}
}

void UPCGComponent::MarkResourcesUnused()
{
	for (UPCGManagedResource* Resource : GeneratedResources)
	{
		if (Resource)
		{
			Resource->MarkAsUnused();
		}
	}
}

void UPCGComponent::ReleaseUnusedResources()
{
	GeneratedResources.RemoveAll([](const TObjectPtr<UPCGManagedResource>& Resource)
	{
		// Null entries are dropped along with the released ones.
		return !Resource || Resource->ReleaseIfUnused();
	});
}

void UPCGComponent::ReleaseAllResources()
{
	// The list is emptied first, so a release that changes GeneratedResources cannot disturb this
	// loop.
	const TArray<TObjectPtr<UPCGManagedResource>> Resources = MoveTemp(GeneratedResources);
	GeneratedResources.Reset();
	for (UPCGManagedResource* Resource : Resources)
	{
		if (Resource)
		{
			Resource->Release(true);
		}
	}
}
