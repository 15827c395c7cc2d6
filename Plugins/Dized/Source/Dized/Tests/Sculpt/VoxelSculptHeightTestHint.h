#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"
#include "VoxelSculptHeightTestHint.generated.h"

// A hint with a fixed-size body, to carry in chunk requests.
USTRUCT()
struct FVoxelSculptHeightTestHint : public FVoxelBulkHintData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelBulkHash RootHash;
	int32 KeyX = 0;
	int32 KeyY = 0;

	virtual void Serialize(FArchive& Ar) override
	{
		Ar << RootHash << KeyX << KeyY;
	}
};
