#pragma once

// The stamp of the manager tests and benchmarks: a volume stamp whose runtime does nothing in
// Initialize, or fails there when asked, and counts its initializations.

#include "CoreMinimal.h"
#include "Stamps/VoxelStampRuntime.h"
#include "VoxelStampManagerTestStamps.generated.h"

USTRUCT()
struct FVoxelStampManagerTestStamp : public FVoxelVolumeStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	float Extent = 100.f;

	UPROPERTY(EditAnywhere, Category = "Config")
	bool bFailInitialize = false;
};

extern std::atomic<int32> GVoxelStampManagerTestNumInitialized;

USTRUCT()
struct FVoxelStampManagerTestStampRuntime : public FVoxelVolumeStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	const FVoxelStampManagerTestStamp& GetTestStamp() const
	{
		return static_cast<const FVoxelStampManagerTestStamp&>(GetStamp());
	}
	bool Initialize(FVoxelDependencyCollector&) override
	{
		GVoxelStampManagerTestNumInitialized++;
		return !GetTestStamp().bFailInitialize;
	}
	FVoxelBox GetLocalBounds() const override
	{
		return FVoxelBox(FVector(-GetTestStamp().Extent), FVector(GetTestStamp().Extent));
	}
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelStampManagerTestStampRuntime)
