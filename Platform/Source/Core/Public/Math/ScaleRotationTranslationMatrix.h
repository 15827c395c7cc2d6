/*
 * Fills a 4x4 matrix for row vectors directly from scale, Euler angles in degrees and an origin,
 * which avoids multiplying three matrices.
 */
#pragma once

#include "Math/Matrix.h"

namespace UE::Math
{
	// Scale, then rotation from a rotator, then translation.
	template <typename T>
	struct TScaleRotationTranslationMatrix : public TMatrix<T>
	{
		TScaleRotationTranslationMatrix(const TVector<T>& Scale, const TRotator<T>& Rot, const TVector<T>& Origin)
		{
			T SP, SY, SR;
			T CP, CY, CR;
			FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(Rot.Pitch));
			FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(Rot.Yaw));
			FMath::SinCos(&SR, &CR, FMath::DegreesToRadians(Rot.Roll));

			auto& M = this->M;
			// Each row is a rotated axis times that axis's own scale, which is what makes the
			// scale act before the rotation. Yaw 90 with Scale.X = 2 gives row 0 = (0, 2, 0).
			M[0][0] = (CP * CY) * Scale.X;
			M[0][1] = (CP * SY) * Scale.X;
			M[0][2] = SP * Scale.X;
			M[0][3] = 0;

			M[1][0] = (SR * SP * CY - CR * SY) * Scale.Y;
			M[1][1] = (SR * SP * SY + CR * CY) * Scale.Y;
			M[1][2] = (-SR * CP) * Scale.Y;
			M[1][3] = 0;

			M[2][0] = (-(CR * SP * CY + SR * SY)) * Scale.Z;
			M[2][1] = (CY * SR - CR * SP * SY) * Scale.Z;
			M[2][2] = (CR * CP) * Scale.Z;
			M[2][3] = 0;

			M[3][0] = Origin.X;
			M[3][1] = Origin.Y;
			M[3][2] = Origin.Z;
			M[3][3] = 1;
		}
	};
}
