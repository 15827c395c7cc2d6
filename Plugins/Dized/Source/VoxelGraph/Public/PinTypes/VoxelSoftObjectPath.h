#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/StructOpsTypeTraits.h"
#include "Buffers/VoxelTerminalBuffer.h"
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

// Path buffers hold one name per element; their serialized form writes each name through the
// archive, as name buffers do, so an archive that cannot carry names portably refuses them.
USTRUCT()
struct FVoxelSoftObjectPathBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<FVoxelSoftObjectPath>(); }
	int32 GetTypeSize() const override { return sizeof(FVoxelSoftObjectPath); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelSoftObjectPathBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelSoftObjectPathBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<FVoxelSoftObjectPath>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<FVoxelSoftObjectPath>::GetGeneric(*this, Index); }
	void Serialize(FArchive& Ar) override;

	const FVoxelSoftObjectPath& operator[](const int32 Index) const { return TVoxelTerminalBufferView<FVoxelSoftObjectPath>::Get(*this, Index); }
	FVoxelSoftObjectPath& Edit(const int32 Index) { return TVoxelTerminalBufferView<FVoxelSoftObjectPath>::Edit(*this, Index); }
};

USTRUCT()
struct FVoxelSoftClassPathBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<FVoxelSoftClassPath>(); }
	int32 GetTypeSize() const override { return sizeof(FVoxelSoftClassPath); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelSoftClassPathBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelSoftClassPathBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<FVoxelSoftClassPath>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<FVoxelSoftClassPath>::GetGeneric(*this, Index); }
	void Serialize(FArchive& Ar) override;

	const FVoxelSoftClassPath& operator[](const int32 Index) const { return TVoxelTerminalBufferView<FVoxelSoftClassPath>::Get(*this, Index); }
	FVoxelSoftClassPath& Edit(const int32 Index) { return TVoxelTerminalBufferView<FVoxelSoftClassPath>::Edit(*this, Index); }
};
