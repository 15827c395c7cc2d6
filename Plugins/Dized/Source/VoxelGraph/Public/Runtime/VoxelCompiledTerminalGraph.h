#pragma once

// The compiled form of one terminal graph that evaluations run (FVoxelCompiledTerminalGraph):
// built once, then immutable and shared by every query on any thread.

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Templates/Function.h"
#include "Containers/VoxelHashMap.h"
#include "Containers/VoxelHashSet.h"
#include "VoxelCompiledTerminalGraph.generated.h"

class FVoxelCompileGraph;
class FVoxelDependencyTracker;
class FVoxelMessage;
class UVoxelTerminalGraph;
struct FVoxelNode;

using FVoxelCompilePassObserver = TFunction<void(FName PassName, FVoxelCompileGraph& Graph)>;

// What evaluations run: the nodes that survived the compile passes, copied, with every pin
// reference wired to a numbered value slot of the query (only linked outputs take one) or, for
// an unlinked input, holding its default value. A node made from a node of the asset has that
// node's NodeGuid, so a recompilation names the same nodes by the same GUIDs.
//
//     const TSharedPtr<const FVoxelCompiledTerminalGraph> Graph = FVoxelCompiledTerminalGraph::Build(TerminalGraph, Messages);
//     Graph->StructToQueryableNodes.Find(FVoxelOutputNode::StaticStruct());   // every output node
//
// Immutable once built (but for its dependency tracker): evaluations on any threads share it.
// The build collects the messages raised on its thread; an error fails it (null).
struct VOXELGRAPH_API FVoxelCompiledTerminalGraph
{
	FGuid TerminalGraphGuid;
	int32 NumNodes = 0;
	int32 NumPinValues = 0;
	// Node i has node index i.
	TArray<TSharedPtr<FVoxelNode>> Nodes;
	TVoxelHashSet<const FVoxelNode*> NodeSet;
	// Each queryable node under its structure and every super structure below FVoxelNode; the
	// function output nodes sorted by GUID, the other lists in node order.
	TVoxelHashMap<const UScriptStruct*, TArray<const FVoxelNode*>> StructToQueryableNodes;
	TSharedPtr<FVoxelDependencyTracker> DependencyTracker;

	[[nodiscard]] static TSharedPtr<const FVoxelCompiledTerminalGraph> Build(
		UVoxelTerminalGraph& TerminalGraph,
		TArray<TSharedRef<FVoxelMessage>>& OutMessages,
		const FVoxelCompilePassObserver& Observer = {});
};

// Never compiled (unset), failed (set, null) or compiled.
USTRUCT()
struct VOXELGRAPH_API FVoxelCompiledTerminalGraphRef
{
	GENERATED_BODY()

	TSharedPtr<const FVoxelCompiledTerminalGraph> Graph;
	bool bIsSet = false;

	friend uint32 GetTypeHash(const FVoxelCompiledTerminalGraphRef& Ref)
	{
		return Ref.bIsSet ? ::GetTypeHash(Ref.Graph.Get()) : 0;
	}
};

// Collects every message raised on this thread while a terminal graph compiles. Scopes nest,
// per thread: two threads may compile at once.
class VOXELGRAPH_API FVoxelGraphCompileScope
{
public:
	UVoxelTerminalGraph& TerminalGraph;
	bool bHasError = false;
	TArray<TSharedRef<FVoxelMessage>> Messages;

	explicit FVoxelGraphCompileScope(UVoxelTerminalGraph& TerminalGraph);
	~FVoxelGraphCompileScope();
	UE_NONCOPYABLE(FVoxelGraphCompileScope);

	// The innermost scope open on this thread, or null.
	[[nodiscard]] static FVoxelGraphCompileScope* GetCurrent();

private:
	FVoxelGraphCompileScope* PreviousScope = nullptr;
	TUniquePtr<class FVoxelScopedMessageConsumer> Consumer;
};
