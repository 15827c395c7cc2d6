#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelSerializedGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Nodes/VoxelNode.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "UObject/Package.h"

// Serialized graphs, evaluators and positions for the benchmarks of compiled graphs.
//
//     FVoxelSerializedGraph Graph;
//     VoxelGraphBenchmark::AddNode(Graph, FVoxelTemplateNode_Length::StaticStruct(), "Length", {{"Vector", VectorBuffer}, {"ReturnValue", FloatBuffer}});
//     VoxelGraphBenchmark::Link(Graph, "Position", "Position", "Length", "Vector");
//     const FVoxelNodeEvaluator Evaluator = VoxelGraphBenchmark::MakeEvaluator(Graph, Output::StaticStruct());
namespace VoxelGraphBenchmark
{
	// A node of Struct whose pins take Types (promoted on the node first), stored with the pins
	// it then has, inputs with their type's default value.
	inline FVoxelSerializedNode& AddNode(FVoxelSerializedGraph& Graph, const UScriptStruct* Struct, const FName Name, const TMap<FName, FVoxelPinType>& Types = {})
	{
		Graph.bIsValid = true;
		FVoxelSerializedNode& Node = Graph.NodeNameToNode.Add(Name);
		Node.VoxelNode.InitializeAs(const_cast<UScriptStruct*>(Struct));
		Node.StructName = FName(Struct->GetName());
		Node.EdGraphNodeName = Name;
		FVoxelNode& VoxelNode = *Node.GetNode();
		for (const auto& [PinName, Type] : Types)
		{
			VoxelNode.PromotePin(VoxelNode.GetPin(PinName), Type);
		}
		for (const auto& It : VoxelNode.GetNameToPin())
		{
			FVoxelSerializedPin& Pin = (It.Value->bIsInput ? Node.InputPins : Node.OutputPins).Add(It.Value->Name);
			Pin.PinName = It.Value->Name;
			Pin.Type = It.Value->Type;
			if (It.Value->bIsInput)
			{
				Pin.DefaultValue = FVoxelPinValue(It.Value->Type.GetPinDefaultValueType());
			}
		}
		return Node;
	}

	inline void Link(FVoxelSerializedGraph& Graph, const FName From, const FName FromPin, const FName To, const FName ToPin)
	{
		Graph.NodeNameToNode[From].OutputPins[FromPin].LinkedTo.Add({To, ToPin, true});
		Graph.NodeNameToNode[To].InputPins[ToPin].LinkedTo.Add({From, FromPin, false});
	}

	// Graph compiled as the main graph of a new asset, kept alive for the program's life.
	inline FVoxelNodeEvaluator MakeEvaluator(const FVoxelSerializedGraph& Graph, const UScriptStruct* OutputStruct)
	{
		UVoxelGraph* Asset = NewObject<UVoxelGraph>(GetTransientPackage());
		Asset->AddToRoot();
		Asset->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Graph;
		const TSharedRef<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create(nullptr, *Asset, FVoxelParameterOverrides(), FTransform::Identity, FVoxelDependencyCollector::Null);
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(OutputStruct, Environment);
		check(Evaluator.IsValid());
		return Evaluator;
	}

	// OutputType's value over Positions (local, 32-bit), in a context of its own as each use of a
	// compiled graph makes one.
	template <typename OutputType>
	FVoxelRuntimePinValue EvaluateAtPositions(const FVoxelNodeEvaluator& Evaluator, const FVoxelVectorBuffer& Positions)
	{
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
		FVoxelGraphQuery& Query = Context->MakeQuery();
		Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(Positions);
		return Evaluator.GetNode<OutputType>().ValuePin.GetSynchronous(Query);
	}

	// Num positions of a grid 32 wide and deep: (i % 32, i / 32 % 32, i / 1024).
	inline FVoxelVectorBuffer MakePositions(const int32 Num)
	{
		FVoxelVectorBuffer Positions;
		Positions.Allocate(Num);
		float* X = static_cast<float*>(Positions.X.GetRawData());
		float* Y = static_cast<float*>(Positions.Y.GetRawData());
		float* Z = static_cast<float*>(Positions.Z.GetRawData());
		for (int32 Index = 0; Index < Num; Index++)
		{
			X[Index] = float(Index % 32);
			Y[Index] = float(Index / 32 % 32);
			Z[Index] = float(Index / 1024);
		}
		return Positions;
	}
}
