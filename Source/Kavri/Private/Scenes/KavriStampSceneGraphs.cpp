/*
 * Builds serialized voxel graphs in memory and formats a layer query as one line of text. AddCall
 * and AddOutputNode both go through AddNode, which creates the node and then has StorePins write
 * its pins, so a caller can change pin defaults on the node it gets back.
 */
#include "Scenes/KavriStampSceneGraphs.h"

#include "Engine/World.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Layers/VoxelStackLayer.h"
#include "Query/VoxelQueryBlueprintLibrary.h"

void KavriStampScenes::StorePins(FVoxelSerializedNode& Node)
{
	// Running this again on a node discards the defaults typed into its pins.
	Node.InputPins.Reset();
	Node.OutputPins.Reset();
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
}

FVoxelSerializedNode& KavriStampScenes::AddNode(FVoxelSerializedGraph& Graph, const FName Name, UScriptStruct& Struct, const void* Source)
{
	// The returned reference points into the graph's node container: finish with it before adding
	// another node, which may move the entries.
	FVoxelSerializedNode& Node = Graph.NodeNameToNode.Add(Name);
	// StorePins reads the pins from this instance, so it has to be filled in first.
	Node.VoxelNode.InitializeAs(&Struct, Source);
	Node.StructName = FName(Struct.GetName());
	Node.EdGraphNodeName = Name;
	Node.EdGraphNodeTitle = Name;
	StorePins(Node);
	return Node;
}

FVoxelSerializedNode& KavriStampScenes::AddCall(FVoxelSerializedGraph& Graph, const FName Name, UClass& Library, const TCHAR* FunctionName)
{
	UFunction* Function = Library.FindFunctionByName(FunctionName);
	check(Function);
	// The made node is a temporary that lives until the end of this statement, long enough for
	// AddNode to copy it.
	return AddNode(Graph, Name, *FVoxelNode_UFunction::StaticStruct(), &*FVoxelNode_UFunction::Make(Function));
}

FVoxelSerializedNode& KavriStampScenes::AddOutputNode(FVoxelSerializedGraph& Graph, UScriptStruct& OutputNode)
{
	Graph.bIsValid = true;
	return AddNode(Graph, TEXT("Output"), OutputNode);
}

FString KavriStampScenes::DescribeVolumeAt(UWorld& World, const FVector& Position, const int32 Frame)
{
	bool bSuccess = false;
	FVoxelQueryResult Result;
	UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayer(bSuccess, Result, &World, FVoxelStackLayer(), Position, {});
	// A value of -50 prints as -50.000. A NaN is replaced below, where the longer wording needs a
	// stamp query that succeeds and lists no stamp.
	FString Value = FString::Printf(TEXT("%.3f"), Result.Value);
	if (FMath::IsNaN(Result.Value))
	{
		// A place no stamp reaches has no terrain, so no value: say so, it is no fault.
		bool bStampsSuccess = false;
		TArray<FVoxelQueryStampResult> Stamps;
		UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelStamps(bStampsSuccess, Stamps, &World, FVoxelStackLayer(), Position);
		Value = bStampsSuccess && Stamps.Num() == 0 ? TEXT("NaN (no stamp reaches it, so no terrain is there)") : TEXT("NaN");
	}
	return FString::Printf(TEXT("QueryVoxelLayer at (%s) at frame %d: bSuccess %s, Value %s"),
		*Position.ToString(),
		Frame,
		bSuccess ? TEXT("true") : TEXT("false"),
		*Value);
}
