#include "Kernels/VoxelKernelTargets.h"

#include <gtest/gtest.h>

#include <cstdio>

int32 GetMachineKernelLevel()
{
	static const int32 Level = VoxelKernels::ClassifyKernelTargetLevel(VoxelKernels::ReadCpuFeatures());
	return Level;
}

namespace
{
	// Which variants a run exercised hangs on the processor it ran on: the log of every test program
	// whose tests go over the targets says so in one line before its first test.
	class FKernelTargetEnvironment : public testing::Environment
	{
	public:
		void SetUp() override
		{
			const int32 Level = GetMachineKernelLevel();
			std::printf("Kernel entry points run the %s variant on this processor (level %d)\n", GetKernelTargetInfo(ResolveKernelTarget(EVoxelKernelTarget::Entry)).Name, int(Level));
			std::fflush(stdout);
		}
	};

	[[maybe_unused]] testing::Environment* const GKernelTargetEnvironment = testing::AddGlobalTestEnvironment(new FKernelTargetEnvironment);
}
