#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelSerializedGraph.h"

class UWorld;

// What the headless run's stamp scenes share: a serialized graph holding only an output node, as
// an author gets by typing values into that node's pins, and the default stack's volume layer at
// a point as the run prints it. Game thread.
//
//     FVoxelSerializedGraph Graph;
//     FVoxelSerializedNode& Output = KavriStampScenes::AddOutputNode<FVoxelOutputNode_OutputHeight>(Graph);
//     Output.InputPins.FindChecked(TEXT("Height")).DefaultValue = FVoxelPinValue::Make(-100.f);
namespace KavriStampScenes
{
	// The node named "Output", each pin stored with its type and each input at its type's default.
	FVoxelSerializedNode& AddOutputNode(FVoxelSerializedGraph& Graph, UScriptStruct& OutputNode);

	template <typename OutputNodeType>
	FVoxelSerializedNode& AddOutputNode(FVoxelSerializedGraph& Graph)
	{
		return AddOutputNode(Graph, *OutputNodeType::StaticStruct());
	}

	// "QueryVoxelLayer at (<Position>) at frame <Frame>: bSuccess <true|false>, Value <value|NaN>".
	FString DescribeVolumeAt(UWorld& World, const FVector& Position, int32 Frame);
}
