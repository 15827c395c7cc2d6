/*
 * Sets up the state a scatter node runtime shares with its subsystem: it evaluates the name and
 * chunk size pins once, then lets InitializeFromGraph read the rest through the same query.
 * Everything read goes into one dependency collector, whose tracker later tells the subsystem
 * whether the runtime can be kept.
 */
#include "Scatter/VoxelScatterNodeRuntime.h"
#include "Scatter/VoxelScatterSubsystem.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"

void FVoxelScatterNodeRuntime::Initialize(FVoxelScatterSubsystem& Subsystem, const FVoxelScatterNodeKey& InKey, const FVoxelNodeEvaluator& InEvaluator)
{
	Key = InKey;
	Evaluator = InEvaluator;

	FVoxelDependencyCollector DependencyCollector(FName(TEXT("FVoxelScatterNodeRuntime")));
	{
		const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(DependencyCollector);
		FVoxelGraphQuery& Query = Context->MakeQuery();

		const FVoxelNode_ScatterBase& Node = Evaluator.GetNode<FVoxelNode_ScatterBase>();
		const FVoxelRuntimePinValue NameValue = Node.NamePin.GetSynchronous(Query);
		Name = NameValue.GetType() == FVoxelPinType::Make<FName>() ? NameValue.Get<FName>() : FName();
		const FVoxelRuntimePinValue ChunkSizeValue = Node.ChunkSizePin.GetSynchronous(Query);
		// The pin value is scaled by 100, so 2 gives 200; a value of another type gives 0.
		ChunkSize = (ChunkSizeValue.GetType() == FVoxelPinType::Make<float>() ? ChunkSizeValue.Get<float>() : 0.f) * 100.f;

		InitializeFromGraph(Query, ChunkSize);
	}
	// Created last, so that it also covers what InitializeFromGraph read.
	DependencyTracker = Subsystem.CreateDependencyTracker(DependencyCollector);
}
