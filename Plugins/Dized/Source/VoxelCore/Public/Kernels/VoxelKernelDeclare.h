#pragma once

#include "CoreTypes.h"

// How a kernel file declares its kernels. Its public header lists them once, as an X-macro of
// KERNEL(Ret, Name, (Params...), (Args...)) entries with a one-line contract above each, and
// declares them here:
//
//     #define VOXEL_KERNEL_LIST_MyFile(KERNEL) KERNEL(float, MyFile_Sum, (const float* Values, int32 Num), (Values, Num))
//     VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_MyFile)
//
// A real list puts one entry on each line, the lines joined by backslashes. This gives, with C linkage, the entry point MyFile_Sum (the dispatcher: any thread, picks the
// variant on first use) and the variants MyFile_Sum_sse4, _avx, _avx2 and _avx512skx, which tests
// call directly and which must only run on a processor that has the set. The kernel source
// (Private/Kernels/MyFileKernels.cpp, beside Public/Kernels/MyFileKernels.h) defines the variants; the dispatcher
// and the test tables come from the same list.
//
// Only declarations live here: this header is included by kernel sources built with target flags,
// so it must never hold an inline function (the linker could hand one target's copy to another).

#define VOXEL_KERNEL_DECLARE_ONE(Ret, Name, Params, Args) \
	extern "C" Ret Name Params; \
	extern "C" Ret Name##_sse4 Params; \
	extern "C" Ret Name##_avx Params; \
	extern "C" Ret Name##_avx2 Params; \
	extern "C" Ret Name##_avx512skx Params;

#define VOXEL_DECLARE_KERNELS(List) List(VOXEL_KERNEL_DECLARE_ONE)
