/*
 * Builds transient height and volume graph assets for tests, each starting from a single output
 * node named "Output". MakeGraph runs the caller's Edit on the builder first and only then assigns
 * the finished graph to the asset, so all pins, nodes and links have to be set inside Edit.
 * SetDefault finds its pin through that node name.
 */
#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Stamps/Graphs/VoxelGraphStampAssets.h"
#include "Stamps/Graphs/VoxelGraphStampOutputNodes.h"
#include "UObject/Package.h"


// Graph assets made from a serialized graph of one output node, its pins' defaults set by name.
namespace GraphStampTest
{
	template <typename GraphType, typename OutputNodeType>
	GraphType& MakeGraph(TFunctionRef<void(FVoxelSerializedGraphBuilder&)> Edit)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<OutputNodeType>("Output");
		Edit(Builder);
		GraphType* Graph = NewObject<GraphType>(GetTransientPackage());
		// Written straight into the main terminal graph's serialized form, with no editor graph
		// involved.
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		return *Graph;
	}

	inline UVoxelHeightGraph& MakeHeightGraph(TFunctionRef<void(FVoxelSerializedGraphBuilder&)> Edit)
	{
		return MakeGraph<UVoxelHeightGraph, FVoxelOutputNode_OutputHeight>(Edit);
	}
	inline UVoxelVolumeGraph& MakeVolumeGraph(TFunctionRef<void(FVoxelSerializedGraphBuilder&)> Edit)
	{
		return MakeGraph<UVoxelVolumeGraph, FVoxelOutputNode_OutputVolume>(Edit);
	}

	template <typename T>
	void SetDefault(FVoxelSerializedGraphBuilder& Builder, const TCHAR* Pin, const T& Value)
	{
		Builder.Input("Output", Pin).DefaultValue = FVoxelPinValue::Make(Value);
	}
}
