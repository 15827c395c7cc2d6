/*
 * Message tokens that refer to graph nodes, each giving a hash, a text and the objects involved.
 * The text comes from the title stored in the node reference, so it does not need the graph to
 * resolve. The objects do: a terminal graph that cannot be resolved is left out.
 */
#include "Graph/VoxelGraphMessageTokens.h"
#include "Utilities/VoxelHashUtilities.h"

namespace
{
	void AddNodeRefObject(const FVoxelGraphNodeRef& Ref, TSet<const UObject*>& Objects)
	{
		if (const UObject* Object = Ref.TerminalGraph.Resolve())
		{
			Objects.Add(Object);
		}
	}
}

uint32 FVoxelMessageToken_NodeRef::GetHash() const
{
	return GetTypeHash(NodeRef);
}

TSharedRef<FVoxelMessageToken> FVoxelMessageToken_NodeRef::Make(const FVoxelGraphNodeRef& NodeRef)
{
	const TSharedRef<FVoxelMessageToken_NodeRef> Token = FVoxelUtilities::MakeToken<FVoxelMessageToken_NodeRef>();
	Token->NodeRef = NodeRef;
	return Token;
}

FString FVoxelMessageToken_NodeRef::ToString() const
{
	return NodeRef.EdGraphNodeTitle.ToString();
}

void FVoxelMessageToken_NodeRef::AddObjects(TSet<const UObject*>& Objects) const
{
	AddNodeRefObject(NodeRef, Objects);
}

uint32 FVoxelMessageToken_PinRef::GetHash() const
{
	// Hashes the pin name with the node, so that two pins of one node are told apart.
	return FVoxelUtilities::MurmurHashMulti({GetTypeHash(NodeRef), FVoxelUtilities::HashName(PinName)});
}

FString FVoxelMessageToken_PinRef::ToString() const
{
	return NodeRef.EdGraphNodeTitle.ToString() + TEXT(".") + PinName.ToString();
}

void FVoxelMessageToken_PinRef::AddObjects(TSet<const UObject*>& Objects) const
{
	AddNodeRefObject(NodeRef, Objects);
}

uint32 FVoxelMessageToken_MergedNodeRef::GetHash() const
{
	return GetTypeHash(NodeRef, ChildNodeRefs);
}

FString FVoxelMessageToken_MergedNodeRef::ToString() const
{
	FString Result = NodeRef.EdGraphNodeTitle.ToString();
	if (ChildNodeRefs.Num() > 0)
	{
		// The main node is counted too: 2 children print as [Merged 3 nodes].
		Result += FString::Printf(TEXT(" [Merged %d nodes]"), ChildNodeRefs.Num() + 1);
	}
	return Result;
}

void FVoxelMessageToken_MergedNodeRef::AddObjects(TSet<const UObject*>& Objects) const
{
	AddNodeRefObject(NodeRef, Objects);
	// Children may lie in other terminal graphs than the main node; the set keeps a shared one
	// once.
	for (const FVoxelGraphNodeRef& Child : ChildNodeRefs)
	{
		AddNodeRefObject(Child, Objects);
	}
}
