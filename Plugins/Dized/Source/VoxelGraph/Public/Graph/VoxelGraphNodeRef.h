#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"

#include <type_traits>

// The identity of one graph node through every stage: serialized graph, compile graph and
// runtime node, with the title that messages show for it.
//
//     FVoxelGraphNodeRef Ref;
//     Ref.TerminalGraph = TerminalGraph;
//     Ref.NodeId = SerializedNode.GetNodeId();
//     const FVoxelGraphNodeRef Make = Ref.MakeChild(TEXT("Make_Value")); // "<id>_Make_Value"
//
// Identity is the terminal graph's object slot and serial number, NodeId and TemplateInstance:
// the class pointer, bIsGenerated and both editor names take no part in equality or hashing, so
// the compiler may retitle a node without changing what it is. A plain value, copied bit for bit;
// zero-initialised it is the empty reference. Any thread.
struct FVoxelGraphNodeRef
{
	// Held weakly: a message may outlive the graph it points into.
	FVoxelObjectPtr TerminalGraph;
	FName NodeId;
	// 0 for nodes of the serialized graph; nodes made while expanding a template carry the
	// expansion's counter, so two expansions of one node stay distinct.
	int32 TemplateInstance = 0;
	bool bIsGenerated = false;
	FName EdGraphNodeTitle;
	FName EdGraphNodeName;

	// A node the compiler derives from this one: NodeId "<id>_<Suffix>", title "<title> (<Suffix>)",
	// everything else copied (callers set bIsGenerated themselves).
	[[nodiscard]] FVoxelGraphNodeRef MakeChild(FStringView Suffix) const;

	// The empty reference: no graph, no identifier, no template instance.
	[[nodiscard]] bool IsEmpty() const
	{
		return TerminalGraph.ObjectIndex == 0 && TerminalGraph.SerialNumber == 0 && NodeId.IsNone() && TemplateInstance == 0;
	}

	// The title, or the identifier for a node that has none.
	[[nodiscard]] FString GetDisplayText() const
	{
		return (EdGraphNodeTitle.IsNone() ? NodeId : EdGraphNodeTitle).ToString();
	}

	[[nodiscard]] bool operator==(const FVoxelGraphNodeRef& Other) const
	{
		return TerminalGraph == Other.TerminalGraph && NodeId == Other.NodeId && TemplateInstance == Other.TemplateInstance;
	}

	friend uint32 GetTypeHash(const FVoxelGraphNodeRef& Ref);
};
static_assert(std::is_trivially_copyable_v<FVoxelGraphNodeRef>);

// Order-dependent: the same references in another order hash differently, and an empty array
// hashes to 0.
[[nodiscard]] uint32 GetTypeHash(TConstArrayView<FVoxelGraphNodeRef> Refs);
// A node together with the nodes it stands for after merging.
[[nodiscard]] uint32 GetTypeHash(const FVoxelGraphNodeRef& Ref, TConstArrayView<FVoxelGraphNodeRef> Others);

// Every graph node implements this second base, through which messages reach the node's
// reference without knowing the node type.
class IVoxelNodeInterface
{
public:
	virtual ~IVoxelNodeInterface() = default;

	virtual const FVoxelGraphNodeRef& GetNodeRef() const = 0;
};
