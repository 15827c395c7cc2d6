#pragma once

#include "CoreTypes.h"

// Each kernel file lists its kernels once, as an X-macro taking KERNEL(Ret, Name, (Params...), (Args...)).
// From that list come the declarations below, the generated dispatcher and the test tables.
// Only declarations live here: this header is included by kernel sources built with target flags,
// so it must never hold an inline function (the linker could hand one target's copy to another).

#define VOXEL_KERNEL_DECLARE_ONE(Ret, Name, Params, Args) \
	extern "C" Ret Name Params; \
	extern "C" Ret Name##_sse4 Params; \
	extern "C" Ret Name##_avx Params; \
	extern "C" Ret Name##_avx2 Params; \
	extern "C" Ret Name##_avx512skx Params;

#define VOXEL_DECLARE_KERNELS(List) List(VOXEL_KERNEL_DECLARE_ONE)
