/*
 * Builds a matrix with the scale on the diagonal, uniform or per axis, and a last row of (0, 0, 0,
 * 1), so it adds no translation; a negative component mirrors its axis.
 */
#pragma once

#include "Math/Matrix.h"

namespace UE::Math
{
	template <typename T>
	struct TScaleMatrix : public TMatrix<T>
	{
		explicit constexpr TScaleMatrix(T Scale)
			: TMatrix<T>(TPlane<T>(Scale, 0, 0, 0), TPlane<T>(0, Scale, 0, 0), TPlane<T>(0, 0, Scale, 0), TPlane<T>(0, 0, 0, 1))
		{
		}

		explicit constexpr TScaleMatrix(const TVector<T>& Scale)
			: TMatrix<T>(TPlane<T>(Scale.X, 0, 0, 0), TPlane<T>(0, Scale.Y, 0, 0), TPlane<T>(0, 0, Scale.Z, 0), TPlane<T>(0, 0, 0, 1))
		{
		}

		[[nodiscard]] static constexpr TMatrix<T> Make(T Scale) { return TScaleMatrix(Scale); }
		[[nodiscard]] static constexpr TMatrix<T> Make(const TVector<T>& Scale) { return TScaleMatrix(Scale); }
	};
}
