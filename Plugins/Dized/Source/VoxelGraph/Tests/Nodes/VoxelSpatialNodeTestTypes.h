#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Nodes/VoxelOutputNode.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "VoxelSpatialNodeTestTypes.generated.h"

// Fixture nodes for the tests of the nodes that read or replace the query's positions: sources
// of positions and of fields over them, sized buffers, and outputs of position types.

// The query's 3D positions, local and 32-bit; nothing without them.
USTRUCT()
struct FVoxelSpatialTestNode_Positions3D : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef PositionPin = DeclareOutputPin(PositionPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Position"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		if (FVoxelGraphParameters::FPosition3D* Positions = Query.FindParameter<FVoxelGraphParameters::FPosition3D>())
		{
			Query.Values[PositionPin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(Positions->GetLocalFloat(Query));
		}
	}
};

// The query's 3D positions moved by the uniform Offset.
USTRUCT()
struct FVoxelSpatialTestNode_OffsetPositions : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef OffsetPin = DeclareInputPin(OffsetPin, FVoxelPinType::Make<float>(), TEXT("Offset"));
	FVoxelOutputPinRef PositionPin = DeclareOutputPin(PositionPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Position"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// Field = Weights.X * x + Weights.Y * y (+ Weights.Z * z) over the query's positions: the 2D
// positions (or view) when b2D, else the 3D ones. Every position set it was evaluated on is
// recorded, so that tests see where a node sampled it.
USTRUCT()
struct FVoxelSpatialTestNode_LinearField : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	UPROPERTY()
	bool b2D = false;

	UPROPERTY()
	FVector Weights = FVector(1, 1, 1);

	static TArray<TArray<FVector>>& Evaluations()
	{
		static TArray<TArray<FVector>> Sets;
		return Sets;
	}

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// Z of the query's 3D positions.
USTRUCT()
struct FVoxelSpatialTestNode_Z : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef ZPin = DeclareOutputPin(ZPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Z"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		if (FVoxelGraphParameters::FPosition3D* Positions = Query.FindParameter<FVoxelGraphParameters::FPosition3D>())
		{
			FVoxelFloatBuffer Z = Positions->GetLocalFloat(Query).Z;
			Query.Values[ZPin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(Z));
		}
	}
};

// Num elements Start, Start + Step, ..., whatever the query.
USTRUCT()
struct FVoxelSpatialTestNode_Ramp : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	UPROPERTY()
	int32 Num = 1;

	UPROPERTY()
	float Start = 0.f;

	UPROPERTY()
	float Step = 0.f;

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Buffer.Edit(Index) = Start + Step * float(Index);
		}
		Query.Values[ValuePin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
	}
};

USTRUCT()
struct FVoxelSpatialTestNode_VectorOutput : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

USTRUCT()
struct FVoxelSpatialTestNode_Vector2DOutput : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<FVector2D>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};
