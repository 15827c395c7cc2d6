#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Math/InterpCurvePoint.h"
#include "Math/UnrealMathUtility.h"

// A piecewise curve over ascending input keys: each piece is a line, a step or a cubic Hermite
// curve by the mode of its first point. A looped curve has one more piece, from the last point
// back to the first, LoopKeyOffset long.
//
//     FInterpCurveVector Curve;
//     Curve.Points.Emplace(0.f, FVector(0, 0, 0), FVector::ZeroVector, FVector::ZeroVector, CIM_CurveAuto);
//     Curve.Points.Emplace(1.f, FVector(100, 0, 0), FVector::ZeroVector, FVector::ZeroVector, CIM_CurveAuto);
//     Curve.AutoSetTangents(0.f, false);
//     const FVector Position = Curve.Eval(0.5f);
//
// Keys before the first point give the first value, keys after the last the last value (the
// first one past the loop piece of a looped curve); an empty curve gives the default. Plain
// data, no locking; evaluating never allocates.

namespace InterpCurveMath
{
	// The tangent of an automatic clamped point in one dimension: flat at a local extreme, the
	// central slope otherwise, pulled towards the one-sided slope as the point nears the height
	// of a neighbour so that the curve does not overshoot it.
	CORE_API double ClampedTangent(double PrevValue, float PrevTime, double CurValue, float CurTime, double NextValue, float NextTime);

	// The intermediate quaternion of spherical-quadrangle interpolation at Cur.
	CORE_API FQuat SquadTangent(const FQuat& Prev, const FQuat& Cur, const FQuat& Next);
	// Spherical-quadrangle interpolation from P0 to P1 with the intermediate quaternions T0, T1.
	CORE_API FQuat Squad(const FQuat& P0, const FQuat& T0, const FQuat& P1, const FQuat& T1, float Alpha);

	template <typename T>
	[[nodiscard]] T Hermite(const T& P0, const T& T0, const T& P1, const T& T1, const float A)
	{
		const float A2 = A * A;
		const float A3 = A2 * A;
		return P0 * (2.f * A3 - 3.f * A2 + 1.f) + T0 * (A3 - 2.f * A2 + A) + P1 * (-2.f * A3 + 3.f * A2) + T1 * (A3 - A2);
	}
	template <typename T>
	[[nodiscard]] T HermiteDerivative(const T& P0, const T& T0, const T& P1, const T& T1, const float A)
	{
		const float A2 = A * A;
		return P0 * (6.f * A2 - 6.f * A) + T0 * (3.f * A2 - 4.f * A + 1.f) + P1 * (-6.f * A2 + 6.f * A) + T1 * (3.f * A2 - 2.f * A);
	}

	[[nodiscard]] inline float Linear(const float A, const float B, const float Alpha) { return A + (B - A) * Alpha; }
	[[nodiscard]] inline FVector Linear(const FVector& A, const FVector& B, const float Alpha) { return A + (B - A) * Alpha; }
	[[nodiscard]] inline FQuat Linear(const FQuat& A, const FQuat& B, const float Alpha) { return FQuat::Slerp(A, B, Alpha); }

	// Tangents are scaled by the piece's key length, as Hermite pieces of unit parameter need.
	[[nodiscard]] inline float Cubic(const float P0, const float T0, const float P1, const float T1, const float Diff, const float A) { return Hermite(P0, T0 * Diff, P1, T1 * Diff, A); }
	[[nodiscard]] inline FVector Cubic(const FVector& P0, const FVector& T0, const FVector& P1, const FVector& T1, const float Diff, const float A) { return Hermite(P0, T0 * Diff, P1, T1 * Diff, A); }
	// Quaternion tangents are intermediate rotations, not rates: they are not scaled.
	[[nodiscard]] inline FQuat Cubic(const FQuat& P0, const FQuat& T0, const FQuat& P1, const FQuat& T1, float, const float A) { return Squad(P0, T0, P1, T1, A); }

	// The automatic tangent at Cur from its neighbours: the central difference over the key span,
	// scaled by 1 - Tension, or the clamped form per component.
	[[nodiscard]] inline double AutoTangentScalar(const float PrevTime, const double Prev, const float CurTime, const double Cur, const float NextTime, const double Next, const float Tension, const bool bClamped)
	{
		if (bClamped)
		{
			return ClampedTangent(Prev, PrevTime, Cur, CurTime, Next, NextTime);
		}
		return (1.0 - Tension) * (Next - Prev) / FMath::Max(double(UE_KINDA_SMALL_NUMBER), double(NextTime) - double(PrevTime));
	}
	[[nodiscard]] inline float AutoTangent(const float PrevTime, const float Prev, const float CurTime, const float Cur, const float NextTime, const float Next, const float Tension, const bool bClamped)
	{
		return float(AutoTangentScalar(PrevTime, Prev, CurTime, Cur, NextTime, Next, Tension, bClamped));
	}
	[[nodiscard]] inline FVector AutoTangent(const float PrevTime, const FVector& Prev, const float CurTime, const FVector& Cur, const float NextTime, const FVector& Next, const float Tension, const bool bClamped)
	{
		return FVector(
			AutoTangentScalar(PrevTime, Prev.X, CurTime, Cur.X, NextTime, Next.X, Tension, bClamped),
			AutoTangentScalar(PrevTime, Prev.Y, CurTime, Cur.Y, NextTime, Next.Y, Tension, bClamped),
			AutoTangentScalar(PrevTime, Prev.Z, CurTime, Cur.Z, NextTime, Next.Z, Tension, bClamped));
	}
	[[nodiscard]] inline FQuat AutoTangent(float, const FQuat& Prev, float, const FQuat& Cur, float, const FQuat& Next, float, bool)
	{
		return SquadTangent(Prev, Cur, Next);
	}
}

template <typename T>
class FInterpCurve
{
public:
	using FPoint = FInterpCurvePoint<T>;

	TArray<FPoint> Points;
	bool bIsLooped = false;
	float LoopKeyOffset = 0.f;

	void Reset()
	{
		Points.Reset();
		bIsLooped = false;
		LoopKeyOffset = 0.f;
	}

	// Loops the curve with the closing piece ending at LoopKey; a key not past the last point's
	// (or no points) leaves it open.
	void SetLoopKey(const float LoopKey)
	{
		if (Points.Num() > 0 && LoopKey > Points.Last().InVal)
		{
			bIsLooped = true;
			LoopKeyOffset = LoopKey - Points.Last().InVal;
		}
		else
		{
			ClearLoopKey();
		}
	}
	void ClearLoopKey()
	{
		bIsLooped = false;
		LoopKeyOffset = 0.f;
	}

	// The last point whose key is at most InVal; -1 before the first point or without points.
	[[nodiscard]] int32 GetPointIndexForInputValue(const float InVal) const
	{
		if (Points.Num() == 0 || InVal < Points[0].InVal)
		{
			return -1;
		}
		int32 Low = 0;
		int32 High = Points.Num() - 1;
		while (Low < High)
		{
			const int32 Middle = (Low + High + 1) / 2;
			if (Points[Middle].InVal <= InVal)
			{
				Low = Middle;
			}
			else
			{
				High = Middle - 1;
			}
		}
		return Low;
	}

	[[nodiscard]] T Eval(const float InVal, const T& Default = T()) const
	{
		if (Points.Num() == 0)
		{
			return Default;
		}
		const FLocation Location = Locate(InVal);
		switch (Location.Where)
		{
		case EWhere::BeforeFirst: return Points[0].OutVal;
		case EWhere::AfterLast: return Points.Last().OutVal;
		case EWhere::PastLoop: return Points[0].OutVal;
		default: break;
		}
		const FPoint& Prev = *Location.Prev;
		const FPoint& Next = *Location.Next;
		if (Location.Diff > 0.f && Prev.InterpMode != CIM_Constant)
		{
			const float Alpha = (InVal - Prev.InVal) / Location.Diff;
			if (Prev.InterpMode == CIM_Linear)
			{
				return InterpCurveMath::Linear(Prev.OutVal, Next.OutVal, Alpha);
			}
			return InterpCurveMath::Cubic(Prev.OutVal, Prev.LeaveTangent, Next.OutVal, Next.ArriveTangent, Location.Diff, Alpha);
		}
		return Prev.OutVal;
	}

	// The rate of change per input key; float and vector curves only. Before the first point the
	// first leave tangent, after the last the last arrive tangent (the first point's past a loop).
	[[nodiscard]] T EvalDerivative(const float InVal, const T& Default = T()) const
	{
		if (Points.Num() == 0)
		{
			return Default;
		}
		if (Points.Num() < 2)
		{
			return T();
		}
		const FLocation Location = Locate(InVal);
		switch (Location.Where)
		{
		case EWhere::BeforeFirst: return Points[0].LeaveTangent;
		case EWhere::AfterLast: return Points.Last().ArriveTangent;
		case EWhere::PastLoop: return Points[0].ArriveTangent;
		default: break;
		}
		const FPoint& Prev = *Location.Prev;
		const FPoint& Next = *Location.Next;
		if (Location.Diff > 0.f && Prev.InterpMode != CIM_Constant)
		{
			if (Prev.InterpMode == CIM_Linear)
			{
				return (Next.OutVal - Prev.OutVal) / Location.Diff;
			}
			const float Alpha = (InVal - Prev.InVal) / Location.Diff;
			return InterpCurveMath::HermiteDerivative(Prev.OutVal, Prev.LeaveTangent * Location.Diff, Next.OutVal, Next.ArriveTangent * Location.Diff, Alpha) / Location.Diff;
		}
		return T();
	}

	// Sets the tangents of automatic, clamped-automatic, linear and constant points; user and
	// break tangents stay. An automatic point after a line or step copies that point's tangents
	// so the curve has no kink there. With bStationaryEndpoints the ends of an open curve get zero
	// tangents (a looped curve has no ends); otherwise an open end stands in for its missing neighbour.
	void AutoSetTangents(const float Tension = 0.f, const bool bStationaryEndpoints = true)
	{
		const int32 NumPoints = Points.Num();
		const int32 LastPoint = NumPoints - 1;
		for (int32 Index = 0; Index < NumPoints; ++Index)
		{
			const int32 PrevIndex = Index == 0 ? (bIsLooped ? LastPoint : 0) : Index - 1;
			const int32 NextIndex = Index == LastPoint ? (bIsLooped ? 0 : LastPoint) : Index + 1;
			FPoint& Point = Points[Index];
			const FPoint& Prev = Points[PrevIndex];
			const FPoint& Next = Points[NextIndex];

			if (Point.InterpMode == CIM_CurveAuto || Point.InterpMode == CIM_CurveAutoClamped)
			{
				if (bStationaryEndpoints && !bIsLooped && (Index == 0 || Index == LastPoint))
				{
					Point.ArriveTangent = T();
					Point.LeaveTangent = T();
				}
				else if (Prev.IsCurveKey())
				{
					const float PrevTime = bIsLooped && Index == 0 ? Point.InVal - LoopKeyOffset : Prev.InVal;
					const float NextTime = bIsLooped && Index == LastPoint ? Point.InVal + LoopKeyOffset : Next.InVal;
					const T Tangent = InterpCurveMath::AutoTangent(PrevTime, Prev.OutVal, Point.InVal, Point.OutVal, NextTime, Next.OutVal, Tension, Point.InterpMode == CIM_CurveAutoClamped);
					Point.ArriveTangent = Tangent;
					Point.LeaveTangent = Tangent;
				}
				else
				{
					Point.ArriveTangent = Prev.ArriveTangent;
					Point.LeaveTangent = Prev.LeaveTangent;
				}
			}
			else if (Point.InterpMode == CIM_Linear)
			{
				const T Tangent = Next.OutVal - Point.OutVal;
				Point.ArriveTangent = Tangent;
				Point.LeaveTangent = Tangent;
			}
			else if (Point.InterpMode == CIM_Constant)
			{
				Point.ArriveTangent = T();
				Point.LeaveTangent = T();
			}
		}
	}

private:
	enum class EWhere
	{
		BeforeFirst,
		Inside,
		// Past the last point of an open curve.
		AfterLast,
		// Past the closing piece of a looped curve.
		PastLoop,
	};
	struct FLocation
	{
		EWhere Where = EWhere::Inside;
		const FPoint* Prev = nullptr;
		const FPoint* Next = nullptr;
		// The key length of the piece from Prev to Next.
		float Diff = 0.f;
	};

	// Where InVal lies; the curve has points.
	[[nodiscard]] FLocation Locate(const float InVal) const
	{
		const int32 Index = GetPointIndexForInputValue(InVal);
		if (Index == -1)
		{
			return {EWhere::BeforeFirst};
		}
		const int32 LastPoint = Points.Num() - 1;
		if (Index == LastPoint)
		{
			if (!bIsLooped)
			{
				return {EWhere::AfterLast};
			}
			if (InVal >= Points[LastPoint].InVal + LoopKeyOffset)
			{
				return {EWhere::PastLoop};
			}
			return {EWhere::Inside, &Points[LastPoint], &Points[0], LoopKeyOffset};
		}
		return {EWhere::Inside, &Points[Index], &Points[Index + 1], Points[Index + 1].InVal - Points[Index].InVal};
	}
};

using FInterpCurveFloat = FInterpCurve<float>;
using FInterpCurveVector = FInterpCurve<FVector>;
using FInterpCurveQuat = FInterpCurve<FQuat>;

// Widens CurrentMin/CurrentMax to the piece from Start to End: both ends, plus the curve's
// extremes inside the piece when Start is a curve key. A piece whose end key is not after its
// start (the closing piece of a loop, which ends at key 0) is taken as one key long, the length
// a looped spline gives it.
CORE_API void CurveVectorFindIntervalBounds(const FInterpCurvePointVector& Start, const FInterpCurvePointVector& End, FVector& CurrentMin, FVector& CurrentMax);
