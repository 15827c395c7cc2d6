/*
 * Builds a 4x4 matrix from a quaternion for use with row vectors: the first three rows are the
 * rotated X, Y and Z axes and the fourth is the translation. The formula gives a pure rotation
 * only for a unit quaternion. The rotation-only type passes a zero origin to the same constructor.
 */
#pragma once

#include "Math/Matrix.h"

namespace UE::Math
{
	// Rotation by a unit quaternion, then translation by Origin.
	template <typename T>
	struct TQuatRotationTranslationMatrix : public TMatrix<T>
	{
		TQuatRotationTranslationMatrix(const TQuat<T>& Q, const TVector<T>& Origin)
		{
			const T X2 = Q.X + Q.X;
			const T Y2 = Q.Y + Q.Y;
			const T Z2 = Q.Z + Q.Z;
			const T XX = Q.X * X2;
			const T XY = Q.X * Y2;
			const T XZ = Q.X * Z2;
			const T YY = Q.Y * Y2;
			const T YZ = Q.Y * Z2;
			const T ZZ = Q.Z * Z2;
			const T WX = Q.W * X2;
			const T WY = Q.W * Y2;
			const T WZ = Q.W * Z2;

			auto& M = this->M;
			// Row 0 is where the X axis lands. For a quarter turn about Z, Q = (0, 0, 0.7071,
			// 0.7071), ZZ and WZ are both 1, so the row is (0, 1, 0).
			M[0][0] = T(1) - (YY + ZZ);
			M[1][0] = XY - WZ;
			M[2][0] = XZ + WY;
			M[3][0] = Origin.X;

			M[0][1] = XY + WZ;
			M[1][1] = T(1) - (XX + ZZ);
			M[2][1] = YZ - WX;
			M[3][1] = Origin.Y;

			M[0][2] = XZ - WY;
			M[1][2] = YZ + WX;
			M[2][2] = T(1) - (XX + YY);
			M[3][2] = Origin.Z;

			M[0][3] = 0;
			M[1][3] = 0;
			M[2][3] = 0;
			M[3][3] = 1;
		}

		[[nodiscard]] static TMatrix<T> Make(const TQuat<T>& Q, const TVector<T>& Origin) { return TQuatRotationTranslationMatrix(Q, Origin); }
	};

	template <typename T>
	struct TQuatRotationMatrix : public TQuatRotationTranslationMatrix<T>
	{
		explicit TQuatRotationMatrix(const TQuat<T>& Q) : TQuatRotationTranslationMatrix<T>(Q, TVector<T>(0, 0, 0)) {}

		[[nodiscard]] static TMatrix<T> Make(const TQuat<T>& Q) { return TQuatRotationMatrix(Q); }
	};
}
