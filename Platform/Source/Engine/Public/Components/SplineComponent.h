#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "SplineComponent.generated.h"

namespace ESplineCoordinateSpace
{
	enum Type
	{
		Local,
		World,
	};
}

// A curve through control points, each with a tangent and a scale. The stand-in answers per-point
// queries only (no evaluation between points, no length). Tangents of points added without one
// are automatic: half the difference of the neighbours, the point itself standing in for a missing
// neighbour at an open end. Point queries clamp the index; a spline without points answers zero
// (scale one). World space applies the component's location and rotation.
UCLASS()
class USplineComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	int32 GetNumberOfSplinePoints() const { return Points.Num(); }
	void AddSplinePoint(const FVector& Position, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	void ClearSplinePoints(bool bUpdateSpline = true);
	// Fixes the point's tangent (it is no longer automatic).
	void SetTangentAtSplinePoint(int32 PointIndex, const FVector& InTangent, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	void SetScaleAtSplinePoint(int32 PointIndex, const FVector& InScaleVector, bool bUpdateSpline = true);
	void SetClosedLoop(bool bInClosedLoop, bool bUpdateSpline = true);
	bool IsClosedLoop() const { return bClosedLoop; }
	// Recomputes the automatic tangents.
	void UpdateSpline();

	FVector GetLocationAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const;
	FVector GetTangentAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const;
	FVector GetScaleAtSplinePoint(int32 PointIndex) const;

private:
	struct FPoint
	{
		FVector Position = FVector::ZeroVector;
		FVector Tangent = FVector::ZeroVector;
		FVector Scale = FVector::OneVector;
		bool bAutoTangent = true;
	};

	const FPoint* FindPoint(int32 PointIndex) const;
	FVector ToLocalPosition(const FVector& Position, ESplineCoordinateSpace::Type CoordinateSpace) const;
	FVector ToLocalDirection(const FVector& Direction, ESplineCoordinateSpace::Type CoordinateSpace) const;

	TArray<FPoint> Points;
	bool bClosedLoop = false;
};
