/*
 * Holds the 4x4 matrix the transform code is built on: composing, transforming points and
 * directions, inverting, and reading or changing axes, scale and origin. Points and directions
 * both run through TransformFVector4 and differ only in the W they feed it, while the inverse
 * transforms first build a full inverse through InvertGeneral. The axis and scale helpers work on
 * the first three columns of rows 0 to 2 and leave the last column alone. Headers that need a
 * complete TMatrix are included after the class; the templates here that use their types are
 * resolved only when instantiated.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Axis.h"
#include "Math/Vector.h"
#include "Math/Vector4.h"
#include "Math/Plane.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

namespace UE::Math
{
	// A 4x4 matrix applied to row vectors: P' = P * M, so A * B applies A first, then B.
	// Row 3 holds the translation.
	template <typename T>
	struct alignas(16) TMatrix
	{
		// Integer elements are refused at compile time: the inverse divides by the determinant and
		// the scale helpers take square roots, which whole numbers could not hold.
		static_assert(std::is_floating_point_v<T>, "TMatrix holds float or double");

		using FReal = T;

		// Indexed as M[Row][Col] with the rows back to back in memory, which InvertGeneral relies
		// on when it reads the matrix as sixteen values in a line. The initialiser makes a default
		// matrix all zeroes, not the identity.
		alignas(16) T M[4][4] = {};

		// Only declared here, because TMatrix is still incomplete inside its own body; the value
		// is given after the class.
		static const TMatrix Identity;

		constexpr TMatrix() = default;
		// Both tag constructors leave the elements to the member initialiser, so they too produce
		// all zeroes.
		explicit constexpr TMatrix(EForceInit) {}
		explicit constexpr TMatrix(ENoInit) {}

		// The four numbers of each plane become one row unchanged, with W going into the last
		// column without a change of sign.
		constexpr TMatrix(const TPlane<T>& InX, const TPlane<T>& InY, const TPlane<T>& InZ, const TPlane<T>& InW)
		{
			SetRow(0, InX.X, InX.Y, InX.Z, InX.W);
			SetRow(1, InY.X, InY.Y, InY.Z, InY.W);
			SetRow(2, InZ.X, InZ.Y, InZ.Z, InZ.W);
			SetRow(3, InW.X, InW.Y, InW.Z, InW.W);
		}

		// Rows X, Y, Z, W with the last column (0, 0, 0, 1).
		constexpr TMatrix(const TVector<T>& InX, const TVector<T>& InY, const TVector<T>& InZ, const TVector<T>& InW)
		{
			SetRow(0, InX.X, InX.Y, InX.Z, 0);
			SetRow(1, InY.X, InY.Y, InY.Z, 0);
			SetRow(2, InZ.X, InZ.Y, InZ.Z, 0);
			// The 1 carries W = 1 of a position through the product, so matrices built this way
			// can be chained and still need no divide by W.
			SetRow(3, InW.X, InW.Y, InW.Z, 1);
		}

		// The constraint keeps this out of same-type copies, which use the implicit copy
		// constructor. It is explicit because double to float loses digits: a translation of
		// 16777217 becomes 16777216.
		template <typename FArg>
			requires(!std::is_same_v<T, FArg>)
		explicit constexpr TMatrix(const TMatrix<FArg>& From)
		{
			for (int32 Row = 0; Row < 4; ++Row)
			{
				for (int32 Col = 0; Col < 4; ++Col)
				{
					M[Row][Col] = T(From.M[Row][Col]);
				}
			}
		}

		constexpr void SetIdentity()
		{
			for (int32 Row = 0; Row < 4; ++Row)
			{
				for (int32 Col = 0; Col < 4; ++Col)
				{
					M[Row][Col] = Row == Col ? T(1) : T(0);
				}
			}
		}

		// ---- Arithmetic ----

		[[nodiscard]] constexpr TMatrix operator*(const TMatrix& Other) const
		{
			TMatrix Result;
			for (int32 Row = 0; Row < 4; ++Row)
			{
				for (int32 Col = 0; Col < 4; ++Col)
				{
					// Each result row is this matrix's row transformed by Other, which is what
					// makes the left operand act first. Moving by (1, 0, 0) and then scaling by 2
					// puts the origin at (2, 0, 0); the other order leaves it at (1, 0, 0).
					Result.M[Row][Col] = M[Row][0] * Other.M[0][Col] + M[Row][1] * Other.M[1][Col] + M[Row][2] * Other.M[2][Col] + M[Row][3] * Other.M[3][Col];
				}
			}
			return Result;
		}

		// The product is built in a separate matrix before it is assigned, so multiplying a matrix
		// by itself reads no half-written rows.
		constexpr TMatrix& operator*=(const TMatrix& Other)
		{
			*this = *this * Other;
			return *this;
		}

		// Adds element by element, which blends matrices and does not compose them: the sum of two
		// affine matrices has 2 in M[3][3].
		[[nodiscard]] constexpr TMatrix operator+(const TMatrix& Other) const
		{
			TMatrix Result;
			for (int32 Row = 0; Row < 4; ++Row)
			{
				for (int32 Col = 0; Col < 4; ++Col)
				{
					Result.M[Row][Col] = M[Row][Col] + Other.M[Row][Col];
				}
			}
			return Result;
		}

		constexpr TMatrix& operator+=(const TMatrix& Other)
		{
			*this = *this + Other;
			return *this;
		}

		// Scales all sixteen elements, M[3][3] included, so a transformed position has its W
		// scaled as well and is the same point after a divide by W. ApplyScale is the one that
		// changes size.
		[[nodiscard]] constexpr TMatrix operator*(T Other) const
		{
			TMatrix Result;
			for (int32 Row = 0; Row < 4; ++Row)
			{
				for (int32 Col = 0; Col < 4; ++Col)
				{
					Result.M[Row][Col] = M[Row][Col] * Other;
				}
			}
			return Result;
		}

		constexpr TMatrix& operator*=(T Other)
		{
			*this = *this * Other;
			return *this;
		}

		// Exact comparison with no tolerance. A NaN element makes the matrix unequal even to
		// itself.
		[[nodiscard]] constexpr bool operator==(const TMatrix& Other) const
		{
			for (int32 Row = 0; Row < 4; ++Row)
			{
				for (int32 Col = 0; Col < 4; ++Col)
				{
					if (M[Row][Col] != Other.M[Row][Col])
					{
						return false;
					}
				}
			}
			return true;
		}

		[[nodiscard]] constexpr bool operator!=(const TMatrix& Other) const { return !(*this == Other); }

		// The tolerance is absolute and applies to each element alone, so a large translation is
		// held to the same bound as a unit axis.
		[[nodiscard]] bool Equals(const TMatrix& Other, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			for (int32 Row = 0; Row < 4; ++Row)
			{
				for (int32 Col = 0; Col < 4; ++Col)
				{
					if (FMath::Abs(M[Row][Col] - Other.M[Row][Col]) > Tolerance)
					{
						return false;
					}
				}
			}
			return true;
		}

		// ---- Transforming vectors ----

		[[nodiscard]] constexpr TVector4<T> TransformFVector4(const TVector4<T>& P) const
		{
			// Each component is the dot product of P with one column; the last column therefore
			// decides the W of the result.
			return TVector4<T>(
				P.X * M[0][0] + P.Y * M[1][0] + P.Z * M[2][0] + P.W * M[3][0],
				P.X * M[0][1] + P.Y * M[1][1] + P.Z * M[2][1] + P.W * M[3][1],
				P.X * M[0][2] + P.Y * M[1][2] + P.Z * M[2][2] + P.W * M[3][2],
				P.X * M[0][3] + P.Y * M[1][3] + P.Z * M[2][3] + P.W * M[3][3]);
		}

		// X*Row0 + Y*Row1 + Z*Row2 + Row3, with W of the result kept.
		[[nodiscard]] constexpr TVector4<T> TransformPosition(const TVector<T>& V) const
		{
			// W = 1 adds the translation row once: with unit axes and origin (10, 0, 0), the point
			// (1, 2, 3) becomes (11, 2, 3, 1). After a projection the caller still has to divide
			// by W.
			return TransformFVector4(TVector4<T>(V.X, V.Y, V.Z, T(1)));
		}

		[[nodiscard]] TVector<T> InverseTransformPosition(const TVector<T>& V) const
		{
			// The matrix must be invertible, since InverseFast makes no check. The inverse is
			// rebuilt on every call, so for many points it is cheaper to keep one inverse and
			// transform with that.
			return TVector<T>(InverseFast().TransformPosition(V));
		}

		// Ignores the translation row.
		[[nodiscard]] constexpr TVector4<T> TransformVector(const TVector<T>& V) const
		{
			// W = 0 cancels row 3, while the scale in the axis rows still applies.
			return TransformFVector4(TVector4<T>(V.X, V.Y, V.Z, T(0)));
		}

		[[nodiscard]] TVector<T> InverseTransformVector(const TVector<T>& V) const
		{
			// Undoes scale as well as rotation: under a uniform scale of 2, (4, 0, 0) comes back
			// as (2, 0, 0). A singular matrix is not caught here either.
			return TVector<T>(InverseFast().TransformVector(V));
		}

		// ---- Structure ----

		[[nodiscard]] constexpr TMatrix GetTransposed() const
		{
			TMatrix Result;
			for (int32 Row = 0; Row < 4; ++Row)
			{
				for (int32 Col = 0; Col < 4; ++Col)
				{
					Result.M[Row][Col] = M[Col][Row];
				}
			}
			return Result;
		}

		[[nodiscard]] constexpr T Determinant() const
		{
			// Expands along the first column with alternating signs. When the last column is (0,
			// 0, 0, 1) the result equals RotDeterminant.
			return M[0][0] * (
					M[1][1] * (M[2][2] * M[3][3] - M[2][3] * M[3][2]) -
					M[2][1] * (M[1][2] * M[3][3] - M[1][3] * M[3][2]) +
					M[3][1] * (M[1][2] * M[2][3] - M[1][3] * M[2][2]))
				- M[1][0] * (
					M[0][1] * (M[2][2] * M[3][3] - M[2][3] * M[3][2]) -
					M[2][1] * (M[0][2] * M[3][3] - M[0][3] * M[3][2]) +
					M[3][1] * (M[0][2] * M[2][3] - M[0][3] * M[2][2]))
				+ M[2][0] * (
					M[0][1] * (M[1][2] * M[3][3] - M[1][3] * M[3][2]) -
					M[1][1] * (M[0][2] * M[3][3] - M[0][3] * M[3][2]) +
					M[3][1] * (M[0][2] * M[1][3] - M[0][3] * M[1][2]))
				- M[3][0] * (
					M[0][1] * (M[1][2] * M[2][3] - M[1][3] * M[2][2]) -
					M[1][1] * (M[0][2] * M[2][3] - M[0][3] * M[2][2]) +
					M[2][1] * (M[0][2] * M[1][3] - M[0][3] * M[1][2]));
		}

		// Determinant of the 3x3 rotation and scale part.
		[[nodiscard]] constexpr T RotDeterminant() const
		{
			// The signed volume spanned by the three axis rows: scales of 2, 3 and 4 give 24, and
			// mirroring one axis gives -24.
			return M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1])
				- M[1][0] * (M[0][1] * M[2][2] - M[0][2] * M[2][1])
				+ M[2][0] * (M[0][1] * M[1][2] - M[0][2] * M[1][1]);
		}

		// The inverse without a singularity check; a singular matrix gives non-finite values.
		[[nodiscard]] TMatrix InverseFast() const
		{
			TMatrix Result;
			InvertGeneral(Result);
			return Result;
		}

		// The inverse; a matrix whose three axes are all nearly zero, or whose determinant is zero
		// or not finite, has none and gives the identity.
		[[nodiscard]] TMatrix Inverse() const
		{
			// Catches matrices that have shrunk to almost nothing before the determinant test,
			// which they could pass: three axes of length 1e-9 have a determinant of about 1e-27,
			// not zero, and would yield an inverse scaled by 1e9. One flat axis alone does not
			// stop here; its zero determinant is caught next.
			if (GetScaledAxis(EAxis::X).IsNearlyZero(T(UE_SMALL_NUMBER))
				&& GetScaledAxis(EAxis::Y).IsNearlyZero(T(UE_SMALL_NUMBER))
				&& GetScaledAxis(EAxis::Z).IsNearlyZero(T(UE_SMALL_NUMBER)))
			{
				return Identity;
			}
			const T Det = Determinant();
			if (Det == T(0) || !FMath::IsFinite(Det))
			{
				return Identity;
			}
			TMatrix Result;
			// InvertGeneral sums its determinant in another order than Determinant, so rounding
			// can give zero in one and not in the other. It fills Result even when it fails, hence
			// the identity is returned instead.
			if (!InvertGeneral(Result))
			{
				return Identity;
			}
			return Result;
		}

		[[nodiscard]] TMatrix TransposeAdjoint() const
		{
			TMatrix TA;
			// Each row is the cross product of the other two axes (Y x Z, Z x X, X x Y), which
			// equals the inverse transpose of the 3x3 part times its determinant. Nothing is
			// divided, so a flattened matrix works too. Scales of 2, 3 and 4 give a diagonal of
			// 12, 8 and 6: directions suited to normals, but not unit length.
			TA.M[0][0] = M[1][1] * M[2][2] - M[1][2] * M[2][1];
			TA.M[0][1] = M[1][2] * M[2][0] - M[1][0] * M[2][2];
			TA.M[0][2] = M[1][0] * M[2][1] - M[1][1] * M[2][0];
			TA.M[0][3] = 0;

			TA.M[1][0] = M[2][1] * M[0][2] - M[2][2] * M[0][1];
			TA.M[1][1] = M[2][2] * M[0][0] - M[2][0] * M[0][2];
			TA.M[1][2] = M[2][0] * M[0][1] - M[2][1] * M[0][0];
			TA.M[1][3] = 0;

			TA.M[2][0] = M[0][1] * M[1][2] - M[0][2] * M[1][1];
			TA.M[2][1] = M[0][2] * M[1][0] - M[0][0] * M[1][2];
			TA.M[2][2] = M[0][0] * M[1][1] - M[0][1] * M[1][0];
			TA.M[2][3] = 0;

			TA.M[3][0] = 0;
			TA.M[3][1] = 0;
			TA.M[3][2] = 0;
			TA.M[3][3] = 1;
			return TA;
		}

		// ---- Axes, origin and scale ----

		[[nodiscard]] constexpr TVector<T> GetOrigin() const { return TVector<T>(M[3][0], M[3][1], M[3][2]); }

		[[nodiscard]] constexpr TVector<T> GetScaledAxis(EAxis::Type Axis) const
		{
			switch (Axis)
			{
			case EAxis::X: return TVector<T>(M[0][0], M[0][1], M[0][2]);
			case EAxis::Y: return TVector<T>(M[1][0], M[1][1], M[1][2]);
			case EAxis::Z: return TVector<T>(M[2][0], M[2][1], M[2][2]);
			default: return TVector<T>(0, 0, 0);
			}
		}

		void GetScaledAxes(TVector<T>& X, TVector<T>& Y, TVector<T>& Z) const
		{
			X = GetScaledAxis(EAxis::X);
			Y = GetScaledAxis(EAxis::Y);
			Z = GetScaledAxis(EAxis::Z);
		}

		// A row too short to normalise gives the zero vector, so callers cannot count on unit
		// length for a collapsed axis.
		[[nodiscard]] TVector<T> GetUnitAxis(EAxis::Type Axis) const { return GetScaledAxis(Axis).GetSafeNormal(); }

		void GetUnitAxes(TVector<T>& X, TVector<T>& Y, TVector<T>& Z) const
		{
			X = GetUnitAxis(EAxis::X);
			Y = GetUnitAxis(EAxis::Y);
			Z = GetUnitAxis(EAxis::Z);
		}

		// Index 0 to 2 picks an axis and 3 the translation row. The last column is not touched.
		void SetAxis(int32 Index, const TVector<T>& Axis)
		{
			M[Index][0] = Axis.X;
			M[Index][1] = Axis.Y;
			M[Index][2] = Axis.Z;
		}

		void SetOrigin(const TVector<T>& NewOrigin)
		{
			M[3][0] = NewOrigin.X;
			M[3][1] = NewOrigin.Y;
			M[3][2] = NewOrigin.Z;
		}

		// Sets the axes that are given; a null pointer leaves that row alone.
		void SetAxes(const TVector<T>* Axis0 = nullptr, const TVector<T>* Axis1 = nullptr, const TVector<T>* Axis2 = nullptr, const TVector<T>* Origin = nullptr)
		{
			if (Axis0)
			{
				SetAxis(0, *Axis0);
			}
			if (Axis1)
			{
				SetAxis(1, *Axis1);
			}
			if (Axis2)
			{
				SetAxis(2, *Axis2);
			}
			if (Origin)
			{
				SetOrigin(*Origin);
			}
		}

		// Reads rows 0 to 2 only; the translation row's entry in that column is left out.
		[[nodiscard]] constexpr TVector<T> GetColumn(int32 I) const { return TVector<T>(M[0][I], M[1][I], M[2][I]); }

		void SetColumn(int32 I, const TVector<T>& Value)
		{
			M[0][I] = Value.X;
			M[1][I] = Value.Y;
			M[2][I] = Value.Z;
		}

		// Length of each axis row; 0 for a row whose squared length is within Tolerance.
		[[nodiscard]] TVector<T> GetScaleVector(T Tolerance = T(UE_SMALL_NUMBER)) const
		{
			TVector<T> Scale3D(1, 1, 1);
			for (int32 I = 0; I < 3; ++I)
			{
				const T SquareSum = M[I][0] * M[I][0] + M[I][1] * M[I][1] + M[I][2] * M[I][2];
				// Tolerance is compared with the squared length, so 0.01 drops rows up to 0.1
				// long. Lengths carry no sign, so a mirrored matrix reports positive scales.
				Scale3D[I] = SquareSum > Tolerance ? FMath::Sqrt(SquareSum) : T(0);
			}
			return Scale3D;
		}

		// Normalises the axis rows that are long enough.
		void RemoveScaling(T Tolerance = T(UE_SMALL_NUMBER))
		{
			for (int32 I = 0; I < 3; ++I)
			{
				const T SquareSum = M[I][0] * M[I][0] + M[I][1] * M[I][1] + M[I][2] * M[I][2];
				// A factor of 1 leaves a short row as it is and avoids dividing by a length near
				// zero. Mirroring survives, as the rows keep their directions.
				const T Scale = SquareSum > Tolerance ? FMath::InvSqrt(SquareSum) : T(1);
				M[I][0] *= Scale;
				M[I][1] *= Scale;
				M[I][2] *= Scale;
			}
		}

		[[nodiscard]] TMatrix GetMatrixWithoutScale(T Tolerance = T(UE_SMALL_NUMBER)) const
		{
			TMatrix Result = *this;
			Result.RemoveScaling(Tolerance);
			return Result;
		}

		// Removes the scale from the axis rows and returns it; rows too short keep their values and report 0.
		TVector<T> ExtractScaling(T Tolerance = T(UE_SMALL_NUMBER))
		{
			TVector<T> Scale3D(0, 0, 0);
			for (int32 I = 0; I < 3; ++I)
			{
				const T SquareSum = M[I][0] * M[I][0] + M[I][1] * M[I][1] + M[I][2] * M[I][2];
				if (SquareSum > Tolerance)
				{
					// For rows handled here, the returned scale times the new unit row gives the
					// old row back, up to rounding.
					const T Scale = FMath::Sqrt(SquareSum);
					Scale3D[I] = Scale;
					const T InvScale = T(1) / Scale;
					M[I][0] *= InvScale;
					M[I][1] *= InvScale;
					M[I][2] *= InvScale;
				}
			}
			return Scale3D;
		}

		[[nodiscard]] T GetMaximumAxisScale() const
		{
			// Compares squared lengths so that a single square root is enough.
			const T MaxRowScaleSquared = FMath::Max(
				GetScaledAxis(EAxis::X).SizeSquared(),
				FMath::Max(GetScaledAxis(EAxis::Y).SizeSquared(), GetScaledAxis(EAxis::Z).SizeSquared()));
			return FMath::Sqrt(MaxRowScaleSquared);
		}

		[[nodiscard]] TMatrix ApplyScale(T Scale) const;

		[[nodiscard]] TMatrix RemoveTranslation() const
		{
			TMatrix Result = *this;
			Result.M[3][0] = 0;
			Result.M[3][1] = 0;
			Result.M[3][2] = 0;
			return Result;
		}

		[[nodiscard]] TMatrix ConcatTranslation(const TVector<T>& Translation) const
		{
			TMatrix Result = *this;
			// Same as multiplying by a translation matrix on the right, provided the last column
			// is (0, 0, 0, 1); with a projection in the matrix the two differ.
			Result.M[3][0] += Translation.X;
			Result.M[3][1] += Translation.Y;
			Result.M[3][2] += Translation.Z;
			return Result;
		}

		void ScaleTranslation(const TVector<T>& Scale3D)
		{
			M[3][0] *= Scale3D.X;
			M[3][1] *= Scale3D.Y;
			M[3][2] *= Scale3D.Z;
		}

		[[nodiscard]] bool ContainsNaN() const
		{
			for (int32 Row = 0; Row < 4; ++Row)
			{
				for (int32 Col = 0; Col < 4; ++Col)
				{
					// Infinities count as well as NaN, since the test is for finite values.
					if (!FMath::IsFinite(M[Row][Col]))
					{
						return true;
					}
				}
			}
			return false;
		}

		// Rotation of the matrix's axes (scale ignored).
		[[nodiscard]] TRotator<T> Rotator() const
		{
			const TVector<T> XAxis = GetScaledAxis(EAxis::X);
			const TVector<T> YAxis = GetScaledAxis(EAxis::Y);
			const TVector<T> ZAxis = GetScaledAxis(EAxis::Z);
			const T RadToDeg = T(180) / T(UE_DOUBLE_PI);

			// Pitch and yaw come from the X axis alone: X = (0, 1, 0) gives pitch 0 and yaw 90.
			// Roll starts at zero because it can only be measured against an orientation that
			// already has this pitch and yaw.
			TRotator<T> Rotator(
				FMath::Atan2(XAxis.Z, FMath::Sqrt(FMath::Square(XAxis.X) + FMath::Square(XAxis.Y))) * RadToDeg,
				FMath::Atan2(XAxis.Y, XAxis.X) * RadToDeg,
				T(0));

			// The Y axis this pitch and yaw would have without roll; the angle is read from how
			// far the actual Y and Z axes lean along it.
			const TVector<T> SYAxis = TRotationMatrix<T>(Rotator).GetScaledAxis(EAxis::Y);
			Rotator.Roll = FMath::Atan2(ZAxis | SYAxis, YAxis | SYAxis) * RadToDeg;
			return Rotator;
		}

		[[nodiscard]] TQuat<T> ToQuat() const { return TQuat<T>(*this); }

		// ---- Frustum planes of a projection matrix; false when the plane is degenerate. Normals point out of the view volume. ----

		bool GetFrustumNearPlane(TPlane<T>& OutPlane) const { return MakeFrustumPlane(M[0][2], M[1][2], M[2][2], M[3][2], OutPlane); }
		bool GetFrustumFarPlane(TPlane<T>& OutPlane) const { return MakeFrustumPlane(M[0][3] - M[0][2], M[1][3] - M[1][2], M[2][3] - M[2][2], M[3][3] - M[3][2], OutPlane); }
		// A point is inside while clip X >= -W, that is W + X >= 0. With row vectors each clip
		// component is a dot product with a column, so the plane is column 3 plus column 0. The
		// right, top and bottom planes follow the same pattern with their own sign and column.
		bool GetFrustumLeftPlane(TPlane<T>& OutPlane) const { return MakeFrustumPlane(M[0][3] + M[0][0], M[1][3] + M[1][0], M[2][3] + M[2][0], M[3][3] + M[3][0], OutPlane); }
		bool GetFrustumRightPlane(TPlane<T>& OutPlane) const { return MakeFrustumPlane(M[0][3] - M[0][0], M[1][3] - M[1][0], M[2][3] - M[2][0], M[3][3] - M[3][0], OutPlane); }
		bool GetFrustumTopPlane(TPlane<T>& OutPlane) const { return MakeFrustumPlane(M[0][3] - M[0][1], M[1][3] - M[1][1], M[2][3] - M[2][1], M[3][3] - M[3][1], OutPlane); }
		bool GetFrustumBottomPlane(TPlane<T>& OutPlane) const { return MakeFrustumPlane(M[0][3] + M[0][1], M[1][3] + M[1][1], M[2][3] + M[2][1], M[3][3] + M[3][1], OutPlane); }

		// "[1 0 0 0] [0 1 0 0] [0 0 1 0] [0 0 0 1] "
		[[nodiscard]] FString ToString() const
		{
			FString Output;
			for (int32 Row = 0; Row < 4; ++Row)
			{
				// %g keeps six significant digits, so the text is for reading and does not restore
				// exact values: 1234567 prints as 1.23457e+06.
				Output += FString::Printf(TEXT("[%g %g %g %g] "), double(M[Row][0]), double(M[Row][1]), double(M[Row][2]), double(M[Row][3]));
			}
			return Output;
		}

		[[nodiscard]] friend uint32 GetTypeHash(const TMatrix& Matrix)
		{
			uint32 Hash = 0;
			for (int32 Row = 0; Row < 4; ++Row)
			{
				for (int32 Col = 0; Col < 4; ++Col)
				{
					// Hashes exact element values in row order, so matrices that are merely Equals
					// within a tolerance can land on different hashes.
					Hash = HashCombine(Hash, GetTypeHash(Matrix.M[Row][Col]));
				}
			}
			return Hash;
		}

	private:
		constexpr void SetRow(int32 Row, T A, T B, T C, T D)
		{
			M[Row][0] = A;
			M[Row][1] = B;
			M[Row][2] = C;
			M[Row][3] = D;
		}

		static bool MakeFrustumPlane(T A, T B, T C, T D, TPlane<T>& OutPlane)
		{
			const T LengthSquared = A * A + B * B + C * C;
			// OutPlane is left unwritten when the normal is too short, so callers must test the
			// result before using it.
			if (LengthSquared > T(UE_DELTA) * T(UE_DELTA))
			{
				const T InvLength = FMath::InvSqrt(LengthSquared);
				// The inputs describe the inside as A*x + B*y + C*z + D >= 0. Negating the normal
				// but not D turns that outward in the plane form X*x + Y*y + Z*z = W: (0, 0, 1)
				// with D = -10 becomes normal (0, 0, -1) and W = -10, the plane z = 10.
				OutPlane = TPlane<T>(-A * InvLength, -B * InvLength, -C * InvLength, D * InvLength);
				return true;
			}
			return false;
		}

		// Cofactor expansion; false when the determinant is zero.
		bool InvertGeneral(TMatrix& Out) const
		{
			const T* m = &M[0][0];
			T Inv[16];

			// Inv is filled with the transposed cofactors, still undivided; m[4 * Row + Col] is
			// M[Row][Col].
			Inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
			Inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
			Inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
			Inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
			Inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
			Inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
			Inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
			Inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
			Inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
			Inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
			Inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
			Inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
			Inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
			Inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
			Inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
			Inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

			// Reuses the cofactors just computed, expanding along the first row.
			const T Det = m[0] * Inv[0] + m[1] * Inv[4] + m[2] * Inv[8] + m[3] * Inv[12];
			const T InvDet = T(1) / Det;
			for (int32 Index = 0; Index < 16; ++Index)
			{
				// Index 6 lands in row 1, column 2. The division comes before the zero test, so
				// Out holds unusable values when this returns false.
				Out.M[Index / 4][Index % 4] = Inv[Index] * InvDet;
			}
			return Det != T(0);
		}
	};

	// As a static member of a template, this definition can sit in a header that many source files
	// include without clashing at link time.
	template <typename T> const TMatrix<T> TMatrix<T>::Identity(TPlane<T>(1, 0, 0, 0), TPlane<T>(0, 1, 0, 0), TPlane<T>(0, 0, 1, 0), TPlane<T>(0, 0, 0, 1));

	template <typename T>
	TMatrix<T> TMatrix<T>::ApplyScale(T Scale) const
	{
		TMatrix ScaleMatrix(TPlane<T>(Scale, 0, 0, 0), TPlane<T>(0, Scale, 0, 0), TPlane<T>(0, 0, Scale, 0), TPlane<T>(0, 0, 0, 1));
		// With the scale on the left it acts before this matrix, so the axes grow and the origin
		// stays: with unit axes, origin (10, 0, 0) and Scale 2, the point (1, 0, 0) goes to (12,
		// 0, 0).
		return ScaleMatrix * (*this);
	}
}

#include "Math/TranslationMatrix.h"
#include "Math/ScaleMatrix.h"
#include "Math/RotationMatrix.h"
#include "Math/QuatRotationTranslationMatrix.h"
#include "Math/PerspectiveMatrix.h"
#include "Math/Quat.h"
