#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "Containers/VoxelHashMap.h"
#include "Graph/VoxelGraphNodeRef.h"
#include "PinTypes/VoxelPinType.h"
#include "Nodes/VoxelNode.h"
#include "PinValues/VoxelPinValue.h"

struct FVoxelMessageToken;
class FVoxelCompileNode;
class FVoxelCompileGraph;

// The nodes and pins of a compile graph. Both are made by their graph (FVoxelCompileGraph::NewNode,
// FVoxelCompileNode::NewInputPin/NewOutputPin) and live as long as it: removing a node or a pin
// only detaches it, so a pointer a pass holds stays valid.
//
//     FVoxelCompilePin& Value = Producer.NewOutputPin(TEXT("Value"), FloatType);
//     FVoxelCompilePin& A = Consumer.NewInputPin(TEXT("A"), FloatType, FVoxelPinValue::Make(0.f));
//     Value.MakeLinkTo(A);        // stored on both ends
//     Consumer.FindPin("A");      // the latest pin registered under the name; null once removed
//
// Links join an output and an input and are always stored on both ends; link lists keep their
// order when entries are removed. Nothing checks types or duplicates: callers link only
// linkable pins. One thread (the compiling one) owns a graph with its nodes and pins.

enum class EVoxelCompileNodeType : int32
{
	// Wraps its own FVoxelNode.
	Struct,
	// No FVoxelNode: input pin i forwards to output pin i.
	Passthrough,
};

enum class EVoxelCompilePinDirection : uint8
{
	Input,
	Output,
};

// The default value of a compile pin, kept out of line: most pins never get one, and a value is
// larger than all the rest of a pin. Reads as the value, an empty one while none was given. The
// pin's own operations keep the value in the graph's pool; assigning here directly gives it
// storage of its own.
class FVoxelCompilePinDefaultValue
{
public:
	FVoxelCompilePinDefaultValue() = default;
	FVoxelCompilePinDefaultValue(const FVoxelCompilePinDefaultValue& Other);
	FVoxelCompilePinDefaultValue& operator=(const FVoxelCompilePinDefaultValue& Other);
	FVoxelCompilePinDefaultValue& operator=(const FVoxelPinValue& NewValue);
	~FVoxelCompilePinDefaultValue();

	[[nodiscard]] const FVoxelPinValue& Get() const
	{
		return Value ? *Value : GetEmpty();
	}
	operator const FVoxelPinValue&() const
	{
		return Get();
	}
	[[nodiscard]] bool IsValid() const
	{
		return Get().IsValid();
	}
	[[nodiscard]] const FVoxelPinType& GetType() const
	{
		return Get().GetType();
	}
	template <typename T>
	[[nodiscard]] bool Is() const
	{
		return Get().Is<T>();
	}
	template <typename T>
	[[nodiscard]] const T& Get() const
	{
		return Get().Get<T>();
	}
	[[nodiscard]] bool operator==(const FVoxelCompilePinDefaultValue& Other) const
	{
		return Get() == Other.Get();
	}
	[[nodiscard]] bool operator==(const FVoxelPinValue& Other) const
	{
		return Get() == Other;
	}

private:
	FVoxelPinValue* Value = nullptr;
	// Value was allocated here, not in the graph's pool.
	bool bOwnsValue = false;

	static const FVoxelPinValue& GetEmpty();
	// NewValue, kept in Graph's pool unless a value is already held.
	void Set(FVoxelCompileGraph& Graph, const FVoxelPinValue& NewValue);

	friend class FVoxelCompilePin;
	friend class FVoxelCompileNode;
};

class FVoxelCompilePin
{
public:
	FName Name;
	FVoxelPinType Type;
	EVoxelCompilePinDirection Direction = EVoxelCompilePinDirection::Input;
	// The metadata of the node's pin of this name, noted by the translation so that the passes
	// need not look it up in the node object; unset on pins the passes make.
	TOptional<EVoxelPinMetadataFlags> NodePinMetadata;
	FVoxelCompileNode* Node = nullptr;
	// Used by an unlinked input; empty on outputs and inputs without a default.
	FVoxelCompilePinDefaultValue DefaultValue;
	// For a sub-pin of a split pin: its parent pin on the same node.
	FName ParentPinName;
	TArray<FVoxelCompilePin*, TInlineAllocator<4>> LinkedTo;

	[[nodiscard]] bool IsInput() const
	{
		return Direction == EVoxelCompilePinDirection::Input;
	}
	[[nodiscard]] bool IsOutput() const
	{
		return Direction == EVoxelCompilePinDirection::Output;
	}
	[[nodiscard]] FVoxelCompileNode& GetNode() const
	{
		return *Node;
	}

	// No check for an existing link: a repeated call makes a second one.
	void MakeLinkTo(FVoxelCompilePin& Other);
	[[nodiscard]] bool IsLinkedTo(const FVoxelCompilePin& Other) const;
	// Every link between the two pins.
	void BreakLinkTo(FVoxelCompilePin& Other);
	void BreakAllLinks();
	// Links every pin this one is linked to with Target; an unlinked pin gives Target its
	// default value instead. This pin keeps its links.
	void CopyAllLinksTo(FVoxelCompilePin& Target) const;
	// As CopyAllLinksTo without duplicate links and without the default value.
	void CopyAllLinksToUnique(FVoxelCompilePin& Target) const;
	// An invalid value leaves the pin as it is.
	void SetDefaultValue(const FVoxelPinValue& Value);

	[[nodiscard]] TSharedRef<FVoxelMessageToken> MakeToken() const;

private:
	// Set once a newer pin of the node takes this one's name: FindPin then skips it, even after
	// the newer pin is removed.
	bool bHiddenByNewerPin = false;

	friend class FVoxelCompileNode;
};

class FVoxelCompileNode
{
public:
	const EVoxelCompileNodeType Type;
	const FVoxelGraphNodeRef NodeRef;
	// Reported after the passes, for the nodes still in the graph then.
	TArray<FString> Errors;
	// Null for pass-through nodes. A translated node shares the serialized graph's node until a
	// pass changes it: read it here (pin lookups and identity checks only fill its lazy pin
	// model and saved form), and change it only through GetMutableVoxelNode.
	TSharedPtr<FVoxelNode> VoxelNode;
	FVoxelCompileGraph& Graph;

	// Room for four pins in place: most compile nodes are pass-through, constant, make, break
	// or operator nodes with fewer, and a large graph's nodes outgrow the caches at a larger
	// size. Do not hold references into these lists across a pin's creation.
	TArray<FVoxelCompilePin*, TInlineAllocator<4>> Pins;
	TArray<FVoxelCompilePin*, TInlineAllocator<4>> InputPins;
	TArray<FVoxelCompilePin*, TInlineAllocator<4>> OutputPins;
	// The nodes merged into this one, as the compiled node reports them.
	TArray<FVoxelGraphNodeRef> MergedNodeRefs;

	FVoxelCompileNode(EVoxelCompileNodeType Type, const FVoxelGraphNodeRef& NodeRef, FVoxelCompileGraph& Graph);

	// The node then owns NewVoxelNode.
	void SetVoxelNode(const TSharedPtr<FVoxelNode>& NewVoxelNode);
	// Holds the serialized graph's node without copying it (copy on write).
	void ShareVoxelNode(const TSharedPtr<FVoxelNode>& SharedVoxelNode);
	// The node's own FVoxelNode, copied first when it is still shared; null for pass-through nodes.
	[[nodiscard]] FVoxelNode* GetMutableVoxelNode();
	[[nodiscard]] bool SharesVoxelNode() const
	{
		return bSharesVoxelNode;
	}
	void AddError(const FString& Text);
	void CopyErrorsTo(FVoxelCompileNode& Other) const;
	// "{0}: {1}" as an error for each text, in order.
	void ReportErrors() const;

	[[nodiscard]] FVoxelCompilePin* FindPin(FName Name) const;
	// The pin must exist.
	[[nodiscard]] FVoxelCompilePin& GetPin(FName Name) const;

	// No check for an existing name: the new pin hides the older one from FindPin.
	FVoxelCompilePin& NewInputPin(FName Name, const FVoxelPinType& PinType);
	FVoxelCompilePin& NewInputPin(FName Name, const FVoxelPinType& PinType, const FVoxelPinValue& DefaultValue);
	FVoxelCompilePin& NewOutputPin(FName Name, const FVoxelPinType& PinType);
	// Unlinks and detaches the pin; its name then finds nothing until a new pin takes it.
	void RemovePin(FVoxelCompilePin& Pin);
	void BreakAllNodeLinks();
	// Other's reference, then the references merged into Other.
	void AddMergedNode(const FVoxelCompileNode& Other);

	[[nodiscard]] TSharedRef<FVoxelMessageToken> MakeToken() const;

	// The node's own FVoxelNode when it is a T or derives from one; null otherwise.
	template <typename T>
	[[nodiscard]] const T* GetVoxelNodeAs() const
	{
		return VoxelNode && VoxelNode->GetStruct()->IsChildOf(T::StaticStruct()) ? static_cast<const T*>(VoxelNode.Get()) : nullptr;
	}

private:
	// Index in the graph's node array; -1 once removed.
	int32 NodeIndex = -1;
	// For the graph's walks: the node was reached by the walk with this number.
	uint32 WalkMark = 0;
	bool bSharesVoxelNode = false;

	FVoxelCompilePin& NewPin(FName Name, const FVoxelPinType& PinType, EVoxelCompilePinDirection Direction);

	friend class FVoxelCompileGraph;
};
