#include "Components/SplineComponent.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	FInterpCurvePointVector BreakPoint(const float Key, const FVector& Position, const FVector& Tangent)
	{
		return FInterpCurvePointVector(Key, Position, Tangent, Tangent, CIM_CurveBreak);
	}

	// A two-point spline whose single segment is the parabola (t, t^2, 0), t in [0, 1].
	FSplineCurves MakeParabola()
	{
		FSplineCurves Curves;
		Curves.Position.Points.Add(BreakPoint(0.f, FVector(0, 0, 0), FVector(1, 0, 0)));
		Curves.Position.Points.Add(BreakPoint(1.f, FVector(1, 1, 0), FVector(1, 2, 0)));
		for (int32 Index = 0; Index < 2; ++Index)
		{
			Curves.Rotation.Points.Emplace(float(Index), FQuat::Identity, FQuat::Identity, FQuat::Identity, CIM_CurveAuto);
			Curves.Scale.Points.Emplace(float(Index), FVector::OneVector, FVector::ZeroVector, FVector::ZeroVector, CIM_CurveAuto);
		}
		return Curves;
	}

	// The arc length of y = x^2 from 0 to X: X/2 sqrt(1 + 4X^2) + asinh(2X)/4.
	double ParabolaLength(const double X)
	{
		return X / 2 * std::sqrt(1 + 4 * X * X) + std::asinh(2 * X) / 4;
	}
}

TEST(SplineCurves, ArcLengthOfAStraightAndACurvedSegment)
{
	FSplineCurves Curves = MakeParabola();
	Curves.UpdateSpline(false, false, 10);
	EXPECT_NEAR(Curves.GetSegmentLength(0, 1.f), ParabolaLength(1.0), 1e-4);
	EXPECT_NEAR(Curves.GetSegmentLength(0, 0.5f), ParabolaLength(0.5), 1e-4);
	EXPECT_NEAR(Curves.GetSplineLength(), ParabolaLength(1.0), 1e-4);
	// Scale stretches the derivative: doubling X and Y doubles the length.
	EXPECT_NEAR(Curves.GetSegmentLength(0, 1.f, false, FVector(2, 2, 1)), 2 * ParabolaLength(1.0), 1e-3);
	// No such segment.
	EXPECT_EQ(Curves.GetSegmentLength(1, 1.f), 0.f);
	EXPECT_EQ(Curves.GetSegmentLength(-1, 1.f), 0.f);

	// The distance table: steps per segment plus the closing entry, distance -> key.
	ASSERT_EQ(Curves.ReparamTable.Points.Num(), 11);
	EXPECT_NEAR(Curves.ReparamTable.Points[5].InVal, ParabolaLength(0.5), 1e-4);
	EXPECT_FLOAT_EQ(Curves.ReparamTable.Points[5].OutVal, 0.5f);
	EXPECT_FLOAT_EQ(Curves.ReparamTable.Points.Last().OutVal, 1.f);

	// A constant segment is a jump: nothing until its end, then the straight distance.
	Curves.Position.Points[0].InterpMode = CIM_Constant;
	EXPECT_EQ(Curves.GetSegmentLength(0, 0.5f), 0.f);
	EXPECT_NEAR(Curves.GetSegmentLength(0, 1.f), std::sqrt(2.0), 1e-5);
}

TEST(SplineComponent, AutomaticTangentsLengthsAndClosedLoops)
{
	USplineComponent* Spline = NewObject<USplineComponent>(GetTransientPackage());
	Spline->AddSplinePoint(FVector(0, 0, 0), ESplineCoordinateSpace::Local);
	Spline->AddSplinePoint(FVector(100, 0, 0), ESplineCoordinateSpace::Local);
	// Free ends: each end's tangent is the difference to its neighbour, so the curve is the line.
	EXPECT_EQ(Spline->GetTangentAtSplinePoint(0, ESplineCoordinateSpace::Local), FVector(100, 0, 0));
	EXPECT_EQ(Spline->GetArriveTangentAtSplinePoint(1, ESplineCoordinateSpace::Local), FVector(100, 0, 0));
	EXPECT_NEAR(Spline->GetSplineLength(), 100.f, 1e-3);
	EXPECT_EQ(Spline->SplineCurves.Position.Eval(0.25f), FVector(25, 0, 0));

	// A closed square of lines.
	Spline->AddSplinePoint(FVector(100, 100, 0), ESplineCoordinateSpace::Local);
	Spline->AddSplinePoint(FVector(0, 100, 0), ESplineCoordinateSpace::Local);
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Spline->SetSplinePointType(Index, ESplinePointType::Linear);
	}
	Spline->SetClosedLoop(true);
	EXPECT_TRUE(Spline->IsClosedLoop());
	EXPECT_NEAR(Spline->GetSplineLength(), 400.f, 1e-3);
	EXPECT_NEAR(Spline->SplineCurves.GetSegmentLength(3, 0.5f, true), 50.f, 1e-3);
	EXPECT_EQ(Spline->SplineCurves.Position.Eval(3.5f), FVector(0, 50, 0));
	EXPECT_EQ(Spline->GetSplinePointType(2), ESplinePointType::Linear);

	// Inserting renumbers the keys; removing and clearing leave a consistent spline.
	Spline->AddSplinePointAtIndex(FVector(50, 0, 0), 1, ESplineCoordinateSpace::Local);
	ASSERT_EQ(Spline->GetNumberOfSplinePoints(), 5);
	EXPECT_EQ(Spline->SplineCurves.Position.Points[4].InVal, 4.f);
	EXPECT_EQ(Spline->GetLocationAtSplinePoint(1, ESplineCoordinateSpace::Local), FVector(50, 0, 0));
	Spline->AddSplinePointAtIndex(FVector(1, 1, 1), 9, ESplineCoordinateSpace::Local);
	Spline->RemoveSplinePoint(-1);
	EXPECT_EQ(Spline->GetNumberOfSplinePoints(), 5);
	Spline->RemoveSplinePoint(1);
	EXPECT_NEAR(Spline->GetSplineLength(), 400.f, 1e-3);
	Spline->ClearSplinePoints();
	EXPECT_EQ(Spline->GetNumberOfSplinePoints(), 0);
	EXPECT_EQ(Spline->GetSplineLength(), 0.f);
	EXPECT_EQ(Spline->GetScaleAtSplinePoint(0), FVector::OneVector);
}
