/*
 * Hashes 64-bit point ids into 32-bit seeds, so equal ids and Seed give equal results whatever
 * their place in the array.
 */
#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelHash.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelPointUtilitiesKernels.h"

using namespace VOXEL_KERNEL_NAMESPACE;

extern "C" void VOXEL_KERNEL_VARIANT(VoxelPointUtilities_PointIdToSeed)(
	const uint64* PointIds, const uint32 Seed, uint32* Seeds, const int32 Num)
{
	typedef uint32 FUIntH __attribute__((vector_size(W * 2)));
	const uint32 Mixed = Seed * 0x6D261E7Fu + 0xECAA0261u;
	ForEachStep(Num, [&](const int32 Index, const int32 Count)
	{
		// Zero-filled so that a short last step can still load full vectors without reading past
		// PointIds.
		uint64 Ids[W] = {};
		for (int32 Lane = 0; Lane < W; Lane++)
		{
			if (Count == W || Lane < Count)
			{
				Ids[Lane] = PointIds[Index + Lane];
			}
		}
		// Ids are hashed in two half-width groups; the conversion keeps the low 32 bits of each
		// hash.
		const FUIntH Lo = __builtin_convertvector(MurmurHash64(LoadU<FUInt64H>(Ids)), FUIntH);
		const FUIntH Hi = __builtin_convertvector(MurmurHash64(LoadU<FUInt64H>(Ids + HalfW)), FUIntH);
#if VOXEL_KERNEL_TARGET == VOXEL_KERNEL_TARGET_SSE4
		const FUIntV Low32 = __builtin_shufflevector(Lo, Hi, 0, 1, 2, 3);
#else
		const FUIntV Low32 = __builtin_shufflevector(Lo, Hi, 0, 1, 2, 3, 4, 5, 6, 7);
#endif
		StoreLanes(Seeds + Index, MurmurHash32(Low32 ^ Mixed), Count);
	});
}
