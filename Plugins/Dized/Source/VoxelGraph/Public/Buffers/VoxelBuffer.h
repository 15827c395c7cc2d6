#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "Containers/ArrayView.h"
#include "Misc/Optional.h"
#include "Templates/SharedPointer.h"
#include "PinTypes/VoxelPinType.h"
#include "PinValues/VoxelRuntimePinValue.h"
#include "VoxelBuffer.generated.h"

struct FVoxelBufferSplitter;

// Root of every graph buffer structure: an array of one value type in which a buffer of
// exactly one element is a constant that broadcasts against any size.
//
//     TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeEmpty(FVoxelPinType::Make<float>());
//     Buffer->Allocate(3);                 // uninitialised elements
//     Buffer->SetAll(FVoxelRuntimePinValue::Make(1.f));
//     TSharedRef<FVoxelBuffer> Picked = Buffer->Gather({ 2, -1, 0 });
//
// Copies share storage and there is no copy-on-write: fill a buffer right after allocating
// it, and treat it as read-only once handed on. A buffer object is not synchronised; its
// storage reference count is, so copies may be made and dropped on any thread. Preconditions
// (indices in range, the other buffer of the same type) are the caller's.
USTRUCT()
struct FVoxelBuffer
{
	GENERATED_BODY()

	FVoxelBuffer() = default;
	FVoxelBuffer(const FVoxelBuffer&) = default;
	FVoxelBuffer& operator=(const FVoxelBuffer&) = default;
	virtual ~FVoxelBuffer() = default;

	using FMakeFunction = TSharedRef<FVoxelBuffer>(*)();

	virtual UScriptStruct* GetStruct() const { return StaticStruct(); }
	virtual FVoxelPinType GetInnerType() const { return {}; }
	virtual int32 Num() const { return 0; }
	virtual bool IsValid() const { return false; }
	virtual int64 GetAllocatedSize() const { return 0; }
	virtual void Allocate(int32 NewNum) {}
	virtual void AllocateZeroed(int32 NewNum) {}
	virtual void SetNumUnsafe(int32 NewNum) {}
	virtual void Serialize(FArchive& Ar) {}
	virtual bool Identical(const FVoxelBuffer& Other) const { return false; }
	// Result[i] = (or &= with bAnd) element i of both equal, bit for bit.
	virtual void Equal(const FVoxelBuffer& Other, TArrayView<bool> Result, bool bAnd) const {}
	virtual void CopyFrom(const FVoxelBuffer& Other, int32 OtherIndex, int32 Index, int32 Count) {}
	virtual void MoveFrom(FVoxelBuffer& Other) {}
	virtual void ScatterFrom(const FVoxelBuffer& Other, TConstArrayView<int32> Indices) {}
	// Index -1 gives a zero element; a constant gathers to itself.
	virtual TSharedRef<FVoxelBuffer> Gather(TConstArrayView<int32> Indices) const;
	virtual TSharedRef<FVoxelBuffer> Replicate(TConstArrayView<int32> Counts, int32 NewNum) const;
	// Outputs and Inputs hold one buffer of this type per splitter output; only those at the
	// splitter's ValidOutputs are used (the others may be null).
	virtual void Split(const FVoxelBufferSplitter& Splitter, TConstArrayView<FVoxelBuffer*> Outputs) const {}
	virtual void Merge(const FVoxelBufferSplitter& Splitter, TConstArrayView<const FVoxelBuffer*> Inputs) {}
	virtual void AppendHash(TArrayView<uint64> Hashes) const {}
	// Writes element Index (no constant rule); Value must be of the inner type.
	virtual void SetGeneric(int32 Index, const FVoxelRuntimePinValue& Value) {}
	// Element Index, or element 0 of a constant.
	virtual FVoxelRuntimePinValue GetGeneric(int32 Index) const { return {}; }
	// Null for the abstract bases.
	virtual FMakeFunction GetMakeEmptyFunction() const { return nullptr; }
	virtual FMakeFunction GetMakeDefaultFunction() const { return nullptr; }

	// A new empty buffer for elements of InnerType (its buffer flags are ignored). Never fails:
	// a Blueprint structure gets a runtime struct buffer, any other structure without a buffer
	// of its own a generic structure buffer, and a type no buffer holds (Bool, Invalid,
	// Wildcard, Object) a bool buffer.
	static TSharedRef<FVoxelBuffer> MakeEmpty(const FVoxelPinType& InnerType);
	// The same choice, holding one default element: all bits zero for terminal types, the
	// type's own default for structures.
	static TSharedRef<FVoxelBuffer> MakeDefault(const FVoxelPinType& InnerType);
	// The element type of a concrete buffer structure; Invalid for any other structure.
	static FVoxelPinType FindInnerType(const UScriptStruct* BufferStruct);
	// A buffer with storage of its own; constant members of a struct buffer come out full length.
	static TSharedRef<FVoxelBuffer> MakeDeepCopy(const FVoxelBuffer& Source);
	// A one-element buffer of Value's type holding Value: a constant.
	static TSharedRef<FVoxelBuffer> MakeConstant(const FVoxelRuntimePinValue& Value);
	// MakeDefault of a concrete buffer type, as a value.
	template <typename BufferType>
	[[nodiscard]] static BufferType MakeDefaultOf()
	{
		BufferType Buffer;
		Buffer = static_cast<const BufferType&>(*Buffer.GetMakeDefaultFunction()());
		return Buffer;
	}

	[[nodiscard]] bool IsConstant() const { return Num() == 1; }
	[[nodiscard]] FVoxelRuntimePinValue GetGenericConstant() const { return GetGeneric(0); }
	// Every existing element becomes Value; the count does not change.
	void SetAll(const FVoxelRuntimePinValue& Value);
	// Scatters Source to Indices when set, else copies it over the whole buffer.
	void CopyFromOptionalIndices(const FVoxelBuffer& Source, const TOptional<TConstArrayView<int32>>& Indices);
};

// A shared buffer pointer in an archive: a null flag (engine bool), the buffer structure by
// reference and path, then the buffer's own form. Loading accepts only concrete buffer
// structures; anything else, an unknown structure or a damaged body sets the archive error
// and leaves the pointer null (an unknown structure leaves it unchanged).
FArchive& operator<<(FArchive& Ar, TSharedPtr<FVoxelBuffer>& Buffer);
