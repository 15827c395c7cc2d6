/*
 * Stores an array of elements whose type is known only at run time as a UScriptStruct, in one raw
 * block with elements TypeSize bytes apart. Allocate constructs the elements, the script struct
 * copies and compares them, and Free or SetNumUnsafe destroys them, so Struct, TypeSize, Data and
 * PrivateNum must stay in step. Copying elements between buffers requires the same element
 * structure on both sides. A buffer of one element acts as a constant, which is why gathering,
 * replicating and splitting it give one element again.
 */
#include "Buffers/VoxelGenericStructBuffer.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "Objects/VoxelInstancedStruct.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Utilities/VoxelSerializationSizeScope.h"
#include "HAL/UnrealMemory.h"
#include "Serialization/Archive.h"
#include "Templates/AlignmentTemplates.h"

DEFINE_LOG_CATEGORY_STATIC(LogVoxelGenericStructBuffer, Log, All);

namespace
{
}

FVoxelGenericStructBuffer::FVoxelGenericStructBuffer(const UScriptStruct* InStruct)
	: Struct(InStruct)
{
	check(Struct);
	// The stride is the size rounded up to the alignment, so that each element starts aligned: 20
	// bytes aligned to 16 gives 32.
	TypeSize = int32(Align(int64(Struct->GetStructureSize()), int64(FMath::Max(Struct->GetMinAlignment(), 1))));
	// A stride of 0 would put all elements at the same address.
	TypeSize = FMath::Max(TypeSize, 1);
}

FVoxelGenericStructBuffer::FVoxelGenericStructBuffer(const FVoxelGenericStructBuffer& Other)
	: FVoxelBuffer(Other)
{
	*this = Other;
}

FVoxelGenericStructBuffer& FVoxelGenericStructBuffer::operator=(const FVoxelGenericStructBuffer& Other)
{
	if (this != &Other)
	{
		// The old elements must be destroyed while Struct and TypeSize still describe them.
		// Allocate then needs the new pair, so both are assigned in between.
		Free();
		Struct = Other.Struct;
		TypeSize = Other.TypeSize;
		Allocate(Other.PrivateNum);
		CopyFrom(Other, 0, 0, Other.PrivateNum);
	}
	return *this;
}

FVoxelGenericStructBuffer::~FVoxelGenericStructBuffer()
{
	Free();
}

TSharedRef<FVoxelGenericStructBuffer> FVoxelGenericStructBuffer::MakeEmpty(const UScriptStruct& InStruct)
{
	return MakeShared<FVoxelGenericStructBuffer>(&InStruct);
}

TSharedRef<FVoxelGenericStructBuffer> FVoxelGenericStructBuffer::MakeDefault(const UScriptStruct& InStruct)
{
	const TSharedRef<FVoxelGenericStructBuffer> Buffer = MakeEmpty(InStruct);
	Buffer->Allocate(1);
	return Buffer;
}

// Can be called repeatedly: a null Data skips the release, and Struct is kept so the buffer can be
// allocated again. After SetNumUnsafe(0) the block still exists with no live elements, so it is
// released without destroying any.
void FVoxelGenericStructBuffer::Free()
{
	if (Data)
	{
		for (int32 Index = 0; Index < PrivateNum; Index++)
		{
			Struct->DestroyStruct(Data + int64(Index) * TypeSize);
		}
		FMemory::Free(Data);
	}
	Data = nullptr;
	PrivateNum = 0;
}

// Replaces the contents even when the count is unchanged; old values are not carried over.
void FVoxelGenericStructBuffer::Allocate(const int32 NewNum)
{
	check(NewNum >= 0);
	Free();
	if (NewNum == 0)
	{
		return;
	}
	check(Struct);
	// The byte count is formed in 64 bits: 100,000,000 elements of 32 bytes need 3,200,000,000
	// bytes, more than int32 holds.
	Data = static_cast<uint8*>(FMemory::Malloc(SIZE_T(int64(NewNum) * TypeSize), uint32(FMath::Max(Struct->GetMinAlignment(), 1))));
	for (int32 Index = 0; Index < NewNum; Index++)
	{
		Struct->InitializeStruct(Data + int64(Index) * TypeSize);
	}
	// Set last, so the count covers only initialized elements, the ones Free will destroy.
	PrivateNum = NewNum;
}

// Shrinks in place: the tail is destroyed but the block keeps its size. With a larger NewNum the
// loop does not run and only the count changes, so the caller must ensure that the block has room
// and the added elements are constructed.
void FVoxelGenericStructBuffer::SetNumUnsafe(const int32 NewNum)
{
	check(NewNum >= 0);
	for (int32 Index = NewNum; Index < PrivateNum; Index++)
	{
		Struct->DestroyStruct(Data + int64(Index) * TypeSize);
	}
	PrivateNum = NewNum;
}

void FVoxelGenericStructBuffer::Serialize(FArchive& Ar)
{
	int32 Version = 0;
	Ar << Version;

	FVoxelSerializationSizeScope SizeScope(Ar);
	if (!Struct)
	{
		// Without an element structure nothing in the block can be read: skip it whole.
		if (Ar.IsLoading())
		{
			UE_LOG(LogVoxelGenericStructBuffer, Error, TEXT("Cannot load a generic structure buffer without its element structure"));
			Ar.SetError();
		}
		return;
	}

	int32 Count = PrivateNum;
	Ar << Count;
	if (Ar.IsLoading())
	{
		// Every element takes at least one byte of the block, so a larger count is damage.
		const int64 Remaining = Ar.TotalSize() < 0 ? -1 : Ar.TotalSize() - Ar.Tell();
		// The count is tested before Allocate, so a damaged one cannot cause a huge allocation:
		// with 100 bytes left, 101 elements are refused. When the archive reports a negative total
		// size there is nothing to test against, and only a count of 0 is accepted.
		if (Ar.IsError() || Count < 0 || (Remaining >= 0 && Count > Remaining) || (Remaining < 0 && Count > 0))
		{
			Ar.SetError();
			Free();
			return;
		}
		Allocate(Count);
	}

	// Tagged property serialization can leave out values equal to these defaults. On load such
	// values still come out right, because Allocate has already initialized each element.
	FVoxelInstancedStruct Defaults;
	Defaults.InitializeAs(const_cast<UScriptStruct*>(Struct));
	UScriptStruct* MutableStruct = const_cast<UScriptStruct*>(Struct);
	for (int32 Index = 0; Index < Count && !Ar.IsError(); Index++)
	{
		MutableStruct->SerializeItem(Ar, Data + int64(Index) * TypeSize, Defaults.GetStructMemory());
	}
	if (Ar.IsLoading() && Ar.IsError())
	{
		// Nothing half-read is kept.
		Free();
	}
}

const FVoxelGenericStructBuffer& FVoxelGenericStructBuffer::CheckSameStruct(const FVoxelBuffer& Other) const
{
	// This must pass before the cast, which is valid only if Other really is a generic structure
	// buffer.
	check(Other.GetStruct() == StaticStruct());
	const FVoxelGenericStructBuffer& OtherBuffer = static_cast<const FVoxelGenericStructBuffer&>(Other);
	// Elements of another structure would be read with this structure's layout.
	check(OtherBuffer.Struct == Struct);
	return OtherBuffer;
}

TSharedRef<FVoxelGenericStructBuffer> FVoxelGenericStructBuffer::MakeSameStruct() const
{
	check(Struct);
	return MakeEmpty(*Struct);
}

// A different buffer type, structure or count gives false here, whereas Equal stops on a failed
// check. A one-element buffer is not identical to a longer one repeating its value.
bool FVoxelGenericStructBuffer::Identical(const FVoxelBuffer& Other) const
{
	if (Other.GetStruct() != StaticStruct())
	{
		return false;
	}
	const FVoxelGenericStructBuffer& OtherBuffer = static_cast<const FVoxelGenericStructBuffer&>(Other);
	if (OtherBuffer.Struct != Struct || OtherBuffer.PrivateNum != PrivateNum)
	{
		return false;
	}
	for (int32 Index = 0; Index < PrivateNum; Index++)
	{
		// The comparison goes through the structure rather than raw memory, so padding bytes have
		// no effect.
		if (!Struct->CompareScriptStruct(GetElement(Index), OtherBuffer.GetElement(Index), 0))
		{
			return false;
		}
	}
	return true;
}

// With bAnd the earlier contents of Result take part, so the caller must have filled them; several
// comparisons can then be chained into one answer. Without it they are overwritten.
void FVoxelGenericStructBuffer::Equal(const FVoxelBuffer& Other, const TArrayView<bool> Result, const bool bAnd) const
{
	const FVoxelGenericStructBuffer& OtherBuffer = CheckSameStruct(Other);
	for (int32 Index = 0; Index < Result.Num(); Index++)
	{
		const bool bEqual = Struct->CompareScriptStruct(GetElement(Index), OtherBuffer.GetElement(Index), 0);
		Result[Index] = bAnd ? (Result[Index] && bEqual) : bEqual;
	}
}

void FVoxelGenericStructBuffer::CopyFrom(const FVoxelBuffer& Other, const int32 OtherIndex, const int32 Index, const int32 Count)
{
	if (Count == 0)
	{
		return;
	}
	const FVoxelGenericStructBuffer& OtherBuffer = CheckSameStruct(Other);
	// The sum is widened to 64 bits so that a large Index plus Count cannot wrap around and pass.
	check(Index >= 0 && int64(Index) + Count <= PrivateNum);
	// A one-element source may fill a range of any length, so its OtherIndex is not checked.
	check(OtherBuffer.PrivateNum == 1 || (OtherIndex >= 0 && int64(OtherIndex) + Count <= OtherBuffer.PrivateNum));
	for (int32 Offset = 0; Offset < Count; Offset++)
	{
		Struct->CopyScriptStruct(EditElement(Index + Offset), OtherBuffer.GetElement(OtherIndex + Offset));
	}
}

void FVoxelGenericStructBuffer::MoveFrom(FVoxelBuffer& Other)
{
	check(Other.GetStruct() == StaticStruct());
	FVoxelGenericStructBuffer& OtherBuffer = static_cast<FVoxelGenericStructBuffer&>(Other);
	if (&OtherBuffer == this)
	{
		return;
	}
	// Own elements go first, while Struct still matches them. The other block is then taken over
	// without copying, and the source is left empty so that its destructor does not release the
	// same memory.
	Free();
	Struct = OtherBuffer.Struct;
	TypeSize = OtherBuffer.TypeSize;
	PrivateNum = OtherBuffer.PrivateNum;
	Data = OtherBuffer.Data;
	OtherBuffer.PrivateNum = 0;
	OtherBuffer.Data = nullptr;
}

void FVoxelGenericStructBuffer::ScatterFrom(const FVoxelBuffer& Other, const TConstArrayView<int32> Indices)
{
	const FVoxelGenericStructBuffer& OtherBuffer = CheckSameStruct(Other);
	for (int32 Index = 0; Index < Indices.Num(); Index++)
	{
		Struct->CopyScriptStruct(EditElement(Indices[Index]), OtherBuffer.GetElement(Index));
	}
}

TSharedRef<FVoxelBuffer> FVoxelGenericStructBuffer::Gather(const TConstArrayView<int32> Indices) const
{
	const TSharedRef<FVoxelGenericStructBuffer> Result = MakeSameStruct();
	if (PrivateNum == 1)
	{
		Result->Allocate(1);
		Result->CopyFrom(*this, 0, 0, 1);
		return Result;
	}
	Result->Allocate(Indices.Num());
	for (int32 Index = 0; Index < Indices.Num(); Index++)
	{
		// -1 keeps the default-constructed element.
		if (Indices[Index] != -1)
		{
			check(Indices[Index] >= 0 && Indices[Index] < PrivateNum);
			Struct->CopyScriptStruct(Result->EditElement(Index), GetElement(Indices[Index]));
		}
	}
	return Result;
}

TSharedRef<FVoxelBuffer> FVoxelGenericStructBuffer::Replicate(const TConstArrayView<int32> Counts, const int32 NewNum) const
{
	const TSharedRef<FVoxelGenericStructBuffer> Result = MakeSameStruct();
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
	int64 WriteIndex = 0;
	// Counts {2, 0, 1} with NewNum 3 write elements 0, 0, 2. If the counts add up to less than
	// NewNum, the rest stay as Allocate initialized them.
	for (int32 Index = 0; Index < Counts.Num(); Index++)
	{
		for (int32 Copy = 0; Copy < Counts[Index]; Copy++)
		{
			check(WriteIndex < NewNum);
			Struct->CopyScriptStruct(Result->EditElement(int32(WriteIndex++)), GetElement(Index));
		}
	}
	return Result;
}

void FVoxelGenericStructBuffer::Split(const FVoxelBufferSplitter& Splitter, const TConstArrayView<FVoxelBuffer*> Outputs) const
{
	check(Outputs.Num() >= Splitter.NumOutputs);
	check(PrivateNum == 1 || PrivateNum == Splitter.Num);

	TArray<FVoxelGenericStructBuffer*, TInlineAllocator<8>> Targets;
	// Outputs outside ValidOutputs stay null, so routing must only name valid ones.
	Targets.SetNumZeroed(Splitter.NumOutputs);
	for (const int32 Output : Splitter.ValidOutputs)
	{
		Targets[Output] = const_cast<FVoxelGenericStructBuffer*>(&CheckSameStruct(*Outputs[Output]));
		Targets[Output]->Allocate(PrivateNum == 1 ? 1 : Splitter.OutputCounts[Output]);
	}
	if (PrivateNum == 1)
	{
		for (const int32 Output : Splitter.ValidOutputs)
		{
			Targets[Output]->CopyFrom(*this, 0, 0, 1);
		}
		return;
	}

	// One write position per output keeps source order within each: elements routed to 0, 1, 0 put
	// elements 0 and 2 in output 0 and element 1 in output 1.
	TArray<int32, TInlineAllocator<16>> WriteIndices;
	WriteIndices.SetNumZeroed(Splitter.NumOutputs);
	Splitter.ForEachRouted([&](const int32 Index, const int32 Output)
	{
		Struct->CopyScriptStruct(Targets[Output]->EditElement(WriteIndices[Output]++), GetElement(Index));
	});
}

void FVoxelGenericStructBuffer::Merge(const FVoxelBufferSplitter& Splitter, const TConstArrayView<const FVoxelBuffer*> Inputs)
{
	check(Inputs.Num() >= Splitter.NumOutputs);
	TArray<const FVoxelGenericStructBuffer*, TInlineAllocator<8>> Sources;
	Sources.SetNumZeroed(Splitter.NumOutputs);
	for (const int32 Output : Splitter.ValidOutputs)
	{
		Sources[Output] = &CheckSameStruct(*Inputs[Output]);
		check(Sources[Output]->PrivateNum == 1 || Sources[Output]->PrivateNum >= Splitter.OutputCounts[Output]);
	}

	// This drops the buffer's old elements before the inputs are read, so the buffer must not be
	// one of its own inputs.
	Allocate(Splitter.Num);

	// Undoes Split: each input is read front to back as routing names it, so the splitter must
	// visit elements in the same order as when they were split.
	TArray<int32, TInlineAllocator<16>> ReadIndices;
	ReadIndices.SetNumZeroed(Splitter.NumOutputs);
	Splitter.ForEachRouted([&](const int32 Index, const int32 Output)
	{
		Struct->CopyScriptStruct(EditElement(Index), Sources[Output]->GetElement(ReadIndices[Output]++));
	});
}

void FVoxelGenericStructBuffer::AppendHash(const TArrayView<uint64> Hashes) const
{
	check(Hashes.Num() >= (PrivateNum == 1 ? 1 : PrivateNum));
	for (int32 Index = 0; Index < PrivateNum; Index++)
	{
		const uint64 ElementHash = FVoxelUtilities::HashStruct(*Struct, GetElement(Index));
		// The previous hash is mixed in, so calling this for several buffers in turn builds a
		// combined hash that depends on their order. The caller must set the initial values.
		Hashes[Index] = FVoxelUtilities::MurmurHash64(ElementHash ^ Hashes[Index] ^ FVoxelUtilities::HashSeed);
	}
}

void FVoxelGenericStructBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	// Both accessors need Struct, as it tells them how to copy an element or wrap it in a pin
	// value.
	check(Struct);
	Struct->CopyScriptStruct(EditElement(Index), Value.GetStructMemory(Struct));
}

FVoxelRuntimePinValue FVoxelGenericStructBuffer::GetGeneric(const int32 Index) const
{
	check(Struct);
	return FVoxelRuntimePinValue::MakeStruct(Struct, GetElement(Index));
}
