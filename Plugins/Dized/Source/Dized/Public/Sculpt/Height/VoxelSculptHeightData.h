#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"
#include "VoxelSculptHeightData.generated.h"

// The root of a height sculpt: its far chunks by key, each behind a bulk pointer.
USTRUCT()
struct FVoxelSculptHeightData : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	TArray<FIntPoint> FarChunkKeys;
	TArray<FVoxelBulkPtr> FarChunks;

	virtual void Serialize(FArchive& Ar) override;
};
