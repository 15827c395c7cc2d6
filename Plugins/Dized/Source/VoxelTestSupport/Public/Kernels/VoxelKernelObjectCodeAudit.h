#pragma once

#include "CoreTypes.h"
#include "TestSkips.h"

// The object-code audit of the kernel files: disassembles every kernel object of a module and checks
// that each variant keeps to its instruction set. Numeric tests cannot see a wrong flag or a helper
// linked in from another target; this can. Each test program of a module with kernel files runs it
// once, under a suite name of its own:
//
//	VOXEL_KERNEL_OBJECT_CODE_TESTS(VoxelGraphKernelObjectCodeTest)
//
// Each function reports through GoogleTest. Instrumented kernels (sanitizers) are not the code that
// ships and their disassembly is many times larger, so instrumented builds have no audit; unoptimised
// builds align neither functions nor loops and have no alignment test. It needs objdump, nm and readelf.
namespace VoxelKernelAudit
{
	// No variant fuses a multiply-add it must not (sse4, avx), uses a register wider than its target's,
	// or an estimated reciprocal or square root.
	void TestVariantsUseOnlyTheirInstructionSets(const char* ObjectListDir);

	// Functions and loops are laid out on 64-byte lines inside each object; that holds in the linked
	// program only if every code section of the object asks for at least that alignment.
	void TestCodeSectionsKeepTheirLoopsOnCacheLines(const char* ObjectListDir);

	// No weak definition outside the target's namespace (the linker could hand one target's copy to
	// another) and no call out of the object except to the allowed functions.
	void TestVariantsShareNoCodeAndCallNothing(const char* ObjectListDir);
}

// The audit's tests over the module's kernel objects, whose lists the build names in VOXEL_KERNEL_OBJECT_LISTS.
#if KAVRI_TEST_INSTRUMENTED
#define VOXEL_KERNEL_OBJECT_CODE_TESTS(Suite)
#else
#if defined(__OPTIMIZE__)
#define VOXEL_KERNEL_OBJECT_CODE_ALIGNMENT_TEST(Suite) \
	TEST(Suite, CodeSectionsKeepTheirLoopsOnCacheLines) { VoxelKernelAudit::TestCodeSectionsKeepTheirLoopsOnCacheLines(VOXEL_KERNEL_OBJECT_LISTS); }
#else
#define VOXEL_KERNEL_OBJECT_CODE_ALIGNMENT_TEST(Suite)
#endif
#define VOXEL_KERNEL_OBJECT_CODE_TESTS(Suite) \
	TEST(Suite, VariantsUseOnlyTheirInstructionSets) { VoxelKernelAudit::TestVariantsUseOnlyTheirInstructionSets(VOXEL_KERNEL_OBJECT_LISTS); } \
	VOXEL_KERNEL_OBJECT_CODE_ALIGNMENT_TEST(Suite) \
	TEST(Suite, VariantsShareNoCodeAndCallNothing) { VoxelKernelAudit::TestVariantsShareNoCodeAndCallNothing(VOXEL_KERNEL_OBJECT_LISTS); }
#endif
