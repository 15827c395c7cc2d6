/*
 * Finds the three nearest reference points for each query point, and thins out a point set by
 * distance. Both nodes work in two stages: the distance and the bounds extension are computed
 * first, because they size the enlarged query in which the searched points are then generated. The
 * second stage checks the sets, views their positions as double columns and hands these to the
 * search functions. Results always go back into the original query, not the enlarged one.
 */
#include "Nodes/VoxelPCGNeighborNodes.h"
#include "Nodes/VoxelPCGPointSearch.h"
#include "Startup/DizedNames.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"

#include <cmath>
#include <limits>

namespace
{
	// Below it a distance counts as none.
	constexpr float MinDistance = 0.0001f;

	// Values are held per query, so the same query must be passed here and when the pin is read
	// later.
	void QueueUpstream(const FVoxelInputPinRef& Pin, FVoxelGraphQuery& Query)
	{
		if (Pin.NeedsCompute(Query))
		{
			Pin.QueueComputeUpstream(Query);
		}
	}

	// The set an input holds; null when unlinked to a set.
	const FVoxelPointSet* GetPointSet(const FVoxelInputPinRef& Pin, const FVoxelGraphQuery& Query)
	{
		const FVoxelRuntimePinValue& Value = Pin.GetValue(Query);
		const UScriptStruct* Struct = Value.GetStruct();
		return Struct && !Value.GetType().IsBuffer() && Struct->IsChildOf(FVoxelPointSet::StaticStruct())
			? static_cast<const FVoxelPointSet*>(Value.GetStructMemory(FVoxelPointSet::StaticStruct()))
			: nullptr;
	}

	// A missing set and an empty one are treated alike.
	int32 GetNum(const FVoxelPointSet* Points)
	{
		return Points ? Points->Num : 0;
	}

	// "Position" as double columns, unless missing, of another type or of a bad length.
	TOptional<FVoxelPCGUtilities::FPositionColumns> FindPositions(const FVoxelPointSet& Points)
	{
		const TSharedRef<const FVoxelBuffer>* Buffer = Points.Attributes.Find(DizedNames::Point_Position);
		if (!Buffer || !(*Buffer)->GetStruct()->IsChildOf(FVoxelDoubleVectorBuffer::StaticStruct()))
		{
			return {};
		}
		const FVoxelDoubleVectorBuffer& Positions = static_cast<const FVoxelDoubleVectorBuffer&>(Buffer->Get());
		FVoxelPCGUtilities::FPositionColumns Columns;
		Columns.Num = Points.Num;
		// The columns are views into the set's own buffers, not copies, so the set must outlive
		// them.
		TConstArrayView<double>* Views[3] = {&Columns.X, &Columns.Y, &Columns.Z};
		const FVoxelDoubleBuffer* Sources[3] = {&Positions.X, &Positions.Y, &Positions.Z};
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const int32 Num = Sources[Axis]->Num();
			// A single value stands for all points. In a set of 500, X and Y may hold 500 values
			// and Z just 1, but a column of 20 makes the whole lookup fail.
			if (Num != 1 && Num != Points.Num)
			{
				return {};
			}
			*Views[Axis] = TConstArrayView<double>(static_cast<const double*>(Sources[Axis]->GetRawData()), Num);
		}
		return Columns;
	}

	void Report(const FVoxelNode& Node, const TCHAR* Format)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, Format, FVoxelMessageToken_NodeRef::Make(Node.GetNodeRef()));
	}

	void SetOutput(FVoxelGraphQuery& Query, const FVoxelOutputPinRef& Pin, FVoxelDoubleVectorBuffer&& Buffer)
	{
		// An index of -1 means the output has no slot to store into, so the buffer is dropped.
		if (Pin.ValueSlotIndex != -1)
		{
			FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
			Value.SetType(Pin.Type);
			Query.Values[Pin.ValueSlotIndex] = MoveTemp(Value);
		}
	}

	// One NaN per axis is enough, as a buffer of one value serves as a constant for all points.
	FVoxelDoubleVectorBuffer MakeNaNBuffer()
	{
		constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
		FVoxelDoubleVectorBuffer Buffer;
		for (FVoxelDoubleBuffer* Column : {&Buffer.X, &Buffer.Y, &Buffer.Z})
		{
			Column->Allocate(1);
			Column->Edit(0) = NaN;
		}
		return Buffer;
	}
}

void FVoxelNode_FindNearestNeighbors::Compute(FVoxelGraphQuery& Query) const
{
	QueueUpstream(MaxDistancePin, Query);
	QueueUpstream(BoundsExtensionPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const float MaxDistance = MaxDistancePin.GetValue(Query).Get<float>();
		const float BoundsExtension = BoundsExtensionPin.GetValue(Query).Get<float>();
		// Neighbours can lie outside the current bounds, so the reference points are computed in
		// larger ones. A MaxDistance of 100 with a BoundsExtension of 0.5 passes 50 on each axis.
		// The query points keep the original query, since the outputs belong to them.
		FVoxelGraphQuery& ReferenceQuery = FVoxelPCGUtilities::MakeExtendedBoundsQuery(Query, FVector(double(MaxDistance * BoundsExtension)));
		QueueUpstream(ReferencePointsPin, ReferenceQuery);
		QueueUpstream(QueryPointsPin, Query);

		Query.Context.QueueTask([this, &Query, &ReferenceQuery, MaxDistance]
		{
			const FVoxelPointSet* QueryPoints = GetPointSet(QueryPointsPin, Query);
			const FVoxelPointSet* ReferencePoints = GetPointSet(ReferencePointsPin, ReferenceQuery);
			if (GetNum(QueryPoints) == 0)
			{
				return;
			}
			const FVoxelOutputPinRef* Outputs[3] = {&FirstNeighborPositionPin, &SecondNeighborPositionPin, &ThirdNeighborPositionPin};
			// Tested before MaxDistance is validated, so an empty reference set gives NaN
			// positions without an error, even for a bad distance.
			if (GetNum(ReferencePoints) == 0)
			{
				for (const FVoxelOutputPinRef* Output : Outputs)
				{
					SetOutput(Query, *Output, MakeNaNBuffer());
				}
				return;
			}
			// A NaN or infinite distance would make cells of NaN or of nothing.
			if (!(MaxDistance >= MinDistance) || !std::isfinite(MaxDistance))
			{
				Report(*this, TEXT("{0}: MaxDistance must be greater than 0"));
				return;
			}
			const TOptional<FVoxelPCGUtilities::FPositionColumns> QueryPositions = FindPositions(*QueryPoints);
			if (!QueryPositions)
			{
				Report(*this, TEXT("{0}: QueryPoints missing Position attribute"));
				return;
			}
			const TOptional<FVoxelPCGUtilities::FPositionColumns> ReferencePositions = FindPositions(*ReferencePoints);
			if (!ReferencePositions)
			{
				Report(*this, TEXT("{0}: ReferencePoints missing Position attribute"));
				return;
			}

			const int32 Num = QueryPoints->Num;
			FVoxelDoubleVectorBuffer Buffers[3];
			FVoxelPCGUtilities::FNeighborColumns Columns;
			for (int32 Rank = 0; Rank < 3; Rank++)
			{
				FVoxelDoubleBuffer* Axes[3] = {&Buffers[Rank].X, &Buffers[Rank].Y, &Buffers[Rank].Z};
				TArrayView<double>* Views[3] = {&Columns.X[Rank], &Columns.Y[Rank], &Columns.Z[Rank]};
				for (int32 Axis = 0; Axis < 3; Axis++)
				{
					// Allocation comes before the raw pointer is taken, as the search writes
					// through these views straight into the output buffers.
					Axes[Axis]->Allocate(Num);
					*Views[Axis] = TArrayView<double>(static_cast<double*>(Axes[Axis]->GetRawData()), Num);
				}
			}
			FVoxelPCGUtilities::FindNearestNeighbors(*QueryPositions, *ReferencePositions, MaxDistance, Columns);
			for (int32 Rank = 0; Rank < 3; Rank++)
			{
				// Buffers are moved out only after the search has filled them, and the views are
				// not used again.
				SetOutput(Query, *Outputs[Rank], MoveTemp(Buffers[Rank]));
			}
		});
	});
}

void FVoxelNode_PruneByDistance::Compute(FVoxelGraphQuery& Query) const
{
	QueueUpstream(DistancePin, Query);
	QueueUpstream(BoundsExtensionPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const float Distance = DistancePin.GetValue(Query).Get<float>();
		const float BoundsExtension = BoundsExtensionPin.GetValue(Query).Get<float>();
		// Points just outside the bounds can decide which points inside survive, so the input is
		// computed with a margin: a Distance of 200 and a BoundsExtension of 1 pass 200 on each
		// axis.
		FVoxelGraphQuery& InQuery = FVoxelPCGUtilities::MakeExtendedBoundsQuery(Query, FVector(double(Distance * BoundsExtension)));
		QueueUpstream(InPin, InQuery);

		Query.Context.QueueTask([this, &Query, &InQuery, Distance]
		{
			const FVoxelPointSet* In = GetPointSet(InPin, InQuery);
			// The pruning is also skipped when the output has no slot to receive it.
			if (GetNum(In) == 0 || OutPin.ValueSlotIndex == -1)
			{
				return;
			}
			const auto SetOut = [&](const FVoxelRuntimePinValue& Value)
			{
				// A copy is retyped, so the value held by the input pin keeps its own type.
				FVoxelRuntimePinValue Out = Value;
				Out.SetType(OutPin.Type);
				Query.Values[OutPin.ValueSlotIndex] = MoveTemp(Out);
			};
			// Zero and negative distances end here and prune nothing. NaN fails this comparison
			// and goes on to the search.
			if (Distance < MinDistance)
			{
				// The very set In holds: the value shares its instance.
				SetOut(InPin.GetValue(InQuery));
				return;
			}
			const TOptional<FVoxelPCGUtilities::FPositionColumns> Positions = FindPositions(*In);
			if (!Positions)
			{
				Report(*this, TEXT("{0}: Missing attribute Position"));
				return;
			}

			// A NaN Distance keeps every point.
			const TArray<int32> Kept = FVoxelPCGUtilities::PruneByDistance(*Positions, Distance);
			// Gather builds a new set from the kept indices, leaving the input set unchanged for
			// its other readers.
			const TSharedRef<FVoxelPointSet> Out = In->Gather(Kept);
			SetOut(FVoxelRuntimePinValue::MakeStruct(FVoxelPointSet::StaticStruct(), &Out.Get()));
		});
	});
}
