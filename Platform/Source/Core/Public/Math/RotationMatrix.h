/*
 * Builds rotation matrices from a rotator, a quaternion, or one or two given axes. The rows are
 * the new X, Y and Z axes, and the translation row is zero. In the axis builders the first-named
 * axis is normalised and kept, a cross product gives a second axis perpendicular to it, and
 * another cross product completes the set so that X ^ Y = Z.
 */
#pragma once

#include "Math/Matrix.h"
#include "Math/RotationTranslationMatrix.h"
#include "Math/QuatRotationTranslationMatrix.h"

namespace UE::Math
{
	template <typename T>
	struct TRotationMatrix : public TRotationTranslationMatrix<T>
	{
		explicit TRotationMatrix(const TRotator<T>& Rot) : TRotationTranslationMatrix<T>(Rot, TVector<T>(0, 0, 0)) {}

		[[nodiscard]] static TMatrix<T> Make(const TRotator<T>& Rot) { return TRotationMatrix(Rot); }
		[[nodiscard]] static TMatrix<T> Make(const TQuat<T>& Rot) { return TQuatRotationTranslationMatrix<T>(Rot, TVector<T>(0, 0, 0)); }

		// Bases with one axis given; the others follow the world up (or X when the axis is vertical).
		[[nodiscard]] static TMatrix<T> MakeFromX(const TVector<T>& XAxis)
		{
			const TVector<T> NewX = XAxis.GetSafeNormal();
			// The helper must not be parallel to X, or the cross product below vanishes, so it
			// changes once |Z| reaches 0.9999, about 0.8 degrees from vertical. X = (1, 0, 0)
			// gives Y = (0, 1, 0); X = (0, 0, 1) gives Y = (0, -1, 0) and Z = (1, 0, 0).
			const TVector<T> UpVector = FMath::Abs(NewX.Z) < (T(1) - T(UE_KINDA_SMALL_NUMBER)) ? TVector<T>(0, 0, 1) : TVector<T>(1, 0, 0);
			const TVector<T> NewY = (UpVector ^ NewX).GetSafeNormal();
			const TVector<T> NewZ = NewX ^ NewY;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}

		[[nodiscard]] static TMatrix<T> MakeFromY(const TVector<T>& YAxis)
		{
			const TVector<T> NewY = YAxis.GetSafeNormal();
			const TVector<T> UpVector = FMath::Abs(NewY.Z) < (T(1) - T(UE_KINDA_SMALL_NUMBER)) ? TVector<T>(0, 0, 1) : TVector<T>(1, 0, 0);
			// Here X, not Z, is the axis that leans towards the helper: Y = (0, 1, 0) gives Z =
			// (-1, 0, 0) and X = (0, 0, 1).
			const TVector<T> NewZ = (UpVector ^ NewY).GetSafeNormal();
			const TVector<T> NewX = NewY ^ NewZ;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}

		[[nodiscard]] static TMatrix<T> MakeFromZ(const TVector<T>& ZAxis)
		{
			const TVector<T> NewZ = ZAxis.GetSafeNormal();
			const TVector<T> UpVector = FMath::Abs(NewZ.Z) < (T(1) - T(UE_KINDA_SMALL_NUMBER)) ? TVector<T>(0, 0, 1) : TVector<T>(1, 0, 0);
			// A vertical Z does not give the identity: Z = (0, 0, 1) takes the helper (1, 0, 0),
			// so X = (0, -1, 0) and Y = (1, 0, 0).
			const TVector<T> NewX = (UpVector ^ NewZ).GetSafeNormal();
			const TVector<T> NewY = NewZ ^ NewX;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}

		// X exact, Z as close to ZAxis as X allows.
		[[nodiscard]] static TMatrix<T> MakeFromXZ(const TVector<T>& XAxis, const TVector<T>& ZAxis)
		{
			const TVector<T> NewX = XAxis.GetSafeNormal();
			const TVector<T> Norm = ZAxis.GetSafeNormal();
			// ZAxis only picks the plane: with X = (1, 0, 0) and ZAxis = (1, 0, 1), Y is (0, 1, 0)
			// and Z becomes (0, 0, 1).
			const TVector<T> NewY = (Norm ^ NewX).GetSafeNormal();
			const TVector<T> NewZ = NewX ^ NewY;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}

		// X exact, Y as close to YAxis as X allows.
		[[nodiscard]] static TMatrix<T> MakeFromXY(const TVector<T>& XAxis, const TVector<T>& YAxis)
		{
			const TVector<T> NewX = XAxis.GetSafeNormal();
			const TVector<T> Norm = YAxis.GetSafeNormal();
			const TVector<T> NewZ = (NewX ^ Norm).GetSafeNormal();
			const TVector<T> NewY = NewZ ^ NewX;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}

		// Z exact, X as close to XAxis as Z allows.
		[[nodiscard]] static TMatrix<T> MakeFromZX(const TVector<T>& ZAxis, const TVector<T>& XAxis)
		{
			const TVector<T> NewZ = ZAxis.GetSafeNormal();
			const TVector<T> Norm = XAxis.GetSafeNormal();
			const TVector<T> NewY = (NewZ ^ Norm).GetSafeNormal();
			const TVector<T> NewX = NewY ^ NewZ;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}
	};
}

#include "Math/ScaleRotationTranslationMatrix.h"
