#include "VoxelizedMeshes/VoxelStaticMesh.h"

FVoxelVoxelizedMeshDataView FVoxelStaticMeshData::MakeView(const TConstArrayView<int32> ChannelValueCounts) const
{
	FVoxelVoxelizedMeshDataView View;
	View.Size = {Size.X, Size.Y, Size.Z};
	View.VoxelSize = VoxelSize;
	View.Distances = DistanceField;
	View.MetadataIndices = MetadataIndices;
	View.NumMetadataEntries = MetadataSamples.Num();
	View.ChannelValueCounts = ChannelValueCounts;
	return View;
}
