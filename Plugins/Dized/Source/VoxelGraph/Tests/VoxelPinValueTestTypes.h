#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VoxelPinValue.h"
#include "VoxelPinValueTestTypes.generated.h"

UENUM()
enum class EVoxelPinValueTestEnum : uint8
{
	A,
	B,
	C,
};

UCLASS()
class UVoxelPinValueTestObject : public UObject
{
	GENERATED_BODY()
};

USTRUCT()
struct FVoxelPinValueTestStruct
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Value = 3;
};

// Holds a pin value the way an asset does, for a tagged round trip.
USTRUCT()
struct FVoxelPinValueTestHolder
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelPinValue Value;
};
