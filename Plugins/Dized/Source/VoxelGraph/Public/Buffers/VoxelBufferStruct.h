#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "VoxelBufferStruct.generated.h"

// Where the member buffers of one struct buffer type sit: the byte offsets of its terminal
// buffers, depth first in declaration order (a transform's Rotation X, Y, Z, W, Translation
// X, Y, Z, Scale X, Y, Z), followed by those of its nested struct buffers. Built from the
// type's reflected properties once, on first construction, and kept for the program's life.
struct FVoxelBufferStructLayout
{
	int16 NumTerminalBuffers = 0;
	int16 NumStructBuffers = 0;
	const int64* Offsets = nullptr;
};

// A buffer of a small composite value (vector, colour, quaternion, transform, range) stored as
// one terminal buffer per component, each of which may be a constant on its own:
//
//     FVoxelVectorBuffer Positions;
//     Positions.X = Xs;                    // 100 elements, shares Xs' storage
//     Positions.Y = Ys;                    // 100 elements
//     Positions.Z = Height;                // 1 element: broadcasts
//     Positions.Num();                     // 100, and IsValid()
//
// Every operation is implemented here once, as a loop over the type's layout, so a concrete
// type only adds its members, its value conversion and its factories. The element count is
// cached: Num() writes the cache on first use, so compute it before sharing a buffer across
// threads. Operations pairing two struct buffers require the same concrete type.
USTRUCT()
struct FVoxelBufferStruct : public FVoxelBuffer
{
	GENERATED_BODY()

	FVoxelBufferStruct() = default;
	FVoxelBufferStruct(const FVoxelBufferStruct&) = default;
	FVoxelBufferStruct& operator=(const FVoxelBufferStruct&) = default;
	// The members move on their own; the source's count must then be found again.
	FVoxelBufferStruct(FVoxelBufferStruct&& Other);
	FVoxelBufferStruct& operator=(FVoxelBufferStruct&& Other);

	int32 Num() const final;
	bool IsValid() const final;
	int64 GetAllocatedSize() const final;
	void Allocate(int32 NewNum) final;
	void AllocateZeroed(int32 NewNum) final;
	void SetNumUnsafe(int32 NewNum) final;
	// Version 0, then every terminal member's form in layout order. A load whose members
	// disagree on their counts is refused like a damaged one: archive error, every member empty.
	void Serialize(FArchive& Ar) final;
	bool Identical(const FVoxelBuffer& Other) const final;
	void Equal(const FVoxelBuffer& Other, TArrayView<bool> Result, bool bAnd) const final;
	void CopyFrom(const FVoxelBuffer& Other, int32 OtherIndex, int32 Index, int32 Count) final;
	void MoveFrom(FVoxelBuffer& Other) final;
	void ScatterFrom(const FVoxelBuffer& Other, TConstArrayView<int32> Indices) final;
	TSharedRef<FVoxelBuffer> Gather(TConstArrayView<int32> Indices) const final;
	TSharedRef<FVoxelBuffer> Replicate(TConstArrayView<int32> Counts, int32 NewNum) const final;
	void Split(const FVoxelBufferSplitter& Splitter, TConstArrayView<FVoxelBuffer*> Outputs) const final;
	void Merge(const FVoxelBufferSplitter& Splitter, TConstArrayView<const FVoxelBuffer*> Inputs) final;
	void AppendHash(TArrayView<uint64> Hashes) const final;

	// The count of the first terminal member that is not a constant, 1 when all are; the cache
	// is not touched.
	[[nodiscard]] int32 ComputeNum() const;
	// Constant members of a non-constant buffer become full length.
	void ExpandConstants();
	// A constant buffer, or one of NewNum elements, gets NewNum elements in every member.
	void ExpandConstantIfNeeded(int32 NewNum);

	[[nodiscard]] int32 NumTerminalBuffers() const { return Layout.NumTerminalBuffers; }
	[[nodiscard]] FVoxelTerminalBuffer& GetTerminalBuffer(const int32 Index)
	{
		return *reinterpret_cast<FVoxelTerminalBuffer*>(reinterpret_cast<uint8*>(this) + GetTerminalOffset(Index));
	}
	[[nodiscard]] const FVoxelTerminalBuffer& GetTerminalBuffer(const int32 Index) const
	{
		return *reinterpret_cast<const FVoxelTerminalBuffer*>(reinterpret_cast<const uint8*>(this) + GetTerminalOffset(Index));
	}

protected:
	// Called by the constructor of every concrete type, after its members exist.
	template <typename BufferType>
	void InitializeLayout()
	{
		static const FVoxelBufferStructLayout TypeLayout = BuildLayout(*this, BufferType::StaticStruct());
		Layout = TypeLayout;
	}

	// Element Index of terminal member Terminal, as the element type of that member.
	template <typename ElementType>
	[[nodiscard]] ElementType& EditComponent(const int32 Terminal, const int32 Index)
	{
		checkSlow(GetTerminalBuffer(Terminal).GetTypeSize() == sizeof(ElementType));
		return TVoxelTerminalBufferView<ElementType>::Edit(GetTerminalBuffer(Terminal), Index);
	}
	// Element Index & mask of terminal member Terminal: constant members broadcast.
	template <typename ElementType>
	[[nodiscard]] const ElementType& GetComponent(const int32 Terminal, const int32 Index) const
	{
		checkSlow(GetTerminalBuffer(Terminal).GetTypeSize() == sizeof(ElementType));
		return TVoxelTerminalBufferView<ElementType>::Get(GetTerminalBuffer(Terminal), Index);
	}

private:
	mutable int32 CachedNum = -1;
	FVoxelBufferStructLayout Layout;

	[[nodiscard]] int64 GetTerminalOffset(const int32 Index) const
	{
		checkSlow(Index >= 0 && Index < Layout.NumTerminalBuffers);
		return Layout.Offsets[Index];
	}
	[[nodiscard]] FVoxelBufferStruct& GetStructBuffer(int32 Index);
	void SetCachedNum(int32 NewNum);
	const FVoxelBufferStruct& CheckSameType(const FVoxelBuffer& Other) const;

	static FVoxelBufferStructLayout BuildLayout(const FVoxelBufferStruct& Instance, const UScriptStruct* Struct);
};
