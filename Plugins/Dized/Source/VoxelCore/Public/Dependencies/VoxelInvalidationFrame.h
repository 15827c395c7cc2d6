#pragma once

// Records that name where an invalidation came from, a text or an object, for debug display only:
// nothing decides anything by them.

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Objects/VoxelVirtualStruct.h"
#include "VoxelInvalidationFrame.generated.h"

// A record naming a source of invalidation, for display: a text or an object.
USTRUCT()
struct FVoxelInvalidationFrame : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	virtual uint64 GetHash() const
	{
		return 0;
	}
	virtual FString ToString() const
	{
		return {};
	}
};

USTRUCT()
struct FVoxelInvalidationFrame_String : public FVoxelInvalidationFrame
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	FString String;

	virtual uint64 GetHash() const override;
	virtual FString ToString() const override
	{
		return String;
	}
};

USTRUCT()
struct FVoxelInvalidationSource_Object : public FVoxelInvalidationFrame
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	FVoxelObjectPtr Object;

	virtual uint64 GetHash() const override;
	virtual FString ToString() const override
	{
		return Object.GetReadableName();
	}
};
