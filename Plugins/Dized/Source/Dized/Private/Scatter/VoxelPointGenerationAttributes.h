#pragma once

// The attributes the height and the volume point generation give the points they keep, in the
// order both add them:
//
//     FVoxelPointGenerationAttributes::Add(*Result, Num, MoveTemp(Ids), Positions, Normals, Inputs.NeighborBounds, SurfaceTypes, Inputs.Metadatas, MetadataValues);

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Math/VoxelBox.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Scatter/VoxelPointId.h"

struct FVoxelPointSet;
struct FVoxelSurfaceTypeBlendBuffer;

namespace FVoxelPointGenerationAttributes
{
	// Sets Points to Num points: their ids and positions, a rotation turning +Z onto each normal, with
	// NeighborBounds whether each lies outside them, the surface types when sampled, and one
	// attribute per metadata channel named after it (MetadataValues[i] holds Metadatas[i]'s).
	void Add(
		FVoxelPointSet& Points,
		int32 Num,
		FVoxelPointIdBuffer&& Ids,
		const FVoxelDoubleVectorBuffer& Positions,
		const FVoxelVectorBuffer& Normals,
		const TOptional<FVoxelBox>& NeighborBounds,
		const TSharedPtr<FVoxelSurfaceTypeBlendBuffer>& SurfaceTypes,
		TConstArrayView<FVoxelMetadataRef> Metadatas,
		TConstArrayView<TSharedRef<FVoxelBuffer>> MetadataValues);
}
