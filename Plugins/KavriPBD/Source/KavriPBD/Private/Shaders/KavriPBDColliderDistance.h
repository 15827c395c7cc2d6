#pragma once

#include "CoreMinimal.h"
#include "GlobalDistanceFieldParameters.h"
#include "Solver/KavriPBDGpuRecords.h"

// The signed distance to a collider record and to the global distance field, shared by the fluid
// and flesh kernels.
namespace KavriPBD
{
	inline FVector3f RotateByQuat(const float* Q, const FVector3f& V, const bool bInverse)
	{
		const FVector3f Axis = bInverse ? FVector3f(-Q[0], -Q[1], -Q[2]) : FVector3f(Q[0], Q[1], Q[2]);
		const FVector3f T = Axis.Cross(V) * 2.f;
		return V + T * Q[3] + Axis.Cross(T);
	}

	inline FVector3f ToVector(const float* V)
	{
		return FVector3f(V[0], V[1], V[2]);
	}

	// Signed distance from a collider's surface and the outward normal there.
	inline float GetColliderDistance(const FPBDCollider& Collider, const FVector3f& Point, FVector3f& OutNormal)
	{
		const FVector3f P0 = ToVector(Collider.P0);
		const FVector3f P1 = ToVector(Collider.P1);
		switch (int32(Collider.Shape))
		{
		case 1: // capsule
		{
			const FVector3f Segment = P1 - P0;
			const float LengthSquared = Segment.Dot(Segment);
			const float T = LengthSquared > 1e-12f ? FMath::Clamp((Point - P0).Dot(Segment) / LengthSquared, 0.f, 1.f) : 0.f;
			const FVector3f Offset = Point - (P0 + Segment * T);
			const float Distance = Offset.Size();
			OutNormal = Distance > 1e-6f ? Offset / Distance : FVector3f(0.f, 0.f, 1.f);
			return Distance - Collider.Radius;
		}
		case 2: // box
		{
			const FVector3f Local = RotateByQuat(Collider.Rotation, Point - P0, true);
			const FVector3f Q(FMath::Abs(Local.X) - P1.X, FMath::Abs(Local.Y) - P1.Y, FMath::Abs(Local.Z) - P1.Z);
			const FVector3f Outside(FMath::Max(Q.X, 0.f), FMath::Max(Q.Y, 0.f), FMath::Max(Q.Z, 0.f));
			const float Inside = FMath::Min(FMath::Max(Q.X, FMath::Max(Q.Y, Q.Z)), 0.f);
			FVector3f LocalNormal;
			if (Outside.Dot(Outside) > 0.f)
			{
				LocalNormal = FVector3f(Outside.X * (Local.X < 0.f ? -1.f : 1.f), Outside.Y * (Local.Y < 0.f ? -1.f : 1.f), Outside.Z * (Local.Z < 0.f ? -1.f : 1.f)).GetSafeNormal();
			}
			else if (Q.X >= Q.Y && Q.X >= Q.Z)
			{
				LocalNormal = FVector3f(Local.X < 0.f ? -1.f : 1.f, 0.f, 0.f);
			}
			else if (Q.Y >= Q.Z)
			{
				LocalNormal = FVector3f(0.f, Local.Y < 0.f ? -1.f : 1.f, 0.f);
			}
			else
			{
				LocalNormal = FVector3f(0.f, 0.f, Local.Z < 0.f ? -1.f : 1.f);
			}
			OutNormal = RotateByQuat(Collider.Rotation, LocalNormal, false);
			return Outside.Size() + Inside;
		}
		case 3: // plane
			OutNormal = P1.GetSafeNormal(1e-8f, FVector3f(0.f, 0.f, 1.f));
			return (Point - P0).Dot(OutNormal);
		default: // sphere
		{
			const FVector3f Offset = Point - P0;
			const float Distance = Offset.Size();
			OutNormal = Distance > 1e-6f ? Offset / Distance : FVector3f(0.f, 0.f, 1.f);
			return Distance - Collider.Radius;
		}
		}
	}

	// Whether a point of Reach (its radius plus the field's bias) overlaps the global distance
	// field; the field is sampled at the solver position plus OriginTranslated, and the point
	// leaves along the field's gradient by OutPenetration.
	inline bool GetDistanceFieldContact(const FGlobalDistanceFieldParameters2& Field, const FVector3f& OriginTranslated, const FVector3f& Point, const float Reach,
		FVector3f& OutNormal, float& OutPenetration)
	{
		const float Distance = SampleGlobalDistanceField(Field, Point + OriginTranslated, OutNormal);
		OutPenetration = Reach - Distance;
		return Distance < Reach;
	}
}
