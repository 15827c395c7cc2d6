#pragma once

// A serialized graph holding one of each kind of graph record, for the seeds of the targets
// that read graph records: two nodes joined by a link stored on both ends, a sub-pin, a make
// and a break node, the output node and a previewed pin.

#include "Nodes/VoxelNode.h"
#include "Graph/VoxelSerializedGraph.h"

namespace Kavri::Fuzz
{
	inline FVoxelSerializedPin MakeSeedPin(const TCHAR* Name, const FVoxelPinType& Type, const TCHAR* Node, const TCHAR* Other, const bool bOtherIsInput)
	{
		FVoxelSerializedPin Pin;
		Pin.Type = Type;
		Pin.PinName = FName(Name);
		Pin.DefaultValue = FVoxelPinValue::Make(1.5f);
		Pin.LinkedTo.Add({FName(Node), FName(Other), bOtherIsInput});
		return Pin;
	}

	inline FVoxelSerializedGraph MakeSeedGraph()
	{
		const FVoxelPinType FloatType = FVoxelPinType::Make<float>();
		const FVoxelPinType VectorType = FVoxelPinType::Make<FVector>();
		FVoxelSerializedGraph Graph;
		Graph.bIsValid = true;
		Graph.Version = 3;
		Graph.OutputGuids.Add(FGuid(1, 2, 3, 4));
		for (const TCHAR* Name : {TEXT("A"), TEXT("B_1")})
		{
			FVoxelSerializedNode& Node = Graph.NodeNameToNode.Add(FName(Name));
			Node.VoxelNode.InitializeAs<FVoxelNode>().NodeGuid = FGuid(5, 6, 7, 8);
			Node.StructName = FName(TEXT("VoxelNode"));
			Node.EdGraphNodeName = FName(Name);
			Node.EdGraphNodeTitle = FName(TEXT("Title"));
			Node.Errors.Add(TEXT("an \"error\", (quoted)"));
		}
		Graph.NodeNameToNode[FName(TEXT("A"))].OutputPins.Add(FName(TEXT("Out")), MakeSeedPin(TEXT("Out"), FloatType, TEXT("B_1"), TEXT("In"), true));
		Graph.NodeNameToNode[FName(TEXT("B_1"))].InputPins.Add(FName(TEXT("In")), MakeSeedPin(TEXT("In"), FloatType, TEXT("A"), TEXT("Out"), false));
		FVoxelSerializedPin SubPin = MakeSeedPin(TEXT("In_X"), FloatType.GetBufferType(), TEXT("A"), TEXT("Out"), false);
		SubPin.ParentPinName = FName(TEXT("In"));
		Graph.NodeNameToNode[FName(TEXT("B_1"))].InputPins.Add(SubPin.PinName, SubPin);
		Graph.TypeToMakeNode.Add(VectorType).InitializeAs<FVoxelNode>();
		Graph.TypeToBreakNode.Add(VectorType.GetBufferType()).InitializeAs<FVoxelNode>();
		Graph.OutputNodeName = FName(TEXT("B_1"));
		Graph.PreviewedPin = {FName(TEXT("B_1")), FName(TEXT("In")), true};
		Graph.PreviewHandler.InitializeAs<FVoxelVirtualStruct>();
		return Graph;
	}
}
