#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "PinValues/VoxelPinValue.h"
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

UENUM()
enum class EVoxelPinValueTestWideEnum : int32
{
	Low,
	High,
};

// Properties to read values from and write them into.
USTRUCT()
struct FVoxelPinValueTestProperties
{
	GENERATED_BODY()

	UPROPERTY() uint16 UInt16 = 0;
	UPROPERTY() double Double = 0;
	UPROPERTY() float Float = 0.f;
	UPROPERTY() EVoxelPinValueTestEnum Enum = EVoxelPinValueTestEnum::A;
	UPROPERTY() EVoxelPinValueTestWideEnum WideEnum = EVoxelPinValueTestWideEnum::Low;
	UPROPERTY() TObjectPtr<UVoxelPinValueTestObject> TestObject;
	UPROPERTY() TObjectPtr<UObject> AnyObject;
	UPROPERTY() TArray<int32> Int32Array;
};

// The frames a Blueprint call of the pin-value functions makes once its wildcard is resolved:
// the same parameters, a concrete type in place of the placeholder.
UCLASS()
class UVoxelPinValueCallSite : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	static FVoxelPinValue MakeFloat(float Value) { return {}; }

	UFUNCTION()
	static FVoxelPinValue MakeVector(const FVector& Value) { return {}; }

	UFUNCTION()
	static void BreakDouble(const FVoxelPinValue& Value, bool& bIsValid, double& OutValue) {}

	UFUNCTION()
	static void BreakName(const FVoxelPinValue& Value, bool& bIsValid, FName& OutValue) {}
};
