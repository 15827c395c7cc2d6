#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"
#include "Buffers/VoxelBuffer.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "VoxelPinTypeTestTypes.generated.h"

UENUM()
enum class EVoxelPinTypeTestEnumA : uint8
{
	First,
};

UENUM()
enum class EVoxelPinTypeTestEnumB : uint8
{
	Second,
};

UCLASS()
class AVoxelPinTypeTestActor : public AActor
{
	GENERATED_BODY()
};

USTRUCT()
struct FVoxelPinTypeTestStruct
{
	GENERATED_BODY()

	UPROPERTY()
	float Value = 0.f;
};

USTRUCT()
struct FVoxelPinTypeTestDerivedStruct : public FVoxelPinTypeTestStruct
{
	GENERATED_BODY()
};

// A buffer structure of the tests' own: no pin type may name it.
USTRUCT()
struct FVoxelPinTypeTestBuffer : public FVoxelBuffer
{
	GENERATED_BODY()
};

// One property of every kind a pin type can be built from, and two it cannot.
USTRUCT()
struct FVoxelPinTypeTestProperties
{
	GENERATED_BODY()

	UPROPERTY() bool Bool = false;
	UPROPERTY() float Float = 0.f;
	UPROPERTY() double Double = 0;
	UPROPERTY() uint16 UInt16 = 0;
	UPROPERTY() int32 Int32 = 0;
	UPROPERTY() int64 Int64 = 0;
	UPROPERTY() FName Name;
	UPROPERTY() uint8 Byte = 0;
	UPROPERTY() EVoxelPinTypeTestEnumA Enum = EVoxelPinTypeTestEnumA::First;
	UPROPERTY() TSubclassOf<AActor> Class;
	UPROPERTY() TSoftClassPtr<AActor> SoftClass;
	UPROPERTY() TObjectPtr<AActor> Object;
	UPROPERTY() TSoftObjectPtr<AActor> SoftObject;
	UPROPERTY() FVoxelPinTypeTestStruct Struct;
	UPROPERTY() TArray<int32> Int32Array;
	UPROPERTY() FString String;
};

UCLASS()
class AVoxelPinTypeTestDerivedActor : public AVoxelPinTypeTestActor
{
	GENERATED_BODY()
};

USTRUCT()
struct FVoxelPinTypeTestActorRef
{
	GENERATED_BODY()
};

USTRUCT()
struct FVoxelPinTypeTestOtherActorRef
{
	GENERATED_BODY()
};

USTRUCT()
struct FVoxelPinTypeTestActorPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override { return AVoxelPinTypeTestActor::StaticClass(); }
	UScriptStruct* GetStruct() const override { return FVoxelPinTypeTestActorRef::StaticStruct(); }
};

// Same value structure as the one above: the registry keeps the first for it.
USTRUCT()
struct FVoxelPinTypeTestDuplicatePinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override { return AActor::StaticClass(); }
	UScriptStruct* GetStruct() const override { return FVoxelPinTypeTestActorRef::StaticStruct(); }
};

USTRUCT()
struct FVoxelPinTypeTestOtherPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override { return AActor::StaticClass(); }
	UScriptStruct* GetStruct() const override { return FVoxelPinTypeTestOtherActorRef::StaticStruct(); }
};

// Second level below the terminal base: the buffer registry leaves it out.
USTRUCT()
struct FVoxelPinTypeTestDerivedFloatBuffer : public FVoxelFloatBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
};
