#pragma once

// Metadata channels: assets naming values that stamps write beside the terrain's shape (a float, a
// colour, ...), with their GPU packing. Channels are registered with the metadata registry, which
// reads each once; see UVoxelMetadata below for its use.

#include "CoreMinimal.h"
#include "Objects/VoxelAsset.h"
#include "PinTypes/VoxelPinType.h"
#include "PinValues/VoxelPinValue.h"
#include "Metadata/VoxelMetadataCallbacks.h"
#include "Metadata/VoxelMetadataGPUType.h"
#include "Serialization/StructuredArchive.h"
#include "VoxelMetadata.generated.h"

// How many bytes each float component of a channel takes on the GPU.
UENUM()
enum class EVoxelFloatMetadataPacking : int32
{
	OneByte = 0,
	TwoBytes = 1,
	FourBytes = 2,
};

// A metadata channel: values that stamps write beside the terrain's shape. The GUID names the
// channel in the voxel modules' own saves; it is published as the hidden asset-registry tag
// "VoxelMetadataGuid", so saves can tell an unloaded channel from a deleted one. The registry
// asks each channel once, when it registers it, for its value type, default value, GPU form and
// value operations; these only read properties and must not register channels.
//
//     UVoxelFloatMetadata* Wetness = NewObject<UVoxelFloatMetadata>();
//     const FVoxelMetadataRef Ref(Wetness);   // registers it, giving it a GUID if it has none
UCLASS(Abstract)
class UVoxelMetadata : public UVoxelAsset
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, AdvancedDisplay, Category = "Config")
	FGuid Guid;

	void PostLoad() override;
	void Serialize(FArchive& Ar) override;
	// The record form of Serialize(FArchive&).
	void Serialize(FStructuredArchive::FRecord Record);
	void GetAssetRegistryTags(TArray<FAssetRegistryTag>& OutTags) const override;

	// The reference structure a graph carries for a channel of this class.
	virtual UScriptStruct* GetMetadataRefStruct() const;
	// The type of one value of the channel.
	virtual FVoxelPinType GetInnerType() const
	{
		return {};
	}
	virtual FVoxelMetadataCallbacks GetCallbacks() const
	{
		return {};
	}
	// In the type users edit, which for normals is a vector rather than the stored octahedron.
	virtual FVoxelPinValue GetDefaultValue() const;
	// Unset for a channel with no GPU form.
	virtual TOptional<EVoxelMetadataGPUType> GetGPUType() const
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
	UPROPERTY(EditAnywhere, Category = "Config")
	float DefaultValue = 0.f;

	UPROPERTY(EditAnywhere, Category = "Config")
	EVoxelFloatMetadataPacking GPUPacking = EVoxelFloatMetadataPacking::FourBytes;

	// Kept from older saves; nothing reads it.
	UPROPERTY()
	FName LegacyName;

	UScriptStruct* GetMetadataRefStruct() const override;
	FVoxelPinType GetInnerType() const override
	{
		return FVoxelPinType::Make<float>();
	}
	FVoxelMetadataCallbacks GetCallbacks() const override;
	FVoxelPinValue GetDefaultValue() const override;
	TOptional<EVoxelMetadataGPUType> GetGPUType() const override;
};

// A channel of one linear colour per position.
UCLASS()
class UVoxelLinearColorMetadata : public UVoxelMetadata
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	FLinearColor DefaultValue = FLinearColor(0.f, 0.f, 0.f, 0.f);

	UPROPERTY(EditAnywhere, Category = "Config")
	EVoxelFloatMetadataPacking GPUPacking = EVoxelFloatMetadataPacking::FourBytes;

	UScriptStruct* GetMetadataRefStruct() const override;
	FVoxelPinType GetInnerType() const override
	{
		return FVoxelPinType::Make<FLinearColor>();
	}
	FVoxelMetadataCallbacks GetCallbacks() const override;
	FVoxelPinValue GetDefaultValue() const override;
	TOptional<EVoxelMetadataGPUType> GetGPUType() const override;
};

// A channel of one unit normal per position, stored as an octahedron.
UCLASS()
class UVoxelNormalMetadata : public UVoxelMetadata
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Config")
	FVector DefaultValue = FVector(0., 0., 1.);

	UScriptStruct* GetMetadataRefStruct() const override;
	FVoxelPinType GetInnerType() const override;
	FVoxelMetadataCallbacks GetCallbacks() const override;
	FVoxelPinValue GetDefaultValue() const override;
	TOptional<EVoxelMetadataGPUType> GetGPUType() const override
	{
		return EVoxelMetadataGPUType::Octahedron;
	}
};
