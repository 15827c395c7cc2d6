#pragma once

#include "CoreMinimal.h"
#include "VoxelTerminalBuffer.h"
#include "VoxelSoftObjectPath.generated.h"

// Asset paths as graphs carry them: the text of a top-level asset path ("/Game/Rocks.Rock") as
// a name, None for no path. A sub-object's path is never kept, only its asset's.
//
//     const FVoxelSoftObjectPath Path = ...;                      // from the soft path pin type
//     const FVoxelObjectPtr Asset = PinType.GetObject(FVoxelSoftObjectPath::StaticStruct(), &Path);
//
// Resolving a path loads its package synchronously when the asset is not in memory, from any
// thread. Path buffers hold one name per element; their serialized form writes each name through
// the archive, as name buffers do, so an archive that cannot carry names portably refuses them.
USTRUCT()
struct FVoxelSoftObjectPath
{
	GENERATED_BODY()

	FName Path;
};

// The path of a class.
USTRUCT()
struct FVoxelSoftClassPath : public FVoxelSoftObjectPath
{
	GENERATED_BODY()
};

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
