/*
 * Samples a voxelised mesh at arrays of positions, giving either its distance or metadata blended
 * from the grid. Distances go straight to the shared mesh sampler. Metadata takes two lookups:
 * ForEachCell finds the cell around each position and reads an entry index at its eight corners,
 * then the kernel's lambda fetches the values behind those entries and interpolates them with the
 * cell's weights.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelMeshGridSampling.h"
#include "Kernels/VoxelNode_SampleVoxelStaticMeshKernels.h"

namespace VOXEL_KERNEL_NAMESPACE
{
namespace
{
	using namespace VoxelKernels;
	using namespace MeshGridSampling;

	// For each step of positions: the cell of each live lane and the metadata entries of its eight corners.
	template <typename FBody>
	VOXEL_LANE_INLINE void ForEachCell(const float* PositionX, const float* PositionY, const float* PositionZ, const int32 Num, const float Scale,
		const int3& Size, const float VoxelSize, const float3& Origin, const int32* MetadataIndices, FBody&& Body)
	{
		// The scale goes into the grid's spacing, so positions are used as given. With Scale 2 and
		// VoxelSize 10 the product is 20.
		const FMeshGrid Grid(Size, Scale * VoxelSize, Origin);
		ForEachStep(Num, [&](const int32 Index, const int32 Count) VOXEL_LANE_LAMBDA
		{
			// Set for lanes that hold a position. It goes to each gather, so leftover lanes in a
			// short last step do not index the arrays.
			const FIntV Mask = Count == W ? FIntV{} - 1 : ActiveLanes(0, Count);
			const FMeshVector P = {LoadLanes<FFloatV>(PositionX + Index, Count), LoadLanes<FFloatV>(PositionY + Index, Count),
				LoadLanes<FFloatV>(PositionZ + Index, Count)};
			// The clamp must come before the cell is located, so that the corner indices stay
			// within the grid. Positions outside the mesh therefore take the metadata at its
			// border.
			const FMeshCell Cell = Grid.Locate(Grid.Clamp(Grid.ToGrid(P)));
			FIntV Corners[8];
			Grid.CornerIndices(Cell, Corners);
			FIntV Entries[8];
			for (int32 Corner = 0; Corner < 8; Corner++)
			{
				// The entries index the value arrays directly and are not range-checked here, so
				// MetadataIndices must hold a valid index for each corner a position can reach.
				Entries[Corner] = GatherLanes(MetadataIndices, Corners[Corner], Mask);
			}
			// The lambda gets the entries and not the values, which lets one lookup serve several
			// value arrays.
			Body(Index, Count, Mask, Cell, Entries);
		});
	}

	// Blends the values behind the entries, never the indices themselves. Halfway between entries
	// 2 and 5 with values 10 and 20 the result is 15, whatever entries 3 and 4 hold.
	VOXEL_LANE_INLINE FFloatV SampleValues(const float* Values, const FMeshCell& Cell, const FIntV (&Entries)[8], const FIntV Mask)
	{
		FFloatV Corner[8];
		for (int32 Index = 0; Index < 8; Index++)
		{
			Corner[Index] = GatherLanes(Values, Entries[Index], Mask);
		}
		return FMeshGrid::Interpolate(Cell, Corner);
	}
}
}

using namespace VOXEL_KERNEL_NAMESPACE;
using namespace VoxelKernels;

// Uses no metadata and bypasses ForEachCell. The treatment of positions outside the grid is a
// template argument, fixed at compile time, while the choice of tricubic filtering is made per
// call.
extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_SampleVoxelStaticMesh)(
	const float* PositionX, const float* PositionY, const float* PositionZ, float* OutDistance, const int32 Num, const float Scale,
	const bool bUseTricubic, const int3& Size, const float VoxelSize, const float3& Origin, const float* Distances)
{
	MeshGridSampling::SampleMeshDistances<MeshGridSampling::EMeshOutside::KeepBorder>(PositionX, PositionY, PositionZ, OutDistance, Num, Scale, bUseTricubic, Size, VoxelSize, Origin, Distances);
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_Float)(
	const float* PositionX, const float* PositionY, const float* PositionZ, float* OutValue, const int32 Num, const float Scale, const int3& Size,
	const float VoxelSize, const float3& Origin, const int32* MetadataIndices, const float* Values)
{
	ForEachCell(PositionX, PositionY, PositionZ, Num, Scale, Size, VoxelSize, Origin, MetadataIndices,
		[&](const int32 Index, const int32 Count, const FIntV Mask, const MeshGridSampling::FMeshCell& Cell, const FIntV (&Entries)[8])
	{
		StoreLanes(OutValue + Index, SampleValues(Values, Cell, Entries, Mask), Count);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_LinearColor)(
	const float* PositionX, const float* PositionY, const float* PositionZ, float* OutR, float* OutG, float* OutB, float* OutA, const int32 Num,
	const float Scale, const int3& Size, const float VoxelSize, const float3& Origin, const int32* MetadataIndices, const float* ValuesR,
	const float* ValuesG, const float* ValuesB, const float* ValuesA)
{
	ForEachCell(PositionX, PositionY, PositionZ, Num, Scale, Size, VoxelSize, Origin, MetadataIndices,
		[&](const int32 Index, const int32 Count, const FIntV Mask, const MeshGridSampling::FMeshCell& Cell, const FIntV (&Entries)[8])
	{
		// The four channels live in separate arrays but share the cell, weights and entries, so
		// only the value gathers are repeated.
		StoreLanes(OutR + Index, SampleValues(ValuesR, Cell, Entries, Mask), Count);
		StoreLanes(OutG + Index, SampleValues(ValuesG, Cell, Entries, Mask), Count);
		StoreLanes(OutB + Index, SampleValues(ValuesB, Cell, Entries, Mask), Count);
		StoreLanes(OutA + Index, SampleValues(ValuesA, Cell, Entries, Mask), Count);
	});
}

extern "C" void VOXEL_KERNEL_VARIANT(VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_Normal)(
	const float* PositionX, const float* PositionY, const float* PositionZ, FVoxelOctahedron* OutValue, const int32 Num, const float Scale,
	const int3& Size, const float VoxelSize, const float3& Origin, const int32* MetadataIndices, const FVoxelOctahedron* Values)
{
	ForEachCell(PositionX, PositionY, PositionZ, Num, Scale, Size, VoxelSize, Origin, MetadataIndices,
		[&](const int32 Index, const int32 Count, const FIntV Mask, const MeshGridSampling::FMeshCell& Cell, const FIntV (&Entries)[8])
	{
		// Normals are blended as 3D vectors and encoded again afterwards. Averaging the encoded
		// bytes would go wrong where the octahedron folds, since close directions can have distant
		// codes there.
		const MeshGridSampling::FMeshVector N = MeshGridSampling::InterpolateNormals<false>(Cell, Entries, Values, Mask);
		// A FVoxelOctahedron is two bytes, X then Y: the packed lanes store as they are.
		StoreLanes(reinterpret_cast<uint16*>(OutValue + Index), EncodeOctahedrons(N.X, N.Y, N.Z), Count);
	});
}
