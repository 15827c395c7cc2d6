#pragma once

#include "CoreMinimal.h"
#include "Solver/KavriPBDGpuRecords.h"

namespace KavriPBD
{
	// A cube of fluid at rest spacing (0.6 H) filling a box of plane colliders (a floor and four
	// walls) whose inside starts at the origin: what the headless scene and the density tests run.
	struct FFluidBlock
	{
		int32 ParticlesPerSide = 16;
		float H = 1.2f;
		float Lifetime = 1.0e6f;

		float GetSpacing() const
		{
			return 0.6f * H;
		}
		float GetBoxSize() const
		{
			return GetSpacing() * float(ParticlesPerSide);
		}
		// One emit per particle, bottom layer first, at rest.
		TArray<FPBDEmit> MakeEmits() const;
		// The floor at z = 0 and the four walls of the box.
		TArray<FPBDCollider> MakeBoxColliders() const;
	};

	struct FDensityError
	{
		int32 NumParticles = 0;
		double Mean = 0.0;
		double Worst = 0.0;
	};

	// |density / RestDensity - 1| over the particles at least H inside the bounding box of all the
	// positions, each density the plain poly6 sum over every position; a scalar reference.
	FDensityError MeasureDensityError(const TArray<FVector3f>& Positions, float H, float RestDensity);
}
