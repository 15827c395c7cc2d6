/*
 * Owns the nodes, pins and default values of one compile graph and hands out references to them.
 * Objects live in fixed-size blocks, while Nodes lists the nodes currently in the graph, and a
 * node's NodeIndex mirrors its place in that list. NewNode and RemoveNode keep the two in step, so
 * other passes can use NodeIndex as a direct array index.
 */
#include "Compiler/VoxelCompileGraph.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Nodes/VoxelNode.h"
#include "Utilities/VoxelObjectUtilities.h"

namespace
{
constexpr int32 PinsPerBlock = 64;
constexpr int32 NodesPerBlock = 16;
constexpr int32 ValuesPerBlock = 32;

// The next element of a pool of blocks that never grow, so no element ever moves.
template <typename T, typename... ArgTypes>
T& AllocateInBlocks(TArray<TArray<T>>& Blocks, const int32 BlockSize, ArgTypes&&... Args)
{
	// Growing the outer array moves only the inner array headers, not the elements they point to.
	// With 64 pins per block, the 65th pin opens a second block.
	if (Blocks.Num() == 0 || Blocks.Last().Num() == BlockSize)
	{
		Blocks.Emplace_GetRef().Reserve(BlockSize);
	}
	TArray<T>& Block = Blocks.Last();
	return Block[Block.Emplace(Forward<ArgTypes>(Args)...)];
}
}

FVoxelCompileGraph::FVoxelCompileGraph(UVoxelTerminalGraph* TerminalGraph, FVoxelSerializedGraph& SerializedGraph)
	: TerminalGraph(TerminalGraph)
	, SerializedGraph(&SerializedGraph)
{
	Initialize();
}

void FVoxelCompileGraph::Initialize()
{
	OnNodeAdded = {};
	Nodes.Reset();
	Nodes.Reserve(1024);
	NodeBlocks.Reset();
	PinBlocks.Reset();
	ValueBlocks.Reset();
	StructToShareableNode.Reset();
	PinNameToInputName.Reset();
	PinNameToOutputName.Reset();
}

TSharedPtr<FVoxelNode> FVoxelCompileGraph::FindShareableNode(const UScriptStruct& Struct)
{
	if (const TSharedPtr<FVoxelNode>* Found = StructToShareableNode.Find(&Struct))
	{
		return *Found;
	}
	TSharedPtr<FVoxelNode> Node = FVoxelUtilities::MakeSharedStruct<FVoxelNode>(&Struct);
	Node->FlushDeferredPins();
	for (const auto& It : Node->GetNameToPin())
	{
		if (It.Value->Type.IsWildcard() || It.Value->BaseType.IsWildcard() || It.Value->IsPromotable())
		{
			Node.Reset();
			break;
		}
	}
	// A rejected struct is stored as null, so later lookups return null without building the node
	// again.
	StructToShareableNode.Add(&Struct, Node);
	return Node;
}

uint32 FVoxelCompileGraph::NewWalkMark()
{
	if (++LastWalkMark == 0)
	{
		// Wrapped around: marks left from long ago could be taken for new ones.
		for (const TArray<FVoxelCompileNode>& Block : NodeBlocks)
		{
			for (const FVoxelCompileNode& Node : Block)
			{
				const_cast<FVoxelCompileNode&>(Node).WalkMark = 0;
			}
		}
		LastWalkMark = 1;
	}
	return LastWalkMark;
}

FVoxelCompilePin& FVoxelCompileGraph::AllocatePin()
{
	return AllocateInBlocks(PinBlocks, PinsPerBlock);
}

FVoxelPinValue& FVoxelCompileGraph::AllocateValue(const FVoxelPinValue& Value)
{
	return AllocateInBlocks(ValueBlocks, ValuesPerBlock, Value);
}

FVoxelCompileNode& FVoxelCompileGraph::NewNode(const EVoxelCompileNodeType Type, const FVoxelGraphNodeRef& NodeRef)
{
	FVoxelCompileNode& Node = AllocateInBlocks(NodeBlocks, NodesPerBlock, Type, NodeRef, *this);
	Node.NodeIndex = Nodes.Add(&Node);
	// The node already has its index here, but its creator has yet to give it a voxel node or
	// pins.
	if (OnNodeAdded)
	{
		OnNodeAdded(Node);
	}
	return Node;
}

void FVoxelCompileGraph::RemoveNode(FVoxelCompileNode& Node)
{
	check(&Node.Graph == this);
	Node.BreakAllNodeLinks();
	const int32 Index = Node.NodeIndex;
	if (!Nodes.IsValidIndex(Index) || Nodes[Index] != &Node)
	{
		// Already removed.
		return;
	}
	// Swap removal changes the order: taking B out of A, B, C, D leaves A, D, C. Loops over Nodes
	// must allow for this. The node's memory stays in its block.
	FVoxelCompileNode* Last = Nodes.Pop(EAllowShrinking::No);
	if (Last != &Node)
	{
		Nodes[Index] = Last;
		Last->NodeIndex = Index;
	}
	Node.NodeIndex = -1;
}
