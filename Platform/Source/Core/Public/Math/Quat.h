/*
 * Represents rotations as quaternions and converts them to and from axis and angle, rotators,
 * matrices and text. Rotating, inverting and measuring angles assume unit length, while sums and
 * scalar products do not restore it, so blended values need Normalize before they are used as
 * rotations. Because Q and -Q mean the same rotation, the comparison and interpolation code
 * repeatedly checks the sign of a dot product. As in the plane header, the matrix header is
 * included last.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Rotator.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

namespace UE::Math
{
	// A rotation quaternion. A * B applies B first, then A.
	template <typename T>
	struct alignas(16) TQuat
	{
		static_assert(std::is_floating_point_v<T>, "TQuat holds float or double");

		using FReal = T;

		T X = 0;
		T Y = 0;
		T Z = 0;
		T W = 0;

		static const TQuat Identity;

		// Zero, not the identity: a zero-filled value reads the same as a default one.
		constexpr TQuat() = default;
		constexpr TQuat(T InX, T InY, T InZ, T InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
		// ForceInitToZero gives all zeros; another enumerator gives W = 1, the identity.
		explicit constexpr TQuat(EForceInit ZeroOrNot) : W(ZeroOrNot == ForceInitToZero ? T(0) : T(1)) {}
		explicit constexpr TQuat(ENoInit) {}
		explicit TQuat(const TRotator<T>& R) { *this = R.Quaternion(); }
		explicit TQuat(const TMatrix<T>& M) { SetFromMatrix(M); }

		// Rotation of AngleRad radians about Axis (normalised).
		TQuat(const TVector<T>& Axis, T AngleRad)
		{
			// The half angle is used because rotating a vector applies the quaternion on both
			// sides. A turn of 90 degrees about Z gives (0, 0, 0.7071, 0.7071).
			const T HalfA = T(0.5) * AngleRad;
			T S, C;
			FMath::SinCos(&S, &C, HalfA);
			X = S * Axis.X;
			Y = S * Axis.Y;
			Z = S * Axis.Z;
			W = C;
		}

		template <typename FArg>
			requires(!std::is_same_v<T, FArg>)
		explicit constexpr TQuat(const TQuat<FArg>& From) : X(T(From.X)), Y(T(From.Y)), Z(T(From.Z)), W(T(From.W))
		{
		}

		[[nodiscard]] static TQuat MakeFromEuler(const TVector<T>& Euler) { return TRotator<T>::MakeFromEuler(Euler).Quaternion(); }
		[[nodiscard]] static TQuat MakeFromRotator(const TRotator<T>& R) { return R.Quaternion(); }

		// ---- Operators ----

		[[nodiscard]] constexpr TQuat operator+(const TQuat& Q) const { return TQuat(X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W); }
		[[nodiscard]] constexpr TQuat operator-(const TQuat& Q) const { return TQuat(X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W); }
		// Still the same rotation; Inverse is what undoes it.
		[[nodiscard]] constexpr TQuat operator-() const { return TQuat(-X, -Y, -Z, -W); }
		constexpr TQuat& operator+=(const TQuat& Q) { X += Q.X; Y += Q.Y; Z += Q.Z; W += Q.W; return *this; }
		constexpr TQuat& operator-=(const TQuat& Q) { X -= Q.X; Y -= Q.Y; Z -= Q.Z; W -= Q.W; return *this; }

		// Hamilton product: (A * B) rotates by B, then by A.
		[[nodiscard]] constexpr TQuat operator*(const TQuat& B) const
		{
			return TQuat(
				W * B.X + X * B.W + Y * B.Z - Z * B.Y,
				W * B.Y - X * B.Z + Y * B.W + Z * B.X,
				W * B.Z + X * B.Y - Y * B.X + Z * B.W,
				W * B.W - X * B.X - Y * B.Y - Z * B.Z);
		}

		// The product is complete before it is assigned, so Q may be this same object.
		constexpr TQuat& operator*=(const TQuat& Q)
		{
			*this = *this * Q;
			return *this;
		}

		[[nodiscard]] TVector<T> operator*(const TVector<T>& V) const { return RotateVector(V); }

		// The constraint keeps quaternions and vectors out of this overload. The length scales
		// too, so the result is generally no longer a unit quaternion.
		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] constexpr TQuat operator*(FArg Scale) const { return TQuat(X * T(Scale), Y * T(Scale), Z * T(Scale), W * T(Scale)); }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] friend constexpr TQuat operator*(FArg Scale, const TQuat& Q) { return Q * Scale; }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		constexpr TQuat& operator*=(FArg Scale) { X *= T(Scale); Y *= T(Scale); Z *= T(Scale); W *= T(Scale); return *this; }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] constexpr TQuat operator/(FArg Scale) const
		{
			// Scale is converted before the division, so an integer 2 gives 0.5 and not 0.
			const T Recip = T(1) / T(Scale);
			return TQuat(X * Recip, Y * Recip, Z * Recip, W * Recip);
		}

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		constexpr TQuat& operator/=(FArg Scale)
		{
			const T Recip = T(1) / T(Scale);
			X *= Recip; Y *= Recip; Z *= Recip; W *= Recip;
			return *this;
		}

		// For unit quaternions this is the cosine of half the angle between the rotations, up to
		// sign.
		[[nodiscard]] constexpr T operator|(const TQuat& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }

		// Exact comparison, under which Q and -Q differ, unlike in Equals.
		[[nodiscard]] constexpr bool operator==(const TQuat& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
		[[nodiscard]] constexpr bool operator!=(const TQuat& Q) const { return !(*this == Q); }

		// Q and -Q are the same rotation, so both count as equal.
		[[nodiscard]] bool Equals(const TQuat& Q, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			// One sign has to fit all four components; letting each choose its own would accept
			// different rotations.
			return (FMath::Abs(X - Q.X) <= Tolerance && FMath::Abs(Y - Q.Y) <= Tolerance && FMath::Abs(Z - Q.Z) <= Tolerance && FMath::Abs(W - Q.W) <= Tolerance)
				|| (FMath::Abs(X + Q.X) <= Tolerance && FMath::Abs(Y + Q.Y) <= Tolerance && FMath::Abs(Z + Q.Z) <= Tolerance && FMath::Abs(W + Q.W) <= Tolerance);
		}

		[[nodiscard]] bool IsIdentity(T Tolerance = T(UE_SMALL_NUMBER)) const { return Equals(TQuat(0, 0, 0, 1), Tolerance); }

		// ---- Length ----

		[[nodiscard]] constexpr T SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
		[[nodiscard]] T Size() const { return FMath::Sqrt(SizeSquared()); }
		// Tests the squared length, which avoids a square root.
		[[nodiscard]] bool IsNormalized() const { return FMath::Abs(T(1) - SizeSquared()) < T(UE_THRESH_QUAT_NORMALIZED); }

		// A quaternion too short to normalise becomes the identity.
		void Normalize(T Tolerance = T(UE_SMALL_NUMBER))
		{
			const T SquareSum = SizeSquared();
			// Tolerance applies to the squared length. A NaN sum fails this comparison as well and
			// ends up as the identity.
			if (SquareSum >= Tolerance)
			{
				const T Scale = FMath::InvSqrt(SquareSum);
				X *= Scale; Y *= Scale; Z *= Scale; W *= Scale;
			}
			else
			{
				*this = TQuat(0, 0, 0, 1);
			}
		}

		[[nodiscard]] TQuat GetNormalized(T Tolerance = T(UE_SMALL_NUMBER)) const
		{
			TQuat Result(*this);
			Result.Normalize(Tolerance);
			return Result;
		}

		// Infinite components are reported too, not just NaN.
		[[nodiscard]] bool ContainsNaN() const
		{
			return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W);
		}

		// ---- Rotation ----

		// The conjugate; the inverse rotation for a unit quaternion.
		[[nodiscard]] constexpr TQuat Inverse() const { return TQuat(-X, -Y, -Z, W); }

		// v' = v + 2w(q x v) + q x (2(q x v)), with q the vector part.
		[[nodiscard]] TVector<T> RotateVector(const TVector<T>& V) const
		{
			// Needs a unit quaternion. For 90 degrees about Z and V = (1,0,0), Tt is (0, 1.414,
			// 0), W * Tt adds (0,1,0) and the last cross product adds (-1,0,0), giving (0,1,0).
			const TVector<T> Q(X, Y, Z);
			const TVector<T> Tt = T(2) * TVector<T>::CrossProduct(Q, V);
			return V + (W * Tt) + TVector<T>::CrossProduct(Q, Tt);
		}

		[[nodiscard]] TVector<T> UnrotateVector(const TVector<T>& V) const
		{
			// Negating the vector part applies the conjugate, the same as
			// Inverse().RotateVector(V) without building the quaternion.
			const TVector<T> Q(-X, -Y, -Z);
			const TVector<T> Tt = T(2) * TVector<T>::CrossProduct(Q, V);
			return V + (W * Tt) + TVector<T>::CrossProduct(Q, Tt);
		}

		// Ranges from 0 to 2 PI: a negative W gives more than PI, so Q and -Q report different
		// angles, matched by opposite axes from GetRotationAxis.
		[[nodiscard]] T GetAngle() const { return T(2) * FMath::Acos(W); }

		void ToAxisAndAngle(TVector<T>& Axis, T& Angle) const
		{
			Angle = GetAngle();
			Axis = GetRotationAxis();
		}

		[[nodiscard]] TVector<T> GetRotationAxis() const
		{
			const T SquareSum = X * X + Y * Y + Z * Z;
			// Near the identity the axis is undefined and scaling would blow up, so X is returned
			// as an arbitrary unit axis.
			if (SquareSum < T(UE_SMALL_NUMBER))
			{
				return TVector<T>(1, 0, 0);
			}
			const T Scale = FMath::InvSqrt(SquareSum);
			return TVector<T>(X * Scale, Y * Scale, Z * Scale);
		}

		[[nodiscard]] T AngularDistance(const TQuat& Q) const
		{
			const T InnerProd = X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W;
			// Uses cos(a) = 2 cos^2(a/2) - 1. Squaring drops the sign, so Q and -Q are at distance
			// 0. Identity against 90 degrees about Z has an inner product of 0.7071, and acos(0)
			// is PI/2. Both must be unit length.
			return FMath::Acos((T(2) * InnerProd * InnerProd) - T(1));
		}

		[[nodiscard]] TVector<T> GetAxisX() const { return RotateVector(TVector<T>(1, 0, 0)); }
		[[nodiscard]] TVector<T> GetAxisY() const { return RotateVector(TVector<T>(0, 1, 0)); }
		[[nodiscard]] TVector<T> GetAxisZ() const { return RotateVector(TVector<T>(0, 0, 1)); }
		[[nodiscard]] TVector<T> GetForwardVector() const { return GetAxisX(); }
		[[nodiscard]] TVector<T> GetRightVector() const { return GetAxisY(); }
		[[nodiscard]] TVector<T> GetUpVector() const { return GetAxisZ(); }
		[[nodiscard]] TVector<T> Vector() const { return GetAxisX(); }

		// Pitch from the singularity test, yaw and roll from atan2; at the poles (gimbal lock)
		// the roll absorbs what the yaw cannot express.
		[[nodiscard]] TRotator<T> Rotator() const
		{
			// Half the sine of the pitch, so it lies within -0.5 to 0.5 for a unit quaternion. The
			// threshold corresponds to a pitch about 0.08 degrees short of a pole.
			const T SingularityTest = Z * X - W * Y;
			const T YawY = T(2) * (W * Z + X * Y);
			const T YawX = T(1) - T(2) * (FMath::Square(Y) + FMath::Square(Z));
			const T SingularityThreshold = T(0.4999995);
			const T RadToDeg = T(180) / T(UE_DOUBLE_PI);

			TRotator<T> RotatorFromQuat;
			if (SingularityTest < -SingularityThreshold)
			{
				RotatorFromQuat.Pitch = T(-90);
				RotatorFromQuat.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
				RotatorFromQuat.Roll = TRotator<T>::NormalizeAxis(-RotatorFromQuat.Yaw - (T(2) * FMath::Atan2(X, W) * RadToDeg));
			}
			else if (SingularityTest > SingularityThreshold)
			{
				RotatorFromQuat.Pitch = T(90);
				RotatorFromQuat.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
				RotatorFromQuat.Roll = TRotator<T>::NormalizeAxis(RotatorFromQuat.Yaw - (T(2) * FMath::Atan2(X, W) * RadToDeg));
			}
			else
			{
				// The branches above keep the argument strictly inside the domain of Asin.
				RotatorFromQuat.Pitch = FMath::Asin(T(2) * SingularityTest) * RadToDeg;
				RotatorFromQuat.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
				RotatorFromQuat.Roll = FMath::Atan2(T(-2) * (W * X + Y * Z), (T(1) - T(2) * (FMath::Square(X) + FMath::Square(Y)))) * RadToDeg;
			}
			return RotatorFromQuat;
		}

		// (Roll, Pitch, Yaw) in degrees.
		[[nodiscard]] TVector<T> Euler() const { return Rotator().Euler(); }

		// Splits the rotation into Swing * Twist, Twist being about InTwistAxis (normalised).
		// A rotation with no component about the axis has the identity as its twist.
		void ToSwingTwist(const TVector<T>& InTwistAxis, TQuat& OutSwing, TQuat& OutTwist) const
		{
			// Keeps the part of the vector that lies along the axis; together with the unchanged W
			// it forms the unnormalised twist.
			const TVector<T> Projection = TVector<T>::DotProduct(InTwistAxis, TVector<T>(X, Y, Z)) * InTwistAxis;
			OutTwist = TQuat(Projection.X, Projection.Y, Projection.Z, W);
			// Happens for a half turn about an axis perpendicular to InTwistAxis, where W and the
			// projection are both zero.
			if (OutTwist.SizeSquared() == T(0))
			{
				OutTwist = TQuat(0, 0, 0, 1);
			}
			else
			{
				OutTwist.Normalize();
			}
			// Removes the twist from the right, so the twist is the part applied first. It must
			// already be normalised, since Inverse is just the conjugate. OutTwist must not be
			// this object, as it is written before *this is read here.
			OutSwing = *this * OutTwist.Inverse();
		}

		// Angle in radians of the twist about TwistAxis, in (-PI, PI].
		[[nodiscard]] T GetTwistAngle(const TVector<T>& TwistAxis) const
		{
			const T XYZ = TVector<T>::DotProduct(TwistAxis, TVector<T>(X, Y, Z));
			// Doubling can leave the range: W = -0.7071 with XYZ = 0.7071 gives 135 degrees,
			// doubled to 270 and unwound to -90.
			return FMath::UnwindRadians(T(2) * FMath::Atan2(XYZ, W));
		}

		// Flips this quaternion in place when it lies in the opposite hemisphere from OtherQuat.
		// The rotation is unchanged, but component-wise blending then takes the short way round.
		void EnforceShortestArcWith(const TQuat& OtherQuat)
		{
			const T DotResult = (OtherQuat | *this);
			const T Bias = DotResult >= T(0) ? T(1) : T(-1);
			X *= Bias; Y *= Bias; Z *= Bias; W *= Bias;
		}

		// The rotation taking direction A to direction B (neither needs to be normalised).
		[[nodiscard]] static TQuat FindBetween(const TVector<T>& Vector1, const TVector<T>& Vector2) { return FindBetweenVectors(Vector1, Vector2); }

		[[nodiscard]] static TQuat FindBetweenNormals(const TVector<T>& A, const TVector<T>& B)
		{
			return FindBetweenHelper(A, B, T(1));
		}

		[[nodiscard]] static TQuat FindBetweenVectors(const TVector<T>& A, const TVector<T>& B)
		{
			// One square root of the product gives |A| * |B|. If either vector is zero, the helper
			// ends up normalising a zero quaternion and returns the identity.
			return FindBetweenHelper(A, B, FMath::Sqrt(A.SizeSquared() * B.SizeSquared()));
		}

		// Zero for equal rotations, Q and -Q included, rising to 1 for rotations half a turn
		// apart. Works on copies, so the inputs need not be normalised.
		[[nodiscard]] static T ErrorAutoNormalize(const TQuat& A, const TQuat& B)
		{
			TQuat QA(A);
			QA.Normalize();
			TQuat QB(B);
			QB.Normalize();
			return T(1) - FMath::Abs(QA | QB);
		}

		// Spherical interpolation along the shortest arc; the result is normalised.
		[[nodiscard]] static TQuat Slerp(const TQuat& Quat1, const TQuat& Quat2, T Slerp)
		{
			return Slerp_NotNormalized(Quat1, Quat2, Slerp).GetNormalized();
		}

		[[nodiscard]] static TQuat Slerp_NotNormalized(const TQuat& Quat1, const TQuat& Quat2, T Slerp)
		{
			const T RawCosom = Quat1 | Quat2;
			const T Cosom = RawCosom >= T(0) ? RawCosom : -RawCosom;

			T Scale0, Scale1;
			// Near-equal inputs make Sin(Omega) approach zero, so they are blended linearly
			// instead. Halfway from identity to 90 degrees about Z, Omega is 45 degrees and both
			// scales are 0.5412, giving Z 0.3827 and W 0.9239, a 45 degree turn.
			if (Cosom < T(0.9999))
			{
				const T Omega = FMath::Acos(Cosom);
				const T InvSin = T(1) / FMath::Sin(Omega);
				Scale0 = FMath::Sin((T(1) - Slerp) * Omega) * InvSin;
				Scale1 = FMath::Sin(Slerp * Omega) * InvSin;
			}
			else
			{
				Scale0 = T(1) - Slerp;
				Scale1 = Slerp;
			}
			// Negating the second weight matches the absolute value taken above and selects the
			// short arc. Quat1 keeps its sign, so with a negative dot product Slerp = 1 yields
			// -Quat2.
			Scale1 = RawCosom >= T(0) ? Scale1 : -Scale1;

			return TQuat(
				Scale0 * Quat1.X + Scale1 * Quat2.X,
				Scale0 * Quat1.Y + Scale1 * Quat2.Y,
				Scale0 * Quat1.Z + Scale1 * Quat2.Z,
				Scale0 * Quat1.W + Scale1 * Quat2.W);
		}

		// Linear interpolation along the shortest arc, normalised.
		[[nodiscard]] static TQuat FastLerp(const TQuat& A, const TQuat& B, const T Alpha)
		{
			const T DotResult = (A | B);
			// The sign goes on A here, so Alpha = 1 returns B itself, while Alpha = 0 returns -A
			// when the dot product is negative.
			const T Bias = DotResult >= T(0) ? T(1) : T(-1);
			return (B * Alpha) + (A * (Bias * (T(1) - Alpha)));
		}

		// "X=0.000000000 Y=0.000000000 Z=0.000000000 W=1.000000000"
		[[nodiscard]] FString ToString() const
		{
			return FString::Printf(TEXT("X=%.9f Y=%.9f Z=%.9f W=%.9f"), double(X), double(Y), double(Z), double(W));
		}

		bool InitFromString(const FString& InSourceString)
		{
			// Resets to the identity first, so a failed parse does not keep the old value.
			X = Y = Z = T(0);
			W = T(1);
			// Values are gathered here and copied once all four labels have parsed, so a partial
			// match never leaves a mixed rotation.
			double Parsed[4] = {0, 0, 0, 1};
			const bool bSuccessful = ParseMathTextValue(InSourceString, TEXT("X="), Parsed[0])
				&& ParseMathTextValue(InSourceString, TEXT("Y="), Parsed[1])
				&& ParseMathTextValue(InSourceString, TEXT("Z="), Parsed[2])
				&& ParseMathTextValue(InSourceString, TEXT("W="), Parsed[3]);
			if (bSuccessful)
			{
				X = T(Parsed[0]);
				Y = T(Parsed[1]);
				Z = T(Parsed[2]);
				W = T(Parsed[3]);
			}
			return bSuccessful;
		}

		[[nodiscard]] friend uint32 GetTypeHash(const TQuat& Quat)
		{
			// Q and -Q are hashed from their own components, so they count as separate keys, in
			// line with operator==.
			return HashCombine(HashCombine(HashCombine(GetTypeHash(Quat.X), GetTypeHash(Quat.Y)), GetTypeHash(Quat.Z)), GetTypeHash(Quat.W));
		}

	private:
		// Rotation matrix to quaternion, from the largest diagonal term for stability.
		// A matrix with a zero axis has no rotation to recover and gives the identity.
		void SetFromMatrix(const TMatrix<T>& M)
		{
			// Rejects collapsed axes but does not remove scale; the formulas below expect axes of
			// unit length.
			if (M.GetScaledAxis(EAxis::X).IsNearlyZero() || M.GetScaledAxis(EAxis::Y).IsNearlyZero() || M.GetScaledAxis(EAxis::Z).IsNearlyZero())
			{
				*this = TQuat(0, 0, 0, 1);
				return;
			}

			const T Trace = M.M[0][0] + M.M[1][1] + M.M[2][2];
			if (Trace > T(0))
			{
				// For a rotation Trace + 1 is 4 * W^2, so InvS is 1 / (2W) and S is 1 / (4W). 90
				// degrees about Z has trace 1, giving W = 0.7071, S = 0.3536 and Z = 2 * 0.3536 =
				// 0.7071.
				const T InvS = FMath::InvSqrt(Trace + T(1));
				W = T(0.5) * (T(1) / InvS);
				const T S = T(0.5) * InvS;
				X = (M.M[1][2] - M.M[2][1]) * S;
				Y = (M.M[2][0] - M.M[0][2]) * S;
				Z = (M.M[0][1] - M.M[1][0]) * S;
			}
			else
			{
				// W may be close to zero here, so the largest of X, Y and Z becomes the divisor
				// instead.
				int32 I = 0;
				if (M.M[1][1] > M.M[0][0])
				{
					I = 1;
				}
				if (M.M[2][2] > M.M[I][I])
				{
					I = 2;
				}
				// Cyclic order keeps the signs right: I = 1 gives J = 2 and K = 0.
				static constexpr int32 Next[3] = {1, 2, 0};
				const int32 J = Next[I];
				const int32 K = Next[J];

				// Equals four times the square of component I. A half turn about X has the
				// diagonal (1, -1, -1), so S is 4 and Qt[0] becomes 1.
				T S = M.M[I][I] - M.M[J][J] - M.M[K][K] + T(1);
				const T InvS = FMath::InvSqrt(S);

				T Qt[4];
				Qt[I] = T(0.5) * (T(1) / InvS);
				S = T(0.5) * InvS;
				Qt[3] = (M.M[J][K] - M.M[K][J]) * S;
				Qt[J] = (M.M[I][J] + M.M[J][I]) * S;
				Qt[K] = (M.M[I][K] + M.M[K][I]) * S;

				X = Qt[0];
				Y = Qt[1];
				Z = Qt[2];
				W = Qt[3];
			}
		}

		static TQuat FindBetweenHelper(const TVector<T>& A, const TVector<T>& B, T NormAB)
		{
			// WW is |A||B|(1 + cos) and the cross product has length |A||B| sin, whose ratio is
			// the tangent of the half angle, so normalising yields the rotation without
			// trigonometry. X to Y gives (0,0,1,1), which becomes 90 degrees about Z.
			T WW = NormAB + TVector<T>::DotProduct(A, B);
			TQuat Result;
			// The limit scales with NormAB, so the test does not depend on the lengths of the
			// vectors.
			if (WW >= T(1e-6) * NormAB)
			{
				Result = TQuat(A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X, WW);
			}
			else
			{
				// Opposite directions: any axis perpendicular to A will do.
				WW = T(0);
				// W = 0 means a half turn. Choosing by the larger of X and Y keeps the axis from
				// being zero: A = (0,0,1) takes the second form and gives (0,-1,0).
				Result = FMath::Abs(A.X) > FMath::Abs(A.Y) ? TQuat(-A.Z, 0, A.X, WW) : TQuat(0, -A.Z, A.Y, WW);
			}
			Result.Normalize();
			return Result;
		}
	};

	// A static member of a template may be defined in a header without causing duplicate
	// definitions.
	template <typename T> const TQuat<T> TQuat<T>::Identity(0, 0, 0, 1);
}

#include "Math/Matrix.h"
