#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelBufferTransformUtilities: positions through a transform, one array per component.
//
//     VoxelBufferTransformUtilities_ApplyTransform(X, bConstantX, Y, bConstantY, Z, bConstantZ, Num,
//         Translation, Rotation, Scale, OutX, OutY, OutZ);
//
// A transform is applied as scale, rotate (quaternion X, Y, Z, W, never normalized), translate; the inverse
// subtracts, rotates by the conjugate and undoes the scale (the single-transform inverse leaves an axis of
// zero scale unscaled, the per-element one divides). The single-transform kernels take a shortcut, decided
// once per call, for a rotation that compares equal to (0, 0, 0, 1); a NaN never does. Each coordinate input
// is followed by its constant flag (bit 0); outputs get elements 0 to Num - 1 only; Num <= 0 reads and writes
// nothing; outputs must not overlap inputs. The AVX2 and AVX-512 targets fuse the multiply-adds the formulas
// name and may differ from the others in the last bits; within each group the targets agree bit for bit.
#define VOXEL_TRANSFORM_POSITIONS(T) const T* X, VoxelKernels::FConstantFlag bConstantX, const T* Y, VoxelKernels::FConstantFlag bConstantY, const T* Z, VoxelKernels::FConstantFlag bConstantZ
#define VOXEL_TRANSFORM_POSITION_ARGS X, bConstantX, Y, bConstantY, Z, bConstantZ
#define VOXEL_TRANSFORM_COMPONENTS \
	const float* TranslationX, VoxelKernels::FConstantFlag bConstantTranslationX, const float* TranslationY, VoxelKernels::FConstantFlag bConstantTranslationY, \
	const float* TranslationZ, VoxelKernels::FConstantFlag bConstantTranslationZ, const float* RotationX, VoxelKernels::FConstantFlag bConstantRotationX, \
	const float* RotationY, VoxelKernels::FConstantFlag bConstantRotationY, const float* RotationZ, VoxelKernels::FConstantFlag bConstantRotationZ, \
	const float* RotationW, VoxelKernels::FConstantFlag bConstantRotationW, const float* ScaleX, VoxelKernels::FConstantFlag bConstantScaleX, \
	const float* ScaleY, VoxelKernels::FConstantFlag bConstantScaleY, const float* ScaleZ, VoxelKernels::FConstantFlag bConstantScaleZ
#define VOXEL_TRANSFORM_COMPONENT_ARGS \
	TranslationX, bConstantTranslationX, TranslationY, bConstantTranslationY, TranslationZ, bConstantTranslationZ, \
	RotationX, bConstantRotationX, RotationY, bConstantRotationY, RotationZ, bConstantRotationZ, RotationW, bConstantRotationW, \
	ScaleX, bConstantScaleX, ScaleY, bConstantScaleY, ScaleZ, bConstantScaleZ

#define VOXEL_KERNEL_LIST_VoxelBufferTransformUtilities(KERNEL) \
	KERNEL(void, VoxelBufferTransformUtilities_ApplyTransform, (VOXEL_TRANSFORM_POSITIONS(float), int32 Num, const VoxelKernels::float3& Translation, const VoxelKernels::float4& Rotation, const VoxelKernels::float3& Scale, float* OutX, float* OutY, float* OutZ), (VOXEL_TRANSFORM_POSITION_ARGS, Num, Translation, Rotation, Scale, OutX, OutY, OutZ)) \
	KERNEL(void, VoxelBufferTransformUtilities_ApplyInverseTransform, (VOXEL_TRANSFORM_POSITIONS(float), int32 Num, const VoxelKernels::float3& Translation, const VoxelKernels::float4& Rotation, const VoxelKernels::float3& Scale, float* OutX, float* OutY, float* OutZ), (VOXEL_TRANSFORM_POSITION_ARGS, Num, Translation, Rotation, Scale, OutX, OutY, OutZ)) \
	KERNEL(void, VoxelBufferTransformUtilities_ApplyTransform_Double, (VOXEL_TRANSFORM_POSITIONS(double), int32 Num, const VoxelKernels::double3& Translation, const VoxelKernels::double4& Rotation, const VoxelKernels::double3& Scale, double* OutX, double* OutY, double* OutZ), (VOXEL_TRANSFORM_POSITION_ARGS, Num, Translation, Rotation, Scale, OutX, OutY, OutZ)) \
	KERNEL(void, VoxelBufferTransformUtilities_ApplyInverseTransform_Double, (VOXEL_TRANSFORM_POSITIONS(double), int32 Num, const VoxelKernels::double3& Translation, const VoxelKernels::double4& Rotation, const VoxelKernels::double3& Scale, double* OutX, double* OutY, double* OutZ), (VOXEL_TRANSFORM_POSITION_ARGS, Num, Translation, Rotation, Scale, OutX, OutY, OutZ)) \
	KERNEL(void, VoxelBufferTransformUtilities_ApplyTransform_Buffer, (VOXEL_TRANSFORM_POSITIONS(float), int32 Num, VOXEL_TRANSFORM_COMPONENTS, float* OutX, float* OutY, float* OutZ), (VOXEL_TRANSFORM_POSITION_ARGS, Num, VOXEL_TRANSFORM_COMPONENT_ARGS, OutX, OutY, OutZ)) \
	KERNEL(void, VoxelBufferTransformUtilities_ApplyInverseTransform_Buffer, (VOXEL_TRANSFORM_POSITIONS(float), int32 Num, VOXEL_TRANSFORM_COMPONENTS, float* OutX, float* OutY, float* OutZ), (VOXEL_TRANSFORM_POSITION_ARGS, Num, VOXEL_TRANSFORM_COMPONENT_ARGS, OutX, OutY, OutZ)) \
	KERNEL(void, VoxelBufferTransformUtilities_ApplyTransform_Bulk, (VOXEL_TRANSFORM_POSITIONS(float), VOXEL_TRANSFORM_COMPONENTS, int32 Num, float* OutX, float* OutY, float* OutZ), (VOXEL_TRANSFORM_POSITION_ARGS, VOXEL_TRANSFORM_COMPONENT_ARGS, Num, OutX, OutY, OutZ)) \
	KERNEL(void, VoxelBufferTransformUtilities_ApplyTransform2D, (const float* X, VoxelKernels::FConstantFlag bConstantX, const float* Y, VoxelKernels::FConstantFlag bConstantY, int32 Num, const VoxelKernels::FTransform2f& Transform, float* OutX, float* OutY), (X, bConstantX, Y, bConstantY, Num, Transform, OutX, OutY)) \
	KERNEL(void, VoxelBufferTransformUtilities_ApplyTransform2D_Double, (const double* X, VoxelKernels::FConstantFlag bConstantX, const double* Y, VoxelKernels::FConstantFlag bConstantY, int32 Num, const VoxelKernels::FTransform2d& Transform, double* OutX, double* OutY), (X, bConstantX, Y, bConstantY, Num, Transform, OutX, OutY)) \
	KERNEL(void, VoxelBufferTransformUtilities_ApplyTransform_Matrix, (VOXEL_TRANSFORM_POSITIONS(float), int32 Num, const VoxelKernels::float3& Origin, const VoxelKernels::float3& AxisX, const VoxelKernels::float3& AxisY, const VoxelKernels::float3& AxisZ, float* OutX, float* OutY, float* OutZ), (VOXEL_TRANSFORM_POSITION_ARGS, Num, Origin, AxisX, AxisY, AxisZ, OutX, OutY, OutZ)) \
	KERNEL(void, VoxelBufferTransformUtilities_ApplyTransform_Matrix_Double, (VOXEL_TRANSFORM_POSITIONS(double), int32 Num, const VoxelKernels::double3& Origin, const VoxelKernels::double3& AxisX, const VoxelKernels::double3& AxisY, const VoxelKernels::double3& AxisZ, double* OutX, double* OutY, double* OutZ), (VOXEL_TRANSFORM_POSITION_ARGS, Num, Origin, AxisX, AxisY, AxisZ, OutX, OutY, OutZ)) \
	KERNEL(void, VoxelBufferTransformUtilities_TransformDistance, (const float* Distances, float* OutDistances, float Scale, int32 Num), (Distances, OutDistances, Scale, Num))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelBufferTransformUtilities)
