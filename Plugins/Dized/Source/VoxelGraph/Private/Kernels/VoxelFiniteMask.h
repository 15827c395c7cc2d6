#pragma once

// The IsFinite test that the compute node and the buffer kernel share, for one target.

#include "Kernels/VoxelKernelStreams.h"

namespace VOXEL_KERNEL_NAMESPACE
{
	// All ones where the float's exponent field is not all ones, whatever the NaN payload. The field alone,
	// as a float, is never a NaN, so comparing it with infinity raises no floating-point exception; the
	// comparison is a float one because the AVX target has no 256-bit integer compare. Returned as a
	// node's lane mask, the frame packs four steps of it into bytes at once.
	VOXEL_LANE_INLINE FIntV FiniteMask(const FFloatV Value)
	{
		const FFloatV Exponent = (FFloatV)((FIntV)Value & 0x7F800000);
		return Exponent != FloatFromBits(0x7F800000);
	}
}
