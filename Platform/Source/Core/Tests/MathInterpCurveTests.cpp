#include "Math/InterpCurve.h"

#include <gtest/gtest.h>

namespace
{
	FInterpCurveVector MakeCurve(std::initializer_list<FVector> Positions, const EInterpCurveMode Mode)
	{
		FInterpCurveVector Curve;
		for (const FVector& Position : Positions)
		{
			Curve.Points.Emplace(float(Curve.Points.Num()), Position, FVector::ZeroVector, FVector::ZeroVector, Mode);
		}
		return Curve;
	}

	void ExpectVector(const FVector& Actual, const FVector& Expected, const double Tolerance = 1e-4)
	{
		EXPECT_NEAR(Actual.X, Expected.X, Tolerance);
		EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance);
		EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance);
	}
}

TEST(InterpCurve, AutoTangentsAreCentralDifferencesAndFreeEndsUseTheirNeighbour)
{
	FInterpCurveVector Curve = MakeCurve({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, CIM_CurveAuto);
	Curve.AutoSetTangents(0.f, false);
	ExpectVector(Curve.Points[0].LeaveTangent, {100, 0, 0});
	ExpectVector(Curve.Points[1].ArriveTangent, {50, 50, 0});
	ExpectVector(Curve.Points[1].LeaveTangent, {50, 50, 0});
	ExpectVector(Curve.Points[2].ArriveTangent, {0, 100, 0});

	Curve.AutoSetTangents(0.f, true);
	ExpectVector(Curve.Points[0].LeaveTangent, FVector::ZeroVector);
	ExpectVector(Curve.Points[1].LeaveTangent, {50, 50, 0});
	ExpectVector(Curve.Points[2].ArriveTangent, FVector::ZeroVector);

	// Looped: point 0's neighbours are the last point (one key before) and point 1.
	Curve.SetLoopKey(3.f);
	Curve.AutoSetTangents(0.f, true);
	ExpectVector(Curve.Points[0].LeaveTangent, (FVector(100, 0, 0) - FVector(100, 100, 0)) / 2);
	ExpectVector(Curve.Points[2].LeaveTangent, (FVector(0, 0, 0) - FVector(100, 0, 0)) / 2);
}

TEST(InterpCurve, TangentRulesPerPointType)
{
	struct FCase
	{
		const char* Name;
		EInterpCurveMode Mode;
		FVector Middle;       // the middle point of (0, 0, 0), Middle, (10, 0, 0)
		FVector Arrive;       // expected tangents of the middle point
		FVector Leave;
	};
	const FCase Cases[] = {
		{"auto", CIM_CurveAuto, {1, 0, 0}, {5, 0, 0}, {5, 0, 0}},
		// Clamped: 1 is within a third of the range above 0, so the slope is pulled from 5
		// towards the one-sided slope 1: 5 + (1 - 5) * (1 - 0.1 / 0.333).
		{"clamped near the lower neighbour", CIM_CurveAutoClamped, {1, 0, 0}, {2.2012012, 0, 0}, {2.2012012, 0, 0}},
		{"clamped in the middle", CIM_CurveAutoClamped, {5, 0, 0}, {5, 0, 0}, {5, 0, 0}},
		// A crest in X: flat; Y and Z are level on both sides.
		{"clamped at a crest", CIM_CurveAutoClamped, {20, 0, 0}, {0, 0, 0}, {0, 0, 0}},
		{"linear: the difference to the next point", CIM_Linear, {4, 0, 0}, {6, 0, 0}, {6, 0, 0}},
		{"constant: none", CIM_Constant, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}},
		{"user: kept", CIM_CurveUser, {4, 0, 0}, {7, 7, 7}, {7, 7, 7}},
		{"break: kept apart", CIM_CurveBreak, {4, 0, 0}, {7, 7, 7}, {-3, 0, 0}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FInterpCurveVector Curve = MakeCurve({{0, 0, 0}, Case.Middle, {10, 0, 0}}, CIM_CurveAuto);
		FInterpCurvePointVector& Middle = Curve.Points[1];
		Middle.InterpMode = Case.Mode;
		Middle.ArriveTangent = FVector(7, 7, 7);
		Middle.LeaveTangent = Case.Mode == CIM_CurveBreak ? FVector(-3, 0, 0) : FVector(7, 7, 7);
		Curve.AutoSetTangents(0.f, false);
		ExpectVector(Middle.ArriveTangent, Case.Arrive);
		ExpectVector(Middle.LeaveTangent, Case.Leave);
	}
}

TEST(InterpCurve, AnAutoPointAfterALineTakesItsTangents)
{
	FInterpCurveVector Curve = MakeCurve({{0, 0, 0}, {10, 0, 0}, {10, 30, 0}}, CIM_CurveAuto);
	Curve.Points[0].InterpMode = CIM_Linear;
	Curve.AutoSetTangents(0.f, false);
	ExpectVector(Curve.Points[0].LeaveTangent, {10, 0, 0});
	ExpectVector(Curve.Points[1].LeaveTangent, {10, 0, 0});
	ExpectVector(Curve.Points[1].ArriveTangent, {10, 0, 0});
}

TEST(InterpCurve, EvalAndDerivativeOfHermiteLinearAndConstantPieces)
{
	// X follows 3t^2 - 2t^3 (zero tangents), so at 0.25: 0.15625 and slope 6t - 6t^2 = 1.125.
	FInterpCurveVector Curve = MakeCurve({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}}, CIM_CurveUser);
	Curve.Points[1].InterpMode = CIM_Linear;
	Curve.Points[2].InterpMode = CIM_Constant;
	ExpectVector(Curve.Eval(0.25f), {0.15625, 0, 0});
	ExpectVector(Curve.EvalDerivative(0.25f), {1.125, 0, 0});
	ExpectVector(Curve.Eval(1.5f), {1.5, 0, 0});
	ExpectVector(Curve.EvalDerivative(1.5f), {1, 0, 0});
	ExpectVector(Curve.Eval(2.9f), {2, 0, 0});
	ExpectVector(Curve.EvalDerivative(2.9f), {0, 0, 0});

	// Outside the keys: the end values; an empty curve gives the default.
	ExpectVector(Curve.Eval(-1.f), {0, 0, 0});
	ExpectVector(Curve.Eval(9.f), {5, 0, 0});
	ExpectVector(FInterpCurveVector().Eval(1.f, FVector(3, 3, 3)), {3, 3, 3});

	// Looped: the closing piece runs from the last point back to the first.
	FInterpCurveVector Loop = MakeCurve({{0, 0, 0}, {10, 0, 0}}, CIM_Linear);
	Loop.SetLoopKey(2.f);
	ExpectVector(Loop.Eval(1.5f), {5, 0, 0});
	ExpectVector(Loop.EvalDerivative(1.5f), {-10, 0, 0});
	ExpectVector(Loop.Eval(2.f), {0, 0, 0});
}

TEST(InterpCurve, QuaternionCurvesStayOnTheUnitSphere)
{
	FInterpCurveQuat Curve;
	const FQuat Quarter = FQuat::MakeFromEuler(FVector(0, 0, 90));
	Curve.Points.Emplace(0.f, FQuat::Identity, FQuat(), FQuat(), CIM_Linear);
	Curve.Points.Emplace(1.f, Quarter, FQuat(), FQuat(), CIM_Linear);
	EXPECT_TRUE(Curve.Eval(0.5f).Equals(FQuat::MakeFromEuler(FVector(0, 0, 45)), 1e-5));

	for (FInterpCurvePointQuat& Point : Curve.Points)
	{
		Point.InterpMode = CIM_CurveAuto;
	}
	Curve.AutoSetTangents(0.f, false);
	// Both rotations turn about Z, so the curve is symmetric about its middle.
	EXPECT_TRUE(Curve.Eval(0.5f).Equals(FQuat::MakeFromEuler(FVector(0, 0, 45)), 1e-5));
	EXPECT_NEAR(Curve.Eval(0.3f).Size(), 1.0, 1e-6);
}

TEST(InterpCurve, IntervalBoundsCoverTheCurveBetweenItsEnds)
{
	// Y = 100 (t - t^2): the piece bulges to 25 at t = 0.5 between two ends at 0.
	const FInterpCurvePointVector Start(0.f, FVector(0, 0, 0), FVector(0, 100, 0), FVector(0, 100, 0), CIM_CurveUser);
	const FInterpCurvePointVector End(1.f, FVector(100, 0, 0), FVector(0, -100, 0), FVector(0, -100, 0), CIM_CurveUser);
	FVector Min(MAX_dbl);
	FVector Max(-MAX_dbl);
	CurveVectorFindIntervalBounds(Start, End, Min, Max);
	ExpectVector(Min, {0, 0, 0});
	ExpectVector(Max, {100, 25, 0});

	// The closing piece of a loop ends at key 0: it is one key long like the others.
	FInterpCurvePointVector LoopStart = Start;
	LoopStart.InVal = 3.f;
	FInterpCurvePointVector LoopEnd = End;
	LoopEnd.InVal = 0.f;
	Min = FVector(MAX_dbl);
	Max = FVector(-MAX_dbl);
	CurveVectorFindIntervalBounds(LoopStart, LoopEnd, Min, Max);
	ExpectVector(Max, {100, 25, 0});

	// A line is bounded by its ends.
	FInterpCurvePointVector Line = Start;
	Line.InterpMode = CIM_Linear;
	Min = FVector(MAX_dbl);
	Max = FVector(-MAX_dbl);
	CurveVectorFindIntervalBounds(Line, End, Min, Max);
	ExpectVector(Max, {100, 0, 0});
}
