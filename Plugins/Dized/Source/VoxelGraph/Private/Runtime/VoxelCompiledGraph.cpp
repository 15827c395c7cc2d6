#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Messages/VoxelMessage.h"

TSharedRef<const FVoxelCompiledGraph> UVoxelGraph::GetCompiledGraph(UVoxelGraph& Graph, FVoxelDependencyCollector& DependencyCollector)
{
	if (Graph.CachedCompiledGraph)
	{
		return Graph.CachedCompiledGraph.ToSharedRef();
	}

	const TSharedRef<FVoxelCompiledGraph> CompiledGraph = MakeShared<FVoxelCompiledGraph>();
	CompiledGraph->Graph = FVoxelObjectPtr(&Graph);
	for (const FGuid& Guid : Graph.GetTerminalGraphGuids())
	{
		UVoxelTerminalGraph* TerminalGraph = Graph.FindTerminalGraph(Guid);
		if (!TerminalGraph)
		{
			continue;
		}
		UVoxelTerminalGraphRuntime& Runtime = TerminalGraph->GetRuntime();
		Runtime.EnsureIsCompiled(false);
		const TSharedPtr<const FVoxelCompiledTerminalGraph> CompiledTerminalGraph = Runtime.GetCompiledGraph().Graph;
		if (!CompiledTerminalGraph)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: failed to compile"), &Graph);
		}
		CompiledGraph->TerminalGraphs.Add(CompiledTerminalGraph);
		CompiledGraph->GuidToCompiledTerminalGraph.Add(Guid, CompiledTerminalGraph.Get());
	}
	Graph.CachedCompiledGraph = CompiledGraph;
	return CompiledGraph;
}
