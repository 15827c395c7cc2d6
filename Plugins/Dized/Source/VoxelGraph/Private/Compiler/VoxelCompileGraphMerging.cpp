#include "Compiler/VoxelCompileGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Nodes/VoxelNode.h"

#include <set>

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

uint32 HashDefaultValue(const FVoxelPinValue& Value)
{
	const FVoxelPinType& Type = Value.GetType();
	uint32 Hash = GetTypeHash(Type);
	if (Type.IsBuffer())
	{
		return Hash;
	}
	// Equal values hash alike: 0 and -0 are equal numbers.
	switch (Type.GetInternalType())
	{
	case EVoxelPinInternalType::Bool: return HashCombineFast(Hash, Value.Get<bool>() ? 1 : 0);
	case EVoxelPinInternalType::Float: return HashCombineFast(Hash, GetTypeHash(Value.Get<float>() == 0.f ? 0.f : Value.Get<float>()));
	case EVoxelPinInternalType::Double: return HashCombineFast(Hash, GetTypeHash(Value.Get<double>() == 0. ? 0. : Value.Get<double>()));
	case EVoxelPinInternalType::Int32: return HashCombineFast(Hash, GetTypeHash(Value.Get<int32>()));
	case EVoxelPinInternalType::Int64: return HashCombineFast(Hash, GetTypeHash(Value.Get<int64>()));
	case EVoxelPinInternalType::Byte: return HashCombineFast(Hash, Value.Get<uint8>());
	case EVoxelPinInternalType::Name: return HashCombineFast(Hash, GetTypeHash(Value.Get<FName>()));
	default: return Hash;
	}
}

// Equal for identical nodes (AreNodesIdentical): the node class, the pins, the defaults of
// unlinked inputs and the names and types of the pins feeding the others. Nodes whose sources
// differ deeper hash alike and are told apart by the full comparison.
uint32 HashNode(const FVoxelCompileNode& Node)
{
	uint32 Hash = PointerHash(Node.VoxelNode ? Node.VoxelNode->GetStruct() : nullptr);
	Hash = HashCombineFast(Hash, Node.Pins.Num());
	for (const FVoxelCompilePin* Pin : Node.Pins)
	{
		Hash = HashCombineFast(Hash, HashCombineFast(GetTypeHash(Pin->Type), uint32(Pin->Direction)));
		if (Pin->IsOutput())
		{
			continue;
		}
		Hash = HashCombineFast(Hash, Pin->LinkedTo.Num());
		if (Pin->LinkedTo.Num() == 0)
		{
			Hash = HashCombineFast(Hash, HashDefaultValue(Pin->DefaultValue));
		}
		for (const FVoxelCompilePin* Source : Pin->LinkedTo)
		{
			Hash = HashCombineFast(Hash, HashCombineFast(GetTypeHash(Source->Name), GetTypeHash(Source->Type)));
		}
	}
	return Hash;
}

// The pairing of one group: for each node in turn, every later node identical to it joins its
// merge set and leaves the group, the group's last node taking its place (and being examined
// next). Only nodes of equal hash are compared, in the order a scan of the whole group would
// meet them, so the sets and their order are those of that scan.
TArray<TPair<FVoxelCompileNode*, TArray<FVoxelCompileNode*>>> PairIdenticalNodes(TArray<FVoxelCompileNode*>& Group)
{
	TArray<uint32> Hashes;
	TMap<uint32, std::set<int32>> HashToIndices;
	Hashes.Reserve(Group.Num());
	for (int32 Index = 0; Index < Group.Num(); Index++)
	{
		Hashes.Add(HashNode(*Group[Index]));
		HashToIndices.FindOrAdd(Hashes[Index]).insert(Index);
	}

	TArray<TPair<FVoxelCompileNode*, TArray<FVoxelCompileNode*>>> Merges;
	for (int32 Index = 0; Index < Group.Num() - 1; Index++)
	{
		FVoxelCompileNode* Kept = Group[Index];
		std::set<int32>& Candidates = HashToIndices.FindChecked(Hashes[Index]);
		int32 Examined = Index;
		for (auto It = Candidates.upper_bound(Examined); It != Candidates.end(); It = Candidates.upper_bound(Examined))
		{
			const int32 OtherIndex = *It;
			if (!FVoxelCompileGraph::AreNodesIdentical(*Kept, *Group[OtherIndex]))
			{
				Examined = OtherIndex;
				continue;
			}
			if (Merges.Num() == 0 || Merges.Last().Key != Kept)
			{
				Merges.Emplace(Kept, TArray<FVoxelCompileNode*>());
			}
			Merges.Last().Value.Add(Group[OtherIndex]);

			// The last node moves into OtherIndex, which is examined again.
			Candidates.erase(It);
			const int32 LastIndex = Group.Num() - 1;
			if (LastIndex != OtherIndex)
			{
				std::set<int32>& LastCandidates = HashToIndices.FindChecked(Hashes[LastIndex]);
				LastCandidates.erase(LastIndex);
				LastCandidates.insert(OtherIndex);
				Hashes[OtherIndex] = Hashes[LastIndex];
			}
			Group.RemoveAtSwap(OtherIndex, 1, EAllowShrinking::No);
			Hashes.Pop(EAllowShrinking::No);
			Examined = OtherIndex - 1;
		}
	}
	return Merges;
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

		const TArray<TPair<FVoxelCompileNode*, TArray<FVoxelCompileNode*>>> Merges = PairIdenticalNodes(Group);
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
			// the lowest index next. A node moved into a gap is at the lowest index there is.
			TSet<const FVoxelCompileNode*> ToRemove;
			TArray<int32> Indices;
			for (const FVoxelCompileNode* Node : Merged)
			{
				ToRemove.Add(Node);
				Indices.HeapPush(Node->NodeIndex);
			}
			while (Indices.Num() > 0)
			{
				int32 Index;
				Indices.HeapPop(Index, EAllowShrinking::No);
				while (Nodes.IsValidIndex(Index) && ToRemove.Remove(Nodes[Index]) > 0)
				{
					RemoveNode(*Nodes[Index]);
				}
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
