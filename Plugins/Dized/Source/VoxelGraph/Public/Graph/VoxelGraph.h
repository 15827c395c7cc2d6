#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Math/Vector2D.h"
#include "UObject/SoftObjectPtr.h"
#include "EdGraph/EdGraph.h"
#include "Objects/VoxelAsset.h"
#include "Graph/VoxelParameter.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Delegates/Delegate.h"
#include "UObject/WeakObjectPtr.h"
#include "Tasks/VoxelSpinLock.h"
#include "VoxelGraph.generated.h"

class UVoxelTerminalGraph;
class UVoxelTerminalGraphRuntime;
class FVoxelDependency;
class FVoxelDependencyCollector;
struct FVoxelCompiledGraph;

// Every graph stores its main and editor graphs under these, so along a hierarchy the main graphs
// override each other like any other terminal graphs sharing a GUID.
inline const FGuid MainTerminalGraphGuid = FGuid(0x00000000, 0xFFFFFFFF, 0x00000000, 0x29A672A2);
inline const FGuid EditorTerminalGraphGuid = FGuid(0x00000000, 0xFFFFFFFF, 0x00000000, 0x7FEB8321);

// A voxel graph asset: terminal graphs (the main graph, the editor graph, functions) and
// parameters, each keyed by GUID, and optionally a base graph whose terminal graphs and
// parameters it inherits. A terminal graph under the same GUID in a more derived graph takes the
// place of the base's; this is how the main graphs of a hierarchy override each other.
//
//     UVoxelGraph* Graph = NewObject<UVoxelGraph>(Package, TEXT("Terrain"), RF_Public | RF_Standalone);
//     Graph->GetMainTerminalGraph();                         // made with the graph
//     Graph->FindTerminalGraph(SomeFunctionGuid);            // this graph first, then its bases
//     Graph->ForeachParameter([](const FGuid& Guid, const FVoxelParameter& Parameter) {});  // base-most first
//
// The graph is also the owner of the overrides it gives to its own and its bases' parameters.
// Graphs live on the game thread. A base chain that loops is reported ("Hierarchy loop
// detected") and the graph then behaves as if it had no base graph, for every walk and lookup.
// Loading repairs rather than fails: dropped null or foreign terminal graphs, fresh GUIDs for
// zero keys, invalid parameter types made Float, missing or clashing names made unique.
UCLASS()
class UVoxelGraph : public UVoxelAsset, public IVoxelParameterOverridesObjectOwner
{
	GENERATED_BODY()

public:
	UVoxelGraph(const FObjectInitializer& ObjectInitializer);

	void PostInitProperties() override;
	void PostLoad() override;

	// This graph, then its base graph chain; this graph alone when the chain loops.
	[[nodiscard]] TArray<UVoxelGraph*, TInlineAllocator<1>> GetBaseGraphs() const;
	[[nodiscard]] UVoxelGraph* GetBaseGraph() const { return PrivateBaseGraph; }
	// Drops the compiled form: the base graph's terminal graphs are part of it.
	void SetBaseGraph(UVoxelGraph* NewBaseGraph);

	[[nodiscard]] bool HasMainTerminalGraph() const;
	// Makes a new main graph when the entry is missing or null: never null.
	UVoxelTerminalGraph& GetMainTerminalGraph();
	[[nodiscard]] UVoxelTerminalGraph* FindMainTerminalGraphInHierarchy();

	// This graph's own terminal graphs only; zero when it does not store TerminalGraph.
	[[nodiscard]] FGuid FindTerminalGraphGuid(const UVoxelTerminalGraph* TerminalGraph) const;
	[[nodiscard]] UVoxelTerminalGraph* FindTerminalGraph(const FGuid& Guid) const;
	// Non-zero GUIDs of non-null terminal graphs of the hierarchy, most derived graph first.
	[[nodiscard]] TSet<FGuid> GetTerminalGraphGuids() const;

	// The most derived declaration.
	[[nodiscard]] const FVoxelParameter* FindParameter(const FGuid& Guid) const;
	// A GUID declared by several graphs counts once per graph: a capacity, not a count of GUIDs.
	[[nodiscard]] int32 NumParameters() const;
	// Base-most graph first, each GUID once.
	[[nodiscard]] TSet<FGuid> GetParameterGuids() const;
	// Base-most graph first; a GUID declared by several graphs is visited once per graph.
	void ForeachParameter(TFunctionRef<void(const FGuid&, const FVoxelParameter&)> Lambda) const;

	// The compiled form of Graph, made on the first call (compiling each terminal graph that
	// was not compiled yet) and then returned again until it is dropped. Records the graph's
	// dependency in DependencyCollector: whoever built something from the compiled form hears,
	// through its tracker, when the form is dropped. Game thread.
	[[nodiscard]] static TSharedRef<const FVoxelCompiledGraph> GetCompiledGraph(UVoxelGraph& Graph, FVoxelDependencyCollector& DependencyCollector);

	// Drops the compiled form and invalidates the graph's dependency. Runs by itself whenever a
	// terminal graph the form was made from stores a new compilation (an edit, or a called graph
	// that changed), after the new result is stored, so a listener that asks again at once gets
	// the new one. Any thread.
	void InvalidateCompiledGraph();
	// The form GetCompiledGraph would return, or else the one dropped last; null when none was
	// made. For a call bound to a form its callee dropped since. Any thread.
	[[nodiscard]] TSharedPtr<const FVoxelCompiledGraph> FindCompiledGraph() const;
	[[nodiscard]] const FVoxelDependency& GetDependency() const { return *Dependency; }

	// The structure of the output node graphs of this class compute; none for the base class.
	[[nodiscard]] virtual UScriptStruct* GetOutputNodeStruct() const { return nullptr; }

	// Editing entry points: the editor that normally writes these is not part of the system.
	[[nodiscard]] const TMap<FGuid, TObjectPtr<UVoxelTerminalGraph>>& GetGuidToTerminalGraph() const { return GuidToTerminalGraph; }
	[[nodiscard]] TMap<FGuid, TObjectPtr<UVoxelTerminalGraph>>& GetGuidToTerminalGraph() { return GuidToTerminalGraph; }
	[[nodiscard]] const TMap<FGuid, FVoxelParameter>& GetGuidToParameter() const { return GuidToParameter; }
	[[nodiscard]] TMap<FGuid, FVoxelParameter>& GetGuidToParameter() { return GuidToParameter; }

	// IVoxelParameterOverridesOwner: the graph owns the values it gives to its own parameters and
	// to its bases'. Only its own parameters are force-enabled.
	bool ShouldForceEnableOverride(const FGuid& Guid) const override;
	UVoxelGraph* GetGraph() const override { return const_cast<UVoxelGraph*>(this); }
	FVoxelParameterOverrides& GetParameterOverrides() override { return ParameterOverrides; }
	FProperty* GetParameterOverridesProperty() const override;

private:
	UPROPERTY()
	TObjectPtr<UVoxelGraph> PrivateBaseGraph;

	UPROPERTY()
	FVoxelParameterOverrides ParameterOverrides;

	UPROPERTY()
	TMap<FGuid, TObjectPtr<UVoxelTerminalGraph>> GuidToTerminalGraph;

	UPROPERTY()
	TMap<FGuid, FVoxelParameter> GuidToParameter;

	// Dropped from any thread (a terminal graph recompiled by its tracker), read on the game thread.
	mutable FVoxelSpinLock CachedCompiledGraphLock;
	TSharedPtr<const FVoxelCompiledGraph> CachedCompiledGraph;
	// Kept until the next drop: call nodes hold their callee's form weakly, and one bound to it
	// may run until its own recompile.
	TSharedPtr<const FVoxelCompiledGraph> PreviousCompiledGraph;
	TSharedPtr<FVoxelDependency> Dependency;
	void OnTerminalGraphStored(const UVoxelTerminalGraphRuntime* Runtime, const FGuid& Guid);
	// The terminal graphs the cached form was made from, each listened to until the form is made again.
	TArray<TPair<TWeakObjectPtr<UVoxelTerminalGraphRuntime>, FDelegateHandle>> CompiledListeners;

	// The load repairs of the terminal graphs and parameters, in the order they must run.
	void FixupTerminalGraphs();
	void FixupParameters();
};

// The view a graph editor last had of one document; nothing at run time reads it.
USTRUCT()
struct FVoxelEditedDocumentInfo
{
	GENERATED_BODY()

	UPROPERTY()
	TSoftObjectPtr<UEdGraph> EdGraph;

	UPROPERTY()
	FVector2D ViewLocation = FVector2D::ZeroVector;

	UPROPERTY()
	float ZoomAmount = -1.f;
};
