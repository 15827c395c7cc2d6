#pragma once

#include "CoreMinimal.h"
#include "Compiler/VoxelCompileGraph.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Nodes/VoxelNode.h"

// Builds serialized graphs for the graph tests and benchmarks: nodes stored with the pins their
// class declares (inputs with their type's default value), links stored on both ends.
// Header-only: the programs that include it link VoxelGraph.
//
//     FVoxelSerializedGraphBuilder Builder;
//     Builder.AddNode<FVoxelCompilerTestNode_Float>("A");
//     Builder.AddNode<FVoxelCompilerTestNode_Float>("B");
//     Builder.Link("A", "Value", "B", "A");
//     Builder.Input("B", "A").DefaultValue = FVoxelPinValue::Make(5.f);
class FVoxelSerializedGraphBuilder
{
public:
	FVoxelSerializedGraph Graph;

	FVoxelSerializedGraphBuilder()
	{
		Graph.bIsValid = true;
	}

	template <typename T>
	FVoxelSerializedNode& AddNode(const FName Name)
	{
		FVoxelSerializedNode& Node = Graph.NodeNameToNode.Add(Name);
		Node.VoxelNode.InitializeAs<T>();
		Node.StructName = FName(T::StaticStruct()->GetName());
		Node.EdGraphNodeName = Name;
		Node.EdGraphNodeTitle = Name;
		StorePins(Node);
		return Node;
	}

	// Stores the pins the serialized node's own node has now (after a test changed its types
	// or generated pins), inputs with their type's default value and no links.
	static void StorePins(FVoxelSerializedNode& Node)
	{
		FVoxelNode& VoxelNode = *Node.GetNode();
		Node.InputPins.Reset();
		Node.OutputPins.Reset();
		for (const auto& It : VoxelNode.GetNameToPin())
		{
			AddPin(Node, It.Value->Name, It.Value->Type, It.Value->bIsInput);
		}
	}

	static FVoxelSerializedPin& AddPin(FVoxelSerializedNode& Node, const FName Name, const FVoxelPinType& Type, const bool bIsInput, const FName ParentPinName = {})
	{
		FVoxelSerializedPin& Pin = (bIsInput ? Node.InputPins : Node.OutputPins).Add(Name);
		Pin.PinName = Name;
		Pin.Type = Type;
		Pin.ParentPinName = ParentPinName;
		if (bIsInput && Type.HasPinDefaultValue())
		{
			Pin.DefaultValue = FVoxelPinValue(Type.GetPinDefaultValueType());
		}
		return Pin;
	}

	FVoxelSerializedNode& Node(const FName Name)
	{
		return Graph.NodeNameToNode.FindChecked(Name);
	}
	FVoxelSerializedPin& Input(const FName NodeName, const FName PinName)
	{
		return Node(NodeName).InputPins.FindChecked(PinName);
	}
	FVoxelSerializedPin& Output(const FName NodeName, const FName PinName)
	{
		return Node(NodeName).OutputPins.FindChecked(PinName);
	}

	// A compile graph translated from Graph, which must translate.
	TSharedRef<FVoxelCompileGraph> Translate(UVoxelTerminalGraph* TerminalGraph = nullptr)
	{
		const TSharedRef<FVoxelCompileGraph> CompileGraph = MakeShared<FVoxelCompileGraph>(TerminalGraph, Graph);
		bool bFlagA = false;
		bool bFlagB = false;
		const bool bTranslated = CompileGraph->TranslateSerializedGraph(bFlagA, bFlagB);
		check(bTranslated);
		return CompileGraph;
	}

	// Stored on both ends unless told otherwise.
	void Link(const FName FromNode, const FName FromPin, const FName ToNode, const FName ToPin, const bool bOnOutput = true, const bool bOnInput = true)
	{
		if (bOnOutput)
		{
			Output(FromNode, FromPin).LinkedTo.Add({ToNode, ToPin, true});
		}
		if (bOnInput)
		{
			Input(ToNode, ToPin).LinkedTo.Add({FromNode, FromPin, false});
		}
	}
};
