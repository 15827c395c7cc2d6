/*
 * Provides 2D linear and affine maps for row vectors. A transform sends a point through its matrix
 * and then adds its translation, while a direction goes through the matrix alone. Concatenation
 * and inversion are built from the same matrix operations, so the row-vector convention must stay
 * the same in all of them. Operations return new values, and only the translation has a setter.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector2D.h"

namespace UE::Math
{
	// A 2x2 matrix stored row by row (M[0][0], M[0][1], M[1][0], M[1][1]) and applied to row vectors.
	template <typename T>
	struct TMatrix2x2
	{
		// Starts as the identity, so a default-built matrix leaves points unchanged.
		T M[2][2] = {{1, 0}, {0, 1}};

		constexpr TMatrix2x2() = default;
		constexpr TMatrix2x2(T M00, T M01, T M10, T M11) : M{{M00, M01}, {M10, M11}} {}
		explicit constexpr TMatrix2x2(T UniformScale) : M{{UniformScale, 0}, {0, UniformScale}} {}
		explicit constexpr TMatrix2x2(const TVector2<T>& Scale) : M{{Scale.X, 0}, {0, Scale.Y}} {}

		// The constraint leaves same-type copies to the implicit copy constructor. Precision
		// changes must be spelled out.
		template <typename FArg>
			requires(!std::is_same_v<T, FArg>)
		explicit constexpr TMatrix2x2(const TMatrix2x2<FArg>& From) : M{{T(From.M[0][0]), T(From.M[0][1])}, {T(From.M[1][0]), T(From.M[1][1])}}
		{
		}

		// (x, y) -> (x*m00 + y*m10, x*m01 + y*m11)
		[[nodiscard]] constexpr TVector2<T> TransformPoint(const TVector2<T>& Point) const
		{
			return TVector2<T>(Point.X * M[0][0] + Point.Y * M[1][0], Point.X * M[0][1] + Point.Y * M[1][1]);
		}

		[[nodiscard]] constexpr TVector2<T> TransformVector(const TVector2<T>& Vector) const { return TransformPoint(Vector); }

		// First this, then Other.
		[[nodiscard]] constexpr TMatrix2x2 Concatenate(const TMatrix2x2& Other) const
		{
			// Rows of this times columns of Other, because with row vectors p * (A * B) equals (p
			// * A) * B. Swapping the operands would reverse the order of application.
			return TMatrix2x2(
				M[0][0] * Other.M[0][0] + M[0][1] * Other.M[1][0],
				M[0][0] * Other.M[0][1] + M[0][1] * Other.M[1][1],
				M[1][0] * Other.M[0][0] + M[1][1] * Other.M[1][0],
				M[1][0] * Other.M[0][1] + M[1][1] * Other.M[1][1]);
		}

		[[nodiscard]] constexpr T Determinant() const { return M[0][0] * M[1][1] - M[0][1] * M[1][0]; }

		// A singular matrix has no inverse and gives the identity.
		[[nodiscard]] TMatrix2x2 Inverse() const
		{
			const T Det = Determinant();
			// Only an exact zero counts as singular; a tiny determinant still gets inverted and
			// yields large entries. The finite test catches overflow and NaN.
			if (Det == T(0) || !FMath::IsFinite(Det))
			{
				return TMatrix2x2();
			}
			const T InvDet = T(1) / Det;
			// Swaps the diagonal, negates the rest and scales by 1/Det: a scale of (2, 4) has Det
			// 8 and inverts to (0.5, 0.25).
			return TMatrix2x2(M[1][1] * InvDet, -M[0][1] * InvDet, -M[1][0] * InvDet, M[0][0] * InvDet);
		}

		void GetMatrix(T& OutA, T& OutB, T& OutC, T& OutD) const
		{
			OutA = M[0][0];
			OutB = M[0][1];
			OutC = M[1][0];
			OutD = M[1][1];
		}

		// Compares exactly, so a product that is off by rounding is not the identity.
		[[nodiscard]] bool IsIdentity() const { return M[0][0] == T(1) && M[0][1] == T(0) && M[1][0] == T(0) && M[1][1] == T(1); }

		[[nodiscard]] constexpr bool operator==(const TMatrix2x2& Other) const
		{
			return M[0][0] == Other.M[0][0] && M[0][1] == Other.M[0][1] && M[1][0] == Other.M[1][0] && M[1][1] == Other.M[1][1];
		}

		[[nodiscard]] constexpr bool operator!=(const TMatrix2x2& Other) const { return !(*this == Other); }
	};

	// A 2D affine map: the 2x2 linear part, then the translation.
	template <typename T>
	struct TTransform2
	{
		TMatrix2x2<T> M;
		TVector2<T> Trans;

		constexpr TTransform2() = default;
		explicit constexpr TTransform2(const TVector2<T>& Translation) : Trans(Translation) {}
		explicit constexpr TTransform2(const TMatrix2x2<T>& Transform, const TVector2<T>& Translation = TVector2<T>(0, 0)) : M(Transform), Trans(Translation) {}

		template <typename FArg>
			requires(!std::is_same_v<T, FArg>)
		explicit constexpr TTransform2(const TTransform2<FArg>& From) : M(TMatrix2x2<T>(From.GetMatrix())), Trans(TVector2<T>(From.GetTranslation()))
		{
		}

		[[nodiscard]] constexpr TVector2<T> TransformPoint(const TVector2<T>& Point) const { return M.TransformPoint(Point) + Trans; }
		[[nodiscard]] constexpr TVector2<T> TransformVector(const TVector2<T>& Vector) const { return M.TransformVector(Vector); }

		// First this, then Other.
		[[nodiscard]] constexpr TTransform2 Concatenate(const TTransform2& Other) const
		{
			// Other's matrix must also act on this translation: moving by (1, 0) and then scaling
			// by 2 gives the translation (2, 0).
			return TTransform2(M.Concatenate(Other.M), Other.M.TransformPoint(Trans) + Other.Trans);
		}

		[[nodiscard]] TTransform2 Inverse() const
		{
			const TMatrix2x2<T> InvM = M.Inverse();
			// Solves q = p * M + Trans for p. With scale 2 and translation (6, 0) the inverse has
			// scale 0.5 and translation (-3, 0), so 16 returns to 5.
			return TTransform2(InvM, InvM.TransformPoint(-Trans));
		}

		[[nodiscard]] const TMatrix2x2<T>& GetMatrix() const { return M; }
		[[nodiscard]] const TVector2<T>& GetTranslation() const { return Trans; }
		void SetTranslation(const TVector2<T>& Translation) { Trans = Translation; }
		[[nodiscard]] bool IsIdentity() const { return M.IsIdentity() && Trans == TVector2<T>(0, 0); }

		[[nodiscard]] constexpr bool operator==(const TTransform2& Other) const { return M == Other.M && Trans == Other.Trans; }
		[[nodiscard]] constexpr bool operator!=(const TTransform2& Other) const { return !(*this == Other); }
	};

	// Fails the build if a new field or padding changes the packed layout.
	static_assert(sizeof(TTransform2<float>) == 24, "six floats without gaps");
	static_assert(sizeof(TTransform2<double>) == 48, "six doubles without gaps");
}
