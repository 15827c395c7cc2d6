/*
 * Stores the elements of one buffer as raw bytes in a reference-counted block and runs bulk
 * operations on them by element width rather than by element type. A buffer with one element is a
 * constant that stands for any length: IndexMask is then 0, so Index & IndexMask always reads
 * element 0, and otherwise -1, which leaves the index unchanged. Copies share the block, while
 * moves hand it over and leave the source empty. Split routes elements to several buffers through
 * a splitter, and Merge puts them back in their original positions. Types whose bytes mean
 * something only in this process override Serialize to write each element in a portable form.
 */
#include "Buffers/VoxelTerminalBuffer.h"
#include "PinTypes/VoxelSoftObjectPath.h"
#include "PinTypes/VoxelGraphStaticMesh.h"
#include "Engine/StaticMesh.h"
#include "Buffers/VoxelBufferStorage.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Serialization/Archive.h"
#include "Templates/Casts.h"

#include <cstring>

namespace
{
	// A plain byte block with an alignment of 1. T() clears it to zero, which Gather uses for
	// missing elements.
	template <int32 Size>
	struct TElement
	{
		uint8 Bytes[Size];
	};

	// One specialised loop per element width: widths up to 8 move as integers, 16 as a
	// 128-bit value, anything larger as a 64-byte block.
	template <typename LambdaType>
	void DispatchWidth(const int32 Width, LambdaType&& Lambda)
	{
		// The argument passed to Lambda only carries a type, and its value is ignored. A width
		// outside this list, such as 12, fails the check in the default case, so a new element
		// size needs its own case here.
		switch (Width)
		{
		case 1: Lambda(uint8()); break;
		case 2: Lambda(uint16()); break;
		case 4: Lambda(uint32()); break;
		case 8: Lambda(uint64()); break;
		case 16: Lambda(TElement<16>()); break;
		default: check(Width == 64); Lambda(TElement<64>()); break;
		}
	}

	template <typename T>
	uint64 HashElement(const T& Element)
	{
		if constexpr (sizeof(T) <= 8)
		{
			// Widening to 64 bits means the width is not part of the hash: a uint8 of 5 and a
			// uint32 of 5 give the same result.
			return FVoxelUtilities::MurmurHash64(uint64(Element) ^ FVoxelUtilities::HashSeed);
		}
		else
		{
			// 16 bytes give 4 words and 64 bytes give 16.
			constexpr int32 NumWords = sizeof(T) / 4;
			uint32 Words[NumWords];
			// T may be only byte-aligned, so its bytes are copied out instead of being read
			// through a uint32 pointer.
			std::memcpy(Words, &Element, sizeof(T));
			uint32 Hash = uint32(FVoxelUtilities::HashSeed);
			for (uint32 Word : Words)
			{
				Word *= 0xcc9e2d51u;
				Word = (Word << 15) | (Word >> 17);
				Word *= 0x1b873593u;
				Hash ^= Word;
				Hash = (Hash << 13) | (Hash >> 19);
				Hash = Hash * 5 + 0xe6546b64u;
			}
			// Mixes in the length, so blocks of different word counts start the final step from
			// different states.
			Hash ^= uint32(NumWords);
			return FVoxelUtilities::MurmurHash64(Hash);
		}
	}

	const FVoxelTerminalBuffer& AsTerminal(const FVoxelBuffer& Buffer)
	{
		// The static_cast below checks nothing itself, so the reflected type is tested first.
		// Element width is not compared here; callers that need equal widths check that
		// themselves.
		check(Buffer.GetStruct()->IsChildOf(FVoxelTerminalBuffer::StaticStruct()));
		return static_cast<const FVoxelTerminalBuffer&>(Buffer);
	}
}

FVoxelTerminalBuffer::FVoxelTerminalBuffer(const FVoxelTerminalBuffer& Other)
	: FVoxelBuffer(Other)
	, PrivateNum(Other.PrivateNum)
	, IndexMask(Other.IndexMask)
	, Data(Other.Data)
{
	// Only the pointer was copied, so the new buffer must hold its own reference or the first
	// destructor to run could release the block for both.
	FVoxelBufferStorage::AddRef(Data);
}

FVoxelTerminalBuffer& FVoxelTerminalBuffer::operator=(const FVoxelTerminalBuffer& Other)
{
	if (this != &Other)
	{
		// Taken before releasing: Other may share our block.
		FVoxelBufferStorage::AddRef(Other.Data);
		Release();
		PrivateNum = Other.PrivateNum;
		IndexMask = Other.IndexMask;
		Data = Other.Data;
	}
	return *this;
}

FVoxelTerminalBuffer& FVoxelTerminalBuffer::operator=(FVoxelTerminalBuffer&& Other)
{
	// Other is a terminal buffer by its type: no reflected check as MoveFrom makes.
	if (this != &Other)
	{
		// Drops only our own reference. If both buffers share a block, Other's reference still
		// keeps it alive and is then taken over.
		Release();
		PrivateNum = Other.PrivateNum;
		IndexMask = Other.IndexMask;
		Data = Other.Data;
		// Other gives up its reference without releasing it, so its destructor finds no data and
		// the block is not released twice.
		Other.PrivateNum = 0;
		Other.IndexMask = 0;
		Other.Data = nullptr;
	}
	return *this;
}

FVoxelTerminalBuffer::~FVoxelTerminalBuffer()
{
	Release();
}

void FVoxelTerminalBuffer::Release()
{
	// Most buffers released are empty: moved from, or never filled.
	if (Data)
	{
		FVoxelBufferStorage::Release(Data);
	}
	// Resetting all three fields leaves a valid empty buffer, so a second Release does nothing.
	PrivateNum = 0;
	IndexMask = 0;
	Data = nullptr;
}

int64 FVoxelTerminalBuffer::GetAllocatedSize() const
{
	return FVoxelBufferStorage::GetByteSize(Data);
}

// Sets the element count without preserving or clearing contents. A larger count gets a new block,
// and the old values are dropped. A smaller or equal count keeps the block and its bytes, so
// callers write every element afterwards or use AllocateZeroed.
void FVoxelTerminalBuffer::Allocate(const int32 NewNum)
{
	check(NewNum >= 0);
	if (NewNum == 0)
	{
		Release();
		return;
	}
	// Compares with the current count, not with the size of the block: going from 8 to 5 keeps the
	// block, but going on to 7 allocates again.
	if (NewNum > PrivateNum)
	{
		Release();
		// The product is formed in 64 bits: 600 million elements of 4 bytes make 2.4 billion
		// bytes, more than an int32 can hold.
		Data = FVoxelBufferStorage::Allocate(int64(NewNum) * GetTypeSize());
	}
	SetNumUnsafe(NewNum);
}

void FVoxelTerminalBuffer::AllocateZeroed(const int32 NewNum)
{
	Allocate(NewNum);
	// Data is null after a request for zero elements, and memset must not be given a null pointer.
	if (Data)
	{
		std::memset(Data, 0, size_t(int64(PrivateNum) * GetTypeSize()));
	}
}

void FVoxelTerminalBuffer::SetNumUnsafe(const int32 NewNum)
{
	PrivateNum = NewNum;
	// Has to change together with the count. -1 has every bit set, so Index & -1 is Index, while
	// Index & 0 is 0. Data is not touched, so the caller must already own a large enough block.
	IndexMask = NewNum == 1 ? 0 : -1;
}

// Writes or reads the version and count, and on loading also sizes the buffer. Returns false only
// for a rejected load, with the archive marked as failed and the buffer empty.
bool FVoxelTerminalBuffer::SerializeHeader(FArchive& Ar, const int64 MinBytesPerElement, int32& OutCount)
{
	int32 Version = 0;
	Ar << Version;

	OutCount = PrivateNum;
	Ar << OutCount;

	if (!Ar.IsLoading())
	{
		return true;
	}

	// -1 marks an archive of unknown size. A count above zero is then refused, since it cannot be
	// compared with the bytes left. With a known size, a count of 1000 at 4 bytes each is refused
	// if only 100 bytes remain.
	const int64 Remaining = Ar.TotalSize() == INDEX_NONE ? -1 : Ar.TotalSize() - Ar.Tell();
	// A damaged count must not allocate, nor read past the archive.
	if (Ar.IsError() ||
		OutCount < 0 ||
		(Remaining >= 0 && int64(OutCount) * MinBytesPerElement > Remaining) ||
		(Remaining < 0 && OutCount > 0))
	{
		Ar.SetError();
		Release();
		return false;
	}
	Allocate(OutCount);
	return true;
}

void FVoxelTerminalBuffer::Serialize(FArchive& Ar)
{
	int32 Count = 0;
	// An empty buffer stops here because Data is null and there is nothing to transfer.
	if (!SerializeHeader(Ar, GetTypeSize(), Count) || Count == 0)
	{
		return;
	}
	// Archives that neither load nor save get the header but not the raw element bytes.
	if (Ar.IsLoading() || Ar.IsSaving())
	{
		Ar.Serialize(Data, int64(Count) * GetTypeSize());
	}
}

void FVoxelNameBuffer::Serialize(FArchive& Ar)
{
	// Names go as text: their in-memory indices belong to this process.
	SerializeElementWise<FName>(Ar, 4, [&](FName& Name)
	{
		Ar << Name;
	});
}

void FVoxelClassBuffer::Serialize(FArchive& Ar)
{
	// Classes go through the archive's object references (by path), or the archive refuses them.
	SerializeElementWise<UClass*>(Ar, 1, [&](UClass*& Class)
	{
		// The archive works on a UObject pointer, so a local of that type stands in for the class
		// pointer.
		UObject* Object = Class;
		Ar << Object;
		if (Ar.IsLoading())
		{
			// Cast yields null if the loaded object is not a class, so a wrong reference never
			// ends up typed as one.
			Class = Cast<UClass>(Object);
		}
	});
}

void FVoxelSoftObjectPathBuffer::Serialize(FArchive& Ar)
{
	// A path is a name: it goes as text, never as this process's name index.
	SerializeElementWise<FVoxelSoftObjectPath>(Ar, 4, [&](FVoxelSoftObjectPath& Element)
	{
		Ar << Element.Path;
	});
}

void FVoxelSoftClassPathBuffer::Serialize(FArchive& Ar)
{
	SerializeElementWise<FVoxelSoftClassPath>(Ar, 4, [&](FVoxelSoftClassPath& Element)
	{
		Ar << Element.Path;
	});
}

void FVoxelGraphStaticMeshBuffer::Serialize(FArchive& Ar)
{
	// A weak reference is an index into this process's object array: it goes as an object
	// reference, which the archive writes by path or refuses.
	SerializeElementWise<FVoxelGraphStaticMesh>(Ar, 1, [&](FVoxelGraphStaticMesh& Element)
	{
		// On loading, the element does not yet hold a meaningful reference, so it is not resolved
		// and the local starts as null.
		UObject* Object = Ar.IsLoading() ? nullptr : Element.StaticMesh.Resolve();
		Ar << Object;
		if (Ar.IsLoading())
		{
			Element.StaticMesh = FVoxelObjectPtr(Cast<UStaticMesh>(Object));
		}
	});
}

// Compares form as well as content: a constant 5 and an expanded buffer of 5, 5, 5 are not
// identical, because their counts differ. The test is on bytes, so 0.0 and -0.0 differ too.
bool FVoxelTerminalBuffer::Identical(const FVoxelBuffer& Other) const
{
	if (Other.GetStruct() != GetStruct() || Other.Num() != PrivateNum)
	{
		return false;
	}
	const FVoxelTerminalBuffer& OtherBuffer = AsTerminal(Other);
	return PrivateNum == 0 || std::memcmp(Data, OtherBuffer.Data, size_t(int64(PrivateNum) * GetTypeSize())) == 0;
}

// Compares element by element over Result's length, with a constant on either side repeated. With
// bAnd, an entry that is already false stays false, so calls for several members can be combined
// into one result; the first call then passes false for bAnd, or Result must start as true.
void FVoxelTerminalBuffer::Equal(const FVoxelBuffer& Other, TArrayView<bool> Result, const bool bAnd) const
{
	const FVoxelTerminalBuffer& OtherBuffer = AsTerminal(Other);
	DispatchWidth(GetTypeSize(), [&]<typename T>(T)
	{
		const T* A = static_cast<const T*>(Data);
		const T* B = static_cast<const T*>(OtherBuffer.Data);
		for (int32 Index = 0; Index < Result.Num(); Index++)
		{
			const bool bEqual = std::memcmp(&A[Index & IndexMask], &B[Index & OtherBuffer.IndexMask], sizeof(T)) == 0;
			Result[Index] = bAnd ? (Result[Index] && bEqual) : bEqual;
		}
	});
}

// The target range must already be allocated. A count of zero returns before any check, so it is
// accepted even for empty buffers.
void FVoxelTerminalBuffer::CopyFrom(const FVoxelBuffer& Other, const int32 OtherIndex, const int32 Index, const int32 Count)
{
	if (Count == 0)
	{
		return;
	}
	const FVoxelTerminalBuffer& OtherBuffer = AsTerminal(Other);
	check(OtherBuffer.GetTypeSize() == GetTypeSize());
	check(Index >= 0 && int64(Index) + Count <= PrivateNum);

	// A constant source fills the whole range with its one element, and OtherIndex is ignored.
	if (OtherBuffer.PrivateNum == 1)
	{
		DispatchWidth(GetTypeSize(), [&]<typename T>(T)
		{
			const T Value = *static_cast<const T*>(OtherBuffer.Data);
			T* Out = static_cast<T*>(Data) + Index;
			for (int32 Offset = 0; Offset < Count; Offset++)
			{
				Out[Offset] = Value;
			}
		});
		return;
	}

	check(OtherIndex >= 0 && int64(OtherIndex) + Count <= OtherBuffer.PrivateNum);
	const int64 Width = GetTypeSize();
	// memmove allows the ranges to overlap, as they can when both buffers share a block. Width is
	// an int64, so the byte offsets are computed in 64 bits.
	std::memmove(static_cast<uint8*>(Data) + Index * Width, static_cast<const uint8*>(OtherBuffer.Data) + OtherIndex * Width, size_t(Count * Width));
}

void FVoxelTerminalBuffer::MoveFrom(FVoxelBuffer& Other)
{
	*this = MoveTemp(const_cast<FVoxelTerminalBuffer&>(AsTerminal(Other)));
}

// Writes source element i to position Indices[i] of an already sized buffer. Indices {3, 0} with
// source {a, b} put a at 3 and b at 0; for a repeated index, the last write wins.
void FVoxelTerminalBuffer::ScatterFrom(const FVoxelBuffer& Other, const TConstArrayView<int32> Indices)
{
	const FVoxelTerminalBuffer& OtherBuffer = AsTerminal(Other);
	DispatchWidth(GetTypeSize(), [&]<typename T>(T)
	{
		const T* In = static_cast<const T*>(OtherBuffer.Data);
		T* Out = static_cast<T*>(Data);
		for (int32 Index = 0; Index < Indices.Num(); Index++)
		{
			checkSlow(Indices[Index] >= 0 && Indices[Index] < PrivateNum);
			Out[Indices[Index]] = In[Index & OtherBuffer.IndexMask];
		}
	});
}

TSharedRef<FVoxelBuffer> FVoxelTerminalBuffer::Gather(const TConstArrayView<int32> Indices) const
{
	const TSharedRef<FVoxelTerminalBuffer> Result = FVoxelUtilities::MakeSharedStruct<FVoxelTerminalBuffer>(GetStruct());
	// A constant stays a single element, whatever number of indices is asked for.
	if (PrivateNum == 1)
	{
		Result->Allocate(1);
		Result->CopyFrom(*this, 0, 0, 1);
		return Result;
	}

	Result->Allocate(Indices.Num());
	DispatchWidth(GetTypeSize(), [&]<typename T>(T)
	{
		const T* In = static_cast<const T*>(Data);
		T* Out = static_cast<T*>(Result->Data);
		for (int32 Index = 0; Index < Indices.Num(); Index++)
		{
			const int32 SourceIndex = Indices[Index];
			checkSlow(SourceIndex >= -1 && SourceIndex < PrivateNum);
			// An index of -1 means no source and gives zero bytes: {5, 6, 7} gathered with {2, -1,
			// 0} becomes {7, 0, 5}.
			Out[Index] = SourceIndex == -1 ? T() : In[SourceIndex];
		}
	});
	return Result;
}

// Repeats element i Counts[i] times, in order: {a, b, c} with counts {2, 0, 1} becomes {a, a, c}.
// NewNum must be the sum of the counts, here 3; the loop itself checks only that it is not
// exceeded.
TSharedRef<FVoxelBuffer> FVoxelTerminalBuffer::Replicate(const TConstArrayView<int32> Counts, const int32 NewNum) const
{
	const TSharedRef<FVoxelTerminalBuffer> Result = FVoxelUtilities::MakeSharedStruct<FVoxelTerminalBuffer>(GetStruct());
	if (NewNum == 0)
	{
		return Result;
	}
	if (PrivateNum == 1)
	{
		Result->Allocate(1);
		Result->CopyFrom(*this, 0, 0, 1);
		return Result;
	}

	Result->Allocate(NewNum);
	DispatchWidth(GetTypeSize(), [&]<typename T>(T)
	{
		const T* In = static_cast<const T*>(Data);
		T* Out = static_cast<T*>(Result->Data);
		int64 WriteIndex = 0;
		for (int32 Index = 0; Index < Counts.Num(); Index++)
		{
			checkSlow(Counts[Index] >= 0 && WriteIndex + Counts[Index] <= NewNum);
			for (int32 Copy = 0; Copy < Counts[Index]; Copy++)
			{
				Out[WriteIndex++] = In[Index];
			}
		}
	});
	return Result;
}

void FVoxelTerminalBuffer::Split(const FVoxelBufferSplitter& Splitter, const TConstArrayView<FVoxelBuffer*> Outputs) const
{
	check(Outputs.Num() >= Splitter.NumOutputs);
	check(PrivateNum <= 1 || PrivateNum == Splitter.Num);

	// An empty buffer (a member nothing wrote, such as the positions of a point set without them)
	// splits into empty buffers.
	if (PrivateNum == 0)
	{
		for (const int32 Output : Splitter.ValidOutputs)
		{
			const_cast<FVoxelTerminalBuffer&>(AsTerminal(*Outputs[Output])).Allocate(0);
		}
		return;
	}

	if (PrivateNum == 1)
	{
		// Each valid output becomes a constant as well, regardless of how many positions are
		// routed to it.
		for (const int32 Output : Splitter.ValidOutputs)
		{
			FVoxelTerminalBuffer& Target = const_cast<FVoxelTerminalBuffer&>(AsTerminal(*Outputs[Output]));
			Target.Allocate(1);
			Target.CopyFrom(*this, 0, 0, 1);
		}
		return;
	}

	TArray<void*, TInlineAllocator<16>> OutputData;
	// Outputs that are not valid keep a null pointer. They receive no elements, so it is never
	// written through.
	OutputData.SetNumZeroed(Splitter.NumOutputs);
	for (const int32 Output : Splitter.ValidOutputs)
	{
		FVoxelTerminalBuffer& Target = const_cast<FVoxelTerminalBuffer&>(AsTerminal(*Outputs[Output]));
		check(Target.GetTypeSize() == GetTypeSize());
		Target.Allocate(Splitter.OutputCounts[Output]);
		OutputData[Output] = Target.Data;
	}

	DispatchWidth(GetTypeSize(), [&]<typename T>(T)
	{
		const T* In = static_cast<const T*>(Data);
		if (Splitter.Mode == EVoxelBufferSplitterMode::Bool)
		{
			// The common two-way case keeps its cursors in registers.
			T* Outs[2] = { static_cast<T*>(OutputData[0]), static_cast<T*>(OutputData[1]) };
			const uint8* Condition = reinterpret_cast<const uint8*>(Splitter.BoolSelector);
			for (int32 Index = 0; Index < Splitter.Num; Index++)
			{
				// Any nonzero byte selects output 1: the condition {1, 0, 1} sends {a, b, c} to
				// output 1 as {a, c} and to output 0 as {b}.
				const int32 Output = Condition[Index] != 0;
				*Outs[Output]++ = In[Index];
			}
			return;
		}

		TArray<T*, TInlineAllocator<16>> Cursors;
		Cursors.SetNumUninitialized(Splitter.NumOutputs);
		for (int32 Output = 0; Output < Splitter.NumOutputs; Output++)
		{
			Cursors[Output] = static_cast<T*>(OutputData[Output]);
		}
		Splitter.ForEachRouted([&](const int32 Index, const int32 Output)
		{
			*Cursors[Output]++ = In[Index];
		});
	});
}

// The inverse of Split: each input is read from its start, and its elements go to the positions
// that were routed to it. Input pointers are taken before this buffer is allocated, so it must not
// be one of its own inputs.
void FVoxelTerminalBuffer::Merge(const FVoxelBufferSplitter& Splitter, const TConstArrayView<const FVoxelBuffer*> Inputs)
{
	check(Inputs.Num() >= Splitter.NumOutputs);

	struct FInput
	{
		const void* Data = nullptr;
		int32 IndexMask = 0;
	};
	TArray<FInput, TInlineAllocator<16>> InputData;
	InputData.SetNumZeroed(Splitter.NumOutputs);
	for (const int32 Output : Splitter.ValidOutputs)
	{
		const FVoxelTerminalBuffer& Input = AsTerminal(*Inputs[Output]);
		check(Input.GetTypeSize() == GetTypeSize());
		// Each input supplies one element per routed position, or is a constant.
		check(Input.PrivateNum == 1 || Input.PrivateNum >= Splitter.OutputCounts[Output]);
		InputData[Output] = { Input.Data, Input.IndexMask };
	}

	if (Splitter.Mode == EVoxelBufferSplitterMode::Bool)
	{
		// An output without elements passes null, so its input is not dereferenced and may be
		// missing.
		const FVoxelTerminalBuffer* Sources[2] = {
			Splitter.OutputCounts[0] > 0 ? &AsTerminal(*Inputs[0]) : nullptr,
			Splitter.OutputCounts[1] > 0 ? &AsTerminal(*Inputs[1]) : nullptr };
		FVoxelTerminalBuffer* Target = this;
		MergeByCondition(Splitter, MakeArrayView(&Target, 1), Sources);
		return;
	}

	// Positions that the splitter does not route are skipped by the loop below and keep this zero.
	AllocateZeroed(Splitter.Num);

	DispatchWidth(GetTypeSize(), [&]<typename T>(T)
	{
		T* Out = static_cast<T*>(Data);
		TArray<int32, TInlineAllocator<16>> ReadIndices;
		ReadIndices.SetNumZeroed(Splitter.NumOutputs);
		Splitter.ForEachRouted([&](const int32 Index, const int32 Output)
		{
			const FInput& Input = InputData[Output];
			// The counter advances for every read, but the mask holds a constant input at element
			// 0.
			Out[Index] = static_cast<const T*>(Input.Data)[ReadIndices[Output]++ & Input.IndexMask];
		});
	});
}

// Merges several targets of equal width under one two-way condition. Inputs holds a pair per
// target, false side first: with two targets, slots 0 and 1 belong to the first, and 2 and 3 to
// the second.
void FVoxelTerminalBuffer::MergeByCondition(
	const FVoxelBufferSplitter& Splitter,
	const TConstArrayView<FVoxelTerminalBuffer*> Targets,
	const TConstArrayView<const FVoxelTerminalBuffer*> Inputs)
{
	check(Splitter.Mode == EVoxelBufferSplitterMode::Bool);
	check(Targets.Num() > 0 && Inputs.Num() == 2 * Targets.Num());
	const int32 NumTargets = Targets.Num();
	const int32 Width = Targets[0]->GetTypeSize();

	// Per target and output: where the next element is read, and 0 for a constant input (its
	// cursor stays). An input that receives nothing is never read.
	TArray<void*, TInlineAllocator<16>> Outs;
	TArray<const uint8*, TInlineAllocator<32>> Cursors;
	TArray<int64, TInlineAllocator<32>> Steps;
	for (int32 Target = 0; Target < NumTargets; Target++)
	{
		for (int32 Output = 0; Output < 2; Output++)
		{
			const FVoxelTerminalBuffer* Input = Inputs[2 * Target + Output];
			if (Splitter.OutputCounts[Output] == 0)
			{
				// Placeholders keep Cursors and Steps aligned with the slot numbers.
				Cursors.Add(nullptr);
				Steps.Add(0);
				continue;
			}
			check(Input && Input->GetTypeSize() == Width);
			// Each input supplies one element per routed position, or is a constant.
			check(Input->PrivateNum == 1 || Input->PrivateNum >= Splitter.OutputCounts[Output]);
			Cursors.Add(static_cast<const uint8*>(Input->Data));
			// Turns the mask into a byte step: with a width of 4, a mask of -1 gives 4 and a mask
			// of 0 gives 0.
			Steps.Add(int64(Input->IndexMask & 1) * Width);
		}
	}
	// Every element is routed, so nothing needs zeroing.
	for (FVoxelTerminalBuffer* Target : Targets)
	{
		check(Target->GetTypeSize() == Width);
		Target->Allocate(Splitter.Num);
		Outs.Add(Target->Data);
	}

	const uint8* Condition = reinterpret_cast<const uint8*>(Splitter.BoolSelector);
	DispatchWidth(Width, [&]<typename T>(T)
	{
		if (NumTargets == 1)
		{
			// Cursors in registers for the plain case.
			T* Out = static_cast<T*>(Outs[0]);
			const uint8* Pair[2] = { Cursors[0], Cursors[1] };
			for (int32 Index = 0; Index < Splitter.Num; Index++)
			{
				const int32 Output = Condition[Index] != 0;
				// The cursors are byte pointers, so memcpy moves the element without assuming its
				// alignment.
				std::memcpy(&Out[Index], Pair[Output], sizeof(T));
				Pair[Output] += Steps[Output];
			}
			return;
		}
		// Members of one struct buffer in one pass: the condition is read once per element.
		for (int32 Index = 0; Index < Splitter.Num; Index++)
		{
			const int32 Output = Condition[Index] != 0;
			for (int32 Target = 0; Target < NumTargets; Target++)
			{
				const int32 Slot = 2 * Target + Output;
				std::memcpy(&static_cast<T*>(Outs[Target])[Index], Cursors[Slot], sizeof(T));
				Cursors[Slot] += Steps[Slot];
			}
		}
	});
}

// Folds each element into the hash already present, so several members can be added in turn, and
// their order affects the result. A constant updates only Hashes[0].
void FVoxelTerminalBuffer::AppendHash(const TArrayView<uint64> Hashes) const
{
	check(Hashes.Num() >= (PrivateNum == 1 ? 1 : PrivateNum));
	DispatchWidth(GetTypeSize(), [&]<typename T>(T)
	{
		const T* In = static_cast<const T*>(Data);
		for (int32 Index = 0; Index < PrivateNum; Index++)
		{
			Hashes[Index] = FVoxelUtilities::MurmurHash64(HashElement(In[Index]) ^ Hashes[Index] ^ FVoxelUtilities::HashSeed);
		}
	});
}

void FVoxelTerminalBuffer::ExpandConstantIfNeeded(const int32 NewNum)
{
	// Empty buffers and those with several elements are left alone, as is a constant when one
	// element is wanted.
	if (PrivateNum != 1 || NewNum == 1)
	{
		return;
	}
	DispatchWidth(GetTypeSize(), [&]<typename T>(T)
	{
		// Copied out first, because releasing the block may free the memory it is read from.
		const T Value = *static_cast<const T*>(Data);
		// Always a new block: the old one may be shared.
		Release();
		Allocate(NewNum);
		T* Out = static_cast<T*>(Data);
		for (int32 Index = 0; Index < NewNum; Index++)
		{
			Out[Index] = Value;
		}
	});
}
