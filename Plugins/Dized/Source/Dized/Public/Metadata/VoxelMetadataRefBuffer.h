#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Metadata/VoxelMetadataRef.h"
#include "VoxelMetadataRefBuffer.generated.h"

// Metadata references as graph values: one reference structure per channel type, so a pin typed
// with a float channel asset carries an FVoxelFloatMetadataRef, and the buffers that carry them,
// one int32 registry index per element.
//
//     FVoxelFloatMetadataRefBuffer Refs = FVoxelBuffer::MakeDefaultOf<FVoxelFloatMetadataRefBuffer>();   // {null}
//     Refs.Edit(0) = FVoxelMetadataRef(Wetness).Index;
//     const FVoxelRuntimePinValue Value = Refs.GetGeneric(0);   // an FVoxelFloatMetadataRef
//
// Indices mean something only in the running process: the buffers keep the terminal buffer's
// raw form and are not for saves.

USTRUCT()
struct FVoxelFloatMetadataRef : public FVoxelMetadataRef
{
	GENERATED_BODY()
	using FVoxelMetadataRef::FVoxelMetadataRef;
};

USTRUCT()
struct FVoxelLinearColorMetadataRef : public FVoxelMetadataRef
{
	GENERATED_BODY()
	using FVoxelMetadataRef::FVoxelMetadataRef;
};

USTRUCT()
struct FVoxelNormalMetadataRef : public FVoxelMetadataRef
{
	GENERATED_BODY()
	using FVoxelMetadataRef::FVoxelMetadataRef;
};

// Element access shared by the reference buffers: the stored index in and out of a runtime value
// of RefType. Reading masks the index (a constant broadcasts), writing does not; a value that
// holds no reference writes the null reference.
template <typename RefType>
struct TVoxelMetadataRefBufferView
{
	static FVoxelRuntimePinValue GetGeneric(const FVoxelTerminalBuffer& Buffer, const int32 Index)
	{
		RefType Ref;
		Ref.Index = *static_cast<const int32*>(Buffer.GetRawElement(Index));
		return FVoxelRuntimePinValue::Make(Ref);
	}
	static void SetGeneric(FVoxelTerminalBuffer& Buffer, const int32 Index, const FVoxelRuntimePinValue& Value)
	{
		const UScriptStruct* Struct = Value.GetStruct();
		const bool bIsRef = Struct && !Value.GetType().IsBuffer() && Struct->IsChildOf(FVoxelMetadataRef::StaticStruct());
		static_cast<int32*>(Buffer.GetRawData())[Index] = bIsRef ? static_cast<const FVoxelMetadataRef*>(Value.GetStructMemory(FVoxelMetadataRef::StaticStruct()))->Index : -1;
	}
	// One null reference.
	static TSharedRef<FVoxelBuffer> MakeDefault(const TSharedRef<FVoxelTerminalBuffer>& Buffer)
	{
		Buffer->Allocate(1);
		*static_cast<int32*>(Buffer->GetRawData()) = -1;
		return Buffer;
	}
};

#define VOXEL_METADATA_REF_BUFFER_BODY(BufferType, RefType) \
	UScriptStruct* GetStruct() const override { return StaticStruct(); } \
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<RefType>(); } \
	int32 GetTypeSize() const override { return sizeof(int32); } \
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<BufferType>; } \
	FMakeFunction GetMakeDefaultFunction() const override { return [] { return TVoxelMetadataRefBufferView<RefType>::MakeDefault(MakeShared<BufferType>()); }; } \
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelMetadataRefBufferView<RefType>::SetGeneric(*this, Index, Value); } \
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelMetadataRefBufferView<RefType>::GetGeneric(*this, Index); } \
	const int32& operator[](const int32 Index) const { return *static_cast<const int32*>(GetRawElement(Index)); } \
	int32& Edit(const int32 Index) { return static_cast<int32*>(GetRawData())[Index]; }

USTRUCT()
struct FVoxelMetadataRefBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()
	VOXEL_METADATA_REF_BUFFER_BODY(FVoxelMetadataRefBuffer, FVoxelMetadataRef)
};

USTRUCT()
struct FVoxelFloatMetadataRefBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()
	VOXEL_METADATA_REF_BUFFER_BODY(FVoxelFloatMetadataRefBuffer, FVoxelFloatMetadataRef)
};

USTRUCT()
struct FVoxelLinearColorMetadataRefBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()
	VOXEL_METADATA_REF_BUFFER_BODY(FVoxelLinearColorMetadataRefBuffer, FVoxelLinearColorMetadataRef)
};

USTRUCT()
struct FVoxelNormalMetadataRefBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()
	VOXEL_METADATA_REF_BUFFER_BODY(FVoxelNormalMetadataRefBuffer, FVoxelNormalMetadataRef)
};

#undef VOXEL_METADATA_REF_BUFFER_BODY
