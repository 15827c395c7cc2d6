#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "UObject/Object.h"
#include "Graph/VoxelGraphMembers.h"
#include "VoxelTerminalGraph.generated.h"

class UVoxelGraph;
class UVoxelTerminalGraphRuntime;

// One terminal graph of a graph asset (its main graph, its editor graph or a function), always
// an inner object of the UVoxelGraph that stores it under its GUID:
//
//     UVoxelTerminalGraph& Main = Graph->GetMainTerminalGraph();
//     Main.GetGuid();                        // the key Graph stores it under
//     Main.FindInput(InputGuid);             // this terminal graph, then the same GUID in the base graphs
//
// Members (function inputs, outputs, local variables) are keyed by GUID; a derived graph's
// terminal graph inherits those of the terminal graphs stored under the same GUID in its base
// graphs. Game thread only, like the graph.
UCLASS(Within = UVoxelGraph)
class UVoxelTerminalGraph : public UObject
{
	GENERATED_BODY()

public:
	// Leaves this terminal graph out of sub-tree merging when its graph is compiled.
	UPROPERTY(EditAnywhere, AdvancedDisplay)
	bool bDisableNodeMerging = false;

	UVoxelTerminalGraph(const FObjectInitializer& ObjectInitializer);

	void PostLoad() override;

	// Null only for a terminal graph made outside a graph, which loading can produce.
	[[nodiscard]] UVoxelGraph* GetOuterGraph() const;
	// The key the outer graph stores this under; repaired from the graph when it was stale.
	FGuid GetGuid();

	// This terminal graph first, then those stored under its GUID along the base graph chain.
	[[nodiscard]] TSet<UVoxelTerminalGraph*, DefaultKeyFuncs<UVoxelTerminalGraph*>, TInlineSetAllocator<16>> GetBaseTerminalGraphs();

	[[nodiscard]] const FVoxelGraphFunctionInput* FindInput(const FGuid& Guid);
	[[nodiscard]] const FVoxelGraphFunctionOutput* FindOutput(const FGuid& Guid);
	[[nodiscard]] TSet<FGuid> GetAllFunctionInputGuids();
	[[nodiscard]] TSet<FGuid> GetAllFunctionOutputGuids();

	// Its serialized graph and compiled form; never null.
	[[nodiscard]] UVoxelTerminalGraphRuntime& GetRuntime() const { return *Runtime; }

	// Editing entry points: the editor that normally writes these is not part of the system.
	[[nodiscard]] TMap<FGuid, FVoxelGraphFunctionInput>& GetGuidToFunctionInput() { return GuidToFunctionInput; }
	[[nodiscard]] TMap<FGuid, FVoxelGraphFunctionOutput>& GetGuidToFunctionOutput() { return GuidToFunctionOutput; }
	[[nodiscard]] TMap<FGuid, FVoxelGraphLocalVariable>& GetGuidToLocalVariable() { return GuidToLocalVariable; }
	[[nodiscard]] const FGuid& GetPrivateGuid() const { return PrivateGuid; }

private:
	UPROPERTY()
	FGuid PrivateGuid;

	UPROPERTY()
	TObjectPtr<UVoxelTerminalGraphRuntime> Runtime;

	UPROPERTY()
	TMap<FGuid, FVoxelGraphFunctionInput> GuidToFunctionInput;

	UPROPERTY()
	TMap<FGuid, FVoxelGraphFunctionOutput> GuidToFunctionOutput;

	UPROPERTY()
	TMap<FGuid, FVoxelGraphLocalVariable> GuidToLocalVariable;

	// The repairs a load needs once the outer graph knows this terminal graph's key: the key,
	// input defaults of the inputs' types, unique member names.
	void Fixup();

	friend class UVoxelGraph;
};
