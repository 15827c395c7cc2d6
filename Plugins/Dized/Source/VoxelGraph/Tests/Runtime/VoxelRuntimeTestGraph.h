#pragma once

#include "CoreMinimal.h"
#include "UObject/Package.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelCompiledGraph.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Buffers/VoxelStructBuffers.h"

// Graph assets and environments for the runtime tests.
namespace VoxelRuntimeTest
{
	// A new graph whose main terminal graph holds Builder's serialized graph.
	inline UVoxelGraph& MakeGraph(const FVoxelSerializedGraphBuilder& Builder)
	{
		UVoxelGraph* Graph = NewObject<UVoxelGraph>(GetTransientPackage());
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		return *Graph;
	}

	inline TSharedRef<FVoxelGraphEnvironment> MakeEnvironment(UVoxelGraph& Graph, const FTransform& LocalToWorld = FTransform::Identity)
	{
		return FVoxelGraphEnvironment::Create(nullptr, Graph, FVoxelParameterOverrides(), LocalToWorld, FVoxelDependencyCollector::Null);
	}

	inline FVoxelVectorBuffer MakePositions(const TArray<FVector>& Values)
	{
		FVoxelVectorBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.SetGeneric(Index, FVoxelRuntimePinValue::Make(Values[Index]));
		}
		return Buffer;
	}

	// The elements of a float buffer value; empty for any other value.
	inline TArray<float> ToArray(const FVoxelRuntimePinValue& Value)
	{
		TArray<float> Result;
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		for (int32 Index = 0; Buffer && Index < Buffer->Num(); Index++)
		{
			Result.Add(Buffer->GetGeneric(Index).Get<float>());
		}
		return Result;
	}

	// An environment of no graph, for contexts and queries that run no node.
	struct FEmptyEnvironment
	{
		FVoxelCompiledTerminalGraph CompiledTerminalGraph;
		TSharedRef<FVoxelGraphEnvironment> Environment;

		explicit FEmptyEnvironment(const FTransform& LocalToWorld = FTransform::Identity)
			: Environment(MakeShared<FVoxelGraphEnvironment>(nullptr, MakeShared<FVoxelCompiledGraph>(), TVoxelHashMap<FGuid, FVoxelRuntimePinValue>(), LocalToWorld, false))
		{
		}
	};
}
