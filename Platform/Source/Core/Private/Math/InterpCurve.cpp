#include "Math/InterpCurve.h"

namespace InterpCurveMath
{
	double ClampedTangent(const double PrevValue, const float PrevTime, const double CurValue, const float CurTime, const double NextValue, const float NextTime)
	{
		const double PrevToNextTime = FMath::Max(double(UE_KINDA_SMALL_NUMBER), double(NextTime) - double(PrevTime));
		const double PrevToCurTime = FMath::Max(double(UE_KINDA_SMALL_NUMBER), double(CurTime) - double(PrevTime));
		const double CurToNextTime = FMath::Max(double(UE_KINDA_SMALL_NUMBER), double(NextTime) - double(CurTime));

		const double PrevToNextHeight = NextValue - PrevValue;
		const double PrevToCurHeight = CurValue - PrevValue;
		const double CurToNextHeight = NextValue - CurValue;

		// A crest or a trough (or a flat side): the curve stays level there.
		if ((PrevToCurHeight >= 0.0 && CurToNextHeight <= 0.0) || (PrevToCurHeight <= 0.0 && CurToNextHeight >= 0.0))
		{
			return 0.0;
		}

		// Within a third of the height range of a neighbour the central slope would overshoot that
		// neighbour: blend towards the one-sided slope on that side, fully at the neighbour itself.
		constexpr double Threshold = 0.333;
		const double CentralSlope = PrevToNextHeight / PrevToNextTime;
		const double PrevSlope = PrevToCurHeight / PrevToCurTime;
		const double NextSlope = CurToNextHeight / CurToNextTime;
		const double HeightAlpha = PrevToCurHeight / PrevToNextHeight;

		double Tangent = CentralSlope;
		const bool bRising = PrevToNextHeight > 0.0;
		const auto Limit = [&](const double Clamp)
		{
			Tangent = bRising ? FMath::Min(Tangent, Clamp) : FMath::Max(Tangent, Clamp);
		};
		if (HeightAlpha < Threshold)
		{
			Limit(FMath::Lerp(CentralSlope, PrevSlope, 1.0 - HeightAlpha / Threshold));
		}
		if (HeightAlpha > 1.0 - Threshold)
		{
			Limit(FMath::Lerp(CentralSlope, NextSlope, (HeightAlpha - (1.0 - Threshold)) / Threshold));
		}
		return Tangent;
	}

	namespace
	{
		FQuat QuatLog(const FQuat& Q)
		{
			if (FMath::Abs(Q.W) < 1.0)
			{
				const double Angle = FMath::Acos(Q.W);
				const double SinAngle = FMath::Sin(Angle);
				if (FMath::Abs(SinAngle) >= UE_SMALL_NUMBER)
				{
					const double Scale = Angle / SinAngle;
					return FQuat(Q.X * Scale, Q.Y * Scale, Q.Z * Scale, 0);
				}
			}
			return FQuat(Q.X, Q.Y, Q.Z, 0);
		}

		FQuat QuatExp(const FQuat& Q)
		{
			const double Angle = FMath::Sqrt(Q.X * Q.X + Q.Y * Q.Y + Q.Z * Q.Z);
			const double SinAngle = FMath::Sin(Angle);
			const double Scale = FMath::Abs(SinAngle) >= UE_SMALL_NUMBER ? SinAngle / Angle : 1.0;
			return FQuat(Q.X * Scale, Q.Y * Scale, Q.Z * Scale, FMath::Cos(Angle));
		}

		// Spherical interpolation along the arc from A to B as given, not the shorter one.
		FQuat SlerpFullPath(const FQuat& A, const FQuat& B, const float Alpha)
		{
			const double CosAngle = FMath::Clamp(A | B, -1.0, 1.0);
			const double Angle = FMath::Acos(CosAngle);
			if (FMath::Abs(Angle) < UE_KINDA_SMALL_NUMBER)
			{
				return A;
			}
			const double SinAngle = FMath::Sin(Angle);
			const double InvSin = 1.0 / SinAngle;
			return A * (FMath::Sin((1.0 - Alpha) * Angle) * InvSin) + B * (FMath::Sin(Alpha * Angle) * InvSin);
		}
	}

	FQuat SquadTangent(const FQuat& Prev, const FQuat& Cur, const FQuat& Next)
	{
		const FQuat InvCur = Cur.Inverse();
		const FQuat Sum = QuatLog(InvCur * Prev) + QuatLog(InvCur * Next);
		return Cur * QuatExp(Sum * -0.25);
	}

	FQuat Squad(const FQuat& P0, const FQuat& T0, const FQuat& P1, const FQuat& T1, const float Alpha)
	{
		const FQuat Q1 = FQuat::Slerp_NotNormalized(P0, P1, Alpha);
		const FQuat Q2 = SlerpFullPath(T0, T1, Alpha);
		return SlerpFullPath(Q1, Q2, 2.f * Alpha * (1.f - Alpha)).GetNormalized();
	}
}

namespace
{
	// Extends Min/Max with the value of the Hermite piece at its inner extremes (roots of its
	// derivative in (0, 1)). Tangents are already scaled by the piece's key length.
	void ExtendWithExtremes(const double P0, const double T0, const double P1, const double T1, double& Min, double& Max)
	{
		// Derivative of the Hermite piece: A t^2 + B t + C.
		const double A = 6.0 * P0 + 3.0 * T0 + 3.0 * T1 - 6.0 * P1;
		const double B = -6.0 * P0 - 4.0 * T0 - 2.0 * T1 + 6.0 * P1;
		const double C = T0;
		double Roots[2];
		int32 NumRoots = 0;
		if (FMath::IsNearlyZero(A))
		{
			// A parabola-like piece: its derivative is linear, with at most one root.
			if (!FMath::IsNearlyZero(B))
			{
				Roots[NumRoots++] = -C / B;
			}
		}
		else
		{
			const double Discriminant = B * B - 4.0 * A * C;
			if (Discriminant > 0.0)
			{
				const double Root = FMath::Sqrt(Discriminant);
				Roots[NumRoots++] = (-B + Root) / (2.0 * A);
				Roots[NumRoots++] = (-B - Root) / (2.0 * A);
			}
		}
		for (int32 Index = 0; Index < NumRoots; ++Index)
		{
			const double T = Roots[Index];
			if (T > 0.0 && T < 1.0)
			{
				const double Value = InterpCurveMath::Hermite(P0, T0, P1, T1, float(T));
				Min = FMath::Min(Min, Value);
				Max = FMath::Max(Max, Value);
			}
		}
	}

	float PieceLength(const float StartKey, const float EndKey)
	{
		const float Diff = EndKey - StartKey;
		return Diff > 0.f ? Diff : 1.f;
	}

	void FindIntervalBounds(const double Start, const double StartLeave, const double End, const double EndArrive, const float Diff, const bool bCurve, double& CurrentMin, double& CurrentMax)
	{
		double Min = FMath::Min(Start, End);
		double Max = FMath::Max(Start, End);
		if (bCurve)
		{
			ExtendWithExtremes(Start, StartLeave * Diff, End, EndArrive * Diff, Min, Max);
		}
		CurrentMin = FMath::Min(CurrentMin, Min);
		CurrentMax = FMath::Max(CurrentMax, Max);
	}
}

void CurveVectorFindIntervalBounds(const FInterpCurvePointVector& Start, const FInterpCurvePointVector& End, FVector& CurrentMin, FVector& CurrentMax)
{
	const float Diff = PieceLength(Start.InVal, End.InVal);
	const bool bCurve = Start.IsCurveKey();
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		FindIntervalBounds(Start.OutVal[Axis], Start.LeaveTangent[Axis], End.OutVal[Axis], End.ArriveTangent[Axis], Diff, bCurve, CurrentMin[Axis], CurrentMax[Axis]);
	}
}
