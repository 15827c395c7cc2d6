#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/StructOpsTypeTraits.h"
#include "VoxelMinimal/VoxelObjectPtr.h"
#include "VoxelObjectPinType.h"
#include "VoxelRuntimeObject.generated.h"

// The values graphs carry for object references: a weak reference, safe to copy to any thread,
// that resolves to null once the object is gone.
//
//     const FVoxelRuntimeObject Value{FVoxelObjectPtr(Object)};
//     UObject* Resolved = Value.Object.Resolve();   // game thread
USTRUCT()
struct FVoxelRuntimeObject
{
	GENERATED_BODY()

	FVoxelObjectPtr Object;
};

template <>
struct TStructOpsTypeTraits<FVoxelRuntimeObject> : public TStructOpsTypeTraitsBase2<FVoxelRuntimeObject>
{
	enum
	{
		WithZeroConstructor = true,
		WithNoDestructor = true,
	};
};

USTRUCT()
struct FVoxelGraphStaticMesh
{
	GENERATED_BODY()

	FVoxelObjectPtr StaticMesh;

	friend uint32 GetTypeHash(const FVoxelGraphStaticMesh& Value) { return static_cast<uint32>(Value.StaticMesh.ObjectIndex); }
};

template <>
struct TStructOpsTypeTraits<FVoxelGraphStaticMesh> : public TStructOpsTypeTraitsBase2<FVoxelGraphStaticMesh>
{
	enum
	{
		WithZeroConstructor = true,
		WithNoDestructor = true,
	};
};

// Keeps the weak reference of an object of the allowed class and gives it back unchanged.
USTRUCT()
struct FVoxelRuntimeObjectPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override { return FVoxelRuntimeObject::StaticStruct(); }
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};

USTRUCT()
struct FVoxelGraphStaticMeshPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override { return FVoxelGraphStaticMesh::StaticStruct(); }
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};
