/*
 * Registers scalar kernels during static initialisation, keyed by each node's structure name
 * without the F prefix; nodes whose calls are inspected get a recording kernel.
 */
#include "Runtime/VoxelRuntimeTestKernels.h"

namespace
{
	const FVoxelComputeNodeKernelRegistration GAdd(TEXT("VoxelRuntimeTestNode_Add"), &VoxelRuntimeTest::AddKernel);
	const FVoxelComputeNodeKernelRegistration GAdd3(TEXT("VoxelRuntimeTestNode_Add3"), &VoxelRuntimeTest::RecordingKernel<3, 1>);
	// Vector (three components), Float; Uniform, Buffer.
	const FVoxelComputeNodeKernelRegistration GVectorAndFloat(TEXT("VoxelRuntimeTestNode_VectorAndFloat"), &VoxelRuntimeTest::RecordingKernel<4, 2>);
}
