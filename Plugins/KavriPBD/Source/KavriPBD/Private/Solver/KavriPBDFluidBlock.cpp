/*
 * Lays out a cube of resting fluid with the planes that hold it, and measures how far given
 * positions stray from rest density. Emits and planes derive from the same spacing, so the cube
 * just fits its box. The density check uses neither and compares every inner position with all
 * positions.
 */
#include "Solver/KavriPBDFluidBlock.h"

#include "Shaders/KavriPBDShaderCommon.h"

TArray<FPBDEmit> KavriPBD::FFluidBlock::MakeEmits() const
{
	TArray<FPBDEmit> Emits;
	const float Spacing = GetSpacing();
	for (int32 Z = 0; Z < ParticlesPerSide; ++Z)
	{
		for (int32 Y = 0; Y < ParticlesPerSide; ++Y)
		{
			for (int32 X = 0; X < ParticlesPerSide; ++X)
			{
				FPBDEmit& Emit = Emits.AddDefaulted_GetRef();
				// The half-cell offset keeps the outer layer off the planes: with H = 1.2 the
				// spacing is 0.72, so 16 per side run from 0.36 to 11.16 in a box of 11.52.
				Emit.Position[0] = (float(X) + 0.5f) * Spacing;
				Emit.Position[1] = (float(Y) + 0.5f) * Spacing;
				Emit.Position[2] = (float(Z) + 0.5f) * Spacing;
				Emit.Lifetime = Lifetime;
			}
		}
	}
	return Emits;
}

TArray<FPBDCollider> KavriPBD::FFluidBlock::MakeBoxColliders() const
{
	const float Size = GetBoxSize();
	// Each row is a point on a plane, then its normal into the box; the top stays open.
	const float Planes[5][6] = {
		{0.f, 0.f, 0.f, 0.f, 0.f, 1.f},
		{0.f, 0.f, 0.f, 1.f, 0.f, 0.f},
		{Size, 0.f, 0.f, -1.f, 0.f, 0.f},
		{0.f, 0.f, 0.f, 0.f, 1.f, 0.f},
		{0.f, Size, 0.f, 0.f, -1.f, 0.f},
	};
	TArray<FPBDCollider> Colliders;
	for (const float* Plane : Planes)
	{
		FPBDCollider& Collider = Colliders.AddDefaulted_GetRef();
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			Collider.P0[Axis] = Plane[Axis];
			Collider.P1[Axis] = Plane[3 + Axis];
		}
		Collider.Shape = 3.f;
		Collider.Friction = 0.f;
	}
	return Colliders;
}

KavriPBD::FDensityError KavriPBD::MeasureDensityError(const TArray<FVector3f>& Positions, const float H, const float RestDensity)
{
	FDensityError Error;
	if (Positions.IsEmpty())
	{
		return Error;
	}
	FVector3f Min = Positions[0];
	FVector3f Max = Positions[0];
	for (const FVector3f& Position : Positions)
	{
		Min = FVector3f::Min(Min, Position);
		Max = FVector3f::Max(Max, Position);
	}
	const float H2 = H * H;
	const float Coefficient = GetPoly6Coefficient(H);
	double Sum = 0.0;
	for (const FVector3f& Position : Positions)
	{
		// Particles near the bounds lack neighbours on one side and would read as too thin. In a
		// cloud narrower than 2 H none is left and Mean stays 0.
		if (Position.X < Min.X + H || Position.Y < Min.Y + H || Position.Z < Min.Z + H || Position.X > Max.X - H || Position.Y > Max.Y - H || Position.Z > Max.Z - H)
		{
			continue;
		}
		float Density = 0.f;
		for (const FVector3f& Other : Positions)
		{
			Density += Poly6((Position - Other).SizeSquared(), H2, Coefficient);
		}
		const double Deviation = FMath::Abs(double(Density) / double(RestDensity) - 1.0);
		Sum += Deviation;
		Error.Worst = FMath::Max(Error.Worst, Deviation);
		++Error.NumParticles;
	}
	Error.Mean = Error.NumParticles > 0 ? Sum / Error.NumParticles : 0.0;
	return Error;
}
