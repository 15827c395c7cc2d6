#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Messages/VoxelMessage.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Runtime/VoxelGraphInvalidationScope.h"

namespace
{
	thread_local int32 GInvalidationDepth = 0;
	thread_local TSet<const UVoxelTerminalGraphRuntime*>* GRecompiledInChain = nullptr;
}

FVoxelGraphInvalidationScope::FVoxelGraphInvalidationScope()
{
	if (GInvalidationDepth++ == 0)
	{
		GRecompiledInChain = new TSet<const UVoxelTerminalGraphRuntime*>();
	}
}

FVoxelGraphInvalidationScope::~FVoxelGraphInvalidationScope()
{
	if (--GInvalidationDepth == 0)
	{
		delete GRecompiledInChain;
		GRecompiledInChain = nullptr;
	}
}

bool FVoxelGraphInvalidationScope::TryRecompile(const UVoxelTerminalGraphRuntime& Runtime)
{
	if (!GRecompiledInChain)
	{
		return true;
	}
	bool bAlreadyInSet = false;
	GRecompiledInChain->Add(&Runtime, &bAlreadyInSet);
	return !bAlreadyInSet;
}

TSharedRef<const FVoxelCompiledGraph> UVoxelGraph::GetCompiledGraph(UVoxelGraph& Graph, FVoxelDependencyCollector& DependencyCollector)
{
	DependencyCollector.AddDependency(*Graph.Dependency);
	{
		FVoxelScopeLock Lock(Graph.CachedCompiledGraphLock);
		if (Graph.CachedCompiledGraph)
		{
			return Graph.CachedCompiledGraph.ToSharedRef();
		}
	}

	for (const TPair<TWeakObjectPtr<UVoxelTerminalGraphRuntime>, FDelegateHandle>& Listener : Graph.CompiledListeners)
	{
		if (UVoxelTerminalGraphRuntime* Runtime = Listener.Key.Get())
		{
			Runtime->OnCompiledGraphStored.Remove(Listener.Value);
		}
	}
	Graph.CompiledListeners.Reset();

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
		// Bound after compiling: that first compilation is part of this form, not a change of it.
		const TWeakObjectPtr<UVoxelTerminalGraphRuntime> WeakRuntime(&Runtime);
		const TWeakObjectPtr<UVoxelGraph> WeakGraph(&Graph);
		Graph.CompiledListeners.Emplace(&Runtime, Runtime.OnCompiledGraphStored.AddLambda([WeakGraph, WeakRuntime, Guid]
		{
			if (UVoxelGraph* PinnedGraph = WeakGraph.Get())
			{
				PinnedGraph->OnTerminalGraphStored(WeakRuntime.Get(), Guid);
			}
		}));
		const TSharedPtr<const FVoxelCompiledTerminalGraph> CompiledTerminalGraph = Runtime.GetCompiledGraph().Graph;
		if (!CompiledTerminalGraph)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: failed to compile"), &Graph);
		}
		CompiledGraph->TerminalGraphs.Add(CompiledTerminalGraph);
		CompiledGraph->GuidToCompiledTerminalGraph.Add(Guid, CompiledTerminalGraph.Get());
	}
	// A graph calling itself made and stored a form while this one was being made, and its call
	// is bound to that one: kept alive as the previous form.
	TSharedPtr<const FVoxelCompiledGraph> Released;
	{
		FVoxelScopeLock Lock(Graph.CachedCompiledGraphLock);
		if (Graph.CachedCompiledGraph)
		{
			Released = MoveTemp(Graph.PreviousCompiledGraph);
			Graph.PreviousCompiledGraph = MoveTemp(Graph.CachedCompiledGraph);
		}
		Graph.CachedCompiledGraph = CompiledGraph;
	}
	return CompiledGraph;
}

void UVoxelGraph::OnTerminalGraphStored(const UVoxelTerminalGraphRuntime* Runtime, const FGuid& Guid)
{
	if (!Runtime)
	{
		return;
	}
	{
		FVoxelScopeLock Lock(CachedCompiledGraphLock);
		if (!CachedCompiledGraph)
		{
			// Dropped already, and its users told then.
			return;
		}
		const FVoxelCompiledTerminalGraph* const* Cached = CachedCompiledGraph->GuidToCompiledTerminalGraph.Find(Guid);
		if (Cached && *Cached == Runtime->GetCompiledGraph().Graph.Get())
		{
			// Made after this result was stored (a graph calling itself builds its form while it
			// compiles): still current.
			return;
		}
	}
	InvalidateCompiledGraph();
}

void UVoxelGraph::InvalidateCompiledGraph()
{
	const FVoxelGraphInvalidationScope Scope;
	// Released outside the lock: the last reference may free compiled terminal graphs.
	TSharedPtr<const FVoxelCompiledGraph> Dropped;
	{
		FVoxelScopeLock Lock(CachedCompiledGraphLock);
		if (CachedCompiledGraph)
		{
			Dropped = MoveTemp(PreviousCompiledGraph);
			PreviousCompiledGraph = MoveTemp(CachedCompiledGraph);
		}
	}
	// Even with nothing cached: a user may still hold a form made before an earlier drop.
	Dependency->Invalidate();
}

TSharedPtr<const FVoxelCompiledGraph> UVoxelGraph::FindCompiledGraph() const
{
	FVoxelScopeLock Lock(CachedCompiledGraphLock);
	return CachedCompiledGraph ? CachedCompiledGraph : PreviousCompiledGraph;
}
