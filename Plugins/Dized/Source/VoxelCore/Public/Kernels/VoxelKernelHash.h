#pragma once

// Integer finalizers shared by the kernels that turn identifiers or lattice points into seeds.
// Included only by kernel sources (after VoxelKernelSimd.h); everything lives in the target's namespace.
// Both work on scalars and, unchanged, on the target's unsigned lane vectors.

#include "Kernels/VoxelKernelSimd.h"

namespace VOXEL_KERNEL_NAMESPACE
{
	// fmix32: every bit of the input reaches every bit of the output; one-to-one on 32-bit values.
	template <typename T>
	VOXEL_LANE_INLINE T MurmurHash32(T Hash)
	{
		Hash ^= Hash >> 16;
		Hash *= 0x85EBCA6Bu;
		Hash ^= Hash >> 13;
		Hash *= 0xC2B2AE35u;
		Hash ^= Hash >> 16;
		return Hash;
	}

	// The Index-th hash of one seed: MurmurHash32(A ^ (Index * 0x6D261E7F + 0xECAA0261)). Index is a
	// constant at every use, so the added term folds: 0xECAA0261, 0x59D020E0, 0xC6F63F5F for 0, 1, 2.
	template <uint32 Index, typename T>
	VOXEL_LANE_INLINE T MurmurHash32(const T A)
	{
		return MurmurHash32(A ^ (Index * 0x6D261E7Fu + 0xECAA0261u));
	}

	// fmix64, wrapping modulo 2^64.
	template <typename T>
	VOXEL_LANE_INLINE T MurmurHash64(T Hash)
	{
		Hash ^= Hash >> 33;
		Hash *= 0xFF51AFD7ED558CCDull;
		Hash ^= Hash >> 33;
		Hash *= 0xC4CEB9FE1A85EC53ull;
		Hash ^= Hash >> 33;
		return Hash;
	}
}
