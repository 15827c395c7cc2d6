#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeTrigonometry: the trigonometric, angle, pi, power, square-root and fraction
// compute nodes, each over floats and over doubles. One input Value (A for the angle conversions; Y then X for
// Atan2; Base then Exp for Power; none for GetPI), output ReturnValue of the input's type.
//
//     const VoxelKernels::FVoxelInputBuffer Inputs[] = {{Y, bConstantY}, {X, bConstantX}};
//     void* const Outputs[] = {Angles};
//     VoxelNode_VoxelComputeNode_Atan2_Float(Inputs, Outputs, Num);
//
// Angles use the single-precision pi and its factors (pi / 180 and 180 / pi in single precision), in the Double
// kernels too, widened exactly. The Float kernels evaluate fixed polynomials inline (one reduction step, so the
// error grows with |Value|); the fused targets may differ from the others in the last bits. The Double sine,
// cosine, tangent, arc sines, arc tangents and power call the math library once per element below Num and pass
// its result on bit for bit. Num <= 0 reads and writes nothing; GetPI never reads Inputs (null is fine); an
// output may be the very array of a varying input; any thread may call them at once; nothing is reported.
//
// Per element, v the input:
// - Sin, Cos, Tan (and Degrees on v * pi / 180): Float NaN and +-inf give NaN (+-inf the default NaN),
//   Tan_Float of the single-precision pi / 2 is -inf; Double: the library's sin, cos, tan.
// - Asin, Acos, AsinDegrees, AcosDegrees: Acos is pi / 2 - Asin; Float |v| > 1 gives the NaN 0x7FC00000.
// - Atan, AtanDegrees, Atan2(Y, X), Atan2Degrees: Float Atan2 is atan(Y / X) plus +-pi for a negative X, so
//   0 / 0 and inf / inf give NaN and the result is never -0; Double: the library's atan and atan2.
// - DegreesToRadians, RadiansToDegrees: one rounded product; GetPI: the single-precision pi.
// - Power: |Base| to the power Exp. Float: never NaN or negative; a zero Base and every NaN or +-inf product
//   Exp * ln|Base| below the range give +0, a power beyond the range +inf. Double: the library's pow(|Base|, Exp).
// - Sqrt: the correctly rounded root (-0 gives -0, negative values NaN); Frac: v - floor(v), in [0, 1].
#define VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, Operation) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_Float) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_Double)
#define VOXEL_KERNEL_LIST_VoxelComputeNodeTrigonometry(KERNEL) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, Sin) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, SinDegrees) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, Cos) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, CosDegrees) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, Tan) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, TanDegrees) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, DegreesToRadians) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, RadiansToDegrees) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, GetPI) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, Asin) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, AsinDegrees) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, Acos) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, AcosDegrees) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, Atan) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, AtanDegrees) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, Atan2) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, Atan2Degrees) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, Power) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, Sqrt) \
	VOXEL_COMPUTE_NODE_TRIGONOMETRY_PAIR(KERNEL, Frac)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeTrigonometry)
