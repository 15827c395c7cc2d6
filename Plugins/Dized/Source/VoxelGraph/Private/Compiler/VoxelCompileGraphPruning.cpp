#include "Compiler/VoxelCompileGraph.h"
#include "Nodes/VoxelNode.h"

void FVoxelCompileGraph::RemovePassthroughs()
{
	for (int32 Index = 0; Index < Nodes.Num();)
	{
		FVoxelCompileNode& Node = *Nodes[Index];
		if (Node.Type != EVoxelCompileNodeType::Passthrough)
		{
			Index++;
			continue;
		}
		const int32 NumForwarded = FMath::Min(Node.InputPins.Num(), Node.OutputPins.Num());
		for (int32 PinIndex = 0; PinIndex < NumForwarded; PinIndex++)
		{
			const FVoxelCompilePin& Input = *Node.InputPins[PinIndex];
			const FVoxelCompilePin& Output = *Node.OutputPins[PinIndex];
			// A copy: linking a pass-through to itself would grow the list being walked.
			const TArray<FVoxelCompilePin*, TInlineAllocator<4>> Consumers = Output.LinkedTo;
			for (FVoxelCompilePin* Consumer : Consumers)
			{
				Input.CopyAllLinksTo(*Consumer);
			}
		}
		// Removing moves the last node into Index, which is examined next.
		RemoveNode(Node);
	}
}

void FVoxelCompileGraph::RemoveNodesNotLinkedToQueryableNodes()
{
	TArray<FVoxelCompileNode*> Roots;
	for (FVoxelCompileNode* Node : Nodes)
	{
		if (Node->Type == EVoxelCompileNodeType::Struct && Node->VoxelNode && Node->VoxelNode->IsQueryable())
		{
			Roots.Add(Node);
		}
	}
	RemoveNodesNotLinkedTo(Roots);
}

void FVoxelCompileGraph::RemoveNodesNotLinkedTo(const TConstArrayView<FVoxelCompileNode*> Roots)
{
	// Visited nodes carry the walk's mark: a set of them cost a hash lookup per link.
	const uint32 Visited = NewWalkMark();
	TArray<FVoxelCompileNode*> Stack(Roots);
	while (Stack.Num() > 0)
	{
		FVoxelCompileNode* Node = Stack.Pop(EAllowShrinking::No);
		if (Node->WalkMark == Visited)
		{
			continue;
		}
		Node->WalkMark = Visited;
		for (const FVoxelCompilePin* Pin : Node->InputPins)
		{
			for (const FVoxelCompilePin* Source : Pin->LinkedTo)
			{
				Stack.Add(Source->Node);
			}
		}
	}

	for (int32 Index = 0; Index < Nodes.Num();)
	{
		if (Nodes[Index]->WalkMark == Visited)
		{
			Index++;
			continue;
		}
		RemoveNode(*Nodes[Index]);
	}
}
