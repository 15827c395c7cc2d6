#pragma once

// Smart surface types in graphs: the vertex normal a smart surface graph reads, and the functions
// that resolve the smart layers of a blend.

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Layers/VoxelStackLayer.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"
#include "VoxelSmartSurfaceFunctionLibrary.generated.h"

namespace FVoxelGraphParameters
{
	// The vertex normal of each point of a query, for smart surface graphs.
	struct FSmartSurface : FBufferParameter
	{
		TVoxelPositionForm<FVoxelVectorBuffer> Normal;

		static void Destruct(FSmartSurface& Value)
		{
			Value.Normal.Reset();
		}
		static void Split(const FSmartSurface& Source, const FVoxelBufferSplitter& Splitter, FSmartSurface* const* Outputs, int32 NumOutputs);
	};
}

DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FSmartSurface)

// Smart surface types in graphs: resolving the smart layers of blends, and the vertex normal a
// smart surface graph is evaluated with.
//
//     Resolved <- ResolveSmartSurfaces(SurfaceTypes, Position, Normal, LOD, Layer)
//     Normal <- GetVertexNormal()    // (0, 0, 1), reported, outside a smart surface graph
//
// Resolution needs the layer query the graph answers part of ("{0}: Cannot resolve smart surface
// types, no query" and the blends unchanged without one). Stateless: any voxel task.
UCLASS()
class UVoxelSmartSurfaceFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(Category = "Surface")
	FVoxelSurfaceTypeBlendBuffer ResolveSmartSurfaces(
		const FVoxelSurfaceTypeBlendBuffer& SurfaceTypes,
		const FVoxelDoubleVectorBuffer& Position,
		const FVoxelVectorBuffer& Normal,
		int32 LOD,
		const FVoxelWeakStackLayer& Layer) const;

	UFUNCTION(Category = "Surface")
	FVoxelVectorBuffer GetVertexNormal() const;
};
