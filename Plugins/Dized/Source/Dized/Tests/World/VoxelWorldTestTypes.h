#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include <mutex>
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
	// Runs on a worker inside the state's task context, under HookMutex: a state still computing
	// when a test ends must not read the hook while the test's scope removes it, nor run it after.
	static FHook ComputeHook;
	static std::mutex HookMutex;
	static std::atomic<int32> NumLoadedFromPrevious;

	void LoadFromPrevious(FVoxelSubsystem& Previous) override
	{
		++NumLoadedFromPrevious;
	}
	void Compute() override
	{
		const std::lock_guard Lock(HookMutex);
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
		const std::lock_guard Lock(FVoxelWorldTestProbeSubsystem::HookMutex);
		FVoxelWorldTestProbeSubsystem::ComputeHook = MoveTemp(Hook);
	}
	~FVoxelWorldTestProbeScope()
	{
		const std::lock_guard Lock(FVoxelWorldTestProbeSubsystem::HookMutex);
		FVoxelWorldTestProbeSubsystem::ComputeHook = nullptr;
	}
};
