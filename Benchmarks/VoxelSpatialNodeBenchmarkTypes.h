/*
 * Hands a query's 3D positions to a graph as a pin value, and gives two queryable output nodes
 * whose ValuePin a caller reads. Reading that pin pulls values through the graph back to the
 * position node's Compute, which fills its own slot in the query. The output nodes compute nothing
 * themselves.
 */
#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Nodes/VoxelOutputNode.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "VoxelSpatialNodeBenchmarkTypes.generated.h"

// The ends of the noise and gradient benchmark graphs: the query's positions in, a float or
// vector buffer out.

USTRUCT()
struct FVoxelSpatialBenchmarkNode_Position : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef PositionPin = DeclareOutputPin(PositionPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Position"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		// The query must already carry an FPosition3D parameter, as the result is dereferenced at
		// once; RunGraph adds one to each query it makes.
		FVoxelVectorBuffer Positions = Query.FindParameter<FVoxelGraphParameters::FPosition3D>()->GetLocalFloat(Query);
		Query.Values[PositionPin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(Positions));
	}
};

USTRUCT()
struct FVoxelSpatialBenchmarkNode_FloatOutput : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

USTRUCT()
struct FVoxelSpatialBenchmarkNode_VectorOutput : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};
