/*
 * Keeps flat arrays of values behind one untyped base, so storage and sharing are declared once
 * and the concrete buffers add little more than their element type. The base locates an element
 * from the data pointer, the index mask and the width reported by the virtual GetTypeSize, and
 * TVoxelTerminalBufferView casts that address to the element type. Reads apply the mask, so a
 * constant answers at any index, while edits address the slot directly and need an index in range.
 * A buffer must be allocated before its elements are read or edited. Names and classes replace
 * raw-byte serialization with their own.
 */
#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Math/VoxelOctahedron.h"
#include "UObject/NoExportTypes.h"
#include "VoxelTerminalBuffer.generated.h"

// A buffer owning one flat array of fixed-width elements (1, 2, 4, 8, 16 or 64 bytes) in a
// shared storage block. Element i reads data[i & IndexMask]: the mask is 0 for one element,
// so constants need no branch in reading loops.
//
//     FVoxelInt32Buffer Source;
//     Source.Allocate(3);
//     FVoxelInt32Buffer Copy = Source;     // shares the block: writing Copy changes Source
//     Copy.Allocate(10);                   // growing replaces Copy's block, Source is intact
//
// Shrinking keeps the block; growing always allocates a new one. The serialized form is a
// version int32 (0), a count int32 and the raw element bytes; a count that is negative or
// larger than the bytes left in the archive is refused with the archive error.
USTRUCT()
struct FVoxelTerminalBuffer : public FVoxelBuffer
{
	GENERATED_BODY()

	FVoxelTerminalBuffer() = default;
	FVoxelTerminalBuffer(const FVoxelTerminalBuffer& Other);
	FVoxelTerminalBuffer& operator=(const FVoxelTerminalBuffer& Other);
	// There is a move assignment but no move constructor, so constructing from a temporary falls
	// back to the copy constructor and shares the block.
	FVoxelTerminalBuffer& operator=(FVoxelTerminalBuffer&& Other);
	~FVoxelTerminalBuffer() override;

	// The storage is untyped, so this width is the stride of all element addressing and each
	// concrete buffer must override it. While the base constructor or destructor runs, a virtual
	// call resolves to this version and gives 0, so code reached from there cannot rely on the
	// width.
	virtual int32 GetTypeSize() const { return 0; }

	// Counts stored elements, not readable indices: a constant reports 1 although it can be read
	// at any index. Loops over several buffers therefore cannot take their length from a constant.
	int32 Num() const final { return PrivateNum; }
	// An empty buffer is valid too, so this does not tell whether there is an element to read;
	// check Num for that.
	bool IsValid() const final { return true; }
	int64 GetAllocatedSize() const final;
	// The elements come up as raw bytes, so write each one before reading it.
	void Allocate(int32 NewNum) final;
	void AllocateZeroed(int32 NewNum) final;
	void SetNumUnsafe(int32 NewNum) final;
	// Stays overridable, unlike most of the storage operations, because the raw-byte form does not
	// suit every element type.
	void Serialize(FArchive& Ar) override;
	bool Identical(const FVoxelBuffer& Other) const override;
	void Equal(const FVoxelBuffer& Other, TArrayView<bool> Result, bool bAnd) const override;
	void CopyFrom(const FVoxelBuffer& Other, int32 OtherIndex, int32 Index, int32 Count) final;
	void MoveFrom(FVoxelBuffer& Other) final;
	void ScatterFrom(const FVoxelBuffer& Other, TConstArrayView<int32> Indices) final;
	TSharedRef<FVoxelBuffer> Gather(TConstArrayView<int32> Indices) const final;
	TSharedRef<FVoxelBuffer> Replicate(TConstArrayView<int32> Counts, int32 NewNum) const final;
	void Split(const FVoxelBufferSplitter& Splitter, TConstArrayView<FVoxelBuffer*> Outputs) const final;
	void Merge(const FVoxelBufferSplitter& Splitter, TConstArrayView<const FVoxelBuffer*> Inputs) final;
	void AppendHash(TArrayView<uint64> Hashes) const override;

	// A constant becomes NewNum copies of its value; anything else is left alone.
	void ExpandConstantIfNeeded(int32 NewNum);

	// Merge by a bool selector of several buffers of one element width in a single pass over
	// the selector: Targets[i] merges from Inputs[2 * i] (false) and Inputs[2 * i + 1] (true).
	// Inputs of an output that receives nothing may be null.
	static void MergeByCondition(const FVoxelBufferSplitter& Splitter, TConstArrayView<FVoxelTerminalBuffer*> Targets, TConstArrayView<const FVoxelTerminalBuffer*> Inputs);

	[[nodiscard]] int32 GetIndexMask() const { return IndexMask; }
	// The method is const but the pointer is not: a write through it reaches every buffer sharing
	// the block. The pointer must not be kept across a growing Allocate, which moves this buffer
	// to another block.
	[[nodiscard]] void* GetRawData() const { return Data; }
	// The index is masked but not range-checked. For a constant, index 57 becomes 57 & 0 = 0 and
	// gives the single element.
	[[nodiscard]] void* GetRawElement(const int32 Index) const
	{
		// The offset is computed in 64 bits because the product can outgrow int32: with 64-byte
		// elements that happens from index 33,554,432 on.
		return static_cast<uint8*>(Data) + int64(Index & IndexMask) * GetTypeSize();
	}

protected:
	// For elements whose bytes mean nothing outside this process (names, object references):
	// each goes through SerializeElement, so the archive writes them in its own portable form
	// or refuses them with its error. MinBytesPerElement bounds the count a load accepts.
	template <typename T, typename LambdaType>
	void SerializeElementWise(FArchive& Ar, int64 MinBytesPerElement, LambdaType&& SerializeElement);

private:
	// OutCount may be used only when this returns true. As an example of the bound, with 100 bytes
	// left and a minimum of 8 bytes per element, a load can accept at most 12 elements.
	bool SerializeHeader(FArchive& Ar, int64 MinBytesPerElement, int32& OutCount);

	int32 PrivateNum = 0;
	// Has to change together with PrivateNum. If a buffer grew from one element to three with the
	// mask still 0, each masked read would return element 0.
	int32 IndexMask = 0;
	// Null in a default-constructed buffer. Buffers sharing a block see the same elements, but
	// each has its own count and mask.
	void* Data = nullptr;

	void Release();
};

// T must be the type whose size GetTypeSize reports, since the cast from the untyped block is
// unchecked. The same callable serves both directions: it receives a mutable reference, which it
// fills on load and writes out on save.
template <typename T, typename LambdaType>
void FVoxelTerminalBuffer::SerializeElementWise(FArchive& Ar, const int64 MinBytesPerElement, LambdaType&& SerializeElement)
{
	int32 Count = 0;
	// The header is handled first for every archive. An archive that neither loads nor saves then
	// stops here, before any element is touched.
	if (!SerializeHeader(Ar, MinBytesPerElement, Count) || !(Ar.IsLoading() || Ar.IsSaving()))
	{
		return;
	}

	// Data is read only after the header step, because loading can replace the block; a pointer
	// taken earlier could refer to the old one.
	T* Elements = static_cast<T*>(Data);
	if (Ar.IsLoading())
	{
		// Allocate leaves raw bytes: give every element a value before anything reads it.
		for (int32 Index = 0; Index < Count; Index++)
		{
			// Placement new constructs in place without destroying anything, which is right for
			// raw memory. The empty parentheses matter: they make a class pointer null, where a
			// plain default initialization would leave it indeterminate.
			new (&Elements[Index]) T();
		}
	}
	// Stops at the first failure: if element 1 of 3 sets the archive error, element 2 is not
	// attempted.
	for (int32 Index = 0; Index < Count && !Ar.IsError(); Index++)
	{
		SerializeElement(Elements[Index]);
	}
	// Only a failed load drops the contents. A failed save leaves the buffer in memory as it was,
	// since just the output is incomplete.
	if (Ar.IsLoading() && Ar.IsError())
	{
		// Nothing half-read is kept.
		Release();
	}
}

// Typed access shared by the concrete terminal buffers.
template <typename T>
struct TVoxelTerminalBufferView
{
	// Needs at least one element, as an empty default-constructed buffer has no address to refer
	// to. The reference points into the block, so do not hold it while the buffer is reallocated.
	static const T& Get(const FVoxelTerminalBuffer& Buffer, const int32 Index)
	{
		return *static_cast<const T*>(Buffer.GetRawElement(Index));
	}
	// Does not apply the mask, so a constant can be edited at index 0 only, and that changes what
	// it returns at every index. To give the elements different values, call
	// ExpandConstantIfNeeded first.
	static T& Edit(FVoxelTerminalBuffer& Buffer, const int32 Index)
	{
		// checkSlow is compiled out of ordinary builds, so callers must keep the range themselves.
		checkSlow(Index >= 0 && Index < Buffer.Num());
		return static_cast<T*>(Buffer.GetRawData())[Index];
	}
	// Follows the range rule of Edit, and Value has to hold a T.
	static void SetGeneric(FVoxelTerminalBuffer& Buffer, const int32 Index, const FVoxelRuntimePinValue& Value)
	{
		Edit(Buffer, Index) = Value.Get<T>();
	}
	// Follows the masking of Get: a constant holding 7 returns 7 for index 100 as well.
	static FVoxelRuntimePinValue GetGeneric(const FVoxelTerminalBuffer& Buffer, const int32 Index)
	{
		return FVoxelRuntimePinValue::Make(Get(Buffer, Index));
	}
};

// Factories of the concrete terminal buffers: empty, and one all-zero default element.
template <typename BufferType>
TSharedRef<FVoxelBuffer> MakeEmptyVoxelTerminalBuffer()
{
	return MakeShared<BufferType>();
}
// A plain function template, so each buffer type has its own function whose address can be handed
// out as an FMakeFunction and called without an instance.
template <typename BufferType>
TSharedRef<FVoxelBuffer> MakeDefaultVoxelTerminalBuffer()
{
	const TSharedRef<BufferType> Buffer = MakeShared<BufferType>();
	// One element makes the default a constant, readable at any index. Allocating after
	// construction also lets GetTypeSize resolve to the concrete buffer's width. All-zero bytes
	// must therefore be a usable value of each element type, such as false, 0 or a null class.
	Buffer->AllocateZeroed(1);
	return Buffer;
}

// Flags take a whole bool each and are not packed into bits, which is what allows Edit to return a
// bool reference.
USTRUCT()
struct FVoxelBoolBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<bool>(); }
	// Must name the same type as GetInnerType and the view used below: the width sets the stride,
	// and the view casts whatever lies there.
	int32 GetTypeSize() const override { return sizeof(bool); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelBoolBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelBoolBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<bool>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<bool>::GetGeneric(*this, Index); }

	const bool& operator[](const int32 Index) const { return TVoxelTerminalBufferView<bool>::Get(*this, Index); }
	bool& Edit(const int32 Index) { return TVoxelTerminalBufferView<bool>::Edit(*this, Index); }
};

// Shares its element width with the float and color buffers, so an equal GetTypeSize does not mean
// equal types; GetInnerType tells them apart.
USTRUCT()
struct FVoxelInt32Buffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<int32>(); }
	int32 GetTypeSize() const override { return sizeof(int32); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelInt32Buffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelInt32Buffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<int32>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<int32>::GetGeneric(*this, Index); }

	const int32& operator[](const int32 Index) const { return TVoxelTerminalBufferView<int32>::Get(*this, Index); }
	int32& Edit(const int32 Index) { return TVoxelTerminalBufferView<int32>::Edit(*this, Index); }
};

USTRUCT()
struct FVoxelFloatBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<float>(); }
	int32 GetTypeSize() const override { return sizeof(float); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelFloatBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelFloatBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<float>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<float>::GetGeneric(*this, Index); }

	const float& operator[](const int32 Index) const { return TVoxelTerminalBufferView<float>::Get(*this, Index); }
	float& Edit(const int32 Index) { return TVoxelTerminalBufferView<float>::Edit(*this, Index); }
};

USTRUCT()
struct FVoxelDoubleBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<double>(); }
	int32 GetTypeSize() const override { return sizeof(double); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelDoubleBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelDoubleBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<double>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<double>::GetGeneric(*this, Index); }

	const double& operator[](const int32 Index) const { return TVoxelTerminalBufferView<double>::Get(*this, Index); }
	double& Edit(const int32 Index) { return TVoxelTerminalBufferView<double>::Edit(*this, Index); }
};

USTRUCT()
struct FVoxelByteBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<uint8>(); }
	int32 GetTypeSize() const override { return sizeof(uint8); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelByteBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelByteBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<uint8>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<uint8>::GetGeneric(*this, Index); }

	const uint8& operator[](const int32 Index) const { return TVoxelTerminalBufferView<uint8>::Get(*this, Index); }
	uint8& Edit(const int32 Index) { return TVoxelTerminalBufferView<uint8>::Edit(*this, Index); }
};

// Values run from 0 to 65535, and assigning a larger integer through Edit wraps: 65536 is stored
// as 0.
USTRUCT()
struct FVoxelUInt16Buffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<uint16>(); }
	int32 GetTypeSize() const override { return sizeof(uint16); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelUInt16Buffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelUInt16Buffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<uint16>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<uint16>::GetGeneric(*this, Index); }

	const uint16& operator[](const int32 Index) const { return TVoxelTerminalBufferView<uint16>::Get(*this, Index); }
	uint16& Edit(const int32 Index) { return TVoxelTerminalBufferView<uint16>::Edit(*this, Index); }
};

USTRUCT()
struct FVoxelInt64Buffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<int64>(); }
	int32 GetTypeSize() const override { return sizeof(int64); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelInt64Buffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelInt64Buffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<int64>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<int64>::GetGeneric(*this, Index); }

	const int64& operator[](const int32 Index) const { return TVoxelTerminalBufferView<int64>::Get(*this, Index); }
	int64& Edit(const int32 Index) { return TVoxelTerminalBufferView<int64>::Edit(*this, Index); }
};

// Each element is one FColor of four 8-bit channels, moved as a single 4-byte unit; the channels
// are not separate buffers.
USTRUCT()
struct FVoxelColorBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<FColor>(); }
	int32 GetTypeSize() const override { return sizeof(FColor); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelColorBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelColorBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<FColor>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<FColor>::GetGeneric(*this, Index); }

	const FColor& operator[](const int32 Index) const { return TVoxelTerminalBufferView<FColor>::Get(*this, Index); }
	FColor& Edit(const int32 Index) { return TVoxelTerminalBufferView<FColor>::Edit(*this, Index); }
};

// Elements are stored and exchanged as FVoxelOctahedron, also through SetGeneric and GetGeneric,
// so a caller holding a vector has to convert it first.
USTRUCT()
struct FVoxelNormalBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<FVoxelOctahedron>(); }
	int32 GetTypeSize() const override { return sizeof(FVoxelOctahedron); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelNormalBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelNormalBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<FVoxelOctahedron>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<FVoxelOctahedron>::GetGeneric(*this, Index); }

	const FVoxelOctahedron& operator[](const int32 Index) const { return TVoxelTerminalBufferView<FVoxelOctahedron>::Get(*this, Index); }
	FVoxelOctahedron& Edit(const int32 Index) { return TVoxelTerminalBufferView<FVoxelOctahedron>::Edit(*this, Index); }
};

USTRUCT()
struct FVoxelNameBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<FName>(); }
	int32 GetTypeSize() const override { return sizeof(FName); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelNameBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelNameBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<FName>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<FName>::GetGeneric(*this, Index); }
	// An FName holds indices into this process's name table, and the same indices can stand for
	// other text in another run, so the raw bytes cannot be archived.
	void Serialize(FArchive& Ar) override;

	const FName& operator[](const int32 Index) const { return TVoxelTerminalBufferView<FName>::Get(*this, Index); }
	FName& Edit(const int32 Index) { return TVoxelTerminalBufferView<FName>::Edit(*this, Index); }
};

// Elements are bare class pointers. The inner type uses UObject as its base class, so a pointer to
// any class fits.
USTRUCT()
struct FVoxelClassBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::MakeClass(UObject::StaticClass()); }
	int32 GetTypeSize() const override { return sizeof(UClass*); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelClassBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelClassBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { Edit(Index) = Value.GetClass(); }
	// The base class is always UObject: if a value with a narrower base is set, only its class
	// pointer is stored, and reading it back does not restore that base.
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return FVoxelRuntimePinValue::MakeClass((*this)[Index], UObject::StaticClass()); }
	void Serialize(FArchive& Ar) override;

	// The reference is to a constant pointer: the slot cannot be reassigned through it, though the
	// class it points to is not const.
	UClass* const& operator[](const int32 Index) const { return TVoxelTerminalBufferView<UClass*>::Get(*this, Index); }
	UClass*& Edit(const int32 Index) { return TVoxelTerminalBufferView<UClass*>::Edit(*this, Index); }
};
