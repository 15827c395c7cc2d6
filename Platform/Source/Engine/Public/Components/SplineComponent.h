#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Components/SplineCurves.h"
#include "SplineComponent.generated.h"

class USplineComponent;

namespace ESplineCoordinateSpace
{
	enum Type
	{
		Local,
		World,
	};
}

namespace ESplinePointType
{
	enum Type
	{
		Linear,
		Curve,
		Constant,
		CurveClamped,
		CurveCustomTangent,
	};
}

// Values a spline carries per point. The spline component calls these whenever it edits its
// points, so the values follow their points; the base keeps nothing.
UCLASS(Abstract)
class USplineMetadata : public UObject
{
	GENERATED_BODY()

public:
	// A point was inserted at Index, t of the way between its neighbours.
	virtual void InsertPoint(int32 Index, float t, bool bClosedLoop) {}
	virtual void UpdatePoint(int32 Index, float t, bool bClosedLoop) {}
	virtual void AddPoint(float InputKey) {}
	virtual void RemovePoint(int32 Index) {}
	virtual void DuplicatePoint(int32 Index) {}
	virtual void CopyPoint(const USplineMetadata* FromSplineMetadata, int32 FromIndex, int32 ToIndex) {}
	virtual void Reset(int32 NumPoints) {}
	// Brings the values in line with a spline of NumPoints points.
	virtual void Fixup(int32 NumPoints, USplineComponent* SplineComp) {}
};

// A curve through control points with a rotation and a scale each (SplineCurves), keyed by point
// index. Points added here are automatic curve points (rotation identity, scale one); every
// edit with bUpdateSpline rebuilds the tangents and the distance table (UpdateSpline). Tangents
// are those of FInterpCurve::AutoSetTangents with free end points: an open end's tangent is the
// difference to its neighbour. Point queries clamp the index; a spline without points answers
// zero (scale one). World space applies the component's location and rotation. Point edits call
// the metadata that GetSplinePointsMetadata returns, so per-point values follow the points.
UCLASS()
class USplineComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	FSplineCurves SplineCurves;
	// Distance-table entries per segment.
	int32 ReparamStepsPerSegment = 10;
	// Zero tangents at the open ends of automatic points.
	bool bStationaryEndpoints = false;

	virtual USplineMetadata* GetSplinePointsMetadata() { return nullptr; }
	virtual const USplineMetadata* GetSplinePointsMetadata() const { return nullptr; }

	int32 GetNumberOfSplinePoints() const { return SplineCurves.Position.Points.Num(); }
	// Appends a point after the last one.
	void AddSplinePoint(const FVector& Position, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	// Inserts a point before Index (Index = the point count appends); another index does nothing.
	void AddSplinePointAtIndex(const FVector& Position, int32 Index, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	// An index outside the points does nothing.
	void RemoveSplinePoint(int32 Index, bool bUpdateSpline = true);
	void ClearSplinePoints(bool bUpdateSpline = true);
	// Moves a point; its values stay.
	void SetLocationAtSplinePoint(int32 PointIndex, const FVector& InLocation, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	// Fixes the point's tangent (it becomes a user tangent, arrive = leave).
	void SetTangentAtSplinePoint(int32 PointIndex, const FVector& InTangent, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	// Separate arrive and leave tangents (a break point).
	void SetTangentsAtSplinePoint(int32 PointIndex, const FVector& InArriveTangent, const FVector& InLeaveTangent, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	void SetSplinePointType(int32 PointIndex, ESplinePointType::Type Type, bool bUpdateSpline = true);
	void SetScaleAtSplinePoint(int32 PointIndex, const FVector& InScaleVector, bool bUpdateSpline = true);
	void SetClosedLoop(bool bInClosedLoop, bool bUpdateSpline = true);
	bool IsClosedLoop() const { return bClosedLoop; }
	// Recomputes the automatic tangents and the distance table.
	void UpdateSpline();

	FVector GetLocationAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const;
	// The leave tangent.
	FVector GetTangentAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const;
	FVector GetArriveTangentAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const;
	FVector GetScaleAtSplinePoint(int32 PointIndex) const;
	ESplinePointType::Type GetSplinePointType(int32 PointIndex) const;
	// From the distance table: 0 until UpdateSpline ran on at least 2 points.
	float GetSplineLength() const { return SplineCurves.GetSplineLength(); }

private:
	bool bClosedLoop = false;

	const FInterpCurvePointVector* FindPoint(int32 PointIndex) const;
	// Input keys follow point indices after an insertion or removal.
	void RekeyPoints();
	void UpdateSplineIf(bool bUpdateSpline);
	FVector ToLocalPosition(const FVector& Position, ESplineCoordinateSpace::Type CoordinateSpace) const;
	FVector ToLocalDirection(const FVector& Direction, ESplineCoordinateSpace::Type CoordinateSpace) const;
	FVector FromLocalDirection(const FVector& Direction, ESplineCoordinateSpace::Type CoordinateSpace) const;
};

// One control point as a whole, as splines are handed around outside a component: its key, place
// (local to whoever holds the spline), tangents, turn, scale and kind.
struct FSplinePoint
{
	float InputKey = 0.f;
	FVector Position = FVector::ZeroVector;
	FVector ArriveTangent = FVector::ZeroVector;
	FVector LeaveTangent = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	FVector Scale = FVector::OneVector;
	ESplinePointType::Type Type = ESplinePointType::Curve;

	FSplinePoint() = default;
	FSplinePoint(const float InInputKey, const FVector& InPosition, const FVector& InArriveTangent, const FVector& InLeaveTangent, const FRotator& InRotation, const FVector& InScale, const ESplinePointType::Type InType)
		: InputKey(InInputKey)
		, Position(InPosition)
		, ArriveTangent(InArriveTangent)
		, LeaveTangent(InLeaveTangent)
		, Rotation(InRotation)
		, Scale(InScale)
		, Type(InType)
	{
	}
};
