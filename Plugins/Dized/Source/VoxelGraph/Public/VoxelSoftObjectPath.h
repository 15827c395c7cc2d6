#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/StructOpsTypeTraits.h"
#include "VoxelObjectPinType.h"
#include "VoxelSoftObjectPath.generated.h"

// An asset path as graphs carry it: one name holding the top-level asset path. A sub-object
// is referred to by its asset, the object that is loaded and kept.
//
//     const FVoxelSoftObjectPath Path = FVoxelSoftObjectPath::Make(Object);
//     UObject* Loaded = Path.LoadSynchronous();   // loads it when it is not in memory yet
USTRUCT()
struct FVoxelSoftObjectPath
{
	GENERATED_BODY()

	FName Path;

	// The path of Object's top-level asset; none for null.
	static FVoxelSoftObjectPath Make(const UObject* Object);
	// Null for an empty path or an asset that does not exist.
	[[nodiscard]] UObject* LoadSynchronous() const;

	[[nodiscard]] bool operator==(const FVoxelSoftObjectPath& Other) const { return Path == Other.Path; }
};

template <>
struct TStructOpsTypeTraits<FVoxelSoftObjectPath> : public TStructOpsTypeTraitsBase2<FVoxelSoftObjectPath>
{
	enum
	{
		WithZeroConstructor = true,
		WithNoDestructor = true,
	};
};

USTRUCT()
struct FVoxelSoftClassPath : public FVoxelSoftObjectPath
{
	GENERATED_BODY()

	// Null when the path names no class.
	[[nodiscard]] UClass* LoadClassSynchronous() const;
};

template <>
struct TStructOpsTypeTraits<FVoxelSoftClassPath> : public TStructOpsTypeTraits<FVoxelSoftObjectPath>
{
};

USTRUCT()
struct FVoxelSoftObjectPathPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override { return FVoxelSoftObjectPath::StaticStruct(); }
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};

USTRUCT()
struct FVoxelSoftClassPathPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override { return FVoxelSoftClassPath::StaticStruct(); }
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};
