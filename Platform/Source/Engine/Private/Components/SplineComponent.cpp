#include "Components/SplineComponent.h"

const USplineComponent::FPoint* USplineComponent::FindPoint(int32 PointIndex) const
{
	return Points.IsEmpty() ? nullptr : &Points[FMath::Clamp(PointIndex, 0, Points.Num() - 1)];
}

FVector USplineComponent::ToLocalPosition(const FVector& Position, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return CoordinateSpace == ESplineCoordinateSpace::World ? GetComponentRotation().UnrotateVector(Position - GetComponentLocation()) : Position;
}

FVector USplineComponent::ToLocalDirection(const FVector& Direction, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return CoordinateSpace == ESplineCoordinateSpace::World ? GetComponentRotation().UnrotateVector(Direction) : Direction;
}

void USplineComponent::AddSplinePoint(const FVector& Position, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline)
{
	Points.AddDefaulted_GetRef().Position = ToLocalPosition(Position, CoordinateSpace);
	if (bUpdateSpline)
	{
		UpdateSpline();
	}
}

void USplineComponent::ClearSplinePoints(bool bUpdateSpline)
{
	Points.Reset();
}

void USplineComponent::SetTangentAtSplinePoint(int32 PointIndex, const FVector& InTangent, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline)
{
	if (Points.IsValidIndex(PointIndex))
	{
		Points[PointIndex].Tangent = ToLocalDirection(InTangent, CoordinateSpace);
		Points[PointIndex].bAutoTangent = false;
	}
}

void USplineComponent::SetScaleAtSplinePoint(int32 PointIndex, const FVector& InScaleVector, bool bUpdateSpline)
{
	if (Points.IsValidIndex(PointIndex))
	{
		Points[PointIndex].Scale = InScaleVector;
	}
}

void USplineComponent::SetClosedLoop(bool bInClosedLoop, bool bUpdateSpline)
{
	bClosedLoop = bInClosedLoop;
	if (bUpdateSpline)
	{
		UpdateSpline();
	}
}

void USplineComponent::UpdateSpline()
{
	const int32 Num = Points.Num();
	for (int32 Index = 0; Index < Num; ++Index)
	{
		FPoint& Point = Points[Index];
		if (!Point.bAutoTangent)
		{
			continue;
		}
		const bool bWrap = bClosedLoop && Num > 1;
		const FVector& Previous = Index > 0 ? Points[Index - 1].Position : (bWrap ? Points[Num - 1].Position : Point.Position);
		const FVector& Next = Index + 1 < Num ? Points[Index + 1].Position : (bWrap ? Points[0].Position : Point.Position);
		Point.Tangent = (Next - Previous) * 0.5;
	}
}

FVector USplineComponent::GetLocationAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	const FPoint* Point = FindPoint(PointIndex);
	const FVector Local = Point ? Point->Position : FVector::ZeroVector;
	return CoordinateSpace == ESplineCoordinateSpace::World ? GetComponentLocation() + GetComponentRotation().RotateVector(Local) : Local;
}

FVector USplineComponent::GetTangentAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	const FPoint* Point = FindPoint(PointIndex);
	const FVector Local = Point ? Point->Tangent : FVector::ZeroVector;
	return CoordinateSpace == ESplineCoordinateSpace::World ? GetComponentRotation().RotateVector(Local) : Local;
}

FVector USplineComponent::GetScaleAtSplinePoint(int32 PointIndex) const
{
	const FPoint* Point = FindPoint(PointIndex);
	return Point ? Point->Scale : FVector::OneVector;
}
