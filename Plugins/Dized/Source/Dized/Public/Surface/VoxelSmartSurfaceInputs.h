#pragma once

#include "CoreMinimal.h"
#include "Layers/VoxelStackLayer.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class FVoxelDependencyCollector;
class FVoxelSurfaceTypeBlend;

// Replaces the smart surface types of sampled blends by the types they resolve to at each position.
// No smart surface type exists yet, so Resolve leaves the blends as they are.
//
//     FVoxelSmartSurfaceInputs Inputs(0, Layer, *Layers, *Table, FVoxelDependencyCollector::Null, {Positions, Normals, Blends});
//     Inputs.Resolve();
//
// References what it is given; the calling thread only.
class FVoxelSmartSurfaceInputs
{
public:
	struct FData
	{
		TConstArrayView<FVector> Positions;
		TConstArrayView<FVector3f> Normals;
		TArrayView<FVoxelSurfaceTypeBlend> Blends;
	};

	FVoxelSmartSurfaceInputs(int32 InLOD, const FVoxelWeakStackLayer& InLayer, const FVoxelLayers& InLayers, const FVoxelSurfaceTypeTable& InTable, FVoxelDependencyCollector& InCollector, const FData& InData)
		: LOD(InLOD)
		, Layer(InLayer)
		, Layers(InLayers)
		, Table(InTable)
		, Collector(InCollector)
		, Data(InData)
	{
	}

	void Resolve()
	{
	}

	const int32 LOD;
	const FVoxelWeakStackLayer Layer;
	const FVoxelLayers& Layers;
	const FVoxelSurfaceTypeTable& Table;
	FVoxelDependencyCollector& Collector;
	const FData Data;
};
