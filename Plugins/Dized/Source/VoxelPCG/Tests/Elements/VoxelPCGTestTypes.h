#pragma once

#include "CoreMinimal.h"
#include "Elements/VoxelPCGSettings.h"
#include "HAL/CriticalSection.h"
#include "Misc/ScopeLock.h"
#include <atomic>
#include "VoxelPCGTestTypes.generated.h"

class FVoxelDependency;

// A voxel node for the frame's tests. Its output, by Mode: none; work already complete; or work
// that waits for Gate, then reads Dependency on a worker, raises a message there, and writes one
// point data on the game thread. Counters record what happened, readable from the test thread.
enum class EVoxelPCGTestMode : uint8
{
	NoOutput,
	Complete,
	Gated,
};

UCLASS()
class UVoxelPCGTestSettings : public UVoxelPCGSettings
{
	GENERATED_BODY()

public:
	EVoxelPCGTestMode Mode = EVoxelPCGTestMode::Complete;

	TSharedPtr<FVoxelDependency> Dependency;
	TSharedPtr<FVoxelPromise> Gate;

	mutable std::atomic<int32> NumRuns{0};
	mutable std::atomic<int32> NumWrites{0};
	mutable std::atomic<int32> NumBackgroundTasks{0};
	// The text of the message the gated work raised on its worker.
	mutable FString WorkerMessage;
	mutable FCriticalSection WorkerMessageLock;

	virtual FString GetTrackingName() const override;
	virtual TSharedPtr<FVoxelPCGOutput> CreateOutput(FPCGContext& Context) const override;
};
