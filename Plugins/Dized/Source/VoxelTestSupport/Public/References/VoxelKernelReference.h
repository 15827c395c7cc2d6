#pragma once

#include "CoreTypes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Scalar references of the graph kernels, one element at a time, written from the definitions and not from
// the kernels' code. bFused says whether the multiply-adds the definitions name are single roundings.
namespace VoxelKernelReference
{
	inline float Fma(const bool bFused, const float A, const float B, const float C)
	{
		return bFused ? std::fma(A, B, C) : A * B + C;
	}

	inline double Fma(const bool bFused, const double A, const double B, const double C)
	{
		return bFused ? std::fma(A, B, C) : A * B + C;
	}

	inline float FromBits(const uint32 Bits)
	{
		float Value;
		std::memcpy(&Value, &Bits, 4);
		return Value;
	}

	// The 32-bit finalizer the seeds and lattice hashes go through.
	inline uint32 MurmurHash32(uint32 Hash)
	{
		Hash ^= Hash >> 16;
		Hash *= 0x85EBCA6Bu;
		Hash ^= Hash >> 13;
		Hash *= 0xC2B2AE35u;
		Hash ^= Hash >> 16;
		return Hash;
	}

	inline float Min(const float A, const float B)
	{
		return A < B ? A : B;
	}

	inline float Max(const float A, const float B)
	{
		return A > B ? A : B;
	}

	// The cosine polynomial's coefficients (highest first, 1 added last): the fixed set, and the compute nodes'
	// set, raised to take up part of the excess of the single-precision pi/2.
	constexpr float CosineCoefficients[] = {-2.5963018e-7f, 2.4756235e-5f, -0.001388833f, 0.04166664f, -0.5f};
	constexpr float UnbiasedCosineCoefficients[] = {-2.727514e-07f, 2.483445e-05f, -0.0013889913f, 0.041666757f, -0.5f};

	// The kernel trigonometry: one reduction by pi/2, fixed polynomials, the coefficients as decimals.
	inline void SinCos(const bool bFused, const float X, float& OutSin, float& OutCos, const float (&Q)[5] = CosineCoefficients)
	{
		const float J = std::floor(X * 0.63661975f);
		const float R = bFused ? std::fma(-J, 1.5707964f, X) : X - J * 1.5707964f;
		const float Z = R * R;
		float S = Fma(bFused, Z, -2.5029328e-8f, 2.7600126e-6f);
		S = Fma(bFused, Z, S, -0.00019842605f);
		S = Fma(bFused, Z, S, 0.008333348f);
		S = Fma(bFused, Z, S, -0.16666667f);
		S = Fma(bFused, Z, S, 1.0f) * R;
		float C = Fma(bFused, Z, Q[0], Q[1]);
		C = Fma(bFused, Z, C, Q[2]);
		C = Fma(bFused, Z, C, Q[3]);
		C = Fma(bFused, Z, C, Q[4]);
		C = Fma(bFused, Z, C, 1.0f);
		const int32 N = (J >= -2147483648.0f && J < 2147483648.0f) ? int32(int64(J)) & 3 : 0;
		OutSin = (N & 1) ? C : S;
		OutCos = (N & 1) ? S : C;
		if (N == 2 || N == 3)
		{
			OutSin = -OutSin;
		}
		if (N == 1 || N == 2)
		{
			OutCos = -OutCos;
		}
	}

	// The kernel logarithm for C in [0, 1]: exponent and mantissa from the bits, a polynomial in 1 - m.
	inline float Log(const bool bFused, const float C)
	{
		if (C <= 0.0f)
		{
			return -INFINITY;
		}
		int32 Bits;
		std::memcpy(&Bits, &C, 4);
		const float E = float((Bits >> 23) - 126);
		const float M = FromBits(uint32((Bits & 0x807FFFFF) | 0x3F000000));
		const float Y = 1.0f - M;
		static const float L[] = {1.7491014f, -2.48992705f, 1.98442304f, -0.599632323f, 0.342441946f, 0.175417647f, 0.251919001f, 0.333260417f, 0.500000954f, 1.0f};
		float P = L[0];
		for (int32 Index = 1; Index < 10; Index++)
		{
			P = Fma(bFused, P, Y, L[Index]);
		}
		return Fma(bFused, E, 0.693147182f, -(Y * P));
	}

	// e^z as Q * 2^k; OneMinus gives 1 - Q * 2^k in one rounding, with its own limits.
	inline float Exp(const bool bFused, const float Z, const bool bOneMinus = false)
	{
		const float N = std::floor(Z * 1.44269502f);
		float R = Fma(bFused, N, -0.693145752f, Z);
		R = Fma(bFused, N, -1.42860677e-06f, R);
		static const float E[] = {0.000275553815f, 0.00130437932f, 0.00837883074f, 0.0416539051f, 0.166668415f, 0.499999911f, 1.0f, 1.0f};
		float Q = E[0];
		for (int32 Index = 1; Index < 8; Index++)
		{
			Q = Fma(bFused, Q, R, E[Index]);
		}
		// NaN, infinities and counts outside int32 give the processor's -2^31.
		const int32 K = (N >= -2147483648.0f && N < 2147483648.0f) ? int32(N) : int32(0x80000000u);
		const float S = FromBits((uint32(K) << 23) + 0x3F800000u);
		if (bOneMinus)
		{
			return K > 127 ? -INFINITY : K < -126 ? 1.0f : Fma(bFused, -Q, S, 1.0f);
		}
		return K > 127 ? INFINITY : K < -126 ? 0.0f : Q * S;
	}

	inline float Sin(const bool bFused, const float X, const float (&Q)[5] = CosineCoefficients)
	{
		float S, C;
		SinCos(bFused, X, S, C, Q);
		return S;
	}

	// The arc sine polynomial's coefficients (highest first, half pi added last): the fixed set, and the
	// compute nodes' set, whose arc sines are not biased by the excess of the single-precision pi/2.
	constexpr float ArcSineCoefficients[] = {0.0023892683f, -0.012897425f, 0.03050233f, -0.04250775f, 0.04149298f, -0.035882406f, 0.037269376f, -0.051460937f, 0.089116774f, -0.21460502f};
	constexpr float UnbiasedArcSineCoefficients[] = {0.000160361757f, -0.00125806942f, 0.00443768222f, -0.00982128363f, 0.0163458828f, -0.023658352f, 0.0335422643f, -0.0507772826f, 0.089047797f, -0.2146018f};

	inline float Asin(const bool bFused, const float S, const float (&P)[10] = ArcSineCoefficients)
	{
		const float X = std::fabs(S);
		float Poly = Fma(bFused, X, P[0], P[1]);
		for (int32 Index = 2; Index < 10; Index++)
		{
			Poly = Fma(bFused, X, Poly, P[Index]);
		}
		Poly = Fma(bFused, X, Poly, 1.5707964f);
		const float Root = std::sqrt(1.0f - X);
		float V = bFused ? std::fma(-Root, Poly, 1.5707964f) : 1.5707964f - Root * Poly;
		if (V < 0.0f)
		{
			V = 0.0f;
		}
		if (S < 0.0f)
		{
			V = -V;
		}
		return X > 1.0f ? FromBits(0x7FC00000) : V;
	}

	inline float Acos(const bool bFused, const float C, const float (&P)[10] = ArcSineCoefficients)
	{
		return 1.5707964f - Asin(bFused, C, P);
	}

	// The arc tangent polynomial's coefficients (highest first): the fixed set, and the compute nodes' refit,
	// raised by 3.8e-8 t against the excess of the single-precision pi/2 above 1.
	constexpr float ArcTangentCoefficients[] = {-0.0046721357f, 0.024172833f, -0.0593665f, 0.099050835f, -0.14015688f, 0.19968921f, -0.33331916f, 0.99999988f};
	constexpr float UnbiasedArcTangentCoefficients[] = {-0.004334022f, 0.022957118f, -0.057643652f, 0.09783763f, -0.13971989f, 0.19961643f, -0.33331546f, 1.0f};

	// The arc tangent core: reflected through 1 / |q| above 1, a polynomial in the square, the sign of q.
	inline float Atan(const bool bFused, const float Q, const float (&T)[8] = ArcTangentCoefficients)
	{
		const float G = Max(-Q, Q);
		const float U = G > 1.0f ? 1.0f / G : G;
		const float Z = U * U;
		float Poly = Fma(bFused, Z, T[0], T[1]);
		for (int32 Index = 2; Index < 8; Index++)
		{
			Poly = Fma(bFused, Z, Poly, T[Index]);
		}
		float R = U * Poly;
		if (G > 1.0f)
		{
			R = 1.5707964f - R;
		}
		if (Q < 0.0f)
		{
			R = -R;
		}
		return R;
	}

	inline float Atan2(const bool bFused, const float Y, const float X, const float (&T)[8] = ArcTangentCoefficients)
	{
		const float Offset = X < 0.0f ? (Y < 0.0f ? -3.1415927f : 3.1415927f) : 0.0f;
		return Offset + Atan(bFused, Y / X, T);
	}

	// The tangent: octant of |x| by 4 / pi, reduced by single-precision multiples of pi / 4 into
	// [-pi / 4, pi / 4), r T(r^2) in octants 0 and 3 (mod 4), K(r^2) / -r in 1 and 2, the sign of x last.
	inline float Tan(const bool bFused, const float X)
	{
		const float A = Max(-X, X);
		const float F = std::floor(A * 1.27323949f);
		const int32 K = (F >= -2147483648.0f && F < 2147483648.0f) ? int32(F) : int32(0x80000000u);
		float R = Fma(bFused, F, -0.785398185f, A);
		if (K & 1)
		{
			R = R + -0.785398185f;
		}
		const float Z = R * R;
		static const float T[] = {0.00939453114f, 0.00310456427f, 0.0244397018f, 0.0534085855f, 0.133388326f, 0.333331555f, 1.0f};
		static const float C[] = {1.48566505e-06f, -2.8605531e-05f, -0.000206562516f, -0.00211800658f, -0.0222220011f, -0.333333343f, 1.0f};
		const bool bCotangent = (K & 3) == 1 || (K & 3) == 2;
		const float* P = bCotangent ? C : T;
		float Poly = P[0];
		for (int32 Index = 1; Index < 7; Index++)
		{
			Poly = Fma(bFused, Poly, Z, P[Index]);
		}
		float Result = bCotangent ? Poly / -R : R * Poly;
		if (X < 0.0f)
		{
			Result = -Result;
		}
		return Result;
	}

	// |Base| to the power Exponent as e^(Exponent ln|Base|): the count floor(z log2 e) decides the limits
	// before anything converts it, +inf above 127, +0 at -127 or below and for NaN.
	inline float PowerAbs(const bool bFused, const float Base, const float Exponent)
	{
		const float Z = Exponent * Log(bFused, std::fabs(Base));
		const float N = std::floor(Z * 1.44269502f);
		if (N > 127.0f)
		{
			return INFINITY;
		}
		return N > -127.0f ? Exp(bFused, Z) : 0.0f;
	}

	// Euler conversions take atan2 of a (0, 0) pair as 0.
	inline float EulerAtan2(const bool bFused, const float Y, const float X)
	{
		return Y == 0.0f && X == 0.0f ? 0.0f : Atan2(bFused, Y, X);
	}

	inline float WrapOneTurn(const bool bFused, const float A)
	{
		const float T = std::trunc(A / 360.0f);
		return bFused ? std::fma(-360.0f, T, A) : A - 360.0f * T;
	}

	inline float WrapHalfTurn(const bool bFused, const float V)
	{
		float M = WrapOneTurn(bFused, V);
		if (M < 0.0f)
		{
			M = M + 360.0f;
		}
		if (M > 180.0f)
		{
			M = M - 360.0f;
		}
		return M;
	}

	inline void QuaternionFromEuler(const bool bFused, const float Pitch, const float Yaw, const float Roll, float* Out)
	{
		float SP, CP, SY, CY, SR, CR;
		const auto Half = [&](const float A) { return (WrapOneTurn(bFused, A) * 3.1415927f) / 360.0f; };
		SinCos(bFused, Half(Pitch), SP, CP);
		SinCos(bFused, Half(Yaw), SY, CY);
		SinCos(bFused, Half(Roll), SR, CR);
		const float A = CR * SP, B = SR * CP, E = CR * CP, F = SR * SP;
		if (bFused)
		{
			Out[0] = std::fma(SY, A, -(CY * B));
			Out[1] = std::fma(-CY, A, -(SY * B));
			Out[2] = std::fma(SY, E, -(CY * F));
			Out[3] = std::fma(SY, F, CY * E);
		}
		else
		{
			Out[0] = SY * A - CY * B;
			Out[1] = -(CY * A) - SY * B;
			Out[2] = SY * E - CY * F;
			Out[3] = SY * F + CY * E;
		}
	}

	inline void EulerFromQuaternion(const bool bFused, const float X, const float Y, const float Z, const float W, float* Out)
	{
		const float D = 57.295776f;
		const float T = Fma(bFused, X, Z, -(W * Y));
		const float YawY = 2.0f * Fma(bFused, X, Y, W * Z);
		const float YawX = 1.0f - 2.0f * Fma(bFused, Z, Z, Y * Y);
		const float Yaw = EulerAtan2(bFused, YawY, YawX) * D;
		float Pitch, Roll;
		if (T < -0.4999995f || T > 0.4999995f)
		{
			const float G = EulerAtan2(bFused, X, W);
			const float Base = T < 0.0f ? -Yaw : Yaw;
			Pitch = T < 0.0f ? -90.0f : 90.0f;
			Roll = WrapHalfTurn(bFused, bFused ? std::fma(-(2.0f * G), D, Base) : Base - (2.0f * G) * D);
		}
		else
		{
			Pitch = Asin(bFused, 2.0f * T) * D;
			const float RollY = -2.0f * Fma(bFused, Y, Z, W * X);
			const float RollX = 1.0f - 2.0f * Fma(bFused, X, X, Y * Y);
			Roll = EulerAtan2(bFused, RollY, RollX) * D;
		}
		Out[0] = Pitch;
		Out[1] = Yaw;
		Out[2] = Roll;
	}

	// v + w t + q x t with t = 2 (q x v); the conjugate exchanges the products of each difference, whose
	// second product is the rounded one.
	template <typename T>
	void RotateReference(const bool bFused, const bool bInverse, const T* Q, const T* V, T* Out)
	{
		const auto Cross = [&](const T A, const T B, const T C, const T D)
		{
			return bInverse ? Fma(bFused, C, D, -(A * B)) : Fma(bFused, A, B, -(C * D));
		};
		T Twice[3] = {Cross(Q[1], V[2], Q[2], V[1]), Cross(Q[2], V[0], Q[0], V[2]), Cross(Q[0], V[1], Q[1], V[0])};
		for (T& Component : Twice)
		{
			Component = Component + Component;
		}
		Out[0] = Fma(bFused, Q[3], Twice[0], V[0]) + Cross(Q[1], Twice[2], Q[2], Twice[1]);
		Out[1] = Fma(bFused, Q[3], Twice[1], V[1]) + Cross(Q[2], Twice[0], Q[0], Twice[2]);
		Out[2] = Fma(bFused, Q[3], Twice[2], V[2]) + Cross(Q[0], Twice[1], Q[1], Twice[0]);
	}

	// One transform (translation, rotation Q, scale S) applied to a position, or undone, as the
	// single-transform kernels compute it; bIdentity is their shortcut for an identity rotation, and a
	// zero scale is not divided by when undoing.
	template <typename T>
	void TransformReference(const bool bFused, const bool bInverse, const bool bIdentity, const T* Q, const T* Translation, const T* S,
		const T* In, T* Out)
	{
		T V[3];
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			V[Axis] = bInverse ? In[Axis] - Translation[Axis] : In[Axis] * S[Axis];
		}
		T R[3] = {V[0], V[1], V[2]};
		if (!bIdentity)
		{
			RotateReference(bFused, bInverse, Q, V, R);
		}
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			const T Factor = S[Axis] == T(0) ? T(1) : T(1) / S[Axis];
			Out[Axis] = bInverse ? R[Axis] * Factor : (bIdentity ? Fma(bFused, In[Axis], S[Axis], Translation[Axis]) : R[Axis] + Translation[Axis]);
		}
	}
}
