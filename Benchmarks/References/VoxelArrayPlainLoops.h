#pragma once

#include "Kernels/VoxelKernelTypes.h"

// What the compiler makes of the core array kernels' operations written as plain loops, built like a
// kernel file: once per target with that target's flags only (at -O3), in the same namespaces as the
// graph kernels' plain loops (VoxelKernelPlainLoops.h), so that VOXEL_KERNEL_REFERENCE_BENCHMARKS
// registers them beside the variants. Each takes its kernel's arguments and computes the same values.

#define KAVRI_DECLARE_ARRAY_PLAIN_LOOPS(Namespace) \
	namespace Namespace \
	{ \
		void GetMinMaxFloat(const float* Values, int32 Num, float* OutMin, float* OutMax); \
		bool AllEqualUInt32(const uint32* Values, int32 Num, uint32 Value); \
		void MakeOctahedronsSoa(const float* X, const float* Y, const float* Z, VoxelKernels::FVoxelOctahedron* Out, int32 Num); \
	}

KAVRI_DECLARE_ARRAY_PLAIN_LOOPS(KavriPlainLoops_sse4)
KAVRI_DECLARE_ARRAY_PLAIN_LOOPS(KavriPlainLoops_avx)
KAVRI_DECLARE_ARRAY_PLAIN_LOOPS(KavriPlainLoops_avx2)
KAVRI_DECLARE_ARRAY_PLAIN_LOOPS(KavriPlainLoops_avx512skx)
