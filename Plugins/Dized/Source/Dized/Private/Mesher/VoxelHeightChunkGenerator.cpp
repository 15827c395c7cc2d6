#include "Mesher/VoxelHeightChunkGenerator.h"
#include "Mesher/VoxelCellGenerator.h"

FVoxelHeightChunkGenerator::FVoxelHeightChunkGenerator(
	const FVoxelLayers& InLayers,
	const FVoxelSurfaceTypeTable& InSurfaceTypeTable,
	FVoxelDependencyCollector& InDependencyCollector,
	const FVoxelWeakStackLayer& InLayer,
	const int32 InLOD,
	const FInt64Vector& InChunkKey,
	const int32 InVoxelSize,
	const int32 InChunkSize,
	const FVoxelMegaMaterialProxy& InMegaMaterial,
	const FVoxelMetadataRef& InBlockinessMetadata,
	const bool bInGenerateDistanceField,
	const float InDistanceFieldBias,
	const int32 InDistanceFieldBricksPerChunk)
	: Layers(InLayers)
	, SurfaceTypeTable(InSurfaceTypeTable)
	, DependencyCollector(InDependencyCollector)
	, Layer(InLayer)
	, LOD(InLOD)
	, ChunkKey(InChunkKey)
	, VoxelSize(InVoxelSize)
	, ChunkSize(InChunkSize)
	, MegaMaterial(InMegaMaterial)
	, BlockinessMetadata(InBlockinessMetadata)
	, bGenerateDistanceField(bInGenerateDistanceField)
	, DistanceFieldBias(InDistanceFieldBias)
	, DistanceFieldBricksPerChunk(InDistanceFieldBricksPerChunk)
	, SampleSize(InChunkSize + 4)
{
}

FVoxelHeightChunkGenerator::~FVoxelHeightChunkGenerator() = default;

TSharedPtr<FVoxelChunkMesh> FVoxelHeightChunkGenerator::Generate(TSharedPtr<FVoxelCellGeneratorHeights>&)
{
	return nullptr;
}

void FVoxelHeightChunkGenerator::AddCellCallback(void*, const FIntVector&, const float (&)[8])
{
}

void FVoxelHeightChunkGenerator::AddCell(const FIntVector&, const float (&)[8])
{
}

void FVoxelHeightChunkGenerator::BuildQuads()
{
}

TSharedPtr<FVoxelChunkMesh> FVoxelHeightChunkGenerator::BuildMesh()
{
	return nullptr;
}

TSharedPtr<FDistanceFieldVolumeData> BuildDistanceField(int32, const FInt64Vector&, int32, int32, int32, float, int32, const FVoxelChunkDistanceFieldInput&)
{
	return nullptr;
}
