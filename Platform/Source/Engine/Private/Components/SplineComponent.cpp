/*
 * Edits and reads the control points of a spline held as three parallel curves for position,
 * rotation and scale. Points are stored in component space, with conversion from and to world
 * space at the edges. Adding and removing touch all three curves, renumber the keys and keep
 * optional metadata in step. Edits end in UpdateSplineIf, so a caller can pass false for a series
 * of changes and call UpdateSpline once afterwards. Setters ignore an invalid index, while getters
 * clamp it.
 */
#include "Components/SplineComponent.h"

const FInterpCurvePointVector* USplineComponent::FindPoint(const int32 PointIndex) const
{
	const TArray<FInterpCurvePointVector>& Points = SplineCurves.Position.Points;
	// With three points, index 7 gives point 2 and index -1 gives point 0; only an empty spline
	// gives null.
	return Points.IsEmpty() ? nullptr : &Points[FMath::Clamp(PointIndex, 0, Points.Num() - 1)];
}

FVector USplineComponent::ToLocalPosition(const FVector& Position, const ESplineCoordinateSpace::Type CoordinateSpace) const
{
	// Takes off the location, then the rotation. GetLocationAtSplinePoint applies the same two
	// steps in reverse, so the two must change together.
	return CoordinateSpace == ESplineCoordinateSpace::World ? GetComponentRotation().UnrotateVector(Position - GetComponentLocation()) : Position;
}

FVector USplineComponent::ToLocalDirection(const FVector& Direction, const ESplineCoordinateSpace::Type CoordinateSpace) const
{
	// Directions such as tangents are only rotated; subtracting the location would distort them.
	return CoordinateSpace == ESplineCoordinateSpace::World ? GetComponentRotation().UnrotateVector(Direction) : Direction;
}

FVector USplineComponent::FromLocalDirection(const FVector& Direction, const ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return CoordinateSpace == ESplineCoordinateSpace::World ? GetComponentRotation().RotateVector(Direction) : Direction;
}

// Restores the rule that a point's key equals its index. Inserting at 1 into keys 0, 1, 2 leaves
// 0, 1, 1, 2, which become 0, 1, 2, 3. All three curves must already have the same length.
void USplineComponent::RekeyPoints()
{
	for (int32 Index = 0; Index < GetNumberOfSplinePoints(); ++Index)
	{
		SplineCurves.Position.Points[Index].InVal = float(Index);
		SplineCurves.Rotation.Points[Index].InVal = float(Index);
		SplineCurves.Scale.Points[Index].InVal = float(Index);
	}
}

void USplineComponent::UpdateSplineIf(const bool bUpdateSpline)
{
	if (bUpdateSpline)
	{
		// Until this runs, data derived from the points still describes the spline before the
		// edit.
		UpdateSpline();
	}
}

void USplineComponent::AddSplinePoint(const FVector& Position, const ESplineCoordinateSpace::Type CoordinateSpace, const bool bUpdateSpline)
{
	AddSplinePointAtIndex(Position, GetNumberOfSplinePoints(), CoordinateSpace, bUpdateSpline);
}

void USplineComponent::AddSplinePointAtIndex(const FVector& Position, const int32 Index, const ESplineCoordinateSpace::Type CoordinateSpace, const bool bUpdateSpline)
{
	const int32 NumPoints = GetNumberOfSplinePoints();
	// An index equal to the count is allowed and appends; anything beyond would leave a gap and is
	// ignored.
	if (Index < 0 || Index > NumPoints)
	{
		return;
	}
	const float Key = float(Index);
	SplineCurves.Position.Points.Insert(FInterpCurvePointVector(Key, ToLocalPosition(Position, CoordinateSpace), FVector::ZeroVector, FVector::ZeroVector, CIM_CurveAuto), Index);
	// A new point starts with no rotation and unit scale, so that the rotation and scale curves
	// have an entry for it too.
	SplineCurves.Rotation.Points.Insert(FInterpCurvePointQuat(Key, FQuat::Identity, FQuat::Identity, FQuat::Identity, CIM_CurveAuto), Index);
	SplineCurves.Scale.Points.Insert(FInterpCurvePointVector(Key, FVector::OneVector, FVector::ZeroVector, FVector::ZeroVector, CIM_CurveAuto), Index);
	RekeyPoints();

	// Metadata changes before the update, so its points match the curves again by the time the
	// spline is recalculated.
	if (USplineMetadata* Metadata = GetSplinePointsMetadata())
	{
		if (Index == NumPoints)
		{
			Metadata->AddPoint(Key);
		}
		else
		{
			Metadata->InsertPoint(Index, 0.5f, bClosedLoop);
		}
	}
	UpdateSplineIf(bUpdateSpline);
}

void USplineComponent::RemoveSplinePoint(const int32 Index, const bool bUpdateSpline)
{
	if (Index < 0 || Index >= GetNumberOfSplinePoints())
	{
		return;
	}
	SplineCurves.Position.Points.RemoveAt(Index);
	SplineCurves.Rotation.Points.RemoveAt(Index);
	SplineCurves.Scale.Points.RemoveAt(Index);
	// Closes the gap in the keys: removing point 1 of 0, 1, 2 leaves 0, 2, which become 0, 1.
	RekeyPoints();
	if (USplineMetadata* Metadata = GetSplinePointsMetadata())
	{
		Metadata->RemovePoint(Index);
	}
	UpdateSplineIf(bUpdateSpline);
}

void USplineComponent::ClearSplinePoints(const bool bUpdateSpline)
{
	// Only the points go; the closed-loop flag is kept for points added later.
	SplineCurves.Position.Reset();
	SplineCurves.Rotation.Reset();
	SplineCurves.Scale.Reset();
	if (USplineMetadata* Metadata = GetSplinePointsMetadata())
	{
		Metadata->Reset(0);
	}
	UpdateSplineIf(bUpdateSpline);
}

void USplineComponent::SetLocationAtSplinePoint(const int32 PointIndex, const FVector& InLocation, const ESplineCoordinateSpace::Type CoordinateSpace, const bool bUpdateSpline)
{
	if (!SplineCurves.Position.Points.IsValidIndex(PointIndex))
	{
		return;
	}
	// Only the position value changes; the point keeps its interpolation mode.
	SplineCurves.Position.Points[PointIndex].OutVal = ToLocalPosition(InLocation, CoordinateSpace);
	if (USplineMetadata* Metadata = GetSplinePointsMetadata())
	{
		Metadata->UpdatePoint(PointIndex, 0.f, bClosedLoop);
	}
	UpdateSplineIf(bUpdateSpline);
}

void USplineComponent::SetTangentAtSplinePoint(const int32 PointIndex, const FVector& InTangent, const ESplineCoordinateSpace::Type CoordinateSpace, const bool bUpdateSpline)
{
	if (!SplineCurves.Position.Points.IsValidIndex(PointIndex))
	{
		return;
	}
	FInterpCurvePointVector& Point = SplineCurves.Position.Points[PointIndex];
	Point.ArriveTangent = Point.LeaveTangent = ToLocalDirection(InTangent, CoordinateSpace);
	// User mode keeps the automatic tangent calculation from overwriting the value at the next
	// update.
	Point.InterpMode = CIM_CurveUser;
	UpdateSplineIf(bUpdateSpline);
}

void USplineComponent::SetTangentsAtSplinePoint(const int32 PointIndex, const FVector& InArriveTangent, const FVector& InLeaveTangent, const ESplineCoordinateSpace::Type CoordinateSpace, const bool bUpdateSpline)
{
	if (!SplineCurves.Position.Points.IsValidIndex(PointIndex))
	{
		return;
	}
	FInterpCurvePointVector& Point = SplineCurves.Position.Points[PointIndex];
	Point.ArriveTangent = ToLocalDirection(InArriveTangent, CoordinateSpace);
	Point.LeaveTangent = ToLocalDirection(InLeaveTangent, CoordinateSpace);
	// Break mode lets the two tangents differ, which allows a sharp corner at the point.
	Point.InterpMode = CIM_CurveBreak;
	UpdateSplineIf(bUpdateSpline);
}

void USplineComponent::SetSplinePointType(const int32 PointIndex, const ESplinePointType::Type Type, const bool bUpdateSpline)
{
	if (!SplineCurves.Position.Points.IsValidIndex(PointIndex))
	{
		return;
	}
	// Automatic curve is the mode for any type value that the switch does not list.
	EInterpCurveMode Mode = CIM_CurveAuto;
	switch (Type)
	{
	case ESplinePointType::Linear: Mode = CIM_Linear; break;
	case ESplinePointType::Curve: Mode = CIM_CurveAuto; break;
	case ESplinePointType::Constant: Mode = CIM_Constant; break;
	case ESplinePointType::CurveClamped: Mode = CIM_CurveAutoClamped; break;
	case ESplinePointType::CurveCustomTangent: Mode = CIM_CurveUser; break;
	}
	// Only the position curve changes; rotation and scale keep their own modes.
	SplineCurves.Position.Points[PointIndex].InterpMode = Mode;
	UpdateSplineIf(bUpdateSpline);
}

ESplinePointType::Type USplineComponent::GetSplinePointType(const int32 PointIndex) const
{
	const FInterpCurvePointVector* Point = FindPoint(PointIndex);
	// An empty spline reports Curve, the same as an automatic point.
	switch (Point ? Point->InterpMode : CIM_CurveAuto)
	{
	case CIM_Linear: return ESplinePointType::Linear;
	case CIM_Constant: return ESplinePointType::Constant;
	case CIM_CurveAutoClamped: return ESplinePointType::CurveClamped;
	case CIM_CurveUser:
	// Both manual modes map to one type, so reading a broken point's type and setting it again
	// turns it into CIM_CurveUser.
	case CIM_CurveBreak: return ESplinePointType::CurveCustomTangent;
	default: return ESplinePointType::Curve;
	}
}

void USplineComponent::SetScaleAtSplinePoint(const int32 PointIndex, const FVector& InScaleVector, const bool bUpdateSpline)
{
	if (SplineCurves.Scale.Points.IsValidIndex(PointIndex))
	{
		SplineCurves.Scale.Points[PointIndex].OutVal = InScaleVector;
		// An invalid index skips the update as well, even if one was asked for.
		UpdateSplineIf(bUpdateSpline);
	}
}

void USplineComponent::SetClosedLoop(const bool bInClosedLoop, const bool bUpdateSpline)
{
	bClosedLoop = bInClosedLoop;
	UpdateSplineIf(bUpdateSpline);
}

void USplineComponent::UpdateSpline()
{
	// Recalculates from the flags, step count and component scale as they are at this moment.
	SplineCurves.UpdateSpline(bClosedLoop, bStationaryEndpoints, ReparamStepsPerSegment, false, 0.f, GetComponentTransform().GetScale3D());
}

FVector USplineComponent::GetLocationAtSplinePoint(const int32 PointIndex, const ESplineCoordinateSpace::Type CoordinateSpace) const
{
	const FInterpCurvePointVector* Point = FindPoint(PointIndex);
	// On an empty spline the local origin is used, which in world space is the component's own
	// location.
	const FVector Local = Point ? Point->OutVal : FVector::ZeroVector;
	return CoordinateSpace == ESplineCoordinateSpace::World ? GetComponentLocation() + GetComponentRotation().RotateVector(Local) : Local;
}

FVector USplineComponent::GetTangentAtSplinePoint(const int32 PointIndex, const ESplineCoordinateSpace::Type CoordinateSpace) const
{
	const FInterpCurvePointVector* Point = FindPoint(PointIndex);
	// This is the leaving tangent; on a point in break mode the arriving one can differ and has
	// its own getter.
	return FromLocalDirection(Point ? Point->LeaveTangent : FVector::ZeroVector, CoordinateSpace);
}

FVector USplineComponent::GetArriveTangentAtSplinePoint(const int32 PointIndex, const ESplineCoordinateSpace::Type CoordinateSpace) const
{
	const FInterpCurvePointVector* Point = FindPoint(PointIndex);
	return FromLocalDirection(Point ? Point->ArriveTangent : FVector::ZeroVector, CoordinateSpace);
}

FVector USplineComponent::GetScaleAtSplinePoint(const int32 PointIndex) const
{
	const TArray<FInterpCurvePointVector>& Points = SplineCurves.Scale.Points;
	// An empty spline yields unit scale rather than zero, so a caller multiplying by it changes
	// nothing.
	return Points.IsEmpty() ? FVector::OneVector : Points[FMath::Clamp(PointIndex, 0, Points.Num() - 1)].OutVal;
}
