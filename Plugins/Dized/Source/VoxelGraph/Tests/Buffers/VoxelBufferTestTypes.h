#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "VoxelBufferTestTypes.generated.h"

// An element structure with a destructor and a member that owns memory, for the generic
// structure buffer.
USTRUCT()
struct FVoxelBufferTestElement
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Value = 0;

	UPROPERTY()
	FString Text;

	FVoxelBufferTestElement() = default;
	FVoxelBufferTestElement(const int32 InValue, const FString& InText)
		: Value(InValue)
		, Text(InText)
	{
	}
};

USTRUCT()
struct FVoxelBufferTestOtherElement
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Value = 0;
};

// Second level below the struct-buffer base: the buffer registry leaves it out.
USTRUCT()
struct FVoxelBufferTestDerivedVectorBuffer : public FVoxelVectorBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
};
