/*
 * Compiles the terminal graph that owns this object, keeps the result, and compiles again when a
 * graph it calls changes. EnsureIsCompiled is the entry point and does nothing once a result is
 * stored, unless forced. Compile announces OnCompiled before the result is stored, so a listener
 * that needs the new graph has to use OnCompiledGraphStored.
 */
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Nodes/VoxelCallFunctionNodes.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "UObject/WeakObjectPtr.h"
#include "Runtime/VoxelGraphInvalidationScope.h"

void UVoxelTerminalGraphRuntime::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

void UVoxelTerminalGraphRuntime::EnsureIsCompiled(const bool bForce, const FVoxelCompilePassObserver& Observer)
{
	if (CompiledGraph.bIsSet && !bForce)
	{
		return;
	}
	// Released only once the new graph is stored.
	const TSharedPtr<const FVoxelCompiledTerminalGraph> PreviousGraph = CompiledGraph.Graph;

	const TSharedPtr<const FVoxelCompiledTerminalGraph> Result = Compile(Observer);
	CompiledGraph.Graph = Result;
	// Set for a null result too, so a failed compile is not repeated by each caller; only a forced
	// call tries again.
	CompiledGraph.bIsSet = true;
	if (!Result)
	{
		OnCompiledGraphStored.Broadcast();
		return;
	}

	// The graphs this one calls: a change of one of them compiles this one again.
	FVoxelDependencyCollector DependencyCollector(FName(TEXT("UVoxelTerminalGraphRuntime")));
	for (const TSharedPtr<FVoxelNode>& Node : Result->Nodes)
	{
		if (Node->GetStruct()->IsChildOf(FVoxelNode_CallFunction::StaticStruct()))
		{
			static_cast<FVoxelNode_CallFunction&>(*Node).InitializeCall(DependencyCollector);
		}
	}
	const TWeakObjectPtr<UVoxelTerminalGraphRuntime> WeakThis(this);
	// The tracker is kept on the compiled graph whose calls it watches. The callback holds a weak
	// pointer because it may run after this object is gone.
	const_cast<FVoxelCompiledTerminalGraph&>(*Result).DependencyTracker = DependencyCollector.Finalize(nullptr, [WeakThis](const FVoxelInvalidationToken&)
	{
		UVoxelTerminalGraphRuntime* This = WeakThis.Get();
		if (This && FVoxelGraphInvalidationScope::TryRecompile(*This))
		{
			This->EnsureIsCompiled(true);
		}
	});
	OnCompiledGraphStored.Broadcast();
}

TSharedPtr<const FVoxelCompiledTerminalGraph> UVoxelTerminalGraphRuntime::Compile(const FVoxelCompilePassObserver& Observer)
{
	// The outer must be a terminal graph; CastChecked asserts otherwise.
	UVoxelTerminalGraph& TerminalGraph = *CastChecked<UVoxelTerminalGraph>(GetOuter());
	TSharedPtr<const FVoxelCompiledTerminalGraph> Result = FVoxelCompiledTerminalGraph::Build(TerminalGraph, CompileMessages, Observer);
	OnCompiled.Broadcast();
	return Result;
}
