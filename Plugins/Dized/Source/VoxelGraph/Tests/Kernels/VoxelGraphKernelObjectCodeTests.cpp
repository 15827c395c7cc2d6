#include "Kernels/VoxelKernelObjectCodeAudit.h"

#include <gtest/gtest.h>

// Every kernel object of this module keeps to its target's instruction set.
VOXEL_KERNEL_OBJECT_CODE_TESTS(VoxelGraphKernelObjectCodeTest)
