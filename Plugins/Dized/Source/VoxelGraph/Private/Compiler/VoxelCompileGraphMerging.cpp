#include "Compiler/VoxelCompileGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Nodes/VoxelNode.h"

namespace
{
// Deeper comparisons answer "different": merging less is always safe, a stack overflow is not.
constexpr int32 MaxComparisonDepth = 4096;

using FNodePair = TPair<const FVoxelCompileNode*, const FVoxelCompileNode*>;

bool AreNodesIdenticalImpl(const FVoxelCompileNode& A, const FVoxelCompileNode& B, TMap<FNodePair, bool>& Memo, const int32 Depth)
{
	if (&A == &B)
	{
		return true;
	}
	const FNodePair Pair(&A, &B);
	if (const bool* Known = Memo.Find(Pair))
	{
		return *Known;
	}
	if (Depth > MaxComparisonDepth)
	{
		return false;
	}
	// Entered as "different" first: a pair met again on a cycle of the graph is not identical,
	// and a pair shared by many paths is compared once.
	Memo.Add(Pair, false);

	if (!A.VoxelNode || !B.VoxelNode || !A.VoxelNode->IsNodeIdentical(*B.VoxelNode) || A.Pins.Num() != B.Pins.Num())
	{
		return false;
	}
	for (int32 Index = 0; Index < A.Pins.Num(); Index++)
	{
		const FVoxelCompilePin& PinA = *A.Pins[Index];
		const FVoxelCompilePin& PinB = *B.Pins[Index];
		if (!(PinA.Type == PinB.Type) || PinA.Direction != PinB.Direction)
		{
			return false;
		}
		if (PinA.IsOutput())
		{
			continue;
		}
		if (PinA.LinkedTo.Num() != PinB.LinkedTo.Num())
		{
			return false;
		}
		if (PinA.LinkedTo.Num() == 0 && !(PinA.DefaultValue == PinB.DefaultValue))
		{
			return false;
		}
		for (int32 LinkIndex = 0; LinkIndex < PinA.LinkedTo.Num(); LinkIndex++)
		{
			const FVoxelCompilePin& SourceA = *PinA.LinkedTo[LinkIndex];
			const FVoxelCompilePin& SourceB = *PinB.LinkedTo[LinkIndex];
			if (SourceA.Name != SourceB.Name ||
				!(SourceA.Type == SourceB.Type) ||
				!AreNodesIdenticalImpl(SourceA.GetNode(), SourceB.GetNode(), Memo, Depth + 1))
			{
				return false;
			}
		}
	}
	Memo[Pair] = true;
	return true;
}

// The first occurrence of each node, in order.
TArray<FVoxelCompileNode*> WithoutRepeats(const TConstArrayView<FVoxelCompileNode*> Group)
{
	TArray<FVoxelCompileNode*> Result;
	TSet<const FVoxelCompileNode*> Seen;
	for (FVoxelCompileNode* Node : Group)
	{
		bool bAlreadySeen = false;
		Seen.Add(Node, &bAlreadySeen);
		if (!bAlreadySeen)
		{
			Result.Add(Node);
		}
	}
	return Result;
}
}

bool FVoxelCompileGraph::AreNodesIdentical(const FVoxelCompileNode& A, const FVoxelCompileNode& B)
{
	TMap<FNodePair, bool> Memo;
	return AreNodesIdenticalImpl(A, B, Memo, 0);
}

void FVoxelCompileGraph::MergeSameSubTrees()
{
	if (TerminalGraph && TerminalGraph->bDisableNodeMerging)
	{
		return;
	}

	TArray<TArray<FVoxelCompileNode*>> Stack;
	{
		TArray<FVoxelCompileNode*> Sources;
		for (FVoxelCompileNode* Node : Nodes)
		{
			if (!Node->InputPins.ContainsByPredicate([](const FVoxelCompilePin* Pin) { return Pin->LinkedTo.Num() > 0; }))
			{
				Sources.Add(Node);
			}
		}
		if (Sources.Num() >= 2)
		{
			Stack.Add(MoveTemp(Sources));
		}
	}

	while (Stack.Num() > 0)
	{
		TArray<FVoxelCompileNode*> Group = WithoutRepeats(Stack.Pop(EAllowShrinking::No));
		if (Group.Num() < 2)
		{
			return;
		}

		TArray<TPair<FVoxelCompileNode*, TArray<FVoxelCompileNode*>>> Merges;
		for (int32 Index = 0; Index < Group.Num() - 1; Index++)
		{
			FVoxelCompileNode* Kept = Group[Index];
			for (int32 OtherIndex = Index + 1; OtherIndex < Group.Num();)
			{
				if (!AreNodesIdentical(*Kept, *Group[OtherIndex]))
				{
					OtherIndex++;
					continue;
				}
				if (Merges.Num() == 0 || Merges.Last().Key != Kept)
				{
					Merges.Emplace(Kept, TArray<FVoxelCompileNode*>());
				}
				Merges.Last().Value.Add(Group[OtherIndex]);
				Group.RemoveAtSwap(OtherIndex, 1, EAllowShrinking::No);
			}
		}
		if (Merges.Num() == 0)
		{
			return;
		}

		for (const auto& [Kept, Merged] : Merges)
		{
			for (const FVoxelCompileNode* Node : Merged)
			{
				Kept->AddMergedNode(*Node);
				for (int32 Index = 0; Index < Node->OutputPins.Num(); Index++)
				{
					Node->OutputPins[Index]->CopyAllLinksToUnique(*Kept->OutputPins[Index]);
				}
			}
			// The order a walk of the node array removing them would give (a removal moves the
			// last node into the gap, which the walk examines again): always the merged node at
			// the lowest index next. Without walking the whole array for each merge.
			TArray<FVoxelCompileNode*> ToRemove = Merged;
			while (ToRemove.Num() > 0)
			{
				int32 Lowest = 0;
				for (int32 Index = 1; Index < ToRemove.Num(); Index++)
				{
					if (ToRemove[Index]->NodeIndex < ToRemove[Lowest]->NodeIndex)
					{
						Lowest = Index;
					}
				}
				RemoveNode(*ToRemove[Lowest]);
				ToRemove.RemoveAtSwap(Lowest, 1, EAllowShrinking::No);
			}
			for (const FVoxelCompilePin* Output : Kept->OutputPins)
			{
				if (Output->LinkedTo.Num() > 1)
				{
					TArray<FVoxelCompileNode*>& Consumers = Stack.Emplace_GetRef();
					for (const FVoxelCompilePin* Consumer : Output->LinkedTo)
					{
						Consumers.Add(Consumer->Node);
					}
				}
			}
		}
	}
}
