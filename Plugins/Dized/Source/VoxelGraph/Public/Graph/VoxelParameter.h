#pragma once

#include "CoreMinimal.h"
#include "PinTypes/VoxelPinType.h"
#include "VoxelParameter.generated.h"

// A parameter a graph declares, stored by GUID in the graph's GuidToParameter. Type is the
// runtime type; users edit and overrides store values of its exposed type.
USTRUCT()
struct FVoxelParameter
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName Name;

	UPROPERTY(EditAnywhere)
	FVoxelPinType Type;
};
