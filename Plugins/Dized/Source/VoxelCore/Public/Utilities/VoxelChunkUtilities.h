#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashSet.h"

// The chunks that invoker spheres reach. A sphere is (X, Y, Z, Radius) in world space; chunk
// (X, Y, Z) covers (X, Y, Z) * ChunkSize to (X + 1, Y + 1, Z + 1) * ChunkSize in the world's local
// space, and is kept when the sphere grown by half a unit cube's diagonal holds its centre.
//
// 	TVoxelHashSet<FIntVector> Chunks;
// 	if (!FVoxelUtilities::GetChunksInSpheres(Chunks, MoveTemp(Spheres), LocalToWorld, 1 << 20, ChunkSize))
// 	{
// 		// too many chunks: Chunks holds a partial result
// 	}
//
// The cap is tested on every new key, so a huge sphere stops at MaxChunks + 1 keys instead of
// flooding memory. A sphere whose chunk range leaves the int32 range, or that is not finite, is
// skipped with an error. Spheres inside larger ones are dropped before enumeration. Pure function.
namespace FVoxelUtilities
{
	// False when the set grew beyond MaxChunks, or ChunkSize is not a positive finite number.
	bool GetChunksInSpheres(
		TVoxelHashSet<FIntVector>& OutChunks,
		TArray<FVector4> Spheres,
		const FTransform& LocalToWorld,
		int32 MaxChunks,
		double ChunkSize);
}
