#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "UObject/StructOpsTypeTraits.h"
#include "Objects/VoxelInstancedStruct.h"
#include "PinTypes/VoxelPinType.h"
#include "PinValues/VoxelPinValue.h"
#include "VoxelSerializedGraph.generated.h"

struct FVoxelNode;

// The stored form of one terminal graph: its nodes with their pins, default values and links,
// the make and break nodes of split pins, the output node and the previewed pin. The graph
// editor writes it; at run time it is loaded with its asset, read and copied.
//
//     const FVoxelSerializedGraph& Graph = Runtime->GetSerializedGraph();
//     for (const auto& [Name, Node] : Graph.NodeNameToNode)
//     {
//         if (const FVoxelNode* VoxelNode = Node.GetNode()) { ... Node.GetNodeId() ... }
//     }
//     const FVoxelNode* Make = Graph.FindMakeNode(PinType); // null when there is none
//
// Saved and loaded by tagged serialization only: a member missing from older data keeps its
// default. Loading is parsing outside bytes, so nothing stored is trusted: a node instance is
// reached only through GetNode/FindMakeNode/FindBreakNode, which answer null for an empty
// holder or a structure that is not a node, and after loading, entries keyed by None or by an
// invalid pin type are dropped with a message. Copies are deep (no node instance is shared);
// a compile graph of this graph holds its node instances while it lives (FVoxelCompileNode).
// A graph is read by one thread at a time (the one compiling it); nothing here locks.

USTRUCT()
struct FVoxelSerializedPinRef
{
	GENERATED_BODY()

	UPROPERTY()
	FName NodeName;

	UPROPERTY()
	FName PinName;

	UPROPERTY()
	bool bIsInput = false;
};

USTRUCT()
struct FVoxelSerializedPin
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelPinType Type;

	UPROPERTY()
	FName PinName;

	// For a sub-pin of a split pin: the split pin on the same side of the same node.
	UPROPERTY()
	FName ParentPinName;

	UPROPERTY()
	FVoxelPinValue DefaultValue;

	UPROPERTY()
	TArray<FVoxelSerializedPinRef> LinkedTo;
};

USTRUCT()
struct FVoxelSerializedNode
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelInstancedStruct VoxelNode;

	UPROPERTY()
	TMap<FName, FVoxelSerializedPin> InputPins;

	UPROPERTY()
	TMap<FName, FVoxelSerializedPin> OutputPins;

	UPROPERTY()
	FName StructName;

	UPROPERTY()
	FName EdGraphNodeName;

	UPROPERTY()
	FName EdGraphNodeTitle;

	UPROPERTY()
	TArray<FString> Errors;

	// The node instance; null when the holder is empty or does not hold a node.
	[[nodiscard]] const FVoxelNode* GetNode() const;
	[[nodiscard]] FVoxelNode* GetNode();

	// "<Structure>.<EdGraphNodeName>" (the reflected name, without F), or for a function-call
	// node "<Class>.<Function>.<EdGraphNodeName>"; None without a node.
	[[nodiscard]] FName GetNodeId() const;

private:
	// The last identifier made, with the names it was made from: every compilation asks each
	// node for its identifier, and making the name means a lookup in the name table that grows
	// slower as the table outgrows the caches. Not saved; a copy takes it along.
	mutable FName CachedNodeId;
	mutable FName CachedNodeIdStructName;
	mutable FName CachedNodeIdClassName;
	mutable FName CachedNodeIdFunctionName;
	mutable FName CachedNodeIdNodeName;
	mutable bool bHasCachedNodeId = false;
};

USTRUCT()
struct FVoxelSerializedGraph
{
	GENERATED_BODY()

	UPROPERTY()
	bool bIsValid = false;

	UPROPERTY()
	int32 Version = 0;

	UPROPERTY()
	TSet<FGuid> OutputGuids;

	UPROPERTY()
	TMap<FName, FVoxelSerializedNode> NodeNameToNode;

	UPROPERTY()
	TMap<FVoxelPinType, FVoxelInstancedStruct> TypeToMakeNode;

	UPROPERTY()
	TMap<FVoxelPinType, FVoxelInstancedStruct> TypeToBreakNode;

	UPROPERTY()
	FName OutputNodeName;

	UPROPERTY()
	FVoxelSerializedPinRef PreviewedPin;

	UPROPERTY()
	FVoxelInstancedStruct PreviewHandler;

	// The node stored under Type; null when absent, empty or not a node.
	[[nodiscard]] const FVoxelNode* FindMakeNode(const FVoxelPinType& Type) const;
	[[nodiscard]] const FVoxelNode* FindBreakNode(const FVoxelPinType& Type) const;

	// After loading: drops what cannot be keyed, reports node holders without a node and moves
	// pins saved under a renamed pin name, with their links, to the current name.
	void PostSerialize(const FArchive& Ar);
};

template <>
struct TStructOpsTypeTraits<FVoxelSerializedGraph> : public TStructOpsTypeTraitsBase2<FVoxelSerializedGraph>
{
	enum
	{
		WithPostSerialize = true,
	};
};
