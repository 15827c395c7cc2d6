#pragma once

#include "CoreMinimal.h"
#include "UObject/StructOpsTypeTraits.h"
#include "PinTypes/VoxelPinType.h"
#include "PinValues/VoxelPinValue.h"
#include "VoxelNodeSerializedData.generated.h"

// What a node keeps about its own pins when it is saved: the types the user promoted and the
// current pins of every variadic pin. Stored by name through tagged serialization.

USTRUCT()
struct FVoxelNodeVariadicPinSerializedData
{
	GENERATED_BODY()

	UPROPERTY()
	TArray<FName> PinNames;
};

USTRUCT()
struct FVoxelNodeSerializedData
{
	GENERATED_BODY()

	UPROPERTY()
	bool bIsValid = false;

	UPROPERTY()
	TMap<FName, FVoxelPinType> NameToPinType;

	UPROPERTY()
	TMap<FName, FVoxelNodeVariadicPinSerializedData> VariadicPinNameToSerializedData;

	// Entry by entry, whatever their order: what the reflected comparison of the fields gives,
	// without walking the properties (node identity compares these on every check).
	bool Identical(const FVoxelNodeSerializedData* Other, uint32 PortFlags) const;
};

template <>
struct TStructOpsTypeTraits<FVoxelNodeSerializedData> : public TStructOpsTypeTraitsBase2<FVoxelNodeSerializedData>
{
	enum
	{
		WithIdentical = true,
	};
};

// Over the two entry counts only: it places values in tables, equality compares the entries.
uint32 GetTypeHash(const FVoxelNodeSerializedData& Data);

// A pin value shown on a node for editing.
USTRUCT()
struct FVoxelNodeExposedPinValue
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName Name;

	UPROPERTY(EditAnywhere)
	FVoxelPinValue Value;
};

// Over Name only.
uint32 GetTypeHash(const FVoxelNodeExposedPinValue& Value);
