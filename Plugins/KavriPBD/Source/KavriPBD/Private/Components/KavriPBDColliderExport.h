#pragma once

#include "CoreMinimal.h"
#include "Solver/KavriPBDGpuRecords.h"

namespace KavriPBD
{
	// The collider record of one shape in a frame of centre Centre (relative to the origin) and
	// rotation Rotation: 0 sphere, 1 capsule along the frame's z axis, 2 box, anything else a
	// plane whose normal is that axis. Sizes are multiplied by Scale.
	inline void ExportShape(const uint8 Type, const FVector& Centre, const FQuat& Rotation, const double Radius, const double HalfLength, const FVector& HalfExtents,
		const double Scale, const float Friction, const float Adhesion, const float OwnerSlot, FPBDCollider& Out)
	{
		auto Store = [](float* Target, const FVector& V)
		{
			Target[0] = float(V.X);
			Target[1] = float(V.Y);
			Target[2] = float(V.Z);
		};
		Out = FPBDCollider();
		Out.Friction = Friction;
		Out.Adhesion = Adhesion;
		Out.OwnerSlot = OwnerSlot;
		Store(Out.P0, Centre);
		switch (Type)
		{
		case 0:
			Out.Radius = float(Radius * Scale);
			Store(Out.P1, FVector(0.0, 0.0, 0.0));
			Out.Shape = 0.f;
			break;
		case 1:
		{
			const FVector Axis = Rotation.RotateVector(FVector(0.0, 0.0, 1.0));
			const double H = HalfLength * Scale;
			Store(Out.P0, Centre - H * Axis);
			Store(Out.P1, Centre + H * Axis);
			Out.Radius = float(Radius * Scale);
			Out.Shape = 1.f;
			break;
		}
		case 2:
			Store(Out.P1, HalfExtents * Scale);
			Out.Shape = 2.f;
			Out.Rotation[0] = float(Rotation.X);
			Out.Rotation[1] = float(Rotation.Y);
			Out.Rotation[2] = float(Rotation.Z);
			Out.Rotation[3] = float(Rotation.W);
			break;
		default:
			Store(Out.P1, Rotation.RotateVector(FVector(0.0, 0.0, 1.0)));
			Out.Shape = 3.f;
			break;
		}
	}
}
