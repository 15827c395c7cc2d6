#include "Mesher/VoxelCellGenerator.h"
#include "Mesher/VoxelChunkMesh.h"
#include "Layers/VoxelLayers.h"

FVoxelCellGenerator::FVoxelCellGenerator(
	const int32 InLOD,
	const FVoxelLayers& InLayers,
	const FVoxelSurfaceTypeTable& InSurfaceTypeTable,
	const FVector3d& InOrigin,
	const FIntVector& InSize,
	const float InStep,
	const FVoxelWeakStackLayer& InLayer,
	const TSharedPtr<FVoxelCellGeneratorHeights>& InHeightsCache)
	: FVoxelDependencyCollector("CellGenerator")
	, LOD(InLOD)
	, Layers(InLayers)
	, SurfaceTypeTable(InSurfaceTypeTable)
	, Origin(InOrigin)
	, Size(InSize)
	, Step(InStep)
	, Layer(InLayer)
	, Bounds(
		InOrigin + FVector3d::Min(FVector3d(0), FVector3d(InSize) * double(InStep)),
		InOrigin + FVector3d::Max(FVector3d(0), FVector3d(InSize) * double(InStep)))
	, Query(InLOD, InLayers, InSurfaceTypeTable, *this)
	, HeightsCache(InHeightsCache)
{
	if (const TOptional<FVoxelWeakStackLayer> HeightLayer = Query.GetUnderlyingHeightLayer(Layer))
	{
		HeightRuntime = Layers.FindHeightLayer(*HeightLayer, *this);
	}
	if (Layer.Type == EVoxelLayerType::Volume)
	{
		VolumeRuntime = Layers.FindVolumeLayer(Layer, *this);
	}
}

FVoxelIntBox FVoxelCellGenerator::BoundsToSampleBox(const FVoxelBox&, const FVector3d&, const float, const FIntVector&)
{
	return FVoxelIntBox();
}

void FVoxelCellGenerator::Run(FVoxelDependencyCollector& OutDependencies, const FCallback, void*, FVoxelChunkDistanceFieldInput*)
{
	OutDependencies.AddDependencies(*this);
}

void FVoxelCellGenerator::RunHeights(const FVoxelIntBox*, const FCallback, void*, FVoxelChunkDistanceFieldInput*)
{
}

void FVoxelCellGenerator::RunVolume(const FVoxelIntBox&, const FCallback, void*, FVoxelChunkDistanceFieldInput*)
{
}

bool FVoxelCellGenerator::CopyCachedHeights(const void*, const TArrayView<float>, const FVoxelIntBox2D&)
{
	return false;
}
