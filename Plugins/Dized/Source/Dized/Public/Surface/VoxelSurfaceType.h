#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "VoxelSurfaceType.generated.h"

class UVoxelSurfaceTypeInterface;

// A surface type as voxel data, buffers and blends hold it: 16 bits, the registry index of its
// asset shifted left by one, bit 0 set for a smart surface type. Raw values 0 and 1 name no
// surface type; the raw value is also the hash and the order blends sort by.
//
//     const FVoxelSurfaceType Grass(GrassAsset);   // registers the asset on first use
//     if (!Grass.IsNull()) { Blend.AddLayer(Grass, 65535); }
//
// Any thread: the registry behind the constructor and GetName is locked.
USTRUCT()
struct FVoxelSurfaceType
{
	GENERATED_BODY()

	FVoxelSurfaceType() = default;
	// Null for a null asset or one of neither the plain nor the smart kind.
	explicit FVoxelSurfaceType(const UVoxelSurfaceTypeInterface* Asset);

	static FVoxelSurfaceType FromRawValue(const uint16 RawValue)
	{
		FVoxelSurfaceType Result;
		Result.RawValue = RawValue;
		return Result;
	}

	uint16 GetRawValue() const
	{
		return RawValue;
	}
	bool IsNull() const
	{
		return RawValue < 2;
	}
	bool IsSmart() const
	{
		return !IsNull() && (RawValue & 1);
	}
	// The asset of either kind; null for null.
	FVoxelObjectPtr GetSurfaceTypeInterface() const;
	// The asset's object name; empty when null.
	FString GetName() const;

	bool operator==(const FVoxelSurfaceType& Other) const
	{
		return RawValue == Other.RawValue;
	}
	bool operator<(const FVoxelSurfaceType& Other) const
	{
		return RawValue < Other.RawValue;
	}
	friend uint32 GetTypeHash(const FVoxelSurfaceType& Type)
	{
		return Type.RawValue;
	}

private:
	UPROPERTY()
	uint16 RawValue = 0;
};
