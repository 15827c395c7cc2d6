#pragma once

#include "CoreMinimal.h"
#include "Math/InterpCurve.h"

// The curves of a spline: position, rotation and scale keyed by point index, and the table that
// turns a distance along the spline into an input key. UpdateSpline sets the automatic tangents
// and rebuilds the table; lengths read the table and never allocate.
//
//     Curves.Position.Points.Emplace(0.f, FVector(0, 0, 0), FVector::ZeroVector, FVector::ZeroVector, CIM_CurveAuto);
//     ... the same for Rotation and Scale, one point per spline point ...
//     Curves.UpdateSpline(/*bClosedLoop*/ false, /*bStationaryEndpoints*/ false, /*ReparamStepsPerSegment*/ 10);
//     const float Length = Curves.GetSplineLength();
struct FSplineCurves
{
	FInterpCurveVector Position;
	FInterpCurveQuat Rotation;
	FInterpCurveVector Scale;
	// Distance along the spline to input key, ReparamStepsPerSegment linear entries per segment
	// and one closing entry holding the spline's length.
	FInterpCurveFloat ReparamTable;
	// Bumped by every UpdateSpline.
	uint32 Version = 0xffffffff;

	// The three curves must hold the same number of points; with fewer than 2 only the keys are
	// checked. A closed loop gets a closing piece of one key (or up to LoopPosition).
	void UpdateSpline(bool bClosedLoop = false, bool bStationaryEndpoints = false, int32 ReparamStepsPerSegment = 10, bool bLoopPositionOverride = false, float LoopPosition = 0.f, const FVector& Scale3D = FVector(1.0));

	// The arc length of segment Index (from point Index to the next, or back to 0 on the closing
	// segment) from its start to parameter Param in [0, 1], by 5-point Gauss-Legendre quadrature
	// of the Hermite derivative scaled by Scale3D. A linear segment is exact; a constant one is 0
	// below Param 1 and the straight distance at 1. An index outside the segments gives 0.
	[[nodiscard]] float GetSegmentLength(int32 Index, float Param, bool bClosedLoop = false, const FVector& Scale3D = FVector(1.0)) const;

	// The last table entry's distance, 0 for an empty table.
	[[nodiscard]] float GetSplineLength() const;
};
