#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelCpuFeatures.h"
#include "Kernels/VoxelKernelDeclare.h"

#include <atomic>

// Dispatcher side of the kernel files, built with baseline flags only (never include this from a
// kernel source). kavri_add_kernel_files generates one dispatcher source per kernel file:
//
//     #include "Kernels/VoxelKernelDispatch.h"
//     #include "Kernels/MyFileKernels.h"
//     #define VOXEL_KERNEL_THIS_FILE_LEVEL VOXEL_KERNEL_FILE_LEVEL(MyFile)
//     VOXEL_DEFINE_KERNEL_FILE(MyFile, VOXEL_KERNEL_LIST_MyFile)
//
// Each entry point probes the processor on the first call of any kernel of its file, caches the
// level per file (files share nothing) and from then on forwards to the best variant the processor
// runs, with the caller's arguments unchanged. Any thread may make the first call. A processor
// below SSE4.2 + POPCNT aborts with a message: there is no scalar fallback. Tests set a file's
// level through VOXEL_KERNEL_FILE_LEVEL(File) (-1 probes again).

namespace VoxelKernels
{
	// Probes only while the file's level is -1. Racing first calls may each probe; they store the same value,
	// and nothing else is published through it, so relaxed order is enough.
	static FORCEINLINE int32 EnsureKernelTargetLevel(std::atomic<int32>& KernelTargetLevel)
	{
		int32 Level = KernelTargetLevel.load(std::memory_order_relaxed);
		if (UNLIKELY(Level == -1))
		{
			Level = DetectKernelTargetLevel();
			KernelTargetLevel.store(Level, std::memory_order_relaxed);
		}
		return Level;
	}
}

// The cached level of kernel file File: -1 until the first call of any of its entry points.
#define VOXEL_KERNEL_FILE_LEVEL(File) VoxelKernels::GKernelTargetLevel_##File
#define VOXEL_DECLARE_KERNEL_FILE_LEVEL(File) \
	namespace VoxelKernels { extern std::atomic<int32> GKernelTargetLevel_##File; }

#define VOXEL_KERNEL_DEFINE_ENTRY(Ret, Name, Params, Args) \
	extern "C" Ret Name Params \
	{ \
		const int32 Level = VoxelKernels::EnsureKernelTargetLevel(VOXEL_KERNEL_THIS_FILE_LEVEL); \
		if (Level >= VoxelKernels::LevelAvx512Skx) \
		{ \
			return Name##_avx512skx Args; \
		} \
		if (Level >= VoxelKernels::LevelAvx2) \
		{ \
			return Name##_avx2 Args; \
		} \
		if (Level >= VoxelKernels::LevelAvx) \
		{ \
			return Name##_avx Args; \
		} \
		if (Level >= VoxelKernels::LevelSse4) \
		{ \
			return Name##_sse4 Args; \
		} \
		VoxelKernels::AbortUnsupportedProcessor(Level); \
	}

#define VOXEL_DEFINE_KERNEL_FILE(File, List) \
	namespace VoxelKernels { std::atomic<int32> GKernelTargetLevel_##File{-1}; } \
	static_assert(sizeof(std::atomic<int32>) == 4 && std::atomic<int32>::is_always_lock_free); \
	List(VOXEL_KERNEL_DEFINE_ENTRY)
