#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "UObject/WeakObjectPtr.h"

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
	CompiledGraph.bIsSet = true;
	if (!Result)
	{
		return;
	}

	// Graphs this one calls record themselves here once call nodes cache what they call.
	FVoxelDependencyCollector DependencyCollector(FName(TEXT("UVoxelTerminalGraphRuntime")));
	const TWeakObjectPtr<UVoxelTerminalGraphRuntime> WeakThis(this);
	const_cast<FVoxelCompiledTerminalGraph&>(*Result).DependencyTracker = DependencyCollector.Finalize(nullptr, [WeakThis](const FVoxelInvalidationToken&)
	{
		if (UVoxelTerminalGraphRuntime* This = WeakThis.Get())
		{
			This->EnsureIsCompiled(true);
		}
	});
}

TSharedPtr<const FVoxelCompiledTerminalGraph> UVoxelTerminalGraphRuntime::Compile(const FVoxelCompilePassObserver& Observer)
{
	UVoxelTerminalGraph& TerminalGraph = *CastChecked<UVoxelTerminalGraph>(GetOuter());
	TSharedPtr<const FVoxelCompiledTerminalGraph> Result = FVoxelCompiledTerminalGraph::Build(TerminalGraph, CompileMessages, Observer);
	OnCompiled.Broadcast();
	return Result;
}
