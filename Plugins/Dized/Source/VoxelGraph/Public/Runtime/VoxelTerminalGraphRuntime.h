#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Delegates/Delegate.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "VoxelTerminalGraphRuntime.generated.h"

class UVoxelTerminalGraph;

// The runtime side of a terminal graph (its default subobject "Runtime"): the serialized graph as
// edited and saved, and the compiled form evaluations run, built on first use:
//
//     UVoxelTerminalGraphRuntime& Runtime = TerminalGraph.GetRuntime();
//     Runtime.EnsureIsCompiled(false);             // once; a failure is remembered
//     Runtime.GetCompiledGraph().Graph;            // null after a failed compilation
//     Runtime.EnsureIsCompiled(true);              // compiles again
//
// Compilation runs on the calling thread; the runtime object is not locked, so one thread at a
// time compiles a given terminal graph. A recompilation leaves running evaluations on the graph
// they hold.
UCLASS(Within = UVoxelTerminalGraph)
class VOXELGRAPH_API UVoxelTerminalGraphRuntime : public UObject
{
	GENERATED_BODY()

public:
	// Broadcast at the end of every compilation, before its result is stored.
	TMulticastDelegate<void()> OnCompiled;
	// Broadcast by EnsureIsCompiled once a new result (success or failure) is stored, on the
	// compiling thread: what was made from the previous result is stale from here on.
	TMulticastDelegate<void()> OnCompiledGraphStored;
	// The messages of the last compilation.
	TArray<TSharedRef<FVoxelMessage>> CompileMessages;

	void Serialize(FArchive& Ar) override;

	void EnsureIsCompiled(bool bForce, const FVoxelCompilePassObserver& Observer = {});
	// One compilation, not stored.
	[[nodiscard]] TSharedPtr<const FVoxelCompiledTerminalGraph> Compile(const FVoxelCompilePassObserver& Observer = {});

	[[nodiscard]] const FVoxelCompiledTerminalGraphRef& GetCompiledGraph() const
	{
		return CompiledGraph;
	}
	[[nodiscard]] FVoxelSerializedGraph& GetSerializedGraph()
	{
		return PrivateSerializedGraph;
	}

private:
	UPROPERTY(DuplicateTransient, NonTransactional)
	FVoxelSerializedGraph PrivateSerializedGraph;

	UPROPERTY()
	FVoxelCompiledTerminalGraphRef CompiledGraph;
};
