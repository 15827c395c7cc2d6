#pragma once

#include "CoreMinimal.h"
#include "Stamps/VoxelStampRuntime.h"
#include "VoxelStampManagerBenchmarkTypes.generated.h"

// The stamp the manager benchmark registers: a volume stamp whose runtime has nothing to do.
USTRUCT()
struct FVoxelStampManagerBenchmarkStamp : public FVoxelVolumeStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct FVoxelStampManagerBenchmarkStampRuntime : public FVoxelVolumeStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	bool Initialize(FVoxelDependencyCollector&) override
	{
		return true;
	}
	FVoxelBox GetLocalBounds() const override
	{
		return FVoxelBox(FVector(-50), FVector(50));
	}
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelStampManagerBenchmarkStampRuntime)
