#pragma once

// A volume stamp whose runtime reads a dependency while it initializes (the one
// GVoxelStampBatchTestDependency points at, when set), for the tests of the manager's batch.

#include "CoreMinimal.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Stamps/VoxelStampRuntime.h"
#include "VoxelStampBatchTestStamps.generated.h"

extern FVoxelDependency* GVoxelStampBatchTestDependency;

USTRUCT()
struct FVoxelStampBatchTestStamp : public FVoxelVolumeStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct FVoxelStampBatchTestStampRuntime : public FVoxelVolumeStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	bool Initialize(FVoxelDependencyCollector& Collector) override
	{
		if (GVoxelStampBatchTestDependency)
		{
			Collector.AddDependency(*GVoxelStampBatchTestDependency, FVoxelBox(FVector(-10), FVector(10)));
		}
		return true;
	}
	FVoxelBox GetLocalBounds() const override
	{
		return FVoxelBox(FVector(-10), FVector(10));
	}
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelStampBatchTestStampRuntime)
