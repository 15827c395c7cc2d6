#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Containers/VoxelHashMap.h"
#include "Objects/VoxelObjectPtr.h"

struct FVoxelCompiledTerminalGraph;

// The compiled form of a graph asset: one compiled terminal graph per terminal-graph GUID of its
// hierarchy (null for one that failed to compile), taken when the form was made
// (UVoxelGraph::GetCompiledGraph) and unchanged afterwards. Immutable; shared across threads.
struct VOXELGRAPH_API FVoxelCompiledGraph
{
	FVoxelObjectPtr Graph;
	TArray<TSharedPtr<const FVoxelCompiledTerminalGraph>> TerminalGraphs;
	TVoxelHashMap<FGuid, const FVoxelCompiledTerminalGraph*> GuidToCompiledTerminalGraph;
};
