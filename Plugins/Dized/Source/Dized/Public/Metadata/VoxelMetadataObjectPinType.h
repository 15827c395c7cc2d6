#pragma once

#include "CoreMinimal.h"
#include "PinTypes/VoxelObjectPinType.h"

// How a graph pin typed with a metadata channel class carries the channel: as the class's
// reference structure. The metadata registry makes one per channel class at start-up.
struct FVoxelMetadataObjectPinType : public FVoxelObjectPinType
{
	UScriptStruct* Struct = nullptr;
	UClass* Class = nullptr;

	FVoxelMetadataObjectPinType(UScriptStruct* InStruct, UClass* InClass)
		: Struct(InStruct)
		, Class(InClass)
	{
	}

	UClass* GetAllowedClass() const override
	{
		return Class;
	}
	UScriptStruct* GetStruct() const override
	{
		return Struct;
	}
	// The registered asset of the reference; null for -1.
	FVoxelObjectPtr GetObject(const UScriptStruct* InStruct, const void* Memory) const override;
	// A reference of Struct to the object, registering it; -1 for null.
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};
