#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelAsset.h"
#include "PinTypes/VoxelPinType.h"
#include "VoxelMetadata.generated.h"

// The element format of a channel's values in the renderer's GPU data pools.
enum class EVoxelMetadataGPUType : uint8
{
	Byte,
	Byte2,
	Byte3,
	Byte4,
	Half,
	Half2,
	Half3,
	Half4,
	Float,
	Float2,
	Float3,
	Float4,
	UInt,
	UInt2,
	UInt3,
	UInt4,
	Octahedron,
};

// A metadata channel: values that stamps write beside the terrain's shape. The channels' values
// and buffers are not built yet; the assets exist to be named and registered.
UCLASS(Abstract)
class UVoxelMetadata : public UVoxelAsset
{
	GENERATED_BODY()

public:
	// The type of one value of the channel.
	virtual FVoxelPinType GetInnerType() const
	{
		return {};
	}
};

// A channel of one float per position.
UCLASS()
class UVoxelFloatMetadata : public UVoxelMetadata
{
	GENERATED_BODY()

public:
	FVoxelPinType GetInnerType() const override
	{
		return FVoxelPinType::Make<float>();
	}
};

// A channel of one linear colour per position.
UCLASS()
class UVoxelLinearColorMetadata : public UVoxelMetadata
{
	GENERATED_BODY()

public:
	FVoxelPinType GetInnerType() const override
	{
		return FVoxelPinType::Make<FLinearColor>();
	}
};
