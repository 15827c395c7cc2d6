/*
 * Copies and compares the collision settings of body instances. The comparison looks at more than
 * the copy carries over: object type, slope override, physical material and profile name are
 * compared but not copied explicitly.
 */
#include "VoxelMinimal/Utilities/VoxelBodyInstanceUtilities.h"

#include "PhysicsEngine/BodyInstance.h"

#include <cstring>

void FVoxelUtilities::CopyBodyInstanceCollision(FBodyInstance& Destination, const FBodyInstance& Source)
{
	Destination.SetResponseToChannels(Source.GetResponseToChannels());
	Destination.SetCollisionEnabled(Source.GetCollisionEnabled());
}

bool FVoxelUtilities::BodyInstanceCollisionEqual(const FBodyInstance& A, const FBodyInstance& B)
{
	const FWalkableSlopeOverride& SlopeA = A.GetWalkableSlopeOverride();
	const FWalkableSlopeOverride& SlopeB = B.GetWalkableSlopeOverride();
	// The match is exact: slope angles of 44 and 44.001 degrees differ, and responses are compared
	// byte by byte.
	return A.GetCollisionEnabled() == B.GetCollisionEnabled()
		&& A.GetObjectType() == B.GetObjectType()
		&& SlopeA.GetWalkableSlopeBehavior() == SlopeB.GetWalkableSlopeBehavior()
		&& SlopeA.GetWalkableSlopeAngle() == SlopeB.GetWalkableSlopeAngle()
		&& std::memcmp(&A.GetResponseToChannels(), &B.GetResponseToChannels(), sizeof(FCollisionResponseContainer)) == 0
		&& A.PhysMaterialOverride == B.PhysMaterialOverride
		&& A.GetCollisionProfileName() == B.GetCollisionProfileName();
}
