#pragma once

#include "CoreMinimal.h"

namespace EConstraintFrame
{
	enum Type
	{
		Frame1,
		Frame2,
	};
}

// A motor pulling one degree of freedom towards its target.
struct FConstraintDrive
{
	float Stiffness = 50.0f;
	float Damping = 1.0f;
	float MaxForce = 0.0f;

	void SetDriveParams(float InStiffness, float InDamping, float InForceLimit)
	{
		Stiffness = InStiffness;
		Damping = InDamping;
		MaxForce = InForceLimit;
	}
};

struct FLinearDriveConstraint
{
	FConstraintDrive XDrive;
	FConstraintDrive YDrive;
	FConstraintDrive ZDrive;
};

struct FAngularDriveConstraint
{
	FConstraintDrive TwistDrive;
	FConstraintDrive SwingDrive;
	FConstraintDrive SlerpDrive;
};

struct FConstraintProfileProperties
{
	FLinearDriveConstraint LinearDrive;
	FAngularDriveConstraint AngularDrive;
};

// A joint between two bodies, as data: its drives and the frames it joins.
struct FConstraintInstance
{
	FName JointName;
	FConstraintProfileProperties ProfileInstance;
	// The joint's position in the first and second body's frame.
	FVector Pos1 = FVector::ZeroVector;
	FVector Pos2 = FVector::ZeroVector;

	// The same parameters on all three linear axes.
	void SetLinearDriveParams(float InPositionStrength, float InVelocityStrength, float InForceLimit);
	// The same parameters on the twist, swing and slerp drives.
	void SetAngularDriveParams(float InPositionStrength, float InVelocityStrength, float InForceLimit);
	void SetRefPosition(EConstraintFrame::Type Frame, const FVector& RefPosition);
};
