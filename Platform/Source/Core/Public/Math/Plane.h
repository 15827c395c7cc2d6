/*
 * Stores a plane as a normal plus a distance W and offers construction, transformation and
 * component arithmetic on it. Distance and origin queries and transforms rely on a unit normal,
 * which most constructors leave to the caller, so Normalize comes first when the length is in
 * doubt. The matrix header is included last, once TPlane is complete, because the members that use
 * TMatrix are templates whose bodies are instantiated on use.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector4.h"
#include "Templates/TypeHash.h"

namespace UE::Math
{
	// The plane X*x + Y*y + Z*z = W: (X, Y, Z) is the normal, W the distance along it from the origin.
	template <typename T>
	struct alignas(16) TPlane : public TVector<T>
	{
		using FReal = T;
		using TVector<T>::X;
		using TVector<T>::Y;
		using TVector<T>::Z;

		T W = 0;

		constexpr TPlane() = default;
		constexpr TPlane(T InX, T InY, T InZ, T InW) : TVector<T>(InX, InY, InZ), W(InW) {}
		constexpr TPlane(const TVector4<T>& V) : TVector<T>(V.X, V.Y, V.Z), W(V.W) {}
		constexpr TPlane(TVector<T> InNormal, T InW) : TVector<T>(InNormal), W(InW) {}
		// Takes a point on the plane and a normal: base (0,0,5) with normal (0,0,1) gives W = 5.
		// InNormal is stored as given, not normalised.
		TPlane(TVector<T> InBase, const TVector<T>& InNormal) : TVector<T>(InNormal), W(InBase | InNormal) {}
		// Through three points, wound clockwise when seen from the normal's side.
		TPlane(TVector<T> A, TVector<T> B, TVector<T> C) : TVector<T>(((B - A) ^ (C - A)).GetSafeNormal())
		{
			// Each of the three points gives the same W. Collinear points have a zero cross
			// product, which leaves a zero normal that IsValid rejects.
			W = A | TVector<T>(X, Y, Z);
		}
		explicit constexpr TPlane(EForceInit) {}
		explicit constexpr TPlane(ENoInit) {}

		// Explicit because going from double to float loses precision; the constraint leaves
		// same-type copies to the copy constructor.
		template <typename FArg>
			requires(!std::is_same_v<T, FArg>)
		explicit constexpr TPlane(const TPlane<FArg>& From) : TVector<T>(T(From.X), T(From.Y), T(From.Z)), W(T(From.W))
		{
		}

		[[nodiscard]] bool IsValid() const { return !TVector<T>(X, Y, Z).IsNearlyZero(); }
		// The point of the plane nearest the world origin, provided the normal has unit length.
		[[nodiscard]] TVector<T> GetOrigin() const { return GetNormal() * W; }
		// The reference points into this plane and must not outlive it.
		[[nodiscard]] const TVector<T>& GetNormal() const { return *this; }

		// Signed distance of P from the plane, for a normalised plane.
		[[nodiscard]] constexpr T PlaneDot(const TVector<T>& P) const { return X * P.X + Y * P.Y + Z * P.Z - W; }

		// Tolerance is compared with the squared length of the normal. On false the plane is left
		// unchanged.
		bool Normalize(T Tolerance = T(UE_SMALL_NUMBER))
		{
			const T SquareSum = X * X + Y * Y + Z * Z;
			if (SquareSum > Tolerance)
			{
				const T Scale = FMath::InvSqrt(SquareSum);
				// W is scaled with the normal so that the surface stays put: (0,0,2) with W 10
				// becomes (0,0,1) with W 5.
				X *= Scale; Y *= Scale; Z *= Scale; W *= Scale;
				return true;
			}
			return false;
		}

		// Keeps the same surface but swaps its sides, so PlaneDot changes sign.
		[[nodiscard]] TPlane Flip() const { return TPlane(-X, -Y, -Z, -W); }

		// Works out the adjoint and determinant on each call; to move many planes by one matrix,
		// compute them once and call TransformByUsingAdjointT.
		[[nodiscard]] TPlane TransformBy(const TMatrix<T>& M) const
		{
			const TMatrix<T> TmpTA = M.TransposeAdjoint();
			const T DetM = M.Determinant();
			return TransformByUsingAdjointT(M, DetM, TmpTA);
		}

		[[nodiscard]] TPlane TransformByUsingAdjointT(const TMatrix<T>& M, T DetM, const TMatrix<T>& TA) const
		{
			// Normals need the inverse transpose, which is TA / DetM. Normalising removes the size
			// of DetM but not its sign, hence the flip below for mirroring matrices. TA and DetM
			// must both come from M.
			TVector<T> NewNorm = TA.TransformVector(TVector<T>(X, Y, Z)).GetSafeNormal();
			if (DetM < T(0))
			{
				NewNorm *= T(-1);
			}
			// Moves a point of the plane and lets the constructor derive the new W from it. Normal
			// * W lies on the plane just for a unit normal.
			return TPlane(M.TransformPosition(TVector<T>(X, Y, Z) * W), NewNorm);
		}

		[[nodiscard]] constexpr bool operator==(const TPlane& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
		[[nodiscard]] constexpr bool operator!=(const TPlane& V) const { return !(*this == V); }

		// Compares component by component, so a plane and its Flip do not match.
		[[nodiscard]] bool Equals(const TPlane& V, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance && FMath::Abs(W - V.W) <= Tolerance;
		}

		// Dot product of all four components.
		[[nodiscard]] constexpr T operator|(const TPlane& V) const { return X * V.X + Y * V.Y + Z * V.Z + W * V.W; }
		[[nodiscard]] constexpr TPlane operator+(const TPlane& V) const { return TPlane(X + V.X, Y + V.Y, Z + V.Z, W + V.W); }
		[[nodiscard]] constexpr TPlane operator-(const TPlane& V) const { return TPlane(X - V.X, Y - V.Y, Z - V.Z, W - V.W); }
		[[nodiscard]] constexpr TPlane operator/(T Scale) const
		{
			const T RScale = T(1) / Scale;
			return TPlane(X * RScale, Y * RScale, Z * RScale, W * RScale);
		}
		[[nodiscard]] constexpr TPlane operator*(T Scale) const { return TPlane(X * Scale, Y * Scale, Z * Scale, W * Scale); }
		[[nodiscard]] constexpr TPlane operator*(const TPlane& V) const { return TPlane(X * V.X, Y * V.Y, Z * V.Z, W * V.W); }
		constexpr TPlane& operator+=(const TPlane& V) { X += V.X; Y += V.Y; Z += V.Z; W += V.W; return *this; }
		constexpr TPlane& operator-=(const TPlane& V) { X -= V.X; Y -= V.Y; Z -= V.Z; W -= V.W; return *this; }
		constexpr TPlane& operator*=(T Scale) { X *= Scale; Y *= Scale; Z *= Scale; W *= Scale; return *this; }
		constexpr TPlane& operator/=(T V)
		{
			const T RV = T(1) / V;
			X *= RV; Y *= RV; Z *= RV; W *= RV;
			return *this;
		}

		[[nodiscard]] friend uint32 GetTypeHash(const TPlane& Plane)
		{
			// The cast selects the vector's hash; without it the call would resolve to this
			// function again and recurse.
			return HashCombine(GetTypeHash(static_cast<const TVector<T>&>(Plane)), GetTypeHash(Plane.W));
		}
	};
}

#include "Math/Matrix.h"
