#pragma once

// Single-precision trigonometry of one target, inline on whole steps, and the Euler-angle conversions
// built on it. Every target takes the same steps with the same constants; the fused targets evaluate
// each multiply-add step with one rounding, the others round every product and sum.
//
//     const FSinCos Half = SinCos(Angle * 0.5f);
//     const FFloatV Angle = Atan2(Y, X) * DegreesPerRadian;
//
// Accuracy: sine and cosine within about 2.2e-7 on [-pi, pi], 1.96e-7 with UnbiasedCosineBits (growing with
// |x| beyond, one reduction by a single-precision pi/2; a quadrant count outside int32 counts as 0); arc sine
// within 1.8e-7 and a quiet NaN (0x7FC00000) beyond +-1; arc tangent within 2.1e-7, 1.75e-7 with
// UnbiasedArcTangentBits; atan2 +pi for a zero y over a negative x, NaN for 0/0. NaN arguments give NaN
// everywhere. The fixed sets are the defaults; the refits are the compute nodes'.
//
// The logarithm, exponential and power take the same fixed steps on every target:
//
//     const FFloatV T = Pow(Min(Max(Alpha, Zero), One), Exponent); // exp(Exponent * ln c), c in [0, 1]
//
// Log is for c >= 0 (-inf at 0; ln 1 exactly 0; subnormals not renormalised; +inf and NaN read by their
// bits). Exp flushes results below 2^-126 to 0, gives +inf from a quotient count of 128, and 0 for every
// argument whose count does not fit an int32: -inf, but also +inf, NaN and anything beyond 2^31 / log2(e).
// OneMinusExp(z) is 1 - exp(z) in one rounding, -inf past the top and 1 below 2^-126 (so 1 for +-inf and NaN).
// PowAbs(b, e) is |b|^e for any b, its limits tested before the count is converted: +inf however far past
// the top, 0 below 2^-126 and for a NaN product. PowAbsEach, LogEach, ExpStepsEach and HornerEach take several
// independent vectors at once, interleaving their steps so that the chains overlap, with the same results.

#include "Kernels/VoxelKernelStreams.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace Trigonometry
{
	constexpr uint32 TwoOverPiBits = 0x3F22F983;
	constexpr uint32 HalfPiBits = 0x3FC90FDB;
	constexpr uint32 PiBits = 0x40490FDB;
	// 180 over the single-precision pi, one unit in the last place below the float nearest 180/pi.
	constexpr uint32 DegreesPerRadianBits = 0x42652EE0;
	constexpr uint32 RadiansPerDegreeBits = 0x3C8EFA35;
	constexpr uint32 QuietNaNBits = 0x7FC00000;
	constexpr uint32 SingularityBits = 0x3EFFFFEF;

	// Innermost coefficient first.
	constexpr uint32 SineBits[] = {0xB2D70013, 0x363938A8, 0xB9501096, 0x3C088898, 0xBE2AAAAB};
	constexpr uint32 CosineBits[] = {0xB48B634D, 0x37CFAB9C, 0xBAB60981, 0x3D2AAAA4, 0xBF000000};
	// The cosine form fitted to cos r + 2.8e-8 sin^2 r. The single-precision pi/2 is 4.4e-8 above pi/2, so each
	// quadrant count k leaves the reduced argument off by k times that; on [-pi, pi] the cosine form serves the
	// sine on [-pi/2, 0), which wants it 4.4e-8 higher near r = pi/2, the cosine on [-pi, -pi/2), 8.7e-8 higher,
	// the sine on [pi/2, pi), 4.4e-8 lower, and the cosine on [0, pi/2), unchanged. Raised half-way, every float of
	// [-pi, pi] stays within 1.96e-7 unfused (1.6e-7 fused), where the set above reaches 2.22e-7 (1.88e-7).
	constexpr uint32 UnbiasedCosineBits[] = {0xB4926EAB, 0x37D05393, 0xBAB60ED0, 0x3D2AAAC3, 0xBF000000};
	constexpr uint32 ArcSineBits[] = {0x3B1C9545, 0xBC534FB9, 0x3CF9E006, 0xBD2E1C9B, 0x3D29F48B, 0xBD12F96E, 0x3D18A7C6, 0xBD52C8B4, 0x3DB682DB, 0xBE5BC16B};
	// The same form fitted so that the arc sine itself has no bias: the set above approximates the ideal
	// polynomial, whose arc sines all sit near 4.4e-8 high (the single-precision pi/2 is that much above pi/2),
	// so rounding alone takes them past 2.3e-7 (and their arc cosines past 3.6e-7) where this one stays below
	// 1.9e-7 (3.5e-7). Its error grows towards +-1, where the result is pi/2 exactly, by construction.
	constexpr uint32 UnbiasedArcSineBits[] = {0x392826C8, 0xBAA4E5CE, 0x3B9169FA, 0xBC20E973, 0x3C85E7CD, 0xBCC1CF29, 0x3D09639D, 0xBD4FFBD7, 0x3DB65EB1, 0xBE5BC093};
	constexpr uint32 ArcTangentBits[] = {0xBB9918B7, 0x3CC6061B, 0xBD732A49, 0x3DCADB2A, 0xBE0F8549, 0x3E4C7B54, 0xBEAAA8CF, 0x3F7FFFFE};
	// A refit with the constant term 1, raised by 3.8e-8 t: arguments above 1 take pi/2 - r with a pi/2 that is
	// 4.4e-8 too large, and a raised r takes most of that back while arguments below 1 have room to spare (the set
	// above is itself up to 7.6e-8 off the arc tangent). Every float stays within 1.75e-7 (2.07e-7 with the set above).
	constexpr uint32 UnbiasedArcTangentBits[] = {0xBB8E0469, 0x3CBC1091, 0xBD6C1BC0, 0x3DC85F18, 0xBE0F12BB, 0x3E4C6840, 0xBEAAA853, 0x3F800000};
	// -ln(1 - y) / y on (0, 0.5], the last coefficient 1.
	constexpr uint32 LogarithmBits[] = {0x3FDFE28E, 0xC01F5AF7, 0x3FFE0193, 0xBF198181, 0x3EAF548D, 0x3E33A0AF, 0x3E80FB87, 0x3EAAA11C, 0x3F000010, 0x3F800000};
	// e^r on [0, ln 2), the last two coefficients 1.
	constexpr uint32 ExponentialBits[] = {0x39907835, 0x3AAAF7B5, 0x3C09475D, 0x3D2A9D49, 0x3E2AAB20, 0x3EFFFFFD, 0x3F800000, 0x3F800000};
	constexpr uint32 Ln2Bits = 0x3F317218;
	constexpr uint32 Log2EBits = 0x3FB8AA3B;
	constexpr uint32 MinusLn2HighBits = 0xBF317200;
	constexpr uint32 MinusLn2LowBits = 0xB5BFBE8E;
	constexpr uint32 InfinityBits = 0x7F800000;

	template <int32 NumCoefficients>
	VOXEL_LANE_INLINE FFloatV Horner(const FFloatV X, const uint32 (&Coefficients)[NumCoefficients])
	{
		FFloatV Result = MulAdd(X, FloatFromBits(Coefficients[0]), FloatFromBits(Coefficients[1]));
		for (int32 Index = 2; Index < NumCoefficients; Index++)
		{
			Result = MulAdd(Result, X, FloatFromBits(Coefficients[Index]));
		}
		return Result;
	}

	// Horner's rule on Num independent arguments, each step for all of them before the next, so that their
	// chains of multiply-adds overlap instead of queueing one behind the other. The same steps as Horner.
	template <int32 Num, int32 NumCoefficients>
	VOXEL_LANE_INLINE void HornerEach(const FFloatV (&X)[Num], const uint32 (&Coefficients)[NumCoefficients], FFloatV (&Result)[Num])
	{
#pragma GCC unroll 4
		for (int32 Lane = 0; Lane < Num; Lane++)
		{
			Result[Lane] = MulAdd(X[Lane], FloatFromBits(Coefficients[0]), FloatFromBits(Coefficients[1]));
		}
		for (int32 Index = 2; Index < NumCoefficients; Index++)
		{
#pragma GCC unroll 4
			for (int32 Lane = 0; Lane < Num; Lane++)
			{
				Result[Lane] = MulAdd(Result[Lane], X[Lane], FloatFromBits(Coefficients[Index]));
			}
		}
	}
}

	// Log of Num independent vectors, step by step (see HornerEach).
	template <int32 Num>
	VOXEL_LANE_INLINE void LogEach(const FFloatV (&C)[Num], FFloatV (&Result)[Num])
	{
		using namespace Trigonometry;
		FFloatV Exponent[Num];
		FFloatV Y[Num];
#pragma GCC unroll 4
		for (int32 Lane = 0; Lane < Num; Lane++)
		{
			const FIntV Bits = (FIntV)C[Lane];
			Exponent[Lane] = __builtin_convertvector((Bits >> 23) - 126, FFloatV);
			const FFloatV Mantissa = (FFloatV)((Bits & int32(0x807FFFFF)) | 0x3F000000);
			Y[Lane] = Splat(1.0f) - Mantissa;
		}
		FFloatV P[Num];
		HornerEach(Y, LogarithmBits, P);
#pragma GCC unroll 4
		for (int32 Lane = 0; Lane < Num; Lane++)
		{
			const FFloatV Value = MulAdd(Exponent[Lane], FloatFromBits(Ln2Bits), -(Y[Lane] * P[Lane]));
			Result[Lane] = Select(C[Lane] <= 0.0f, -FloatFromBits(InfinityBits), Value);
		}
	}

	// For C in [0, 1]: -inf for C <= 0.
	VOXEL_LANE_INLINE FFloatV Log(const FFloatV C)
	{
		FFloatV Result[1];
		LogEach<1>({C}, Result);
		return Result[0];
	}

	struct FExpSteps
	{
		FFloatV Q;
		FFloatV Scale;
		// The count before its conversion: NaN or infinite where Z is, and of any size.
		FFloatV N;
		FIntV K;
	};

	// ExpSteps of Num independent vectors, step by step (see HornerEach).
	template <int32 Num>
	VOXEL_LANE_INLINE void ExpStepsEach(const FFloatV (&Z)[Num], FExpSteps (&Steps)[Num])
	{
		using namespace Trigonometry;
		FFloatV R[Num];
#pragma GCC unroll 4
		for (int32 Lane = 0; Lane < Num; Lane++)
		{
			Steps[Lane].N = Floor(Z[Lane] * FloatFromBits(Log2EBits));
			R[Lane] = MulAdd(Steps[Lane].N, FloatFromBits(MinusLn2HighBits), Z[Lane]);
			R[Lane] = MulAdd(Steps[Lane].N, FloatFromBits(MinusLn2LowBits), R[Lane]);
		}
		FFloatV Q[Num];
		HornerEach(R, ExponentialBits, Q);
#pragma GCC unroll 4
		for (int32 Lane = 0; Lane < Num; Lane++)
		{
			Steps[Lane].Q = Q[Lane];
			Steps[Lane].K = TruncToInt(Steps[Lane].N);
			Steps[Lane].Scale = (FFloatV)(((FUIntV)Steps[Lane].K << 23) + 0x3F800000u);
		}
	}

	// e^z = Q * 2^K, with the scale 2^K formed on the bits, wrapping outside [-126, 127].
	VOXEL_LANE_INLINE FExpSteps ExpSteps(const FFloatV Z)
	{
		FExpSteps Steps[1];
		ExpStepsEach<1>({Z}, Steps);
		return Steps[0];
	}

	VOXEL_LANE_INLINE FFloatV Exp(const FFloatV Z)
	{
		const FExpSteps Steps = ExpSteps(Z);
		FFloatV Result = Steps.Q * Steps.Scale;
		Result = Select(CompareGreater(Steps.K, 127), FloatFromBits(Trigonometry::InfinityBits), Result);
		return Select(CompareLess(Steps.K, -126), FFloatV{}, Result);
	}

	VOXEL_LANE_INLINE FFloatV OneMinusExp(const FFloatV Z)
	{
		const FExpSteps Steps = ExpSteps(Z);
		FFloatV Result = MulAdd(-Steps.Q, Steps.Scale, Splat(1.0f));
		Result = Select(CompareGreater(Steps.K, 127), -FloatFromBits(Trigonometry::InfinityBits), Result);
		return Select(CompareLess(Steps.K, -126), Splat(1.0f), Result);
	}

	// C in [0, 1]: 0 to any power is 0, 1 to a finite power exactly 1, anything to a NaN power 0.
	VOXEL_LANE_INLINE FFloatV Pow(const FFloatV C, const FFloatV Exponent)
	{
		return Exp(Exponent * Log(C));
	}

	// |Base| to the power Exponent, for any Base: never NaN or negative. The limits test the count before it
	// is converted, so a power beyond the range is +inf however far beyond (an infinite product included),
	// while a NaN product (0^0, 1^inf, a NaN exponent) and everything below 2^-126 give +0. PowAbsEach takes
	// Num independent vectors step by step (see HornerEach), with the same results.
	template <int32 Num>
	VOXEL_LANE_INLINE void PowAbsEach(const FFloatV (&Base)[Num], const FFloatV (&Exponent)[Num], FFloatV (&Result)[Num])
	{
		FFloatV Magnitude[Num];
#pragma GCC unroll 4
		for (int32 Lane = 0; Lane < Num; Lane++)
		{
			Magnitude[Lane] = Abs(Base[Lane]);
		}
		FFloatV Logarithm[Num];
		LogEach(Magnitude, Logarithm);
		FFloatV Z[Num];
#pragma GCC unroll 4
		for (int32 Lane = 0; Lane < Num; Lane++)
		{
			Z[Lane] = Exponent[Lane] * Logarithm[Lane];
		}
		FExpSteps Steps[Num];
		ExpStepsEach(Z, Steps);
#pragma GCC unroll 4
		for (int32 Lane = 0; Lane < Num; Lane++)
		{
			const FFloatV Value = Select(Steps[Lane].N > -127.0f, Steps[Lane].Q * Steps[Lane].Scale, FFloatV{});
			Result[Lane] = Select(Steps[Lane].N > 127.0f, FloatFromBits(Trigonometry::InfinityBits), Value);
		}
	}

	VOXEL_LANE_INLINE FFloatV PowAbs(const FFloatV Base, const FFloatV Exponent)
	{
		FFloatV Result[1];
		PowAbsEach<1>({Base}, {Exponent}, Result);
		return Result[0];
	}

	VOXEL_LANE_INLINE FFloatV DegreesPerRadian()
	{
		return FloatFromBits(Trigonometry::DegreesPerRadianBits);
	}

	struct FSinCos
	{
		FFloatV Sin;
		FFloatV Cos;
	};

	// Cosine coefficients: CosineBits or UnbiasedCosineBits.
	template <const auto& CosineCoefficients = Trigonometry::CosineBits>
	VOXEL_LANE_INLINE FSinCos SinCos(const FFloatV X)
	{
		using namespace Trigonometry;
		const FFloatV One = Splat(1.0f);
		const FFloatV Quadrants = Floor(X * FloatFromBits(TwoOverPiBits));
		const FFloatV R = MulAdd(Quadrants, -FloatFromBits(HalfPiBits), X);
		const FFloatV Z = R * R;
		const FFloatV S = MulAdd(Horner(Z, SineBits), Z, One) * R;
		const FFloatV C = MulAdd(Horner(Z, CosineCoefficients), Z, One);

		// Out-of-range and NaN counts convert to -2^31, quadrant 0.
		const FIntV N = TruncToInt(Quadrants);
		const FIntV Odd = N << 31;
		FSinCos Result;
		Result.Sin = FlipSign(Select(Odd, C, S), (N & 2) << 30);
		Result.Cos = FlipSign(Select(Odd, S, C), ((N + 1) & 2) << 30);
		return Result;
	}

	// For |S| <= 1; beyond, the quiet NaN 0x7FC00000. Coefficients: ArcSineBits or UnbiasedArcSineBits.
	template <const auto& Coefficients = Trigonometry::ArcSineBits>
	VOXEL_LANE_INLINE FFloatV Asin(const FFloatV S)
	{
		using namespace Trigonometry;
		const FFloatV Zero = {};
		const FFloatV HalfPi = FloatFromBits(HalfPiBits);
		const FFloatV A = Abs(S);
		const FFloatV P = MulAdd(Horner(A, Coefficients), A, HalfPi);
		FFloatV V = MulAdd(-Sqrt(Splat(1.0f) - A), P, HalfPi);
		V = ClearWhere(V < Zero, V);
		V = Select(S < Zero, -V, V);
		return Select(A > 1.0f, FloatFromBits(QuietNaNBits), V);
	}

	// For C in [0, 1].
	VOXEL_LANE_INLINE FFloatV Acos(const FFloatV C)
	{
		return FloatFromBits(Trigonometry::HalfPiBits) - Asin(C);
	}

	// The arc tangent: odd, +-pi/2 for +-inf, NaN for NaN; -0 stays -0. Coefficients: ArcTangentBits or
	// UnbiasedArcTangentBits.
	template <const auto& Coefficients = Trigonometry::ArcTangentBits>
	VOXEL_LANE_INLINE FFloatV Atan(const FFloatV Q)
	{
		using namespace Trigonometry;
		const FFloatV G = Max(-Q, Q);
		const FIntV Inverted = G > 1.0f;
		FFloatV U = G;
		if (AnyBits(Inverted))
		{
			U = Select(Inverted, Splat(1.0f) / G, G);
		}
		FFloatV R = U * Horner(U * U, Coefficients);
		R = Select(Inverted, FloatFromBits(HalfPiBits) - R, R);
		return Select(Q < FFloatV{}, -R, R);
	}

	template <const auto& Coefficients = Trigonometry::ArcTangentBits>
	VOXEL_LANE_INLINE FFloatV Atan2(const FFloatV Y, const FFloatV X)
	{
		using namespace Trigonometry;
		const FFloatV Zero = {};
		const FFloatV R = Atan<Coefficients>(Y / X);
		const FFloatV Pi = FloatFromBits(PiBits);
		const FFloatV Offset = Select(X < Zero, Select(Y < Zero, -Pi, Pi), Zero);
		return Offset + R;
	}

	// Angles in degrees, in (-360, 360), by whole turns of the same sign.
	VOXEL_LANE_INLINE FFloatV WrapOneTurn(const FFloatV Angle)
	{
		return MulAdd(Trunc(Angle / 360.0f), Splat(-360.0f), Angle);
	}

	// Angles in degrees, into (-180, 180].
	VOXEL_LANE_INLINE FFloatV WrapHalfTurn(const FFloatV Angle)
	{
		FFloatV Result = WrapOneTurn(Angle);
		Result = Select(Result < 0.0f, Result + 360.0f, Result);
		return Select(Result > 180.0f, Result - 360.0f, Result);
	}

	struct FQuaternionLanes
	{
		FFloatV X;
		FFloatV Y;
		FFloatV Z;
		FFloatV W;
	};

	struct FEulerLanes
	{
		FFloatV Pitch;
		FFloatV Yaw;
		FFloatV Roll;
	};

	// Pitch, yaw and roll in degrees; not normalized, unit length up to rounding. A non-finite angle gives NaN.
	VOXEL_LANE_INLINE FQuaternionLanes MakeQuaternionFromEuler(const FFloatV Pitch, const FFloatV Yaw, const FFloatV Roll)
	{
		const auto HalfAngle = [](const FFloatV Angle) VOXEL_LANE_LAMBDA
		{
			return SinCos((WrapOneTurn(Angle) * FloatFromBits(Trigonometry::PiBits)) / 360.0f);
		};
		const FSinCos P = HalfAngle(Pitch);
		const FSinCos Y = HalfAngle(Yaw);
		const FSinCos R = HalfAngle(Roll);

		const FFloatV A = R.Cos * P.Sin;
		const FFloatV B = R.Sin * P.Cos;
		const FFloatV E = R.Cos * P.Cos;
		const FFloatV F = R.Sin * P.Sin;

		FQuaternionLanes Result;
		Result.X = MulAdd(Y.Sin, A, -(Y.Cos * B));
		Result.Y = MulAdd(-Y.Cos, A, -(Y.Sin * B));
		Result.Z = MulAdd(Y.Sin, E, -(Y.Cos * F));
		Result.W = MulAdd(Y.Sin, F, Y.Cos * E);
		return Result;
	}

	// The arc tangent of the Euler extraction: a (0, 0) argument, where the angle it stands for is free,
	// gives 0 rather than NaN, so that a valid quaternion never gets NaN angles.
	VOXEL_LANE_INLINE FFloatV EulerAtan2(const FFloatV Y, const FFloatV X)
	{
		const FFloatV Zero = {};
		return ClearWhere((Y == Zero) & (X == Zero), Atan2(Y, X));
	}

	// Pitch exactly +-90 past the singularity threshold; each case runs only for steps that have a lane in it.
	VOXEL_LANE_INLINE FEulerLanes MakeEulerFromQuaternion(const FFloatV X, const FFloatV Y, const FFloatV Z, const FFloatV W)
	{
		const FFloatV One = Splat(1.0f);
		const FFloatV D = DegreesPerRadian();
		const FFloatV Threshold = FloatFromBits(Trigonometry::SingularityBits);

		const FFloatV T = MulAdd(X, Z, -(W * Y));
		const FFloatV YawY = MulAdd(X, Y, W * Z);
		const FFloatV YawX = MulAdd(Z, Z, Y * Y);

		FEulerLanes Result;
		Result.Yaw = EulerAtan2(YawY + YawY, One - (YawX + YawX)) * D;

		const FIntV Lower = T < -Threshold;
		const FIntV Upper = T > Threshold;
		const FIntV Regular = ~(Lower | Upper);

		Result.Pitch = FFloatV{};
		Result.Roll = FFloatV{};
		if (AnyBits(Regular))
		{
			const FFloatV RollY = MulAdd(Y, Z, W * X) * -2.0f;
			const FFloatV RollX = MulAdd(X, X, Y * Y);
			Result.Pitch = Asin(T + T) * D;
			Result.Roll = EulerAtan2(RollY, One - (RollX + RollX)) * D;
		}
		if (AnyBits(Lower | Upper))
		{
			const FFloatV G = EulerAtan2(X, W);
			const FFloatV TwiceG = -(G + G);
			const FFloatV LowerRoll = WrapHalfTurn(MulAdd(TwiceG, D, -Result.Yaw));
			const FFloatV UpperRoll = WrapHalfTurn(MulAdd(TwiceG, D, Result.Yaw));
			Result.Pitch = Select(Lower, Splat(-90.0f), Select(Upper, Splat(90.0f), Result.Pitch));
			Result.Roll = Select(Lower, LowerRoll, Select(Upper, UpperRoll, Result.Roll));
		}
		return Result;
	}
}
