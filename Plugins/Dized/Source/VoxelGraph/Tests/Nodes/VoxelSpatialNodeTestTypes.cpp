/*
 * Evaluates two fixture nodes over the query's positions: one writes them shifted by a uniform
 * offset, the other writes a weighted sum of their coordinates and logs the positions it saw in a
 * static list shared by its instances. Both store their result in the query's value slot of their
 * output pin, and leave that slot untouched when there are no positions.
 */
#include "Nodes/VoxelSpatialNodeTestTypes.h"

void FVoxelSpatialTestNode_OffsetPositions::Compute(FVoxelGraphQuery& Query) const
{
	FVoxelGraphParameters::FPosition3D* Positions = Query.FindParameter<FVoxelGraphParameters::FPosition3D>();
	if (!Positions)
	{
		return;
	}
	const float Offset = OffsetPin.GetSynchronous(Query).Get<float>();
	const FVoxelVectorBuffer Local = Positions->GetLocalFloat(Query);
	FVoxelVectorBuffer Moved;
	Moved.Allocate(Local.Num());
	for (int32 Index = 0; Index < Local.Num(); Index++)
	{
		Moved.SetGeneric(Index, FVoxelRuntimePinValue::Make(Local.GetGeneric(Index).Get<FVector>() + FVector(Offset)));
	}
	Query.Values[PositionPin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(Moved));
}

void FVoxelSpatialTestNode_LinearField::Compute(FVoxelGraphQuery& Query) const
{
	// Added before any positions are looked for, so an evaluation without them still leaves an
	// empty set in the log.
	TArray<FVector>& Seen = Evaluations().Emplace_GetRef();
	if (b2D)
	{
		if (FVoxelGraphParameters::FPosition2D* Positions = Query.FindPosition2D())
		{
			const FVoxelVector2DBuffer Local = Positions->GetLocalFloat(Query);
			for (int32 Index = 0; Index < Local.Num(); Index++)
			{
				const FVector2D Position = Local.GetGeneric(Index).Get<FVector2D>();
				// Z is 0, so Weights.Z has no effect on a 2D field.
				Seen.Add(FVector(Position.X, Position.Y, 0));
			}
		}
	}
	else if (FVoxelGraphParameters::FPosition3D* Positions = Query.FindParameter<FVoxelGraphParameters::FPosition3D>())
	{
		const FVoxelVectorBuffer Local = Positions->GetLocalFloat(Query);
		for (int32 Index = 0; Index < Local.Num(); Index++)
		{
			Seen.Add(Local.GetGeneric(Index).Get<FVector>());
		}
	}
	if (Seen.IsEmpty())
	{
		return;
	}

	FVoxelFloatBuffer Value;
	Value.Allocate(Seen.Num());
	for (int32 Index = 0; Index < Seen.Num(); Index++)
	{
		// Weights (1, 2, 0) at position (3, 4, 5) give 3 + 8 + 0 = 11.
		Value.Edit(Index) = float(FVector::DotProduct(Seen[Index], Weights));
	}
	Query.Values[ValuePin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(Value));
}
