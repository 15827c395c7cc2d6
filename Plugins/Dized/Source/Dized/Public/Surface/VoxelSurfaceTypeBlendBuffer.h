#pragma once

// Graph buffers of surface types: single types and blends of several, per element, as graph pins
// carry them between nodes.

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "PinValues/VoxelPinValueOps.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "VoxelSurfaceTypeBlendBuffer.generated.h"

// The buffer graph pins carry single surface types in: one raw value (uint16) per element.
USTRUCT()
struct FVoxelSurfaceTypeBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::MakeStruct(FVoxelSurfaceType::StaticStruct()); }
	int32 GetTypeSize() const override { return sizeof(FVoxelSurfaceType); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelSurfaceTypeBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelSurfaceTypeBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<FVoxelSurfaceType>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<FVoxelSurfaceType>::GetGeneric(*this, Index); }

	const FVoxelSurfaceType& operator[](const int32 Index) const { return TVoxelTerminalBufferView<FVoxelSurfaceType>::Get(*this, Index); }
	FVoxelSurfaceType& Edit(const int32 Index) { return TVoxelTerminalBufferView<FVoxelSurfaceType>::Edit(*this, Index); }
};
static_assert(sizeof(FVoxelSurfaceType) == 2, "a surface type is its 16-bit raw value");

// The buffer graph pins carry blends in: 64 bytes per element, a one-element buffer a constant.
//
//     FVoxelSurfaceTypeBlendBuffer Blends;
//     Blends.AllocateZeroed(Num);                          // Num empty blends
//     FVoxelSurfaceTypeBlend::Lerp(Out, Blends[i], Layer, Alpha);
//     const FVoxelSurfaceTypeBlendBuffer Mixed = FVoxelSurfaceTypeBlendBuffer::Lerp(A, B, Alphas);
//
// Only the layers in use of an element mean anything: comparisons look at those alone. A loaded
// buffer whose element claims more than MaxLayers layers is refused with the archive error.
USTRUCT()
struct FVoxelSurfaceTypeBlendBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::MakeStruct(FVoxelSurfaceTypeBlend::StaticStruct()); }
	int32 GetTypeSize() const override { return sizeof(FVoxelSurfaceTypeBlend); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelSurfaceTypeBlendBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelSurfaceTypeBlendBuffer>; }
	void SetGeneric(int32 Index, const FVoxelRuntimePinValue& Value) override;
	FVoxelRuntimePinValue GetGeneric(int32 Index) const override;
	void Serialize(FArchive& Ar) override;
	bool Identical(const FVoxelBuffer& Other) const override;
	void Equal(const FVoxelBuffer& Other, TArrayView<bool> Result, bool bAnd) const override;
	void AppendHash(TArrayView<uint64> Hashes) const override;

	const FVoxelSurfaceTypeBlend& operator[](const int32 Index) const { return TVoxelTerminalBufferView<FVoxelSurfaceTypeBlend>::Get(*this, Index); }
	FVoxelSurfaceTypeBlend& Edit(const int32 Index) { return TVoxelTerminalBufferView<FVoxelSurfaceTypeBlend>::Edit(*this, Index); }
	TConstArrayView<FVoxelSurfaceTypeBlend> GetView() const { return TConstArrayView<FVoxelSurfaceTypeBlend>(static_cast<const FVoxelSurfaceTypeBlend*>(GetRawData()), Num()); }

	// Element-wise FVoxelSurfaceTypeBlend::Lerp with the alpha clamped to [0, 1] (NaN reads as 1),
	// one-element inputs broadcast. Counts that do not agree give one empty blend.
	[[nodiscard]] static FVoxelSurfaceTypeBlendBuffer Lerp(const FVoxelSurfaceTypeBlendBuffer& A, const FVoxelSurfaceTypeBlendBuffer& B, const FVoxelFloatBuffer& Alpha);
};

// Text of a surface type pin value: the asset's name, empty for null. A stored empty object
// reference of any class (a parameter that took other assets before) becomes an empty
// surface-type reference.
USTRUCT()
struct FVoxelPinValueOps_FVoxelSurfaceType : public FVoxelPinValueOps
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	EVoxelPinValueOpsUsage GetUsage() const override { return EVoxelPinValueOpsUsage::ToString | EVoxelPinValueOpsUsage::UpgradeStoredValue; }
	FString ToString(const FVoxelRuntimePinValue& Value) const override;
	void UpgradeStoredValue(FVoxelPinValue& Value) const override;
};

// Text of a blend pin value: "null" when empty, else one "name -> weight" line per layer,
// heaviest first.
USTRUCT()
struct FVoxelPinValueOps_FVoxelSurfaceTypeBlend : public FVoxelPinValueOps
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	EVoxelPinValueOpsUsage GetUsage() const override { return EVoxelPinValueOpsUsage::ToString | EVoxelPinValueOpsUsage::UpgradeStoredValue; }
	FString ToString(const FVoxelRuntimePinValue& Value) const override;
	// As for surface types.
	void UpgradeStoredValue(FVoxelPinValue& Value) const override;

	static FString ToString(const FVoxelSurfaceTypeBlend& Blend);
	static void UpgradeEmptyObjectReference(FVoxelPinValue& Value);
};
