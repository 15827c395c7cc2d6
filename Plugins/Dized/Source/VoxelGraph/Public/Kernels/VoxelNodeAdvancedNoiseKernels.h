#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelNode_AdvancedNoise: layered (octave) noise, the advanced-noise nodes' work.
//
//     const VoxelKernels::FOctave Octaves[] = {{0 /* SmoothPerlin */, true, 1.0f, nullptr}, {6 /* SmoothSimplex */, false, 0.0f, Strengths}};
//     VoxelNode_AdvancedNoise2D(X, bConstantX, Y, bConstantY, Amplitude, bConstantAmplitude, FeatureScale, bConstantFeatureScale,
//         Lacunarity, bConstantLacunarity, Gain, bConstantGain, CellularJitter, bConstantCellularJitter, Octaves, 2, Seed, OutValue, Num);
//
// Each float input is a pointer with a constant flag (bit 0 set: element 0 serves every element). Octave k runs
// at Position / FeatureScale times Lacunarity k times, with seed k of Seed (s * 196314165 + 907633515) and
// amplitude Gain^k; its shaped value times its strength and amplitude is added unless that makes the sum
// infinite or NaN, and the weight |strength * amplitude| is added either way. The result is sum / weight
// (sum alone for a zero weight) times Amplitude, so NumOctaves <= 0 gives 0 * Amplitude and reads no octave.
// Octave types are 0 to 11 (others are outside the contract). The fused targets give bit-identical results to
// each other, as do the unfused ones, and the two groups may differ in the last bits.
// Num <= 0 reads and writes nothing; the output must not overlap an input; any thread may call them at once.
namespace VoxelKernels
{
	// One octave's settings, as the advanced-noise nodes build them.
	struct FOctave
	{
		// EVoxelAdvancedNoiseOctaveType, resolved: 0 SmoothPerlin, 1 BillowyPerlin, 2 RidgedPerlin, 3 to 5 cellular,
		// 6 to 8 simplex, 9 to 11 value, in the same smooth, billowy, ridged order.
		int32 Type;
		// Bit 0 set: ConstantStrength serves every element; clear: element i reads Strength[i].
		uint8 bStrengthIsConstant;
		float ConstantStrength;
		const float* Strength;
	};
	static_assert(sizeof(FOctave) == 24);
}

#define VOXEL_KERNEL_LIST_VoxelNode_AdvancedNoise(KERNEL) \
	KERNEL(void, VoxelNode_AdvancedNoise2D, (const float* X, VoxelKernels::FConstantFlag bConstantX, const float* Y, VoxelKernels::FConstantFlag bConstantY, \
		const float* Amplitude, VoxelKernels::FConstantFlag bConstantAmplitude, const float* FeatureScale, VoxelKernels::FConstantFlag bConstantFeatureScale, \
		const float* Lacunarity, VoxelKernels::FConstantFlag bConstantLacunarity, const float* Gain, VoxelKernels::FConstantFlag bConstantGain, \
		const float* CellularJitter, VoxelKernels::FConstantFlag bConstantCellularJitter, const VoxelKernels::FOctave* Octaves, int32 NumOctaves, \
		int32 Seed, float* Value, int32 Num), \
		(X, bConstantX, Y, bConstantY, Amplitude, bConstantAmplitude, FeatureScale, bConstantFeatureScale, Lacunarity, bConstantLacunarity, \
		Gain, bConstantGain, CellularJitter, bConstantCellularJitter, Octaves, NumOctaves, Seed, Value, Num)) \
	KERNEL(void, VoxelNode_AdvancedNoise3D, (const float* X, VoxelKernels::FConstantFlag bConstantX, const float* Y, VoxelKernels::FConstantFlag bConstantY, \
		const float* Z, VoxelKernels::FConstantFlag bConstantZ, const float* Amplitude, VoxelKernels::FConstantFlag bConstantAmplitude, \
		const float* FeatureScale, VoxelKernels::FConstantFlag bConstantFeatureScale, const float* Lacunarity, VoxelKernels::FConstantFlag bConstantLacunarity, \
		const float* Gain, VoxelKernels::FConstantFlag bConstantGain, const float* CellularJitter, VoxelKernels::FConstantFlag bConstantCellularJitter, \
		const VoxelKernels::FOctave* Octaves, int32 NumOctaves, int32 Seed, float* Value, int32 Num), \
		(X, bConstantX, Y, bConstantY, Z, bConstantZ, Amplitude, bConstantAmplitude, FeatureScale, bConstantFeatureScale, Lacunarity, bConstantLacunarity, \
		Gain, bConstantGain, CellularJitter, bConstantCellularJitter, Octaves, NumOctaves, Seed, Value, Num))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelNode_AdvancedNoise)
