#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "World/VoxelSubsystem.h"
#include "VoxelWorldTestTypes.generated.h"

// A subsystem every state of the test program makes. It does nothing unless a test installs a
// compute hook (and removes it again, with FVoxelWorldTestProbeScope).
USTRUCT()
struct FVoxelWorldTestProbeSubsystem : public FVoxelSubsystem
{
	GENERATED_VOXEL_SUBSYSTEM_BODY()

public:
	using FHook = TFunction<void(FVoxelWorldTestProbeSubsystem&)>;
	// Runs on a worker inside the state's task context.
	static FHook ComputeHook;
	static std::atomic<int32> NumLoadedFromPrevious;

	void LoadFromPrevious(FVoxelSubsystem& Previous) override
	{
		++NumLoadedFromPrevious;
	}
	void Compute() override
	{
		if (ComputeHook)
		{
			ComputeHook(*this);
		}
	}
};

struct FVoxelWorldTestProbeScope
{
	explicit FVoxelWorldTestProbeScope(FVoxelWorldTestProbeSubsystem::FHook Hook)
	{
		FVoxelWorldTestProbeSubsystem::ComputeHook = MoveTemp(Hook);
	}
	~FVoxelWorldTestProbeScope()
	{
		FVoxelWorldTestProbeSubsystem::ComputeHook = nullptr;
	}
};
