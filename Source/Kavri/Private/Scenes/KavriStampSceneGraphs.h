#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelSerializedGraph.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

class UWorld;

// What the headless run's scenes share: serialized graphs built node by node, as an author gets
// by placing nodes and typing values into their pins (a stamp graph may hold only an output
// node), and the default stack's volume layer at a point as the run prints it. Game thread.
//
//     FVoxelSerializedGraph Graph;
//     FVoxelSerializedNode& Output = KavriStampScenes::AddOutputNode<FVoxelOutputNode_OutputHeight>(Graph);
//     Output.InputPins.FindChecked(TEXT("Height")).DefaultValue = FVoxelPinValue::Make(-100.f);
namespace KavriStampScenes
{
	// Stores the pins the node has now, each with its type and each input at its type's default.
	void StorePins(FVoxelSerializedNode& Node);

	// A node of Struct named Name (a copy of Source when given), its pins stored.
	FVoxelSerializedNode& AddNode(FVoxelSerializedGraph& Graph, FName Name, UScriptStruct& Struct, const void* Source = nullptr);

	// A call node of Library's FunctionName, which must exist.
	FVoxelSerializedNode& AddCall(FVoxelSerializedGraph& Graph, FName Name, UClass& Library, const TCHAR* FunctionName);

	// The node named "Output", each pin stored with its type and each input at its type's default.
	FVoxelSerializedNode& AddOutputNode(FVoxelSerializedGraph& Graph, UScriptStruct& OutputNode);

	template <typename OutputNodeType>
	FVoxelSerializedNode& AddOutputNode(FVoxelSerializedGraph& Graph)
	{
		return AddOutputNode(Graph, *OutputNodeType::StaticStruct());
	}

	// A transient object (named Name, else a generated name) on the root, kept from garbage
	// collection until its scene takes everything in Rooted off the root.
	template <typename T>
	T* NewRooted(TArray<UObject*>& Rooted, const FName Name = NAME_None)
	{
		T* Object = NewObject<T>(GetTransientPackage(), Name);
		Object->AddToRoot();
		Rooted.Add(Object);
		return Object;
	}

	// "QueryVoxelLayer at (<Position>) at frame <Frame>: bSuccess <true|false>, Value <value|NaN>".
	FString DescribeVolumeAt(UWorld& World, const FVector& Position, int32 Frame);
}
