/*
 * Evaluates a keyed curve at a given time. Eval first deals with times outside the keys, either
 * returning an extrapolated value or folding the time back into range with a value offset, then
 * bisects for the surrounding pair of keys and passes it to EvalSegment. The bisection needs keys
 * sorted by time. The start key's mode decides how a segment is interpolated.
 */
#include "Curves/RichCurve.h"

#include <cmath>

namespace
{
	bool IsWeighted(const ERichCurveTangentWeightMode Mode, const bool bLeave)
	{
		return Mode == ERichCurveTangentWeightMode::RCTWM_WeightedBoth ||
			Mode == (bLeave ? ERichCurveTangentWeightMode::RCTWM_WeightedLeave : ERichCurveTangentWeightMode::RCTWM_WeightedArrive);
	}

	// Evaluates a cubic Bezier by repeated interpolation: for 0, 0, 1, 1 at T = 0.5 the steps give
	// 0, 0.5, 1, then 0.25, 0.75, then 0.5.
	double Bezier(const double P0, const double P1, const double P2, const double P3, const double T)
	{
		const double A = FMath::Lerp(P0, P1, T);
		const double B = FMath::Lerp(P1, P2, T);
		const double C = FMath::Lerp(P2, P3, T);
		return FMath::Lerp(FMath::Lerp(A, B, T), FMath::Lerp(B, C, T), T);
	}

	// The segment from Start to End at Time, by Start's interpolation.
	float EvalSegment(const FRichCurveKey& Start, const FRichCurveKey& End, const float Time)
	{
		const double DeltaTime = double(End.Time) - Start.Time;
		// Two keys at the same time would divide by zero below, so the start value is held.
		if (Start.InterpMode == ERichCurveInterpMode::RCIM_Constant || DeltaTime <= 0.)
		{
			return Start.Value;
		}
		const double Alpha = (Time - Start.Time) / DeltaTime;
		if (Start.InterpMode != ERichCurveInterpMode::RCIM_Cubic)
		{
			return float(FMath::Lerp<double>(Start.Value, End.Value, Alpha));
		}

		const bool bWeightedLeave = IsWeighted(Start.TangentWeightMode, true);
		const bool bWeightedArrive = IsWeighted(End.TangentWeightMode, false);
		if (!bWeightedLeave && !bWeightedArrive)
		{
			// With handles a third of the segment long, time is linear in the curve parameter, so
			// Alpha serves as the parameter directly. A leave tangent of 3 over 2 seconds puts the
			// handle 2 above the start value.
			const double OneThird = DeltaTime / 3.;
			return float(Bezier(Start.Value, Start.Value + Start.LeaveTangent * OneThird, End.Value - End.ArriveTangent * OneThird, End.Value, Alpha));
		}

		// Weighted handles bend time as well as value: find the curve parameter of Time by
		// bisection (time grows along a handle pair that does not cross), then take its value.
		const auto Handle = [&](const float Tangent, const bool bWeighted, const float Weight, double& OutTime, double& OutValue)
		{
			const double Angle = std::atan(double(Tangent));
			// The unweighted length is chosen so that its time part, after the cosine, is again a
			// third of the segment.
			const double Length = bWeighted ? double(Weight) : DeltaTime / 3. * std::sqrt(1. + double(Tangent) * Tangent);
			OutTime = std::cos(Angle) * Length;
			OutValue = std::sin(Angle) * Length;
		};
		double LeaveTime, LeaveValue, ArriveTime, ArriveValue;
		Handle(Start.LeaveTangent, bWeightedLeave, Start.LeaveTangentWeight, LeaveTime, LeaveValue);
		Handle(End.ArriveTangent, bWeightedArrive, End.ArriveTangentWeight, ArriveTime, ArriveValue);
		const double T1 = Start.Time + LeaveTime;
		const double T2 = End.Time - ArriveTime;
		double Low = 0.;
		double High = 1.;
		// Sixty halvings shrink the bracket to about the resolution of a double, much finer than
		// the float result.
		for (int32 Iteration = 0; Iteration < 60; Iteration++)
		{
			const double Middle = (Low + High) / 2.;
			(Bezier(Start.Time, T1, T2, End.Time, Middle) < Time ? Low : High) = Middle;
		}
		return float(Bezier(Start.Value, Start.Value + LeaveValue, End.Value - ArriveValue, End.Value, (Low + High) / 2.));
	}
}

float FRichCurve::Eval(float InTime, const float InDefaultValue) const
{
	if (Keys.Num() == 0)
	{
		// A DefaultValue equal to the largest float means that none was set, so the caller's
		// default applies.
		return DefaultValue == TNumericLimits<float>::Max() ? InDefaultValue : DefaultValue;
	}
	const FRichCurveKey& First = Keys[0];
	const FRichCurveKey& Last = Keys.Last();
	if (Keys.Num() == 1)
	{
		return First.Value;
	}

	float CycleValueOffset = 0.f;
	const bool bBefore = InTime < First.Time;
	const bool bAfter = InTime > Last.Time;
	if (bBefore || bAfter)
	{
		const ERichCurveExtrapolation Extrapolation = bBefore ? PreInfinityExtrap : PostInfinityExtrap;
		const FRichCurveKey& Edge = bBefore ? First : Last;
		// The neighbour of the edge key gives the slope for linear extrapolation.
		const FRichCurveKey& Inner = bBefore ? Keys[1] : Keys[Keys.Num() - 2];
		switch (Extrapolation)
		{
		case ERichCurveExtrapolation::RCCE_Linear:
		{
			const double DeltaTime = double(Inner.Time) - Edge.Time;
			if (FMath::Abs(DeltaTime) <= 1.e-8)
			{
				return Edge.Value;
			}
			return float(Edge.Value + (double(Inner.Value) - Edge.Value) / DeltaTime * (double(InTime) - Edge.Time));
		}
		case ERichCurveExtrapolation::RCCE_Cycle:
		case ERichCurveExtrapolation::RCCE_CycleWithOffset:
		case ERichCurveExtrapolation::RCCE_Oscillate:
		{
			const double Duration = double(Last.Time) - First.Time;
			if (Duration <= 0.)
			{
				return Edge.Value;
			}
			// With keys from 1 to 3, time 7.5 is in cycle 3 and folds to 1.5. Rounding down also
			// serves times before the first key: time 0 is in cycle -1 and folds to 2.
			const double Cycle = FMath::FloorToDouble((double(InTime) - First.Time) / Duration);
			double Local = double(InTime) - Cycle * Duration;
			if (Extrapolation == ERichCurveExtrapolation::RCCE_CycleWithOffset)
			{
				// Each whole cycle shifts the curve by its rise from first to last key, downwards
				// for negative cycles if the curve rises.
				CycleValueOffset = float(Cycle * (double(Last.Value) - First.Value));
			}
			else if (Extrapolation == ERichCurveExtrapolation::RCCE_Oscillate && FMath::Abs(std::fmod(Cycle, 2.)) == 1.)
			{
				// Odd cycles run backwards: in the example above, 1.5 becomes 1 + 3 - 1.5 = 2.5.
				// The absolute value in the test is needed because fmod gives -1 for negative odd
				// cycles.
				Local = double(First.Time) + Last.Time - Local;
			}
			// Rounding can leave the folded time slightly outside the keys.
			InTime = float(FMath::Clamp(Local, double(First.Time), double(Last.Time)));
			break;
		}
		default:
			return Edge.Value;
		}
	}

	// The last key whose time is at most InTime starts the segment.
	int32 Low = 0;
	int32 High = Keys.Num() - 1;
	while (High - Low > 1)
	{
		const int32 Middle = (Low + High) / 2;
		(Keys[Middle].Time <= InTime ? Low : High) = Middle;
	}
	if (InTime >= Last.Time)
	{
		return Last.Value + CycleValueOffset;
	}
	return EvalSegment(Keys[Low], Keys[Low + 1], InTime) + CycleValueOffset;
}
