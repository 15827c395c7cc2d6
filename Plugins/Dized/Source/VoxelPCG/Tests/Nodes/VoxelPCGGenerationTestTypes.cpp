/*
 * Produces fixed float and vector outputs for graph tests, from settings on the nodes instead of
 * real generation. Each compute first checks that its output pin has a value slot, then fills a
 * buffer, wraps it as a pin value carrying the pin's type and moves it into the query's slot. The
 * height node's compute counter is static, so its instances share it.
 */
#include "VoxelPCGGenerationTestTypes.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"

int32 FVoxelPCGTestNode_Height::NumComputes = 0;

void FVoxelPCGTestNode_Height::Compute(FVoxelGraphQuery& Query) const
{
	// Counted before the slot check, so a compute that writes no output is counted too.
	NumComputes++;
	if (HeightPin.ValueSlotIndex == -1)
	{
		return;
	}
	FVoxelFloatBuffer Heights;
	FVoxelGraphParameters::FPosition2D* Positions = Query.FindParameter<FVoxelGraphParameters::FPosition2D>();
	if (NumValues > 0)
	{
		Heights.Allocate(NumValues);
		for (int32 Index = 0; Index < NumValues; Index++)
		{
			Heights.Edit(Index) = Constant;
		}
	}
	else if (bConstant || !Positions)
	{
		Heights.Allocate(1);
		Heights.Edit(0) = Constant;
	}
	else
	{
		const FVoxelDoubleVector2DBuffer Local = Positions->GetLocalDouble(Query);
		Heights.Allocate(Local.Num());
		for (int32 Index = 0; Index < Local.Num(); Index++)
		{
			Heights.Edit(Index) = Constant + SlopeX * float(Local.X[Index]) + SlopeY * float(Local.Y[Index]);
		}
	}
	FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::Make(MoveTemp(Heights));
	Value.SetType(HeightPin.Type);
	Query.Values[HeightPin.ValueSlotIndex] = MoveTemp(Value);
}

void FVoxelPCGTestNode_Vectors::Compute(FVoxelGraphQuery& Query) const
{
	if (OutPin.ValueSlotIndex == -1)
	{
		return;
	}
	FVoxelVectorBuffer Buffer;
	Buffer.Allocate(Values.Num());
	for (int32 Index = 0; Index < Values.Num(); Index++)
	{
		Buffer.X.Edit(Index) = float(Values[Index].X);
		Buffer.Y.Edit(Index) = float(Values[Index].Y);
		Buffer.Z.Edit(Index) = float(Values[Index].Z);
	}
	FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
	Value.SetType(OutPin.Type);
	Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Value);
}
