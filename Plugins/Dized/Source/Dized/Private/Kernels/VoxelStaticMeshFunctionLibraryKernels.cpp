/*
 * Samples a distance grid at a list of positions by forwarding every argument unchanged to the
 * shared mesh sampler.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelMeshGridSampling.h"
#include "Kernels/VoxelStaticMeshFunctionLibraryKernels.h"

using namespace VOXEL_KERNEL_NAMESPACE;
using namespace VoxelKernels;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelStaticMeshFunctionLibrary_SampleVoxelStaticMesh)(
	const float* PositionX, const float* PositionY, const float* PositionZ, float* OutDistance, const int32 Num, const float Scale,
	const bool bUseTricubic, const int3& Size, const float VoxelSize, const float3& Origin, const float* Distances)
{
	// The template argument fixes the handling of positions outside the grid at compile time.
	MeshGridSampling::SampleMeshDistances<MeshGridSampling::EMeshOutside::AddDistance>(PositionX, PositionY, PositionZ, OutDistance, Num, Scale, bUseTricubic, Size, VoxelSize, Origin, Distances);
}
