#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Nodes/VoxelNode.h"
#include "UObject/ObjectPtr.h"
#include "VoxelCallFunctionNodes.generated.h"

class FVoxelDependencyCollector;
class UVoxelGraph;
class UVoxelFunctionLibraryAsset;
struct FVoxelCompiledGraph;
struct FVoxelCompiledTerminalGraph;

// Nodes that call a terminal graph: a function of this graph or of another one, a function of a
// function library, or another graph's main graph. They make their pins from what they call
// (FixupCallPins, before a graph holding them is compiled), so they own no pin-name constants.
//
// A call evaluates the callee output by output, in a child query of the calling query that
// shares its parameters: asking for one output computes what that output needs in the callee,
// and the other outputs reuse the same child query. The callee's function inputs read the call
// node's inputs back in the calling query, so an input the callee never reads is never computed.
// A call node has at most "voxel.graphs.MaxRecursionDepth" calls under way in one evaluation
// (read at every call). Every failure is reported with the node as {0} and gives the node's
// outputs their types' defaults for that query.
//
//     FVoxelNode_CallMemberFunction Node;
//     Node.Guid = FunctionGuid;
//     Node.FixupCallPins(Graph);   // one input per function input, one output per function output
//
// Runtime nodes are read only during evaluation, by any number of queries at once.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CallFunction : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	struct FCallOutput
	{
		// Zero for a parent main-graph call.
		FGuid Guid;
		FVoxelOutputPinRef PinRef;
	};

	// The callee's function input of each GUID-named input pin; shared so that a function-input
	// node of the callee can hold the one it reads.
	TVoxelHashMap<FGuid, TSharedPtr<FVoxelInputPinRef>> GuidToInputPinRef;
	// GUID-based calls: sorted by GUID (words A to D as unsigned numbers), as the callee lists its
	// function outputs; a parent call: in pin order.
	TArray<FCallOutput> CallOutputs;
	// Value slot of an output -> its index in CallOutputs; outputs nobody reads are left out.
	TVoxelHashMap<int32, int32> OutputIndexToCallOutput;

	// The pin name of a function input or output: the GUID's four words, each as 8 upper-case
	// hexadecimal digits.
	[[nodiscard]] static FName MakePinName(const FGuid& Guid);
	// Reads exactly that form; false for any other name.
	[[nodiscard]] static bool ParsePinName(FName Name, FGuid& OutGuid);
	// The order of function outputs on both sides of a call.
	[[nodiscard]] static bool IsGuidLess(const FGuid& A, const FGuid& B);

	// Re-declares the pins from the called graph, before a graph holding the node is compiled.
	// OwnerGraph owns the terminal graph being compiled (null for a class default object). A
	// node whose callee cannot be found is left without pins. This base does nothing.
	virtual void FixupCallPins(UVoxelGraph* OwnerGraph)
	{
	}
	// Once the runtime graph holding the node is built: indexes the read outputs and compiles
	// the graph the node names, which DependencyCollector then depends on.
	virtual void InitializeCall(FVoxelDependencyCollector& DependencyCollector);

	// Binds the GUID-named pins; pins of other names are ignored.
	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;

protected:
	// Starts the call computing the output of OutputIndex through the function FunctionGuid of
	// CompiledGraph; false (reported) when it cannot.
	bool ExecuteCall(FVoxelGraphQuery& Query, int32 OutputIndex, const FVoxelCompiledGraph* CompiledGraph, const FGuid& FunctionGuid) const;
	// The same through the output node of CompiledGraph's main graph.
	bool ExecuteParentCall(FVoxelGraphQuery& Query, int32 OutputIndex, const FVoxelCompiledGraph* CompiledGraph) const;
	// Reports "{0}: <Error>" with this node.
	void ReportCallError(const TCHAR* Format) const;
	// The callee's form a call node was bound to, or else the one Callee holds now (null when
	// neither lives), kept alive by Query's context until the evaluation ends. Held weakly by the
	// node: a graph calling itself, or two graphs calling each other, would otherwise own their
	// own forms.
	[[nodiscard]] static const FVoxelCompiledGraph* PinCompiledGraph(FVoxelGraphQuery& Query, const TWeakPtr<const FVoxelCompiledGraph>& CompiledGraph, const UVoxelGraph* Callee);

private:
	// The child query of a call and the callee's terminal graph under TerminalGraphGuid; null
	// (reported) when CompiledGraph has none.
	FVoxelGraphQuery* FindChildQuery(FVoxelGraphQuery& Query, const FVoxelCompiledGraph* CompiledGraph, const FGuid& TerminalGraphGuid) const;
	// The common end of both calls: the depth check, then the callee's producer of Source and
	// the copy of its value into the output CallOutputIndex.
	bool StartCall(FVoxelGraphQuery& Query, FVoxelGraphQuery& ChildQuery, int32 CallOutputIndex, const FVoxelInputPinRef& Source) const;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CallMemberFunction : public FVoxelNode_CallFunction
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	FGuid Guid;

	// The graph whose function is called, when it is not the graph being evaluated.
	UPROPERTY()
	TObjectPtr<UVoxelGraph> ContextOverride;

	// The callee's form when the call was bound; see PinCompiledGraph.
	TWeakPtr<const FVoxelCompiledGraph> CachedCompiledGraph;

	virtual void FixupCallPins(UVoxelGraph* OwnerGraph) override;
	virtual void InitializeCall(FVoxelDependencyCollector& DependencyCollector) override;
	virtual void Execute(FVoxelGraphQuery& Query, int32 ValueSlot) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CallExternalFunction : public FVoxelNode_CallFunction
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	TObjectPtr<UVoxelFunctionLibraryAsset> FunctionLibrary;

	UPROPERTY()
	FGuid Guid;

	// The callee's form when the call was bound; see PinCompiledGraph.
	TWeakPtr<const FVoxelCompiledGraph> CachedCompiledGraph;

	virtual void FixupCallPins(UVoxelGraph* OwnerGraph) override;
	virtual void InitializeCall(FVoxelDependencyCollector& DependencyCollector) override;
	virtual void Execute(FVoxelGraphQuery& Query, int32 ValueSlot) const override;
};

// Evaluates ContextOverride's main graph and hands on the inputs of its output node, one output
// pin per input pin of that node.
USTRUCT()
struct VOXELGRAPH_API FVoxelNode_CallParentMainGraph : public FVoxelNode_CallFunction
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	TObjectPtr<UVoxelGraph> ContextOverride;

	// The callee's form when the call was bound; see PinCompiledGraph.
	TWeakPtr<const FVoxelCompiledGraph> CachedCompiledGraph;

	virtual void FixupCallPins(UVoxelGraph* OwnerGraph) override;
	virtual void InitializeCall(FVoxelDependencyCollector& DependencyCollector) override;
	// Binds every output pin by name; input pins are ignored.
	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Execute(FVoxelGraphQuery& Query, int32 ValueSlot) const override;
};
