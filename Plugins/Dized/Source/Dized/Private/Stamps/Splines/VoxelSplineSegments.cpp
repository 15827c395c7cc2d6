/*
 * Cuts a spline into self-contained segments and finds which ones differ between two versions.
 * Create first flattens the metadata into typed arrays with one value per point;
 * BuildSplineSegments then pairs neighboring points with their curve data and metadata values.
 * CollectChangedSegmentBounds compares two such lists through the equality and hash defined here,
 * so a field that affects the result must take part in the equality.
 */
#include "Stamps/Splines/VoxelSplineSegments.h"

#include "Containers/VoxelHashSet.h"
#include "Misc/Crc.h"
#include "Stamps/Splines/VoxelSplineMetadata.h"

namespace
{
	// Saved metadata can disagree with its declared type; such a point reads as zero.
	template <typename T>
	T ReadPointValue(const FVoxelInstancedStruct& Value)
	{
		const FVoxelPinValue* PinValue = Value.GetPtr<FVoxelPinValue>();
		return PinValue && PinValue->Is<T>() ? PinValue->Get<T>() : T();
	}

	// StoredType is what the metadata holds and RuntimeType what is kept, so double vectors are
	// narrowed to float ones here.
	template <typename RuntimeType, typename StoredType>
	void AddPointValues(TVoxelHashMap<FGuid, TArray<RuntimeType>>& Map, const FGuid& Guid, const FVoxelSplineMetadataValues& Entry, const bool bClosedLoop)
	{
		TArray<RuntimeType>& Values = Map.FindOrAdd(Guid);
		Values.Reset(Entry.Values.Num() + 1);
		for (const FVoxelInstancedStruct& Value : Entry.Values)
		{
			Values.Add(RuntimeType(ReadPointValue<StoredType>(Value)));
		}
		if (bClosedLoop && Values.Num() > 0)
		{
			// On a closed loop the first value is repeated at the end: [a, b, c] becomes [a, b, c,
			// a]. It is copied first because adding can reallocate the array.
			const RuntimeType First = Values[0];
			Values.Add(First);
		}
	}

	template <typename T>
	void AddSegmentValues(TVoxelHashMap<FGuid, TPair<T, T>>& Out, const TVoxelHashMap<FGuid, TArray<T>>& PointValues, const int32 StartIndex, const int32 EndIndex)
	{
		Out.Reserve(PointValues.Num());
		for (const auto& It : PointValues)
		{
			// A parameter with too few values is left out of the segment: two values cover indices
			// 0 and 1, so the segment from 1 to 2 gets no entry for it.
			if (It.Value.Num() > FMath::Max(StartIndex, EndIndex))
			{
				Out.Add(It.Key, TPair<T, T>(It.Value[StartIndex], It.Value[EndIndex]));
			}
		}
	}

	template <typename T>
	bool ValueMapsEqual(const TVoxelHashMap<FGuid, TPair<T, T>>& A, const TVoxelHashMap<FGuid, TPair<T, T>>& B)
	{
		// With equal counts, finding each key of A in B is enough; no second pass from B to A is
		// needed.
		if (A.Num() != B.Num())
		{
			return false;
		}
		for (const auto& It : A)
		{
			const TPair<T, T>* Other = B.Find(It.Key);
			if (!Other || !(It.Value.Key == Other->Key) || !(It.Value.Value == Other->Value))
			{
				return false;
			}
		}
		return true;
	}

	VoxelKernels::float3 ToFloat3(const FVector& Vector)
	{
		return {float(Vector.X), float(Vector.Y), float(Vector.Z)};
	}
}

TSharedRef<const FVoxelSplineMetadataRuntime> FVoxelSplineMetadataRuntime::Create(const UVoxelSplineMetadata& SplineMetadata)
{
	const USplineComponent* Spline = Cast<USplineComponent>(SplineMetadata.GetOuter());
	const bool bClosedLoop = Spline && Spline->IsClosedLoop();

	const TSharedRef<FVoxelSplineMetadataRuntime> Runtime = MakeShared<FVoxelSplineMetadataRuntime>();
	for (const auto& It : SplineMetadata.GuidToValues)
	{
		// Only float, FVector2D and FVector values are carried over; an entry of another type gets
		// no runtime array.
		const FVoxelPinType& Type = It.Value.Parameter.Type;
		if (Type == FVoxelPinType::Make<float>())
		{
			AddPointValues<float, float>(Runtime->FloatValues, It.Key, It.Value, bClosedLoop);
		}
		else if (Type == FVoxelPinType::Make<FVector2D>())
		{
			AddPointValues<FVector2f, FVector2D>(Runtime->Vector2DValues, It.Key, It.Value, bClosedLoop);
		}
		else if (Type == FVoxelPinType::Make<FVector>())
		{
			AddPointValues<FVector3f, FVector>(Runtime->VectorValues, It.Key, It.Value, bClosedLoop);
		}
	}
	return Runtime;
}

bool FVoxelSplineSegment::operator==(const FVoxelSplineSegment& Other) const
{
	// The Segment record is not compared: its positions, tangents and mode are derived from
	// PositionStart and PositionEnd, which are. Bounds do count, so a change in padding alone
	// makes two segments differ.
	return Bounds.Min == Other.Bounds.Min &&
		Bounds.Max == Other.Bounds.Max &&
		RotationStart == Other.RotationStart &&
		RotationEnd == Other.RotationEnd &&
		PositionStart == Other.PositionStart &&
		PositionEnd == Other.PositionEnd &&
		ScaleStart == Other.ScaleStart &&
		ScaleEnd == Other.ScaleEnd &&
		ValueMapsEqual(FloatValues, Other.FloatValues) &&
		ValueMapsEqual(Vector2DValues, Other.Vector2DValues) &&
		ValueMapsEqual(VectorValues, Other.VectorValues);
}

uint32 GetTypeHash(const FVoxelSplineSegment& Segment)
{
	// The raw bytes are hashed, so the vector must be exactly three doubles with no padding.
	// Segments starting at the same position share a hash, and equality tells them apart.
	static_assert(sizeof(FVector) == 24);
	return FCrc::MemCrc32(&Segment.PositionStart.OutVal, sizeof(FVector));
}

TArray<FVoxelSplineSegment> BuildSplineSegments(const FSplineCurves& SplineCurves, const FVoxelSplineMetadataRuntime& Metadata)
{
	const TArray<FInterpCurvePointVector>& Positions = SplineCurves.Position.Points;
	const int32 NumPoints = Positions.Num();
	// Rotation and scale follow the positions point for point; curves that disagree (hand-made
	// data) are cut to the shortest.
	const int32 NumComplete = FMath::Min(NumPoints, FMath::Min(SplineCurves.Rotation.Points.Num(), SplineCurves.Scale.Points.Num()));
	// Four points give 4 segments when looped and 3 when open; a single open point gives none.
	// When rotation or scale is short, the loop is not closed: 4 positions with 3 rotations give 2
	// segments.
	const int32 Count = NumComplete < NumPoints ? FMath::Max(NumComplete - 1, 0) : (SplineCurves.Position.bIsLooped ? NumPoints : FMath::Max(NumPoints - 1, 0));

	TArray<FVoxelSplineSegment> Segments;
	Segments.SetNum(Count);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// The closing segment of a loop wraps to the first point: with 4 points, segment 3 runs
		// from point 3 to point 0.
		const int32 EndIndex = Index + 1 == NumPoints ? 0 : Index + 1;
		const FInterpCurvePointVector& Start = Positions[Index];
		const FInterpCurvePointVector& End = Positions[EndIndex];
		FVoxelSplineSegment& Segment = Segments[Index];

		// Starts as an inverted box so that the first values found by the bounds call replace both
		// limits.
		FVector Min(MAX_dbl);
		FVector Max(-MAX_dbl);
		CurveVectorFindIntervalBounds(Start, End, Min, Max);
		Segment.Bounds = FVoxelBox(Min, Max);

		FVoxelSplineSegmentRecord& Record = Segment.Segment;
		Record.StartKey = float(Index);
		Record.EndKey = float(EndIndex);
		Record.StartPosition = ToFloat3(Start.OutVal);
		Record.EndPosition = ToFloat3(End.OutVal);
		// A segment is shaped by the tangent leaving its start and the one arriving at its end;
		// the other two belong to the neighboring segments.
		Record.StartTangent = ToFloat3(Start.LeaveTangent);
		Record.EndTangent = ToFloat3(End.ArriveTangent);
		// The start point's mode governs the whole segment: 0 is constant, 1 is linear, and every
		// other mode counts as a curve.
		Record.Mode = Start.InterpMode == CIM_Constant ? 0 : Start.InterpMode == CIM_Linear ? 1 : 2;

		Segment.RotationStart = SplineCurves.Rotation.Points[Index];
		Segment.RotationEnd = SplineCurves.Rotation.Points[EndIndex];
		Segment.PositionStart = Start;
		Segment.PositionEnd = End;
		Segment.ScaleStart = SplineCurves.Scale.Points[Index];
		Segment.ScaleEnd = SplineCurves.Scale.Points[EndIndex];

		AddSegmentValues(Segment.FloatValues, Metadata.FloatValues, Index, EndIndex);
		AddSegmentValues(Segment.Vector2DValues, Metadata.Vector2DValues, Index, EndIndex);
		AddSegmentValues(Segment.VectorValues, Metadata.VectorValues, Index, EndIndex);
	}
	return Segments;
}

void CollectChangedSegmentBounds(const TConstArrayView<FVoxelSplineSegment> SegmentsA, const TConstArrayView<FVoxelSplineSegment> SegmentsB, TArray<FVoxelBox>& OutBounds)
{
	// Sets make the comparison independent of order, and repeated equal segments count once.
	TVoxelHashSet<FVoxelSplineSegment> SetA;
	TVoxelHashSet<FVoxelSplineSegment> SetB;
	SetA.Reserve(SegmentsA.Num());
	SetB.Reserve(SegmentsB.Num());
	for (const FVoxelSplineSegment& Segment : SegmentsA)
	{
		SetA.Add(Segment);
	}
	for (const FVoxelSplineSegment& Segment : SegmentsB)
	{
		SetB.Add(Segment);
	}
	// Both directions are needed: going from {S, T} to {S, U} reports the bounds of T, where the
	// old shape must go, and of U, where the new one appears. Results are appended, so what
	// OutBounds already holds is kept.
	for (const FVoxelSplineSegment& Segment : SetA)
	{
		if (!SetB.Contains(Segment))
		{
			OutBounds.Add(Segment.Bounds);
		}
	}
	for (const FVoxelSplineSegment& Segment : SetB)
	{
		if (!SetA.Contains(Segment))
		{
			OutBounds.Add(Segment.Bounds);
		}
	}
}
