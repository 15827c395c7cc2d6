/*
 * Builds projection matrices for row vectors, where the third row's final 1 copies view Z into
 * clip W and the later divide by W gives the perspective. The two types differ in how they map
 * depth: one rises from 0 to 1 with distance, the other falls from 1 to 0. Half angles are in
 * radians.
 */
#pragma once

#include "Math/Matrix.h"

namespace UE::Math
{
	// View space (X right, Y up, Z forward) to clip space with depth 0 at MinZ and 1 at MaxZ.
	template <typename T>
	struct TPerspectiveMatrix : public TMatrix<T>
	{
		// With MinZ 10 and MaxZ 100 the Z scale is 100/90 = 1.111, so Z 10 gives 0 and Z 100 gives
		// 1.111 * 90 / 100 = 1. Equal planes would divide by zero, so the scale becomes 1, which
		// matches the infinite far plane.
		TPerspectiveMatrix(T HalfFOVX, T HalfFOVY, T MultFOVX, T MultFOVY, T MinZ, T MaxZ)
			: TMatrix<T>(
				TPlane<T>(MultFOVX / FMath::Tan(HalfFOVX), 0, 0, 0),
				TPlane<T>(0, MultFOVY / FMath::Tan(HalfFOVY), 0, 0),
				TPlane<T>(0, 0, (MinZ == MaxZ) ? T(1) : MaxZ / (MaxZ - MinZ), 1),
				TPlane<T>(0, 0, -MinZ * ((MinZ == MaxZ) ? T(1) : MaxZ / (MaxZ - MinZ)), 0))
		{
		}

		// HalfFOV is the horizontal half angle; Y is scaled by Width / Height to keep pixels
		// square.
		TPerspectiveMatrix(T HalfFOV, T Width, T Height, T MinZ, T MaxZ)
			: TMatrix<T>(
				TPlane<T>(T(1) / FMath::Tan(HalfFOV), 0, 0, 0),
				TPlane<T>(0, Width / FMath::Tan(HalfFOV) / Height, 0, 0),
				TPlane<T>(0, 0, (MinZ == MaxZ) ? T(1) : MaxZ / (MaxZ - MinZ), 1),
				TPlane<T>(0, 0, -MinZ * ((MinZ == MaxZ) ? T(1) : MaxZ / (MaxZ - MinZ)), 0))
		{
		}

		// Infinite far plane.
		TPerspectiveMatrix(T HalfFOV, T Width, T Height, T MinZ)
			: TMatrix<T>(
				TPlane<T>(T(1) / FMath::Tan(HalfFOV), 0, 0, 0),
				TPlane<T>(0, Width / FMath::Tan(HalfFOV) / Height, 0, 0),
				TPlane<T>(0, 0, 1, 1),
				TPlane<T>(0, 0, -MinZ, 0))
		{
		}
	};

	// As TPerspectiveMatrix with depth 1 at MinZ and 0 at MaxZ, for better float precision far away.
	template <typename T>
	struct TReversedZPerspectiveMatrix : public TMatrix<T>
	{
		// With MinZ 10 and MaxZ 100 the terms are -0.111 and 11.11, so Z 10 gives 10/10 = 1 and Z
		// 100 gives 0. Equal planes fall back to depth MinZ / Z, as for an infinite far plane.
		TReversedZPerspectiveMatrix(T HalfFOVX, T HalfFOVY, T MultFOVX, T MultFOVY, T MinZ, T MaxZ)
			: TMatrix<T>(
				TPlane<T>(MultFOVX / FMath::Tan(HalfFOVX), 0, 0, 0),
				TPlane<T>(0, MultFOVY / FMath::Tan(HalfFOVY), 0, 0),
				TPlane<T>(0, 0, (MinZ == MaxZ) ? T(0) : MinZ / (MinZ - MaxZ), 1),
				TPlane<T>(0, 0, (MinZ == MaxZ) ? MinZ : -MaxZ * MinZ / (MinZ - MaxZ), 0))
		{
		}

		TReversedZPerspectiveMatrix(T HalfFOV, T Width, T Height, T MinZ, T MaxZ)
			: TMatrix<T>(
				TPlane<T>(T(1) / FMath::Tan(HalfFOV), 0, 0, 0),
				TPlane<T>(0, Width / FMath::Tan(HalfFOV) / Height, 0, 0),
				TPlane<T>(0, 0, (MinZ == MaxZ) ? T(0) : MinZ / (MinZ - MaxZ), 1),
				TPlane<T>(0, 0, (MinZ == MaxZ) ? MinZ : -MaxZ * MinZ / (MinZ - MaxZ), 0))
		{
		}

		// Infinite far plane.
		TReversedZPerspectiveMatrix(T HalfFOV, T Width, T Height, T MinZ)
			: TMatrix<T>(
				TPlane<T>(T(1) / FMath::Tan(HalfFOV), 0, 0, 0),
				TPlane<T>(0, Width / FMath::Tan(HalfFOV) / Height, 0, 0),
				TPlane<T>(0, 0, 0, 1),
				TPlane<T>(0, 0, MinZ, 0))
		{
		}
	};
}
