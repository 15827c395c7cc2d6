/*
 * Gives a node an editable GUID, next to a private version number and serialized data that the
 * property system sees too.
 */
#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "VoxelMinimal/VoxelVirtualStruct.h"
#include "VoxelNodeSerializedData.h"
#include "VoxelNode.generated.h"

// The base of every graph node.
USTRUCT()
struct FVoxelNode : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	UPROPERTY(EditAnywhere)
	FGuid NodeGuid;

private:
	UPROPERTY()
	int32 Version = 0;

	UPROPERTY()
	FVoxelNodeSerializedData SerializedDataProperty;
};
