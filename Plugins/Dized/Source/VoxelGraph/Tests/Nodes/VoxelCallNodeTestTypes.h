#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelOutputNode.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "VoxelCallNodeTestTypes.generated.h"

// Nodes and a function library for the tests of the call, function, parameter and library nodes.

// Z of the query's 3D positions, local and 32-bit.
USTRUCT()
struct FVoxelCallNodeTestNode_PositionZ : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef ZPin = DeclareOutputPin(ZPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Z"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		FVoxelGraphParameters::FPosition3D* Positions = Query.FindParameter<FVoxelGraphParameters::FPosition3D>();
		if (!Positions || ZPin.ValueSlotIndex == -1)
		{
			return;
		}
		FVoxelFloatBuffer Z = Positions->GetLocalFloat(Query).Z;
		Query.Values[ZPin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(Z));
	}
};

// An output node whose one input is not named Value: what a parent graph's output node becomes
// when it is replaced by one of another kind.
USTRUCT()
struct FVoxelCallNodeTestNode_HeightOutput : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef HeightPin = DeclareInputPin(HeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Height"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

// In + 1 (In read only when linked), counting its runs under Id.
USTRUCT()
struct FVoxelCallNodeTestNode_Tally : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("In"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	UPROPERTY()
	int32 Id = 0;

	static TMap<int32, int32>& NumRuns()
	{
		static TMap<int32, int32> Runs;
		return Runs;
	}

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		NumRuns().FindOrAdd(Id)++;
		Query.Context.QueueTask([this, &Query]
		{
			const FVoxelRuntimePinValue In = InPin.GetSynchronous(Query);
			const FVoxelFloatBuffer& Buffer = *static_cast<const FVoxelFloatBuffer*>(In.GetBuffer());
			FVoxelFloatBuffer Result;
			Result.Allocate(Buffer.Num());
			for (int32 Index = 0; Index < Buffer.Num(); Index++)
			{
				Result.Edit(Index) = Buffer[Index] + 1.f;
			}
			if (ValuePin.ValueSlotIndex != -1)
			{
				Query.Values[ValuePin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(Result));
			}
		});
	}
};

// In, evaluated over the query's positions moved up by 100: in a clone of the query.
USTRUCT()
struct FVoxelCallNodeTestNode_RaisedBy100 : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("In"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		FVoxelGraphParameters::FPosition3D* Positions = Query.FindParameter<FVoxelGraphParameters::FPosition3D>();
		if (!Positions || ValuePin.ValueSlotIndex == -1)
		{
			return;
		}
		FVoxelVectorBuffer Raised = Positions->GetLocalFloat(Query);
		FVoxelFloatBuffer Z;
		Z.Allocate(Raised.Z.Num());
		for (int32 Index = 0; Index < Z.Num(); Index++)
		{
			Z.Edit(Index) = Raised.Z[Index] + 100.f;
		}
		Raised.Z = Z;
		FVoxelGraphQuery& Clone = Query.CloneQuery();
		Clone.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(Raised);
		Query.Context.QueueTask([this, &Query, &Clone]
		{
			Query.Values[ValuePin.ValueSlotIndex] = InPin.GetSynchronous(Clone);
		});
	}
};

// The number of elements of a float buffer array, as a one-element float buffer.
USTRUCT()
struct FVoxelCallNodeTestNode_ArrayNum : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuesPin = DeclareInputPin(ValuesPin, FVoxelPinType::Make<float>().GetBufferArrayType(), TEXT("Values"));
	FVoxelOutputPinRef NumPin = DeclareOutputPin(NumPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Num"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		Query.Context.QueueTask([this, &Query]
		{
			const FVoxelRuntimePinValue Values = ValuesPin.GetSynchronous(Query);
			FVoxelFloatBuffer Num;
			Num.Allocate(1);
			Num.Edit(0) = Values.GetBuffer() ? float(Values.GetBuffer()->Num()) : -1.f;
			Query.Values[NumPin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(Num));
		});
	}
};

// Library functions called through function-library nodes. Scale and Repeat have native
// implementations; Unimplemented and Tagged have none.
UCLASS()
class UVoxelCallNodeTestLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	// A * B, element by element.
	UFUNCTION()
	FVoxelFloatBuffer Scale(const FVoxelFloatBuffer& A, int32 B) const;

	// A's elements twice over.
	UFUNCTION()
	FVoxelFloatBuffer Repeat(const FVoxelFloatBuffer& A) const;

	UFUNCTION()
	FVoxelFloatBuffer Unimplemented(const FVoxelFloatBuffer& A, int32 B) const;

	UFUNCTION()
	float Tagged(UPARAM(meta = (PositionPin, DisplayLast)) const FVoxelFloatBuffer& Position, UPARAM(meta = (HidePin)) int32 Hidden) const;
};
