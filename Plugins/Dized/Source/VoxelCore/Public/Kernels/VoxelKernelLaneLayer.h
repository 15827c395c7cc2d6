#pragma once

// The lane layer: what a kernel source has to write one loop for every target. A kernel file is
// compiled once per target with VOXEL_KERNEL_TARGET set (SSE4, AVX, AVX2, AVX-512), and everything
// below lives in that target's own namespace, so no target's code can be linked into another's
// variant. Including this header gives the whole layer; a source may include just the parts it uses.
//
//     const TInputStream<float> A(InA, bConstantA, Num);
//     ForEachStep<W>(Num, [&](const int64 Index, const int32 Count) VOXEL_LANE_LAMBDA
//     {
//         StoreStep(Out, Index, Count, SqrtLanes(MulAddLanes(A.Load<FFloatV>(Index, Count), Scale, Bias)));
//     });
//
// The parts, each of which opens with its own use and guarantees:
//   VoxelKernelSimd.h          W lanes of the target: the vector types (FFloatV, FIntV, FDoubleH...),
//                              unaligned, masked and partial loads and stores, compares, Select,
//                              Min/Max, MulAdd, the in-order sums and products.
//   VoxelKernelStreams.h       the element-wise frame: inputs that may be constant, ForEachStep<W>
//                              with its one partial step, StoreStep, streaming stores and the fence.
//   VoxelKernelSteps.h         ForEachStep(Num, ...) for kernels of W-wide steps, double lanes held
//                              as two registers, per-count loads and stores, float/int32/double
//                              conversions.
//   VoxelKernelLanes.h         RoundLanes, SqrtLanes and MulAddLanes on lane vectors of any width.
//   VoxelKernelTrigonometry.h  SinCos, Asin, Atan2, Log, Exp and Pow on whole steps, Euler-angle
//                              conversions, with fixed accuracy on every target.
//   VoxelKernelHash.h          the integer finalizers that turn identifiers and lattice points into seeds.
//   VoxelKernelOctahedron.h    the octahedral normal codec: PackOctahedrons, UnpackOctahedrons.
//   VoxelKernelRotation.h      the frame and quaternion that take an axis onto a direction.
//
// Results are the same on every target except where a part says the fused targets (AVX2, AVX-512)
// round a multiply-add once. Only kernel sources include the layer: its functions are always inline
// and built with the target's flags, never called from code compiled without them.

#include "Kernels/VoxelKernelSimd.h"
#include "Kernels/VoxelKernelStreams.h"
#include "Kernels/VoxelKernelSteps.h"
#include "Kernels/VoxelKernelLanes.h"
#include "Kernels/VoxelKernelTrigonometry.h"
#include "Kernels/VoxelKernelHash.h"
#include "Kernels/VoxelKernelOctahedron.h"
#include "Kernels/VoxelKernelRotation.h"
