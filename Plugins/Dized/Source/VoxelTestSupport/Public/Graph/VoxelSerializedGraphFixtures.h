#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Graph/VoxelSerializedGraph.h"

// A chain of NumNodes plain nodes named Node_1, Node_2...: node N's output "Value" feeds node
// N+1's input "A", both ends stored, plus an unlinked input "B" with a default, a make and a
// break node for vectors, and the last node as output. What the saved-bytes test pins and the
// save/load benchmark measures. Header-only: the programs that include it link VoxelGraph.
inline FVoxelSerializedGraph MakeSerializedChainGraph(const int32 NumNodes)
{
	const FVoxelPinType FloatBuffer = FVoxelPinType::Make<float>().GetBufferType();
	FVoxelSerializedGraph Graph;
	Graph.bIsValid = true;
	for (int32 Index = 0; Index < NumNodes; Index++)
	{
		const FName Name(TEXT("Node"), Index + 1);
		FVoxelSerializedNode& Node = Graph.NodeNameToNode.Add(Name);
		Node.VoxelNode.InitializeAs<FVoxelNode>().NodeGuid = FGuid(1, 2, 3, uint32(Index));
		Node.StructName = FName(TEXT("VoxelNode"));
		Node.EdGraphNodeName = Name;
		Node.EdGraphNodeTitle = FName(TEXT("Add"));

		FVoxelSerializedPin& A = Node.InputPins.Add(FName(TEXT("A")));
		A.Type = FloatBuffer;
		A.PinName = FName(TEXT("A"));
		A.DefaultValue = FVoxelPinValue::Make(0.f);
		if (Index > 0)
		{
			A.LinkedTo.Add({FName(TEXT("Node"), Index), FName(TEXT("Value")), false});
		}
		FVoxelSerializedPin& B = Node.InputPins.Add(FName(TEXT("B")));
		B.Type = FloatBuffer;
		B.PinName = FName(TEXT("B"));
		B.DefaultValue = FVoxelPinValue::Make(float(Index));
		FVoxelSerializedPin& Value = Node.OutputPins.Add(FName(TEXT("Value")));
		Value.Type = FloatBuffer;
		Value.PinName = FName(TEXT("Value"));
		if (Index + 1 < NumNodes)
		{
			Value.LinkedTo.Add({FName(TEXT("Node"), Index + 2), FName(TEXT("A")), true});
		}
	}
	Graph.TypeToMakeNode.Add(FVoxelPinType::Make<FVector>()).InitializeAs<FVoxelNode>();
	Graph.TypeToBreakNode.Add(FVoxelPinType::Make<FVector>()).InitializeAs<FVoxelNode>();
	Graph.OutputNodeName = FName(TEXT("Node"), NumNodes);
	return Graph;
}
