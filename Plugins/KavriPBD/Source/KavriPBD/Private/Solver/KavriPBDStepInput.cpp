/*
 * Sums the poly6 kernel over a cubic lattice of spacing 0.6 H, centre included, to get the density
 * the fluid has at rest.
 */
#include "Solver/KavriPBDStepInput.h"

#include "Shaders/KavriPBDShaderCommon.h"

float ComputeFluidRestDensity(const float FluidRadius)
{
	const float H = FluidRadius;
	const float H2 = H * H;
	const float Spacing = 0.6f * H;
	const float Coefficient = KavriPBD::GetPoly6Coefficient(H);
	float Density = 0.f;
	for (int32 I = -3; I <= 3; ++I)
	{
		for (int32 J = -3; J <= 3; ++J)
		{
			for (int32 K = -3; K <= 3; ++K)
			{
				const float X = float(I) * Spacing, Y = float(J) * Spacing, Z = float(K) * Spacing;
				Density += KavriPBD::Poly6(X * X + Y * Y + Z * Z, H2, Coefficient);
			}
		}
	}
	// A sum of zero comes out as 1e-6.
	return FMath::Max(Density, 1e-6f);
}
