#pragma once

#include "CoreMinimal.h"

struct FBodyInstance;

// The collision settings of engine bodies, compared and copied as a whole, so that a body made for
// a voxel chunk collides as the settings it was made from say.
//
// 	if (!FVoxelUtilities::BodyInstanceCollisionEqual(ChunkBody, Settings))
// 	{
// 		FVoxelUtilities::CopyBodyInstanceCollision(ChunkBody, Settings);
// 	}
//
// The caller owns both bodies for the length of the call (game thread, like the bodies).
namespace FVoxelUtilities
{
	// Copies Source's channel responses to Destination, then its collision-enabled setting.
	void CopyBodyInstanceCollision(FBodyInstance& Destination, const FBodyInstance& Source);

	// Whether the two collide alike: collision enabled, object type, walkable-slope override,
	// channel responses (the whole block, byte for byte), physical-material override and profile name.
	[[nodiscard]] bool BodyInstanceCollisionEqual(const FBodyInstance& A, const FBodyInstance& B);
}
