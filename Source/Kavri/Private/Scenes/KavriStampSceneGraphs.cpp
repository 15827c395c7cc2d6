#include "Scenes/KavriStampSceneGraphs.h"

#include "Engine/World.h"
#include "Nodes/VoxelNode.h"
#include "Layers/VoxelStackLayer.h"
#include "Query/VoxelQueryBlueprintLibrary.h"

FVoxelSerializedNode& KavriStampScenes::AddOutputNode(FVoxelSerializedGraph& Graph, UScriptStruct& OutputNode)
{
	Graph.bIsValid = true;
	FVoxelSerializedNode& Node = Graph.NodeNameToNode.Add(TEXT("Output"));
	Node.VoxelNode.InitializeAs(&OutputNode);
	Node.StructName = FName(OutputNode.GetName());
	Node.EdGraphNodeName = TEXT("Output");
	Node.EdGraphNodeTitle = TEXT("Output");
	for (const auto& It : Node.GetNode()->GetNameToPin())
	{
		FVoxelSerializedPin& Pin = (It.Value->bIsInput ? Node.InputPins : Node.OutputPins).Add(It.Value->Name);
		Pin.PinName = It.Value->Name;
		Pin.Type = It.Value->Type;
		if (It.Value->bIsInput && Pin.Type.HasPinDefaultValue())
		{
			Pin.DefaultValue = FVoxelPinValue(Pin.Type.GetPinDefaultValueType());
		}
	}
	return Node;
}

FString KavriStampScenes::DescribeVolumeAt(UWorld& World, const FVector& Position, const int32 Frame)
{
	bool bSuccess = false;
	FVoxelQueryResult Result;
	UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayer(bSuccess, Result, &World, FVoxelStackLayer(), Position, {});
	return FString::Printf(TEXT("QueryVoxelLayer at (%s) at frame %d: bSuccess %s, Value %s"),
		*Position.ToString(),
		Frame,
		bSuccess ? TEXT("true") : TEXT("false"),
		FMath::IsNaN(Result.Value) ? TEXT("NaN") : *FString::Printf(TEXT("%.3f"), Result.Value));
}
