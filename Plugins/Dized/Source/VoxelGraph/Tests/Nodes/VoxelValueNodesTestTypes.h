#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Nodes/VoxelOutputNode.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "VoxelValueNodesTestTypes.generated.h"

// Small nodes feeding and reading the value, select and debug nodes under test.

// Values 0, 1 and 3: a select over it has four options, the third hidden.
UENUM()
enum class EVoxelSelectTestEnum : uint8
{
	Zero = 0,
	One = 1,
	Three = 3,
};

// A flags enumeration whose values reach far beyond what a byte index can choose.
UENUM(meta = (Bitflags))
enum class EVoxelSelectTestFlags : int32
{
	Low = 1 << 0,
	High = 1 << 30,
};

// What the tests ask for: one input of the type the test gives it.
USTRUCT()
struct FVoxelValueNodesTestNode_Output : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::MakeWildcard(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

// Outputs the value registered under Key, whatever the query; counts its runs.
USTRUCT()
struct FVoxelValueNodesTestNode_Source : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	// Reflected, so that sources of different values are never merged.
	UPROPERTY()
	int32 Key = 0;

	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::MakeWildcard(), TEXT("Value"));

	static TMap<int32, FVoxelRuntimePinValue>& Registry()
	{
		static TMap<int32, FVoxelRuntimePinValue> Values;
		return Values;
	}
	static TMap<int32, int32>& NumRuns()
	{
		static TMap<int32, int32> Runs;
		return Runs;
	}

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		NumRuns().FindOrAdd(Key)++;
		if (ValuePin.ValueSlotIndex == -1)
		{
			return;
		}
		FVoxelRuntimePinValue Value = Registry().FindRef(Key);
		Value.SetType(ValuePin.Type);
		Query.Values[ValuePin.ValueSlotIndex] = Value;
	}
};

// X of the query's positions plus Offset, recording how many positions each run saw.
USTRUCT()
struct FVoxelValueNodesTestNode_OffsetX : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY()
	int32 Offset = 0;

	FVoxelOutputPinRef XPin = DeclareOutputPin(XPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("X"));

	static TMap<int32, TArray<int32>>& Runs()
	{
		static TMap<int32, TArray<int32>> Counts;
		return Counts;
	}

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		FVoxelGraphParameters::FPosition3D* Positions = Query.FindParameter<FVoxelGraphParameters::FPosition3D>();
		if (!Positions || XPin.ValueSlotIndex == -1)
		{
			return;
		}
		const FVoxelFloatBuffer X = Positions->GetLocalFloat(Query).X;
		Runs().FindOrAdd(Offset).Add(X.Num());
		FVoxelFloatBuffer Result;
		Result.Allocate(X.Num());
		for (int32 Index = 0; Index < X.Num(); Index++)
		{
			Result.Edit(Index) = X[Index] + float(Offset);
		}
		Query.Values[XPin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(Result));
	}
};
