#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Templates/Function.h"
#include "UObject/ObjectMacros.h"
#include "UObject/StructOpsTypeTraits.h"
#include "VoxelSurfaceType.generated.h"

class UVoxelSurfaceTypeInterface;

// A surface type as voxel data, buffers, blends and saves hold it: 16 bits, the registry index of
// its asset shifted left by one, bit 0 set for a smart surface type. Raw values 0 and 1 name no
// surface type; the raw value is also the hash and the order blends sort by. Indices depend on the
// order assets are first seen in this run, so archives of the voxel modules (their names start
// with "FVoxel") store the asset's GUID instead, and engine archives an object reference.
//
//     const FVoxelSurfaceType Grass(GrassAsset);   // registers the asset on first use
//     if (!Grass.IsNull()) { Blend.AddLayer(Grass, 65535); }
//     Ar << Grass;                                   // GUID or object, by archive
//
// Any thread: the registry behind the constructor and the getters is locked. A raw value whose
// index lies past its table (a corrupt buffer, another run's data) reads as null.
USTRUCT(BlueprintType)
struct FVoxelSurfaceType
{
	GENERATED_BODY()

	FVoxelSurfaceType() = default;
	// Registers the asset. Null for a null asset, one of neither the plain nor the smart kind,
	// and once the asset's table is full.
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
	// The asset of a plain surface type; null for smart ones and null.
	FVoxelObjectPtr GetSurfaceTypeAsset() const;
	// The asset's object name at registration; NAME_None / empty when null.
	FName GetFName() const;
	FString GetName() const;
	FString ToString() const
	{
		return GetName();
	}
	// The asset's GUID at registration; zero when null.
	FGuid GetGuid() const;

	// Every live plain surface type in ascending raw value, then every live smart one. The set is
	// taken when the call starts; Function may register surface types (those are not visited).
	static void ForEachSurfaceType(TFunctionRef<void(FVoxelSurfaceType)> Function);

	// A GUID the registry does not know fails the archive and leaves the value as it was.
	bool Serialize(FArchive& Ar);
	friend FArchive& operator<<(FArchive& Ar, FVoxelSurfaceType& Type)
	{
		Type.Serialize(Ar);
		return Ar;
	}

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

template <>
struct TStructOpsTypeTraits<FVoxelSurfaceType> : public TStructOpsTypeTraitsBase2<FVoxelSurfaceType>
{
	enum
	{
		WithZeroConstructor = true,
		WithNoDestructor = true,
		WithSerializer = true,
		WithIdenticalViaEquality = true,
	};
};
