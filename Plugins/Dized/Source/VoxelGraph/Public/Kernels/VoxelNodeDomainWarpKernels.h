#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelNode_DomainWarp: moves positions by a layered random vector field, the domain-warp nodes' work.
//
//     VoxelNode_DomainWarp3D(X, bConstantX, Y, bConstantY, Z, bConstantZ, Amplitude, bConstantAmplitude,
//         FeatureScale, bConstantFeatureScale, Lacunarity, bConstantLacunarity, Gain, bConstantGain,
//         WeightedStrength, bConstantWeightedStrength, OctaveNormalization, bGainIsConstant, NumOctaves, Seed,
//         OutX, OutY, OutZ, Num);
//
// Each input is a pointer with a constant flag (bit 0 set: element 0 serves every element). Octave k samples
// the position / FeatureScale times Lacunarity k times, with the k-th seed of Seed (s * 196314165 + 907633515),
// and adds A_k times its vector (components in [-1, 1]) to the input position; A_0 = N * Amplitude, with N
// the caller's OctaveNormalization when bGainIsConstant (bit 0) is set, else 1 / (1 + g + g^2 + ...) over the
// octaves; each further octave multiplies A by Gain * (WeightedStrength * (1 - |previous vector|) + 1 - WeightedStrength).
// NumOctaves below 2 gives one octave. A zero or NaN FeatureScale, or a NaN input, gives NaN outputs.
// The fused targets round lerps, sums and the weight differently and may differ in the last bits.
// Num <= 0 reads and writes nothing; outputs must not overlap inputs; any thread may call them at once.
#define VOXEL_KERNEL_LIST_VoxelNode_DomainWarp(KERNEL) \
	KERNEL(void, VoxelNode_DomainWarp2D, (const float* PositionX, VoxelKernels::FConstantFlag bConstantPositionX, \
		const float* PositionY, VoxelKernels::FConstantFlag bConstantPositionY, const float* Amplitude, VoxelKernels::FConstantFlag bConstantAmplitude, \
		const float* FeatureScale, VoxelKernels::FConstantFlag bConstantFeatureScale, const float* Lacunarity, VoxelKernels::FConstantFlag bConstantLacunarity, \
		const float* Gain, VoxelKernels::FConstantFlag bConstantGain, const float* WeightedStrength, VoxelKernels::FConstantFlag bConstantWeightedStrength, \
		float OctaveNormalization, VoxelKernels::FConstantFlag bGainIsConstant, int32 NumOctaves, int32 Seed, float* OutX, float* OutY, int32 Num), \
		(PositionX, bConstantPositionX, PositionY, bConstantPositionY, Amplitude, bConstantAmplitude, FeatureScale, bConstantFeatureScale, \
		Lacunarity, bConstantLacunarity, Gain, bConstantGain, WeightedStrength, bConstantWeightedStrength, OctaveNormalization, bGainIsConstant, \
		NumOctaves, Seed, OutX, OutY, Num)) \
	KERNEL(void, VoxelNode_DomainWarp3D, (const float* PositionX, VoxelKernels::FConstantFlag bConstantPositionX, \
		const float* PositionY, VoxelKernels::FConstantFlag bConstantPositionY, const float* PositionZ, VoxelKernels::FConstantFlag bConstantPositionZ, \
		const float* Amplitude, VoxelKernels::FConstantFlag bConstantAmplitude, const float* FeatureScale, VoxelKernels::FConstantFlag bConstantFeatureScale, \
		const float* Lacunarity, VoxelKernels::FConstantFlag bConstantLacunarity, const float* Gain, VoxelKernels::FConstantFlag bConstantGain, \
		const float* WeightedStrength, VoxelKernels::FConstantFlag bConstantWeightedStrength, float OctaveNormalization, VoxelKernels::FConstantFlag bGainIsConstant, \
		int32 NumOctaves, int32 Seed, float* OutX, float* OutY, float* OutZ, int32 Num), \
		(PositionX, bConstantPositionX, PositionY, bConstantPositionY, PositionZ, bConstantPositionZ, Amplitude, bConstantAmplitude, \
		FeatureScale, bConstantFeatureScale, Lacunarity, bConstantLacunarity, Gain, bConstantGain, WeightedStrength, bConstantWeightedStrength, \
		OctaveNormalization, bGainIsConstant, NumOctaves, Seed, OutX, OutY, OutZ, Num))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelNode_DomainWarp)
