#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "PCGCommon.h"
#include "PCGData.generated.h"

// The base of everything procedural graphs pass between nodes. Every data object and every
// settings object gets a process-unique UID at construction (game thread).
UCLASS(Abstract)
class PCG_API UPCGData : public UObject
{
	GENERATED_BODY()

public:
	UPCGData();

	uint64 UID = 0;

	virtual EPCGDataType GetDataType() const
	{
		return EPCGDataType::None;
	}

	// The next UID of the process (any thread).
	static uint64 MakeUID();
};

// Data with a place in the world: its bounds, and its points when sampled.
UCLASS(Abstract)
class PCG_API UPCGSpatialData : public UPCGData
{
	GENERATED_BODY()

public:
	virtual FBox GetBounds() const
	{
		return Bounds;
	}
	EPCGDataType GetDataType() const override
	{
		return EPCGDataType::Spatial;
	}

	// Set by whoever makes the data (the actor data of a component holds its actor's bounds).
	FBox Bounds = FBox(ForceInit);
};

// A spatial data made only of bounds: what a component offers of its actor.
UCLASS()
class PCG_API UPCGVolumeData : public UPCGSpatialData
{
	GENERATED_BODY()
};

// One data of a collection, with the pin it came in on and its tags.
struct FPCGTaggedData
{
	TObjectPtr<const UPCGData> Data = nullptr;
	TSet<FString> Tags;
	FName Pin;
};

// What an element reads and writes: tagged data in order.
struct PCG_API FPCGDataCollection
{
	TArray<FPCGTaggedData> TaggedData;

	TArray<FPCGTaggedData> GetInputsByPin(FName Pin) const;
	// Of the data on Pin, those that are spatial.
	TArray<FPCGTaggedData> GetSpatialInputsByPin(FName Pin) const;
	// Null when Pin holds no spatial data; the single one itself; else a volume data of the union
	// of their bounds.
	const UPCGSpatialData* GetSpatialUnionOfInputsByPin(FName Pin) const;
};
