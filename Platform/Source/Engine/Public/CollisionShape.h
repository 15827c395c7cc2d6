#pragma once

#include "CoreMinimal.h"

// The shape a sweep moves: a line (no shape) or a capsule upright in the sweep's rotation, its
// half height measured to the tips of the hemispheres.
struct FCollisionShape
{
	enum class EKind : uint8
	{
		Line,
		Capsule,
	};

	EKind Kind = EKind::Line;
	float Radius = 0.f;
	float HalfHeight = 0.f;

	static FCollisionShape MakeCapsule(float CapsuleRadius, float CapsuleHalfHeight)
	{
		FCollisionShape Shape;
		Shape.Kind = EKind::Capsule;
		Shape.Radius = FMath::Max(CapsuleRadius, 0.f);
		Shape.HalfHeight = FMath::Max(CapsuleHalfHeight, Shape.Radius);
		return Shape;
	}
	bool IsLine() const { return Kind == EKind::Line; }
	bool IsCapsule() const { return Kind == EKind::Capsule; }
	// From the centre to either hemisphere's centre.
	float GetCapsuleAxisHalfLength() const { return HalfHeight - Radius; }
};
