/*
 * Finds bodies by bone name and constraints by joint name, giving the first match or INDEX_NONE;
 * an empty bone name is never searched for.
 */
#include "PhysicsEngine/PhysicsAsset.h"

int32 UPhysicsAsset::FindBodyIndex(FName BoneName) const
{
	return BoneName.IsNone() ? INDEX_NONE : BodyBoneNames.IndexOfByKey(BoneName);
}

int32 UPhysicsAsset::FindConstraintIndex(FName ConstraintName) const
{
	return ConstraintSetup.IndexOfByPredicate([ConstraintName](const FConstraintInstance& Constraint) { return Constraint.JointName == ConstraintName; });
}
