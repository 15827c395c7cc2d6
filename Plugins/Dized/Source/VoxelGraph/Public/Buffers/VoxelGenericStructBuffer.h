#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "VoxelGenericStructBuffer.generated.h"

// A buffer of any reflected structure that has no buffer type of its own: live instances side
// by side, handled through the structure's reflected operations (the slow, general path).
//
//     const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeEmpty(FVoxelPinType::MakeStruct(FMyStruct::StaticStruct()));
//     Buffer->Allocate(2);                          // two default-constructed instances
//     Buffer->SetGeneric(1, FVoxelRuntimePinValue::Make(Value));
//
// Unlike other buffers it owns its elements alone: a copy copies every element. A one-element
// buffer is a constant, as for every buffer. The element structure is not part of the
// serialized form, so it must be set before loading; a load into a buffer without one skips
// the block and sets the archive error. Operations pairing two buffers require the same
// element structure.
USTRUCT()
struct FVoxelGenericStructBuffer : public FVoxelBuffer
{
	GENERATED_BODY()

	FVoxelGenericStructBuffer() = default;
	explicit FVoxelGenericStructBuffer(const UScriptStruct* Struct);
	FVoxelGenericStructBuffer(const FVoxelGenericStructBuffer& Other);
	FVoxelGenericStructBuffer& operator=(const FVoxelGenericStructBuffer& Other);
	~FVoxelGenericStructBuffer() override;

	// An empty buffer, or one holding a default instance.
	static TSharedRef<FVoxelGenericStructBuffer> MakeEmpty(const UScriptStruct& Struct);
	static TSharedRef<FVoxelGenericStructBuffer> MakeDefault(const UScriptStruct& Struct);

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::MakeStruct(Struct); }
	int32 Num() const override { return PrivateNum; }
	bool IsValid() const override { return Struct != nullptr; }
	int64 GetAllocatedSize() const override { return int64(PrivateNum) * TypeSize; }
	void Allocate(int32 NewNum) override;
	void AllocateZeroed(int32 NewNum) override { Allocate(NewNum); }
	void SetNumUnsafe(int32 NewNum) override;
	void Serialize(FArchive& Ar) override;
	bool Identical(const FVoxelBuffer& Other) const override;
	void Equal(const FVoxelBuffer& Other, TArrayView<bool> Result, bool bAnd) const override;
	void CopyFrom(const FVoxelBuffer& Other, int32 OtherIndex, int32 Index, int32 Count) override;
	void MoveFrom(FVoxelBuffer& Other) override;
	void ScatterFrom(const FVoxelBuffer& Other, TConstArrayView<int32> Indices) override;
	TSharedRef<FVoxelBuffer> Gather(TConstArrayView<int32> Indices) const override;
	TSharedRef<FVoxelBuffer> Replicate(TConstArrayView<int32> Counts, int32 NewNum) const override;
	void Split(const FVoxelBufferSplitter& Splitter, TConstArrayView<FVoxelBuffer*> Outputs) const override;
	void Merge(const FVoxelBufferSplitter& Splitter, TConstArrayView<const FVoxelBuffer*> Inputs) override;
	void AppendHash(TArrayView<uint64> Hashes) const override;
	void SetGeneric(int32 Index, const FVoxelRuntimePinValue& Value) override;
	FVoxelRuntimePinValue GetGeneric(int32 Index) const override;

	[[nodiscard]] const UScriptStruct* GetElementStruct() const { return Struct; }
	// Element Index, or element 0 of a constant.
	[[nodiscard]] const void* GetElement(const int32 Index) const
	{
		checkSlow(PrivateNum == 1 || (Index >= 0 && Index < PrivateNum));
		return Data + int64(PrivateNum == 1 ? 0 : Index) * TypeSize;
	}
	[[nodiscard]] void* EditElement(const int32 Index)
	{
		checkSlow(Index >= 0 && Index < PrivateNum);
		return Data + int64(Index) * TypeSize;
	}

private:
	const UScriptStruct* Struct = nullptr;
	int32 TypeSize = 0;
	int32 PrivateNum = 0;
	uint8* Data = nullptr;

	void Free();
	const FVoxelGenericStructBuffer& CheckSameStruct(const FVoxelBuffer& Other) const;
	TSharedRef<FVoxelGenericStructBuffer> MakeSameStruct() const;
};
