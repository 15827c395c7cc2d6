/*
 * Computes two point-graph nodes: one writes a position into every point of a set, the other turns
 * point identifiers into seeds. Both work in stages: Locate is called for a pin, and the value is
 * read in a task queued afterwards, under the same query that Locate was given. The position node
 * chains three such stages, because the query for its points depends on the extension and the
 * query for the positions depends on the points. The seed node takes its points from a query
 * parameter instead of a pin.
 */
#include "Nodes/VoxelPCGPropertyNodes.h"
#include "Nodes/VoxelPCGPointNodeValues.h"
#include "Nodes/VoxelPCGPointSearch.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Scatter/VoxelScatterCacheManager.h"

using namespace VoxelPCGPointNodeValues;

namespace
{
	// Below it on every axis an extension widens nothing (the float 0.0001, read as a double).
	constexpr double MinExtension = double(0.0001f);

	// The first value of the extension. An empty buffer, or an empty member, widens nothing on
	// that axis: reading its first element would run past its end.
	FVector GetFirstExtension(const FVoxelRuntimePinValue& Value)
	{
		const FVoxelBuffer* Buffer = Value.GetBuffer();
		if (!Buffer || !Buffer->GetStruct()->IsChildOf(FVoxelVectorBuffer::StaticStruct()))
		{
			return FVector::ZeroVector;
		}
		const FVoxelVectorBuffer& Vectors = static_cast<const FVoxelVectorBuffer&>(*Buffer);
		FVector Result = FVector::ZeroVector;
		const FVoxelFloatBuffer* Members[3] = {&Vectors.X, &Vectors.Y, &Vectors.Z};
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			if (Members[Axis]->Num() > 0)
			{
				Result[Axis] = double((*Members[Axis])[0]);
			}
		}
		return Result;
	}

	// Signs are ignored and all three axes must be small: (0, 0, 0.00005) counts as zero, while
	// (0, 0, 50) does not.
	bool IsNearlyZero(const FVector& Extension)
	{
		return
			FMath::Abs(Extension.X) <= MinExtension &&
			FMath::Abs(Extension.Y) <= MinExtension &&
			FMath::Abs(Extension.Z) <= MinExtension;
	}

	FVoxelSeed GetSeed(const FVoxelRuntimePinValue& Value)
	{
		// Only a single, unbuffered seed is read; a value of another type or a buffer of seeds
		// falls back to a default-constructed seed.
		return Value.GetStruct() == FVoxelSeed::StaticStruct() && !Value.GetType().IsBuffer() ? Value.Get<FVoxelSeed>() : FVoxelSeed();
	}
}

void FVoxelNode_SetPointPosition::Compute(FVoxelGraphQuery& Query) const
{
	Locate(CacheBoundsExtensionPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		FVoxelGraphQuery* InQuery = &Query;
		// The extension matters only when the query carries chunk bounds; otherwise InQuery stays
		// the node's own query.
		if (Query.FindParameter<FVoxelGraphParameters::FPointSetChunkBounds>())
		{
			const FVector Extension = GetFirstExtension(CacheBoundsExtensionPin.GetValue(Query));
			if (!IsNearlyZero(Extension))
			{
				InQuery = &FVoxelPCGUtilities::MakeExtendedBoundsQuery(Query, Extension);
			}
		}
		Locate(InPin, *InQuery);

		Query.Context.QueueTask([this, &Query, InQuery]
		{
			// Must read through InQuery, the query Locate was given for this pin, which may be the
			// widened one.
			const FVoxelRuntimePinValue InValue = InPin.GetValue(*InQuery);
			const FVoxelPointSet* In = GetPointSet(InValue);
			// The shared reference keeps the points alive for the next task. Without an input set,
			// an empty one stands in, so the later steps need no null check.
			const TSharedRef<const FVoxelPointSet> Points = In ? In->AsShared() : FVoxelPointSet::Create();
			// The positions are computed for In's points in the node's own bounds, not the widened ones.
			FVoxelGraphQuery& BoundQuery = Points->MakeQuery(Query);
			Locate(PositionPin, BoundQuery);

			Query.Context.QueueTask([this, &Query, &BoundQuery, InValue, Points]
			{
				const TSharedPtr<const FVoxelBuffer> Positions = GetBufferOrConstant(PositionPin.GetValue(BoundQuery));
				if (!Positions || !Points->CheckNum(this, Positions->Num()))
				{
					// With no positions, or a count that CheckNum rejects, the input value is
					// passed on unchanged; an invalid input stores nothing.
					if (InValue.IsValid())
					{
						Store(Query, OutPin, InValue);
					}
					return;
				}
				// The input set is const and shared, so the new position goes into a copy.
				const TSharedRef<FVoxelPointSet> Copy = CopyPointSet(*Points);
				Copy->Add(DizedNames::Point_Position, Positions.ToSharedRef());
				StorePointSet(Query, OutPin, *Copy);
			});
		});
	});
}

void FVoxelNode_GetPointSeed::Compute(FVoxelGraphQuery& Query) const
{
	Locate(SeedPin, Query);
	Query.Context.QueueTask([this, &Query]
	{
		const FVoxelGraphParameters::FPointSet* Parameter = Query.FindParameter<FVoxelGraphParameters::FPointSet>();
		if (!Parameter || !Parameter->PointSet)
		{
			Report(*this, TEXT("{0}: No points passed in input"));
			return;
		}
		const FVoxelPointSet& Points = *Parameter->PointSet;
		// Tested before the Id lookup, so an empty set without identifiers ends quietly instead of
		// reporting an error.
		if (Points.Num == 0)
		{
			return;
		}
		const TSharedRef<const FVoxelBuffer>* Ids = Points.Attributes.Find(DizedNames::Point_Id);
		// The type check is what makes the static_cast to FVoxelPointIdBuffer below valid.
		if (!Ids || !(*Ids)->GetStruct()->IsChildOf(FVoxelPointIdBuffer::StaticStruct()))
		{
			Report(*this, TEXT("{0}: Missing attribute Id"));
			return;
		}
		FVoxelSeedBuffer Seeds = FVoxelPointUtilities::PointIdToSeed(static_cast<const FVoxelPointIdBuffer&>(**Ids), GetSeed(SeedPin.GetValue(Query)));
		Store(Query, ValuePin, FVoxelRuntimePinValue::Make(MoveTemp(Seeds)));
	});
}
