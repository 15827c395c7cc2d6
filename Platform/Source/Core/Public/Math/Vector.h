/*
 * Gives float and double code one value type for 3D arithmetic: products, lengths, normalising,
 * clamping, rotation, projection, hashing and text. Named operations are built on a few
 * primitives, chiefly the ^ (cross) and | (dot) operators, the squared lengths and the FMath
 * scalar functions. Const methods leave the object alone and return a result, while compound
 * assignments, setters, Normalize, UnwindEuler and InitFromString write to it. Methods that take a
 * normal or rotation axis use it as given, so the caller must supply unit length. The related math
 * headers come last because the template bodies need those types complete only when instantiated.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Axis.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

#include <type_traits>

namespace UE::Math
{
	// A point or direction in 3D: X forward, Y right, Z up (left-handed).
	template <typename T>
	struct alignas(alignof(T)) TVector
	{
		// With an integer T, expressions such as T(1) / T(2) would truncate to 0 and break the
		// reciprocal-based scaling below.
		static_assert(std::is_floating_point_v<T>, "TVector holds float or double");

		using FReal = T;

		// Indexed access starts at the address of X and counts on, so X, Y and Z must stay
		// consecutive, in this order, with nothing between them.
		T X = 0;
		T Y = 0;
		T Z = 0;

		// These can only be declared here, because TVector is still incomplete inside its own
		// body; the definitions follow the class.
		static const TVector ZeroVector;
		static const TVector OneVector;
		static const TVector UpVector;
		static const TVector DownVector;
		static const TVector ForwardVector;
		static const TVector BackwardVector;
		static const TVector RightVector;
		static const TVector LeftVector;
		static const TVector XAxisVector;
		static const TVector YAxisVector;
		static const TVector ZAxisVector;

		// Unlike the static constants above, which are const but not constexpr, these functions
		// can be used in constant expressions.
		[[nodiscard]] static constexpr TVector Zero() { return TVector(0, 0, 0); }
		[[nodiscard]] static constexpr TVector One() { return TVector(1, 1, 1); }
		[[nodiscard]] static constexpr TVector UnitX() { return TVector(1, 0, 0); }
		[[nodiscard]] static constexpr TVector UnitY() { return TVector(0, 1, 0); }
		[[nodiscard]] static constexpr TVector UnitZ() { return TVector(0, 0, 1); }

		constexpr TVector() = default;
		// Explicit, so a lone number never turns into a vector by accident where one is expected.
		explicit constexpr TVector(T InF) : X(InF), Y(InF), Z(InF) {}
		constexpr TVector(T InX, T InY, T InZ) : X(InX), Y(InY), Z(InZ) {}
		explicit constexpr TVector(EForceInit) {}
		// The member initialisers still run for both tag constructors, so the components are 0
		// here too.
		explicit constexpr TVector(ENoInit) {}
		explicit constexpr TVector(const TVector2<T> V, T InZ) : X(V.X), Y(V.Y), Z(InZ) {}
		// Implicit, so a four-component vector can be passed where a TVector is expected; W is
		// dropped without a divide.
		constexpr TVector(const TVector4<T>& V) : X(V.X), Y(V.Y), Z(V.Z) {}

		// Templates only so that the other math types need not be complete here.
		template <typename ColorType>
			requires std::is_same_v<ColorType, FLinearColor>
		explicit TVector(const ColorType& InColor) : X(T(InColor.R)), Y(T(InColor.G)), Z(T(InColor.B))
		{
		}

		// Large integers may round: with T = float, 16777217 becomes 16777216.
		template <typename IntType>
		explicit constexpr TVector(const TIntVector3<IntType>& InVector) : X(T(InVector.X)), Y(T(InVector.Y)), Z(T(InVector.Z))
		{
		}

		// Z is 0.
		template <typename IntType>
		explicit constexpr TVector(const TIntPoint<IntType>& A) : X(T(A.X)), Y(T(A.Y)), Z(0)
		{
		}

		// Precision changes are explicit so that a float never silently stands for a double.
		template <typename FArg>
			requires(!std::is_same_v<T, FArg>)
		explicit constexpr TVector(const TVector<FArg>& From) : X(T(From.X)), Y(T(From.Y)), Z(T(From.Z))
		{
		}

		// ---- Products ----

		[[nodiscard]] constexpr TVector operator^(const TVector& V) const
		{
			// The result is perpendicular to both inputs and flips sign when they are swapped. X
			// axis ^ Y axis gives (0, 0, 1*1 - 0*0) = Z axis.
			return TVector(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X);
		}

		[[nodiscard]] constexpr TVector Cross(const TVector& V) const { return *this ^ V; }

		[[nodiscard]] static constexpr TVector CrossProduct(const TVector& A, const TVector& B) { return A ^ B; }

		// C++ gives | and ^ lower precedence than arithmetic and comparison operators, so
		// expressions that mix them need parentheses: A | B + C means A | (B + C).
		[[nodiscard]] constexpr T operator|(const TVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }

		[[nodiscard]] constexpr T Dot(const TVector& V) const { return *this | V; }

		[[nodiscard]] static constexpr T DotProduct(const TVector& A, const TVector& B) { return A | B; }

		[[nodiscard]] static constexpr T Triple(const TVector& X, const TVector& Y, const TVector& Z)
		{
			// Signed volume of the box spanned by the three vectors; 0 when they lie in one plane.
			// The parameters hide the members of the same names.
			return (X | (Y ^ Z));
		}

		// ---- Arithmetic ----

		[[nodiscard]] constexpr TVector operator+(const TVector& V) const { return TVector(X + V.X, Y + V.Y, Z + V.Z); }
		[[nodiscard]] constexpr TVector operator-(const TVector& V) const { return TVector(X - V.X, Y - V.Y, Z - V.Z); }
		// Scales each axis by its own factor; the dot product is operator|.
		[[nodiscard]] constexpr TVector operator*(const TVector& V) const { return TVector(X * V.X, Y * V.Y, Z * V.Z); }
		[[nodiscard]] constexpr TVector operator/(const TVector& V) const { return TVector(X / V.X, Y / V.Y, Z / V.Z); }
		[[nodiscard]] constexpr TVector operator-() const { return TVector(-X, -Y, -Z); }

		// The constraint lets any built-in number type through, so an int or a double works with a
		// float vector; the value is converted to T before use.
		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] constexpr TVector operator+(FArg Bias) const
		{
			return TVector(X + T(Bias), Y + T(Bias), Z + T(Bias));
		}

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] constexpr TVector operator-(FArg Bias) const
		{
			return TVector(X - T(Bias), Y - T(Bias), Z - T(Bias));
		}

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] constexpr TVector operator*(FArg Scale) const
		{
			return TVector(X * T(Scale), Y * T(Scale), Z * T(Scale));
		}

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] constexpr TVector operator/(FArg Scale) const
		{
			// One division and three multiplications instead of three divisions; the last bit can
			// differ from dividing each component. A Scale of 0 gives an infinite RScale, which
			// turns zero components into NaN.
			const T RScale = T(1) / T(Scale);
			return TVector(X * RScale, Y * RScale, Z * RScale);
		}

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] friend constexpr TVector operator*(FArg Scale, const TVector& V)
		{
			return V * Scale;
		}

		constexpr TVector& operator+=(const TVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
		constexpr TVector& operator-=(const TVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
		constexpr TVector& operator*=(const TVector& V) { X *= V.X; Y *= V.Y; Z *= V.Z; return *this; }
		constexpr TVector& operator/=(const TVector& V) { X /= V.X; Y /= V.Y; Z /= V.Z; return *this; }

		// Scale is taken by value, so V *= V.X uses the old X for all three components even though
		// X is written first.
		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		constexpr TVector& operator*=(FArg Scale)
		{
			X *= T(Scale); Y *= T(Scale); Z *= T(Scale);
			return *this;
		}

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		constexpr TVector& operator/=(FArg Scale)
		{
			const T RV = T(1) / T(Scale);
			X *= RV; Y *= RV; Z *= RV;
			return *this;
		}

		// Exact comparison: a NaN component makes a vector unequal even to itself. Use Equals for
		// computed values.
		[[nodiscard]] constexpr bool operator==(const TVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
		[[nodiscard]] constexpr bool operator!=(const TVector& V) const { return !(*this == V); }

		// Tests each axis on its own, so the accepted region is a cube, not a sphere: with
		// Tolerance 1, (1, 1, 1) equals the zero vector although it is about 1.73 away.
		[[nodiscard]] bool Equals(const TVector& V, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance;
		}

		[[nodiscard]] bool AllComponentsEqual(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			// All three pairs are needed because closeness is not transitive: with Tolerance 1,
			// (0, 0.9, -0.9) passes the first two tests but Y and Z differ by 1.8.
			return FMath::Abs(X - Y) <= Tolerance && FMath::Abs(X - Z) <= Tolerance && FMath::Abs(Y - Z) <= Tolerance;
		}

		// Index must be 0, 1 or 2; it is not checked.
		[[nodiscard]] T& operator[](int32 Index) { return (&X)[Index]; }
		[[nodiscard]] T operator[](int32 Index) const { return (&X)[Index]; }
		[[nodiscard]] T& Component(int32 Index) { return (&X)[Index]; }
		[[nodiscard]] T Component(int32 Index) const { return (&X)[Index]; }

		[[nodiscard]] T GetComponentForAxis(EAxis::Type Axis) const
		{
			switch (Axis)
			{
			case EAxis::X: return X;
			case EAxis::Y: return Y;
			case EAxis::Z: return Z;
			// Any value other than X, Y or Z reads as 0, and SetComponentForAxis ignores it in the
			// same way.
			default: return T(0);
			}
		}

		void SetComponentForAxis(EAxis::Type Axis, T Component)
		{
			switch (Axis)
			{
			case EAxis::X: X = Component; break;
			case EAxis::Y: Y = Component; break;
			case EAxis::Z: Z = Component; break;
			default: break;
			}
		}

		void Set(T InX, T InY, T InZ) { X = InX; Y = InY; Z = InZ; }

		// ---- Component queries ----

		[[nodiscard]] T GetMax() const { return FMath::Max(FMath::Max(X, Y), Z); }
		[[nodiscard]] T GetAbsMax() const { return FMath::Max(FMath::Max(FMath::Abs(X), FMath::Abs(Y)), FMath::Abs(Z)); }
		[[nodiscard]] T GetMin() const { return FMath::Min(FMath::Min(X, Y), Z); }
		[[nodiscard]] T GetAbsMin() const { return FMath::Min(FMath::Min(FMath::Abs(X), FMath::Abs(Y)), FMath::Abs(Z)); }
		[[nodiscard]] TVector ComponentMin(const TVector& Other) const { return TVector(FMath::Min(X, Other.X), FMath::Min(Y, Other.Y), FMath::Min(Z, Other.Z)); }
		[[nodiscard]] TVector ComponentMax(const TVector& Other) const { return TVector(FMath::Max(X, Other.X), FMath::Max(Y, Other.Y), FMath::Max(Z, Other.Z)); }
		[[nodiscard]] TVector GetAbs() const { return TVector(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }

		[[nodiscard]] static TVector Min(const TVector& A, const TVector& B) { return A.ComponentMin(B); }
		[[nodiscard]] static TVector Max(const TVector& A, const TVector& B) { return A.ComponentMax(B); }
		[[nodiscard]] static TVector Min3(const TVector& A, const TVector& B, const TVector& C) { return Min(Min(A, B), C); }
		[[nodiscard]] static TVector Max3(const TVector& A, const TVector& B, const TVector& C) { return Max(Max(A, B), C); }

		// ---- Length and normalisation ----

		[[nodiscard]] T Size() const { return FMath::Sqrt(X * X + Y * Y + Z * Z); }
		[[nodiscard]] T Length() const { return Size(); }
		// Avoids the square root; enough for comparing lengths, provided the other side is squared
		// as well.
		[[nodiscard]] constexpr T SizeSquared() const { return X * X + Y * Y + Z * Z; }
		[[nodiscard]] constexpr T SquaredLength() const { return SizeSquared(); }
		[[nodiscard]] T Size2D() const { return FMath::Sqrt(X * X + Y * Y); }
		[[nodiscard]] constexpr T SizeSquared2D() const { return X * X + Y * Y; }

		[[nodiscard]] bool IsNearlyZero(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
		}

		[[nodiscard]] constexpr bool IsZero() const { return X == T(0) && Y == T(0) && Z == T(0); }

		[[nodiscard]] bool IsUnit(T LengthSquaredTolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			// The tolerance applies to the squared length, which deviates about twice as much as
			// the length: a length of 1.01 gives 1.0201, a deviation of 0.0201.
			return FMath::Abs(T(1) - SizeSquared()) < LengthSquaredTolerance;
		}

		[[nodiscard]] bool IsNormalized() const { return FMath::Abs(T(1) - SizeSquared()) < T(UE_THRESH_VECTOR_NORMALIZED); }

		[[nodiscard]] bool IsUniform(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const { return AllComponentsEqual(Tolerance); }

		// Returns false, leaving the vector unchanged, when it is too short to normalise.
		bool Normalize(T Tolerance = T(UE_SMALL_NUMBER))
		{
			const T SquareSum = X * X + Y * Y + Z * Z;
			// Tolerance is compared with the squared length, so 0.0001 rejects lengths up to 0.01.
			// A NaN sum fails this test too and returns false.
			if (SquareSum > Tolerance)
			{
				const T Scale = FMath::InvSqrt(SquareSum);
				X *= Scale; Y *= Scale; Z *= Scale;
				return true;
			}
			return false;
		}

		// Has no zero check; the caller must know that the length is not zero.
		[[nodiscard]] TVector GetUnsafeNormal() const
		{
			const T Scale = FMath::InvSqrt(X * X + Y * Y + Z * Z);
			return TVector(X * Scale, Y * Scale, Z * Scale);
		}

		[[nodiscard]] TVector GetSafeNormal(T Tolerance = T(UE_SMALL_NUMBER), const TVector& ResultIfZero = TVector(0, 0, 0)) const
		{
			const T SquareSum = X * X + Y * Y + Z * Z;
			// A vector whose squared length is exactly 1 is returned bit for bit, so normalising
			// it again causes no drift.
			if (SquareSum == T(1))
			{
				return *this;
			}
			// As in Normalize, Tolerance is a squared length. A sum exactly equal to it is
			// normalised here, whereas Normalize refuses it.
			if (SquareSum < Tolerance)
			{
				return ResultIfZero;
			}
			const T Scale = FMath::InvSqrt(SquareSum);
			return TVector(X * Scale, Y * Scale, Z * Scale);
		}

		[[nodiscard]] TVector GetSafeNormal2D(T Tolerance = T(UE_SMALL_NUMBER), const TVector& ResultIfZero = TVector(0, 0, 0)) const
		{
			const T SquareSum = X * X + Y * Y;
			if (SquareSum == T(1))
			{
				// Only the XY length was tested, so Z may still hold a value and has to be
				// cleared.
				return Z == T(0) ? *this : TVector(X, Y, 0);
			}
			if (SquareSum < Tolerance)
			{
				// Returned as given, including its Z, which need not be 0.
				return ResultIfZero;
			}
			const T Scale = FMath::InvSqrt(SquareSum);
			return TVector(X * Scale, Y * Scale, 0);
		}

		[[nodiscard]] TVector GetUnsafeNormal2D() const
		{
			const T Scale = FMath::InvSqrt(X * X + Y * Y);
			return TVector(X * Scale, Y * Scale, 0);
		}

		void ToDirectionAndLength(TVector& OutDir, T& OutLength) const
		{
			OutLength = Size();
			// Compares the length itself, not its square as Normalize does. For a shorter vector
			// OutDir is zero but OutLength keeps the measured length.
			if (OutLength > T(UE_SMALL_NUMBER))
			{
				const T OneOverLength = T(1) / OutLength;
				OutDir = TVector(X * OneOverLength, Y * OneOverLength, Z * OneOverLength);
			}
			else
			{
				OutDir = TVector(0, 0, 0);
			}
		}

		// +1 or -1 per component; zero counts as positive.
		[[nodiscard]] TVector GetSignVector() const
		{
			return TVector(X >= T(0) ? T(1) : T(-1), Y >= T(0) ? T(1) : T(-1), Z >= T(0) ? T(1) : T(-1));
		}

		// Perspective divide onto the plane Z = 1: (4, 6, 2) becomes (2, 3, 1). Z must not be 0.
		[[nodiscard]] TVector Projection() const
		{
			const T RZ = T(1) / Z;
			return TVector(X * RZ, Y * RZ, 1);
		}

		// A zero component becomes a large positive finite number instead of infinity, so later
		// products with 0 do not turn into NaN.
		[[nodiscard]] TVector Reciprocal() const
		{
			return TVector(
				X != T(0) ? T(1) / X : T(UE_BIG_NUMBER),
				Y != T(0) ? T(1) / Y : T(UE_BIG_NUMBER),
				Z != T(0) ? T(1) / Z : T(UE_BIG_NUMBER));
		}

		[[nodiscard]] TVector GridSnap(const T& GridSz) const
		{
			return TVector(FMath::GridSnap(X, GridSz), FMath::GridSnap(Y, GridSz), FMath::GridSnap(Z, GridSz));
		}

		// Clamps each axis separately, which can change the direction: (5, -7, 1) with Radius 3
		// gives (3, -3, 1).
		[[nodiscard]] TVector BoundToCube(T Radius) const
		{
			return TVector(FMath::Clamp(X, -Radius, Radius), FMath::Clamp(Y, -Radius, Radius), FMath::Clamp(Z, -Radius, Radius));
		}

		[[nodiscard]] TVector BoundToBox(const TVector& Min, const TVector& Max) const
		{
			return TVector(FMath::Clamp(X, Min.X, Max.X), FMath::Clamp(Y, Min.Y, Max.Y), FMath::Clamp(Z, Min.Z, Max.Z));
		}

		[[nodiscard]] TVector GetClampedToSize(T Min, T Max) const
		{
			T VecSize = Size();
			// The direction must be taken before VecSize is overwritten by the clamp. A near-zero
			// vector has no direction, so the result is zero even when Min is greater than 0.
			const TVector VecDir = (VecSize > T(UE_SMALL_NUMBER)) ? (*this / VecSize) : TVector(0, 0, 0);
			VecSize = FMath::Clamp(VecSize, Min, Max);
			return VecSize * VecDir;
		}

		[[nodiscard]] TVector GetClampedToMaxSize(T MaxSize) const
		{
			if (MaxSize < T(UE_KINDA_SMALL_NUMBER))
			{
				// Also catches a negative MaxSize, whose sign would be lost in the squared
				// comparison below.
				return TVector(0, 0, 0);
			}
			const T VSq = SizeSquared();
			if (VSq > FMath::Square(MaxSize))
			{
				// Only vectors that are too long pay for the root. (3, 4, 0) with MaxSize 2: 25 >
				// 4, Scale = 2 / 5 = 0.4, giving (1.2, 1.6, 0).
				const T Scale = MaxSize * FMath::InvSqrt(VSq);
				return TVector(X * Scale, Y * Scale, Z * Scale);
			}
			return *this;
		}

		[[nodiscard]] TVector ClampAxes(T MinAxisVal, T MaxAxisVal) const
		{
			return TVector(FMath::Clamp(X, MinAxisVal, MaxAxisVal), FMath::Clamp(Y, MinAxisVal, MaxAxisVal), FMath::Clamp(Z, MinAxisVal, MaxAxisVal));
		}

		// Subtracting the part along the normal once lands on the plane, twice on the far side.
		// (1, -2, 0) with normal (0, 1, 0): the dot is -2, so (0, -4, 0) is subtracted, giving (1,
		// 2, 0).
		[[nodiscard]] TVector MirrorByVector(const TVector& MirrorNormal) const
		{
			return *this - MirrorNormal * (T(2) * (*this | MirrorNormal));
		}

		// Mirrors a position: PlaneDot takes the plane's offset into account, so the plane need
		// not pass through the origin as in MirrorByVector.
		[[nodiscard]] TVector MirrorByPlane(const TPlane<T>& Plane) const
		{
			return *this - Plane * (T(2) * Plane.PlaneDot(*this));
		}

		// Rotates around Axis (which must be normalised) by AngleDeg degrees.
		[[nodiscard]] TVector RotateAngleAxis(const T AngleDeg, const TVector& Axis) const
		{
			return RotateAngleAxisRad(FMath::DegreesToRadians(AngleDeg), Axis);
		}

		// Multiplies by the rotation matrix built from the axis and angle. The products below
		// stand for that matrix only if Axis has unit length; otherwise the result is also
		// distorted. With Axis (0, 0, 1) and a quarter turn, S = 1 and C = 0, so (1, 0, 0) becomes
		// (0, 1, 0).
		[[nodiscard]] TVector RotateAngleAxisRad(const T AngleRad, const TVector& Axis) const
		{
			T S, C;
			FMath::SinCos(&S, &C, AngleRad);

			const T XX = Axis.X * Axis.X;
			const T YY = Axis.Y * Axis.Y;
			const T ZZ = Axis.Z * Axis.Z;
			const T XY = Axis.X * Axis.Y;
			const T YZ = Axis.Y * Axis.Z;
			const T ZX = Axis.Z * Axis.X;
			const T XS = Axis.X * S;
			const T YS = Axis.Y * S;
			const T ZS = Axis.Z * S;
			const T OMC = T(1) - C;

			return TVector(
				(OMC * XX + C) * X + (OMC * XY - ZS) * Y + (OMC * ZX + YS) * Z,
				(OMC * XY + ZS) * X + (OMC * YY + C) * Y + (OMC * YZ - XS) * Z,
				(OMC * ZX - YS) * X + (OMC * YZ + XS) * Y + (OMC * ZZ + C) * Z);
		}

		// B is a copy because it is flattened and normalised here. An input with almost no XY part
		// stays unnormalised, so the result is then close to 0 rather than a true cosine.
		[[nodiscard]] T CosineAngle2D(TVector B) const
		{
			TVector A(*this);
			A.Z = T(0);
			B.Z = T(0);
			A.Normalize();
			B.Normalize();
			return A | B;
		}

		// Dividing by A | A makes any non-zero length of A work: (3, 4, 0) onto (2, 0, 0) gives 6
		// / 4 = 1.5 times A, which is (3, 0, 0). ProjectOnToNormal skips that division and so
		// needs a unit vector.
		[[nodiscard]] TVector ProjectOnTo(const TVector& A) const { return A * ((*this | A) / (A | A)); }
		[[nodiscard]] TVector ProjectOnToNormal(const TVector& Normal) const { return Normal * (*this | Normal); }

		// Yaw of the direction in radians, in the XY plane.
		[[nodiscard]] T HeadingAngle() const
		{
			TVector PlaneDir = *this;
			PlaneDir.Z = T(0);
			PlaneDir = PlaneDir.GetSafeNormal();
			T Angle = FMath::Acos(PlaneDir.X);
			// Acos covers only 0 to pi and cannot tell left from right, so the sign of Y picks the
			// half: (0, -1, 0) gives pi/2, then -pi/2. With no XY part, PlaneDir is zero and the
			// result is Acos(0), pi/2.
			if (PlaneDir.Y < T(0))
			{
				Angle *= T(-1);
			}
			return Angle;
		}

		// Treats the components as angles in degrees and brings each into the range -180 to 180.
		void UnwindEuler()
		{
			X = FMath::UnwindDegrees(X);
			Y = FMath::UnwindDegrees(Y);
			Z = FMath::UnwindDegrees(Z);
		}

		// Two axes that complete this (normalised) vector to an orthonormal basis.
		void FindBestAxisVectors(TVector& Axis1, TVector& Axis2) const
		{
			const T NX = FMath::Abs(X);
			const T NY = FMath::Abs(Y);
			const T NZ = FMath::Abs(Z);
			// Starts from a world axis that cannot be parallel to this vector: X when Z dominates,
			// otherwise Z. A parallel start would leave nothing after the subtraction below.
			if (NZ > NX && NZ > NY)
			{
				Axis1 = TVector(1, 0, 0);
			}
			else
			{
				Axis1 = TVector(0, 0, 1);
			}
			// Removes the part of Axis1 along this vector, leaving a perpendicular remainder that
			// is then normalised. Axis1 must not be this same object, since *this is read again
			// for Axis2. For (0, 0, 1) the results are (1, 0, 0) and (0, -1, 0).
			const TVector Tmp = Axis1 - *this * (Axis1 | *this);
			Axis1 = Tmp.GetSafeNormal();
			Axis2 = Axis1 ^ *this;
		}

		[[nodiscard]] bool ContainsNaN() const
		{
			// Infinities are reported as well as NaN, because IsFinite rejects both.
			return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z);
		}

		[[nodiscard]] TRotator<T> Rotation() const { return ToOrientationRotator(); }

		// Pitch and yaw of the direction; a direction has no roll.
		[[nodiscard]] TRotator<T> ToOrientationRotator() const
		{
			TRotator<T> R;
			R.Yaw = FMath::RadiansToDegrees(FMath::Atan2(Y, X));
			// The second argument is a length and so never negative, which keeps the pitch within
			// -90 to 90 degrees. (1, 0, 1) gives yaw 0 and pitch 45.
			R.Pitch = FMath::RadiansToDegrees(FMath::Atan2(Z, FMath::Sqrt(X * X + Y * Y)));
			R.Roll = T(0);
			return R;
		}

		// Builds the same orientation as ToOrientationRotator directly from half angles; with zero
		// roll, its terms drop out of the product. Yaw 90 and pitch 0 give about (0, 0, 0.707,
		// 0.707).
		[[nodiscard]] TQuat<T> ToOrientationQuat() const
		{
			const T YawRad = FMath::Atan2(Y, X);
			const T PitchRad = FMath::Atan2(Z, FMath::Sqrt(X * X + Y * Y));
			T SP, SY, CP, CY;
			FMath::SinCos(&SP, &CP, PitchRad * T(0.5));
			FMath::SinCos(&SY, &CY, YawRad * T(0.5));
			return TQuat<T>(SP * SY, -SP * CY, CP * SY, CP * CY);
		}

		// ---- Distances ----

		[[nodiscard]] static T Dist(const TVector& V1, const TVector& V2) { return FMath::Sqrt(DistSquared(V1, V2)); }
		[[nodiscard]] static T Distance(const TVector& V1, const TVector& V2) { return Dist(V1, V2); }
		[[nodiscard]] static T DistXY(const TVector& V1, const TVector& V2) { return FMath::Sqrt(DistSquaredXY(V1, V2)); }
		[[nodiscard]] static T Dist2D(const TVector& V1, const TVector& V2) { return DistXY(V1, V2); }
		// Use this when only comparing distances: it saves the root, but the limit has to be
		// squared too.
		[[nodiscard]] static constexpr T DistSquared(const TVector& V1, const TVector& V2)
		{
			return FMath::Square(V2.X - V1.X) + FMath::Square(V2.Y - V1.Y) + FMath::Square(V2.Z - V1.Z);
		}
		[[nodiscard]] static constexpr T DistSquaredXY(const TVector& V1, const TVector& V2)
		{
			return FMath::Square(V2.X - V1.X) + FMath::Square(V2.Y - V1.Y);
		}
		[[nodiscard]] static constexpr T DistSquared2D(const TVector& V1, const TVector& V2) { return DistSquaredXY(V1, V2); }

		// Signed distance of Point from the plane through PlaneBase with normal PlaneNormal.
		[[nodiscard]] static T PointPlaneDist(const TVector& Point, const TVector& PlaneBase, const TVector& PlaneNormal)
		{
			return (Point - PlaneBase) | PlaneNormal;
		}

		[[nodiscard]] static TVector PointPlaneProject(const TVector& Point, const TVector& PlaneBase, const TVector& PlaneNormal)
		{
			// Moves the point back along the normal by its signed distance. Point (1, 2, 5), base
			// (0, 0, 1) and normal (0, 0, 1): the distance is 4, giving (1, 2, 1).
			return Point - PointPlaneDist(Point, PlaneBase, PlaneNormal) * PlaneNormal;
		}

		[[nodiscard]] static TVector PointPlaneProject(const TVector& Point, const TPlane<T>& Plane)
		{
			// The TVector is built from X, Y and Z alone so that the plane's W, already used by
			// PlaneDot, stays out of the offset.
			return Point - Plane.PlaneDot(Point) * TVector(Plane.X, Plane.Y, Plane.Z);
		}

		[[nodiscard]] static TVector VectorPlaneProject(const TVector& V, const TVector& PlaneNormal)
		{
			return V - V.ProjectOnToNormal(PlaneNormal);
		}

		// The threshold is a cosine, so both inputs must have unit length. Abs accepts opposite
		// directions too; Coincident leaves it out and rejects them.
		[[nodiscard]] static bool Parallel(const TVector& Normal1, const TVector& Normal2, T ParallelCosineThreshold = T(UE_THRESH_NORMALS_ARE_PARALLEL))
		{
			return FMath::Abs(Normal1 | Normal2) >= ParallelCosineThreshold;
		}

		[[nodiscard]] static bool Coincident(const TVector& Normal1, const TVector& Normal2, T ParallelCosineThreshold = T(UE_THRESH_NORMALS_ARE_PARALLEL))
		{
			return (Normal1 | Normal2) >= ParallelCosineThreshold;
		}

		[[nodiscard]] static bool Orthogonal(const TVector& Normal1, const TVector& Normal2, T OrthogonalCosineThreshold = T(UE_THRESH_NORMALS_ARE_ORTHOGONAL))
		{
			return FMath::Abs(Normal1 | Normal2) <= OrthogonalCosineThreshold;
		}

		[[nodiscard]] static bool Coplanar(const TVector& Base1, const TVector& Normal1, const TVector& Base2, const TVector& Normal2, T ParallelCosineThreshold = T(UE_THRESH_NORMALS_ARE_PARALLEL))
		{
			if (!Parallel(Normal1, Normal2, ParallelCosineThreshold))
			{
				return false;
			}
			// Parallel planes are the same plane only if a point of one lies on the other, so
			// Base2 is measured against the first plane. Opposite normals still count as coplanar.
			return FMath::Abs(PointPlaneDist(Base2, Base1, Normal1)) <= T(UE_THRESH_POINT_ON_PLANE);
		}

		[[nodiscard]] static TVector RadiansToDegrees(const TVector& RadVector) { return RadVector * (T(180) / T(UE_DOUBLE_PI)); }
		[[nodiscard]] static TVector DegreesToRadians(const TVector& DegVector) { return DegVector * (T(UE_DOUBLE_PI) / T(180)); }

		// ---- Text ----

		// "X=1.000 Y=2.000 Z=3.000"
		[[nodiscard]] FString ToString() const
		{
			// Three decimals are kept, so reading the text back does not restore the exact value:
			// 0.0004 is written as 0.000.
			return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), double(X), double(Y), double(Z));
		}

		// Leaves out components that are nearly zero: (1, 0, 2.5) becomes "V(X=1.00, Z=2.50)".
		// InitFromString needs all three keys, so such shortened text cannot be read back.
		[[nodiscard]] FString ToCompactString() const;

		// Reads the "X= Y= Z=" form; leaves zeros and returns false when a component is missing.
		bool InitFromString(const FString& InSourceString);

		// The combination depends on order, so swapping components generally changes the hash. It
		// goes with the exact operator==: vectors that are merely Equals within a tolerance may
		// hash differently.
		[[nodiscard]] friend uint32 GetTypeHash(const TVector& Vector)
		{
			return HashCombine(HashCombine(GetTypeHash(Vector.X), GetTypeHash(Vector.Y)), GetTypeHash(Vector.Z));
		}
	};

	template <typename T> const TVector<T> TVector<T>::ZeroVector(0, 0, 0);
	template <typename T> const TVector<T> TVector<T>::OneVector(1, 1, 1);
	template <typename T> const TVector<T> TVector<T>::UpVector(0, 0, 1);
	template <typename T> const TVector<T> TVector<T>::DownVector(0, 0, -1);
	template <typename T> const TVector<T> TVector<T>::ForwardVector(1, 0, 0);
	template <typename T> const TVector<T> TVector<T>::BackwardVector(-1, 0, 0);
	template <typename T> const TVector<T> TVector<T>::RightVector(0, 1, 0);
	template <typename T> const TVector<T> TVector<T>::LeftVector(0, -1, 0);
	template <typename T> const TVector<T> TVector<T>::XAxisVector(1, 0, 0);
	template <typename T> const TVector<T> TVector<T>::YAxisVector(0, 1, 0);
	template <typename T> const TVector<T> TVector<T>::ZAxisVector(0, 0, 1);

	// Reads "Key=" followed by a number out of a text; the shared parser of the math types' text forms.
	bool ParseMathTextValue(const FString& Text, const TCHAR* Key, double& OutValue);

	template <typename T>
	FString TVector<T>::ToCompactString() const
	{
		if (IsNearlyZero())
		{
			return FString(TEXT("V(0)"));
		}
		FString Result = FString(TEXT("V("));
		bool bIsEmptyString = true;
		const TCHAR* Names[3] = {TEXT("X="), TEXT("Y="), TEXT("Z=")};
		for (int32 Index = 0; Index < 3; ++Index)
		{
			if (!FMath::IsNearlyZero((*this)[Index]))
			{
				// True until a component has been written, so the separator goes between entries
				// and never before the first, whichever axis that is.
				if (!bIsEmptyString)
				{
					Result += FString(TEXT(", "));
				}
				Result += FString(Names[Index]);
				Result += FString::Printf(TEXT("%.2f"), double((*this)[Index]));
				bIsEmptyString = false;
			}
		}
		Result += FString(TEXT(")"));
		return Result;
	}

	template <typename T>
	bool TVector<T>::InitFromString(const FString& InSourceString)
	{
		// Cleared before parsing, so a failed call also discards the earlier value. The locals
		// below keep a partial success, such as X found but Y missing, from reaching the members.
		X = Y = Z = T(0);
		double ParsedX = 0, ParsedY = 0, ParsedZ = 0;
		const bool bSuccessful = ParseMathTextValue(InSourceString, TEXT("X="), ParsedX)
			&& ParseMathTextValue(InSourceString, TEXT("Y="), ParsedY)
			&& ParseMathTextValue(InSourceString, TEXT("Z="), ParsedZ);
		if (bSuccessful)
		{
			X = T(ParsedX);
			Y = T(ParsedY);
			Z = T(ParsedZ);
		}
		return bSuccessful;
	}
}

// Adds up the squared overshoot per axis; an axis within the box adds nothing, so a point inside
// or on the surface gives 0. Mins must not exceed Maxs on any axis. For the box (0, 0, 0) to (1,
// 1, 1) and the point (3, 0.5, -2) the sum is 4 + 0 + 4 = 8.
template <typename T>
[[nodiscard]] FORCEINLINE T ComputeSquaredDistanceFromBoxToPoint(const UE::Math::TVector<T>& Mins, const UE::Math::TVector<T>& Maxs, const UE::Math::TVector<T>& Point)
{
	T DistSquared = 0;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		if (Point[Axis] < Mins[Axis])
		{
			DistSquared += FMath::Square(Point[Axis] - Mins[Axis]);
		}
		else if (Point[Axis] > Maxs[Axis])
		{
			DistSquared += FMath::Square(Point[Axis] - Maxs[Axis]);
		}
	}
	return DistSquared;
}

// The types that members of TVector refer to, so that this header alone is enough to use them.
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include "Math/IntPoint.h"
#include "Math/IntVector.h"
#include "Math/Rotator.h"
#include "Math/Quat.h"
#include "Math/Plane.h"
