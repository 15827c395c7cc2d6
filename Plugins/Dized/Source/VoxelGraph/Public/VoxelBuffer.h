#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "VoxelBuffer.generated.h"

// Root of every graph buffer structure. Pin types name a buffer by the element type
// it holds, never by the buffer structure, so this is what they test against.
USTRUCT()
struct FVoxelBuffer
{
	GENERATED_BODY()

	FVoxelBuffer() = default;
	FVoxelBuffer(const FVoxelBuffer&) = default;
	FVoxelBuffer& operator=(const FVoxelBuffer&) = default;
	virtual ~FVoxelBuffer() = default;
};
