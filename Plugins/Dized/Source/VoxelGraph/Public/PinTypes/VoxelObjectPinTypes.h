#pragma once

#include "CoreMinimal.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "VoxelObjectPinTypes.generated.h"

// The object pin types of plain objects, asset paths and class paths: how a graph value of
// FVoxelRuntimeObject, FVoxelSoftObjectPath or FVoxelSoftClassPath becomes an object and back.
//
//     const FVoxelInstancedStruct Value = FVoxelSoftObjectPathPinType().MakeStructValue(Mesh);
//     const FVoxelObjectPtr Mesh = FVoxelSoftObjectPathPinType().GetObject(Value.GetScriptStruct(), Value.GetStructMemory());
//
// A value of another structure, a null object or a path that resolves to nothing give the null
// reference or the None path; nothing is reported. A path keeps only its top-level asset, so a
// sub-object resolves to the asset that holds it. GetObject of a path whose asset is not in
// memory loads its package synchronously; any thread may do so.
USTRUCT()
struct FVoxelRuntimeObjectPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override;
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};

USTRUCT()
struct FVoxelSoftObjectPathPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override;
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};

// Resolves only to classes; only a class gets a path.
USTRUCT()
struct FVoxelSoftClassPathPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override;
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};
