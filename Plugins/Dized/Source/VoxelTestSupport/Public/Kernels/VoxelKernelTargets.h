#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelCpuFeatures.h"

// The kernel targets as tests and benchmarks see them: each target's name, lanes, whether it fuses
// multiply-adds and the processor level it needs, and whether this machine runs it.
//
//	if (!IsKernelTargetSupported(EVoxelKernelTarget::Avx512Skx)) { /* skip the variant */ }

enum class EVoxelKernelTarget : int32
{
	Sse4,
	Avx,
	Avx2,
	Avx512Skx,
	// The plain entry point, which runs the variant of this machine's level.
	Entry,
};

struct FVoxelKernelTargetInfo
{
	const char* Name;
	int32 Lanes;
	bool bFused;
	int32 MinLevel;
	// What a processor needs for the variant (ClassifyKernelTargetLevel), as a skip names it.
	const char* Features;
};

// The level of this machine's processor. A test program that asks for it also says once, as its tests
// start, which variant the entry points run here.
int32 GetMachineKernelLevel();

// The variant a target runs: the entry point runs the one of this machine's level, every other target its own.
inline EVoxelKernelTarget ResolveKernelTarget(const EVoxelKernelTarget Target)
{
	if (Target != EVoxelKernelTarget::Entry)
	{
		return Target;
	}
	const int32 Level = GetMachineKernelLevel();
	return Level >= VoxelKernels::LevelAvx512Skx ? EVoxelKernelTarget::Avx512Skx
		: Level >= VoxelKernels::LevelAvx2 ? EVoxelKernelTarget::Avx2
		: Level >= VoxelKernels::LevelAvx ? EVoxelKernelTarget::Avx
		: EVoxelKernelTarget::Sse4;
}

inline FVoxelKernelTargetInfo GetKernelTargetInfo(const EVoxelKernelTarget Target)
{
	if (Target == EVoxelKernelTarget::Entry)
	{
		FVoxelKernelTargetInfo Info = GetKernelTargetInfo(ResolveKernelTarget(Target));
		Info.Name = "entry";
		return Info;
	}
	switch (Target)
	{
	case EVoxelKernelTarget::Sse4: return {"sse4", 4, false, VoxelKernels::LevelSse4, "SSE4.1, SSE4.2 and POPCNT"};
	case EVoxelKernelTarget::Avx: return {"avx", 8, false, VoxelKernels::LevelAvx, "AVX (with the system saving its registers) and POPCNT"};
	case EVoxelKernelTarget::Avx2: return {"avx2", 8, true, VoxelKernels::LevelAvx2, "AVX2, FMA, BMI1, LZCNT and POPCNT, with F16C and RDRAND or AVX-VNNI"};
	default: return {"avx512skx", 8, true, VoxelKernels::LevelAvx512Skx, "AVX-512 F, CD, BW, DQ and VL (with the system saving their registers)"};
	}
}

inline bool IsKernelTargetSupported(const EVoxelKernelTarget Target)
{
	return GetMachineKernelLevel() >= GetKernelTargetInfo(Target).MinLevel;
}
