#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelObjectPtr.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "PinValues/VoxelPinValueOps.h"
#include "Layers/VoxelStackLayer.h"
#include "VoxelLayerPinTypes.generated.h"

// How layers travel through graphs. Pins whose runtime type is a weak stack layer show users the
// editable handle, and turn a stored editable value into the weak handle by the membership rule;
// pins holding a layer object alone carry it as a layer object, one or many (buffers).
//
//     const FVoxelInstancedStruct Value = FVoxelHeightLayerObjectPinType().MakeStructValue(Layer);
//     Value.Get<FVoxelHeightLayerObject>().Layer.Resolve();   // Layer, or null for a non-height-layer
//
// Stored defaults of these pins are never parsed from text.
USTRUCT()
struct FVoxelPinValueOps_FVoxelWeakStackLayer : public FVoxelPinValueOps
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	EVoxelPinValueOpsUsage GetUsage() const override { return EVoxelPinValueOpsUsage::GetExposedType | EVoxelPinValueOpsUsage::MakeRuntimeValue; }
	FVoxelPinType GetExposedType() const override;
	// Empty unless Value is a uniform FVoxelStackLayer.
	FVoxelRuntimePinValue MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const override;
};

USTRUCT()
struct FVoxelPinValueOps_FVoxelWeakStackHeightLayer : public FVoxelPinValueOps
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	EVoxelPinValueOpsUsage GetUsage() const override { return EVoxelPinValueOpsUsage::GetExposedType | EVoxelPinValueOpsUsage::MakeRuntimeValue; }
	FVoxelPinType GetExposedType() const override;
	FVoxelRuntimePinValue MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const override;
};

USTRUCT()
struct FVoxelPinValueOps_FVoxelWeakStackVolumeLayer : public FVoxelPinValueOps
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	EVoxelPinValueOpsUsage GetUsage() const override { return EVoxelPinValueOpsUsage::GetExposedType | EVoxelPinValueOpsUsage::MakeRuntimeValue; }
	FVoxelPinType GetExposedType() const override;
	FVoxelRuntimePinValue MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const override;
};

USTRUCT()
struct FVoxelHeightLayerObject
{
	GENERATED_BODY()

	FVoxelObjectPtr Layer;
};

USTRUCT()
struct FVoxelVolumeLayerObject
{
	GENERATED_BODY()

	FVoxelObjectPtr Layer;
};

USTRUCT()
struct FVoxelHeightLayerObjectPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override;
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};

USTRUCT()
struct FVoxelVolumeLayerObjectPinType : public FVoxelObjectPinType
{
	GENERATED_BODY()

	UClass* GetAllowedClass() const override;
	UScriptStruct* GetStruct() const override;
	FVoxelObjectPtr GetObject(const UScriptStruct* Struct, const void* Memory) const override;
	FVoxelInstancedStruct MakeStructValue(const UObject* Object) const override;
};

USTRUCT()
struct FVoxelHeightLayerObjectBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<FVoxelHeightLayerObject>(); }
	int32 GetTypeSize() const override { return sizeof(FVoxelHeightLayerObject); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelHeightLayerObjectBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelHeightLayerObjectBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<FVoxelHeightLayerObject>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<FVoxelHeightLayerObject>::GetGeneric(*this, Index); }
	// Each layer as an object reference, which the archive writes by path or refuses.
	void Serialize(FArchive& Ar) override;

	const FVoxelHeightLayerObject& operator[](const int32 Index) const { return TVoxelTerminalBufferView<FVoxelHeightLayerObject>::Get(*this, Index); }
	FVoxelHeightLayerObject& Edit(const int32 Index) { return TVoxelTerminalBufferView<FVoxelHeightLayerObject>::Edit(*this, Index); }
};

USTRUCT()
struct FVoxelVolumeLayerObjectBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<FVoxelVolumeLayerObject>(); }
	int32 GetTypeSize() const override { return sizeof(FVoxelVolumeLayerObject); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelVolumeLayerObjectBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelVolumeLayerObjectBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<FVoxelVolumeLayerObject>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<FVoxelVolumeLayerObject>::GetGeneric(*this, Index); }
	// Each layer as an object reference, which the archive writes by path or refuses.
	void Serialize(FArchive& Ar) override;

	const FVoxelVolumeLayerObject& operator[](const int32 Index) const { return TVoxelTerminalBufferView<FVoxelVolumeLayerObject>::Get(*this, Index); }
	FVoxelVolumeLayerObject& Edit(const int32 Index) { return TVoxelTerminalBufferView<FVoxelVolumeLayerObject>::Edit(*this, Index); }
};
