#pragma once

#include "CoreMinimal.h"
#include "Containers/ContainerAllocationPolicies.h"

#include <type_traits>

// The query walk the box trees share. Nodes hold ChildBounds0/1, ChildIndex0/1 and bLeaf, with a leaf's
// ChildIndex0 naming its leaf; the walk starts at node 0 with an inline stack of 64 entries and pushes
// child 0 before child 1, so every tree visits its leaves in the same order.
//
// 	return VoxelAABBTreeWalk::ForEachOverlappingLeaf(Nodes, Query, [&](const int32 LeafIndex)
// 	{
// 		... return VoxelAABBTreeWalk::Visit(Lambda, Payload); ...
// 	});
namespace VoxelAABBTreeWalk
{
	// Calls Lambda(Payload): false only when Lambda returns bool and returned false.
	template <typename LambdaType, typename PayloadType>
	FORCEINLINE bool Visit(LambdaType& Lambda, const PayloadType& Payload)
	{
		if constexpr (std::is_same_v<decltype(Lambda(Payload)), bool>)
		{
			return Lambda(Payload);
		}
		else
		{
			Lambda(Payload);
			return true;
		}
	}

	// Calls VisitLeaf(LeafIndex) for each leaf whose node the walk reaches; false from VisitLeaf stops the
	// walk and is returned. An empty node array visits nothing and returns true.
	template <typename NodeType, typename BoxType, typename VisitLeafType>
	bool ForEachOverlappingLeaf(const TArray<NodeType>& Nodes, const BoxType& Query, VisitLeafType&& VisitLeaf)
	{
		if (Nodes.Num() == 0)
		{
			return true;
		}
		TArray<int32, TInlineAllocator<64>> Stack;
		Stack.Add(0);
		while (Stack.Num() > 0)
		{
			const NodeType& Node = Nodes[Stack.Pop(EAllowShrinking::No)];
			if (Node.bLeaf)
			{
				if (!VisitLeaf(Node.ChildIndex0))
				{
					return false;
				}
				continue;
			}
			if (Node.ChildBounds0.Intersects(Query))
			{
				Stack.Add(Node.ChildIndex0);
			}
			if (Node.ChildBounds1.Intersects(Query))
			{
				Stack.Add(Node.ChildIndex1);
			}
		}
		return true;
	}
}
