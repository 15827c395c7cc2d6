#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "Compiler/VoxelCompileNode.h"
#include "Nodes/VoxelNodePin.h"

class UFunction;
class UVoxelGraph;
struct FVoxelGraphFunctionInput;
class UVoxelTerminalGraph;
struct FVoxelSerializedGraph;

// The mutable form of one terminal graph while it is compiled: translated from its serialized
// graph, then rewritten in place by the compile passes.
//
//     const TSharedRef<FVoxelCompileGraph> Graph = MakeShared<FVoxelCompileGraph>(TerminalGraph, SerializedGraph);
//     bool bFlagA = false, bFlagB = false;
//     if (!Graph->TranslateSerializedGraph(bFlagA, bFlagB)) { return; } // errors were reported
//     for (FVoxelCompileNode* Node : Graph->GetNodes()) { ... }
//
// The graph owns every node and pin it ever made, in blocks (16 nodes, 64 pins) released only
// with the graph, so a removed node or pin stays addressable. The live nodes form a dense array:
// adding appends, removing moves the last node into the gap, and passes walk it from index 0, so
// its order decides their tie-breaks. Failures are reported as messages to the calling thread's
// consumer. One thread uses a graph; nothing locks.
class FVoxelCompileGraph
{
public:
	// Called with every node NewNode makes while it is set.
	TFunction<void(FVoxelCompileNode&)> OnNodeAdded;
	UVoxelTerminalGraph* const TerminalGraph;
	// What TranslateSerializedGraph reads.
	FVoxelSerializedGraph* const SerializedGraph;

	FVoxelCompileGraph(UVoxelTerminalGraph* TerminalGraph, FVoxelSerializedGraph& SerializedGraph);
	UE_NONCOPYABLE(FVoxelCompileGraph);
	~FVoxelCompileGraph() = default;

	// Empties the hook, the nodes and both pools.
	void Initialize();

	FVoxelCompileNode& NewNode(EVoxelCompileNodeType Type, const FVoxelGraphNodeRef& NodeRef);
	// Unlinks the node and takes it out of the node array (the last node takes its index).
	void RemoveNode(FVoxelCompileNode& Node);

	[[nodiscard]] TConstArrayView<FVoxelCompileNode*> GetNodes() const
	{
		return Nodes;
	}

	// The node of Struct, with its pins made, that the nodes expansions make of that class can
	// share: one without wildcard or promotable pins never changes its pins (a node that must
	// change takes its own copy first, through GetMutableVoxelNode). Null when Struct's nodes
	// need their own object.
	[[nodiscard]] TSharedPtr<FVoxelNode> FindShareableNode(const UScriptStruct& Struct);

	// Builds one Struct node per serialized node with its pins, defaults and links; false, with
	// an error reported, when the serialized graph is damaged or no longer matches its node
	// classes. Function-call nodes first refresh their pins from the functions they call. Both
	// flags are set false and carry nothing: the refresh takes only the owning graph, and no
	// caller reads them.
	bool TranslateSerializedGraph(bool& OutFlagA, bool& OutFlagB);

public:
	// Compile passes, in the order the compiler runs them. Each works in place and reports what
	// is wrong, either as a message (which stops the compilation after the pass) or as an error
	// text on the node concerned (reported after the last pass if the node is still there).

	// Feeds a preview node from the pin the serialized graph previews.
	void AddPreviewNode();
	// Range and preview-value nodes are not inserted: both passes do nothing.
	void AddRangeNodes()
	{
	}
	void AddPreviewValueNodes()
	{
	}
	// Replaces the sub-pins of split pins by make nodes (inputs) and break nodes (outputs).
	void RemoveSplitPins();
	// Feeds each unlinked position pin (a 2D or 3D, float or double vector buffer) from a new
	// node reading the query's positions in local space.
	void FixPositionPins();
	// Feeds each unlinked float-buffer spline-key pin from a new node finding the closest spline
	// key of the query's 3D position. Without the spline-stamp library the pins stay unlinked.
	void FixSplineKeyPins();
	// Attaches an error to each node for each of its wildcard pins.
	void AddWildcardErrors();
	// Attaches an error to each node for each unlinked pin that must be connected.
	void AddNoDefaultErrors();
	// Reports parameter nodes of unknown parameters and parameters customized twice.
	void CheckParameters();
	// In function graphs: reports input nodes of unknown inputs, and inputs with more than one
	// default-value or preview node.
	void CheckFunctionInputs();
	// In function graphs: reports output nodes of unknown or repeated outputs, and outputs
	// without a node.
	void CheckFunctionOutputs();
	// Routes each uniform value that feeds a buffer input through a conversion node, one per
	// buffer input.
	void AddToBuffer();
	// Feeds the consumers of each local variable's usages from its declaration's source, and
	// removes the local variable nodes.
	void RemoveLocalVariables();
	// Replaces the input, default-value and preview nodes of each function input by one node.
	void CollapseInputs();
	// Links the sources of each pass-through input to the consumers of the matching output and
	// removes the pass-through node.
	void RemovePassthroughs();
	// Expands every template node whose pins all have concrete types, including the template
	// nodes expansions make.
	void ReplaceTemplates();
	// Keeps the queryable nodes and what they depend on.
	void RemoveNodesNotLinkedToQueryableNodes();
	// Keeps one node of each set computing the same value from the same inputs, from the
	// sources down; off when the terminal graph disables node merging.
	void MergeSameSubTrees();
	// Reports the nodes on a cycle and those downstream of one.
	void CheckForLoops();
	// Reports nodes sharing a non-zero NodeGuid.
	void CheckNodeGuids();

	// Same node settings, pins, defaults and identical upstream sub-trees. A comparison that
	// meets a cycle of the graph answers false.
	[[nodiscard]] static bool AreNodesIdentical(const FVoxelCompileNode& A, const FVoxelCompileNode& B);
	// Expands the first expandable template node; false when there is none.
	bool ExpandOneTemplate();
	// Puts a pass-through node in front of each input and behind each output of Node.
	void IsolateTemplatePins(FVoxelCompileNode& Node);
	// Removes every node that none of Roots depends on (the roots are kept).
	void RemoveNodesNotLinkedTo(TConstArrayView<FVoxelCompileNode*> Roots);

private:
	TArray<FVoxelCompileNode*> Nodes;
	// Blocks are reserved once and never grow, so their elements never move.
	TArray<TArray<FVoxelCompilePin>> PinBlocks;
	TArray<TArray<FVoxelCompileNode>> NodeBlocks;
	TArray<TArray<FVoxelPinValue>> ValueBlocks;
	// The names of the pass-through pins IsolateTemplatePins makes, by template pin name.
	TMap<FName, FName> PinNameToInputName;
	TMap<FName, FName> PinNameToOutputName;
	// Null for the structures whose nodes cannot be shared.
	TMap<const UScriptStruct*, TSharedPtr<FVoxelNode>> StructToShareableNode;

	// The number of the last walk that marks nodes (see FVoxelCompileNode::WalkMark).
	uint32 LastWalkMark = 0;

	FVoxelCompilePin& AllocatePin();
	// A copy of Value kept as long as the graph, for a pin's default value.
	FVoxelPinValue& AllocateValue(const FVoxelPinValue& Value);
	// A number no node is marked with yet.
	uint32 NewWalkMark();

	// ExpandOneTemplate searching from SearchStart, left at the expanded node's index.
	bool ExpandOneTemplate(int32& SearchStart);

	// A new node reading the query position with the position library's function of that name,
	// referenced as a child of Owner; its output pin, null without the function.
	FVoxelCompilePin* AddPositionNode(const FVoxelCompileNode& Owner, FName FunctionName);
	// The node converting UniformType to BufferPin's type in front of BufferPin.
	FVoxelCompileNode& NewToBufferNode(const FVoxelCompilePin& BufferPin, const FVoxelPinType& UniformType, UFunction& Function);

	void CollapseInput(
		TConstArrayView<FVoxelCompileNode*> InputNodes,
		const FVoxelCompileNode* DefaultNode,
		const FVoxelCompileNode* PreviewNode,
		const FGuid& Guid,
		const FVoxelGraphFunctionInput& Input);
	// The graph asset that owns the terminal graph; null for a class default object.
	UVoxelGraph* GetOwningGraph() const;
	// Function input and output nodes are checked in functions, not in main or editor graphs
	// (except the main graph of a function library).
	bool ChecksFunctionMembers() const;
	// Whether some nodes are on a cycle or downstream of one.
	bool HasLoops() const;
	// Whether the node's own FVoxelNode declares a pin of this name with the flag.
	static bool HasNodePinMetadata(const FVoxelCompilePin& Pin, EVoxelPinMetadataFlags Flag);

	friend class FVoxelCompileNode;
	friend class FVoxelCompilePinDefaultValue;
};
