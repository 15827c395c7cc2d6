/*
 * Stores drive settings and reference positions in a constraint; a drive setter gives its three
 * drives the same values, replacing earlier per-axis differences.
 */
#include "PhysicsEngine/ConstraintInstance.h"

void FConstraintInstance::SetLinearDriveParams(float InPositionStrength, float InVelocityStrength, float InForceLimit)
{
	FLinearDriveConstraint& Drive = ProfileInstance.LinearDrive;
	// The list holds pointers, so the loop changes the drives in the profile and not copies of
	// them.
	for (FConstraintDrive* Axis : {&Drive.XDrive, &Drive.YDrive, &Drive.ZDrive})
	{
		Axis->SetDriveParams(InPositionStrength, InVelocityStrength, InForceLimit);
	}
}

void FConstraintInstance::SetAngularDriveParams(float InPositionStrength, float InVelocityStrength, float InForceLimit)
{
	FAngularDriveConstraint& Drive = ProfileInstance.AngularDrive;
	for (FConstraintDrive* Axis : {&Drive.TwistDrive, &Drive.SwingDrive, &Drive.SlerpDrive})
	{
		Axis->SetDriveParams(InPositionStrength, InVelocityStrength, InForceLimit);
	}
}

void FConstraintInstance::SetRefPosition(EConstraintFrame::Type Frame, const FVector& RefPosition)
{
	(Frame == EConstraintFrame::Frame1 ? Pos1 : Pos2) = RefPosition;
}
