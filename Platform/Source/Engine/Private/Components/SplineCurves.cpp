/*
 * Rebuilds the derived data of a spline from its position, rotation and scale curves, and measures
 * arc length along it. UpdateSpline puts the keys in order, settles the loop key and the tangents,
 * then fills a table that maps distance travelled to a position counted in segments.
 * GetSegmentLength supplies the distances for that table, and GetSplineLength just reads its last
 * entry, so a change to the curves shows there only after another UpdateSpline.
 */
#include "Components/SplineCurves.h"

void FSplineCurves::UpdateSpline(const bool bClosedLoop, const bool bStationaryEndpoints, const int32 ReparamStepsPerSegment, const bool bLoopPositionOverride, const float LoopPosition, const FVector& Scale3D)
{
	const int32 NumPoints = Position.Points.Num();
	check(Rotation.Points.Num() == NumPoints && Scale.Points.Num() == NumPoints);

	// Keys must ascend; a key that does not is raised to its predecessor's.
	for (int32 Index = 1; Index < NumPoints; ++Index)
	{
		for (FInterpCurveVector* Curve : {&Position, &Scale})
		{
			Curve->Points[Index].InVal = FMath::Max(Curve->Points[Index].InVal, Curve->Points[Index - 1].InVal);
		}
		Rotation.Points[Index].InVal = FMath::Max(Rotation.Points[Index].InVal, Rotation.Points[Index - 1].InVal);
	}

	ReparamTable.Points.Reset();
	// Fewer than two points make no segment: the table stays empty, GetSplineLength gives 0, and
	// the version still moves on.
	if (NumPoints < 2)
	{
		Position.ClearLoopKey();
		Rotation.ClearLoopKey();
		Scale.ClearLoopKey();
		++Version;
		return;
	}

	if (bClosedLoop)
	{
		// By default the closing segment spans one unit of key: keys 0, 1, 2 loop at 3.
		const float LoopKey = bLoopPositionOverride ? LoopPosition : Position.Points.Last().InVal + 1.f;
		Position.SetLoopKey(LoopKey);
		Rotation.SetLoopKey(LoopKey);
		Scale.SetLoopKey(LoopKey);
	}
	else
	{
		Position.ClearLoopKey();
		Rotation.ClearLoopKey();
		Scale.ClearLoopKey();
	}

	// This must come before the table is built, because GetSegmentLength integrates these
	// tangents.
	Position.AutoSetTangents(0.f, bStationaryEndpoints);
	Rotation.AutoSetTangents(0.f, bStationaryEndpoints);
	Scale.AutoSetTangents(0.f, bStationaryEndpoints);

	// Closing adds a segment from the last point back to the first: 4 points give 4 segments, or 3
	// when open. At 10 steps each, 4 segments make 41 entries, counting the end point.
	const int32 NumSegments = bClosedLoop ? NumPoints : NumPoints - 1;
	const int32 Steps = FMath::Max(1, ReparamStepsPerSegment);
	ReparamTable.Points.Reserve(NumSegments * Steps + 1);
	float AccumulatedLength = 0.f;
	for (int32 Segment = 0; Segment < NumSegments; ++Segment)
	{
		for (int32 Step = 0; Step < Steps; ++Step)
		{
			const float Param = float(Step) / float(Steps);
			const float Length = Step == 0 ? 0.f : GetSegmentLength(Segment, Param, bClosedLoop, Scale3D);
			ReparamTable.Points.Emplace(AccumulatedLength + Length, float(Segment) + Param, 0.f, 0.f, CIM_Linear);
		}
		// Added only after the steps, whose lengths are each measured from the start of this
		// segment.
		AccumulatedLength += GetSegmentLength(Segment, 1.f, bClosedLoop, Scale3D);
	}
	ReparamTable.Points.Emplace(AccumulatedLength, float(NumSegments), 0.f, 0.f, CIM_Linear);
	++Version;
}

// Integrates the speed along segment Index from its start up to Param. An index outside the
// segments measures 0.
float FSplineCurves::GetSegmentLength(const int32 Index, const float Param, const bool bClosedLoop, const FVector& Scale3D) const
{
	const int32 NumPoints = Position.Points.Num();
	const int32 NumSegments = bClosedLoop ? NumPoints : NumPoints - 1;
	if (Index < 0 || Index >= NumSegments)
	{
		return 0.f;
	}
	const float T = FMath::Clamp(Param, 0.f, 1.f);

	const FInterpCurvePointVector& Start = Position.Points[Index];
	const FInterpCurvePointVector& End = Position.Points[Index == NumPoints - 1 ? 0 : Index + 1];
	const FVector Chord = (End.OutVal - Start.OutVal) * Scale3D;
	if (Start.InterpMode == CIM_Linear)
	{
		return float(Chord.Size()) * T;
	}
	// A constant segment stays at its start and jumps at the end, so the whole chord counts at T
	// == 1 and nothing before it.
	if (Start.InterpMode == CIM_Constant)
	{
		return T == 1.f ? float(Chord.Size()) : 0.f;
	}

	// The Hermite derivative as a quadratic in t: C1 t^2 + C2 t + C3.
	const FVector& P0 = Start.OutVal;
	const FVector& T0 = Start.LeaveTangent;
	const FVector& P1 = End.OutVal;
	const FVector& T1 = End.ArriveTangent;
	const FVector C1 = ((P0 - P1) * 2.0 + T0 + T1) * 3.0;
	const FVector C2 = (P1 - P0) * 6.0 - T0 * 4.0 - T1 * 2.0;
	const FVector C3 = T0;

	// 5-point Gauss-Legendre nodes and weights on [-1, 1], mapped to [0, T].
	static constexpr double Nodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640, 0.9061798459386640};
	static constexpr double Weights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891, 0.2369268850561891};
	const double Half = T * 0.5;
	double Length = 0.0;
	for (int32 Sample = 0; Sample < 5; ++Sample)
	{
		// Maps a node from [-1, 1] to [0, T]: with T = 0.5, Half is 0.25 and the middle node lands
		// on 0.25.
		const double Alpha = Half * (1.0 + Nodes[Sample]);
		const FVector Derivative = ((C1 * Alpha + C2) * Alpha + C3) * Scale3D;
		Length += Derivative.Size() * Weights[Sample];
	}
	return float(Length * Half);
}

float FSplineCurves::GetSplineLength() const
{
	return ReparamTable.Points.Num() > 0 ? ReparamTable.Points.Last().InVal : 0.f;
}
