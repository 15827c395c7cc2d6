#pragma once

#include "CoreMinimal.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Objects/VoxelObjectPtr.h"
#include "VoxelGraphStaticMesh.generated.h"

// A static mesh as graphs carry it: a weak reference, empty by default. A static-mesh parameter
// becomes one of these through its object pin type, and many travel in a static-mesh buffer.
//
//     const FVoxelInstancedStruct Value = FVoxelGraphStaticMeshPinType().MakeStructValue(Mesh);
//     UObject* Resolved = Value.Get<FVoxelGraphStaticMesh>().StaticMesh.Resolve();   // null once gone
//
// The buffer's serialized form writes each mesh as an object reference through the archive (by
// path), never as this process's object index: an archive without object references refuses it.
USTRUCT()
struct FVoxelGraphStaticMesh
{
	GENERATED_BODY()

	FVoxelObjectPtr StaticMesh;
};

// Maps the engine's static-mesh class to FVoxelGraphStaticMesh; any other object gives an empty
// reference, never no value.
USTRUCT()
struct FVoxelGraphStaticMeshPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override;
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};

USTRUCT()
struct FVoxelGraphStaticMeshBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<FVoxelGraphStaticMesh>(); }
	int32 GetTypeSize() const override { return sizeof(FVoxelGraphStaticMesh); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelGraphStaticMeshBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelGraphStaticMeshBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<FVoxelGraphStaticMesh>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<FVoxelGraphStaticMesh>::GetGeneric(*this, Index); }
	void Serialize(FArchive& Ar) override;

	const FVoxelGraphStaticMesh& operator[](const int32 Index) const { return TVoxelTerminalBufferView<FVoxelGraphStaticMesh>::Get(*this, Index); }
	FVoxelGraphStaticMesh& Edit(const int32 Index) { return TVoxelTerminalBufferView<FVoxelGraphStaticMesh>::Edit(*this, Index); }
};
static_assert(sizeof(FVoxelGraphStaticMesh) == 16);
