#pragma once

// The IsFinite test that the compute node and the buffer kernel share, for one target.

#include "Kernels/VoxelKernelSimd.h"

namespace VOXEL_KERNEL_NAMESPACE
{
	// All ones where the float's exponent field is not all ones: a test of the bits, so no floating-point
	// exception and any NaN payload counts. Returned as a node's lane mask, the frame packs it to bytes.
	VOXEL_LANE_INLINE FIntV FiniteMask(const FFloatV Value)
	{
		return ~CompareEqual((FIntV)Value & 0x7F800000, 0x7F800000);
	}
}
