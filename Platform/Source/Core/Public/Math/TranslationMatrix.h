/*
 * Builds a matrix with an identity linear part and Delta in its fourth plane, for moving points by
 * a fixed offset.
 */
#pragma once

#include "Math/Matrix.h"

namespace UE::Math
{
	template <typename T>
	struct TTranslationMatrix : public TMatrix<T>
	{
		explicit constexpr TTranslationMatrix(const TVector<T>& Delta)
			: TMatrix<T>(TPlane<T>(1, 0, 0, 0), TPlane<T>(0, 1, 0, 0), TPlane<T>(0, 0, 1, 0), TPlane<T>(Delta.X, Delta.Y, Delta.Z, 1))
		{
		}

		[[nodiscard]] static constexpr TMatrix<T> Make(const TVector<T>& Delta) { return TTranslationMatrix(Delta); }
	};
}
