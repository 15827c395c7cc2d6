/*
 * Implements buffers made of other buffers, such as a vector of three float buffers, by running
 * each operation over their terminal members. A layout of byte offsets, built once from
 * reflection, lists the terminal members of all nesting levels first and the nested struct buffers
 * after them. Members of one element act as constants beside longer ones. The resulting count is
 * cached here and in every nested struct, with -1 meaning unknown, so code that changes member
 * counts must refresh or reset both.
 */
#include "Buffers/VoxelBufferStruct.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Serialization/Archive.h"
#include "UObject/UnrealType.h"

FVoxelBufferStruct::FVoxelBufferStruct(FVoxelBufferStruct&& Other)
	: FVoxelBuffer(Other)
	, CachedNum(Other.CachedNum)
	, Layout(Other.Layout)
{
	// The source's members no longer vouch for its old count, so it is worked out again on the
	// next Num(). Its layout stays, as it belongs to the type.
	Other.CachedNum = -1;
}

FVoxelBufferStruct& FVoxelBufferStruct::operator=(FVoxelBufferStruct&& Other)
{
	if (this != &Other)
	{
		CachedNum = Other.CachedNum;
		Layout = Other.Layout;
		Other.CachedNum = -1;
	}
	return *this;
}

// Flattens nested members by adding their offset to each of their own: a nested buffer at 64 with
// terminals at 16 and 48 contributes 80 and 112. Later loops therefore reach every terminal buffer
// without recursion. Instance must be constructed, as the nested layouts are read from it.
FVoxelBufferStructLayout FVoxelBufferStruct::BuildLayout(const FVoxelBufferStruct& Instance, const UScriptStruct* Struct)
{
	TArray<int64> TerminalOffsets;
	TArray<int64> StructOffsets;
	for (TFieldIterator<FStructProperty> It(Struct); It; ++It)
	{
		const UScriptStruct* MemberStruct = It->Struct;
		const int64 Offset = It->GetOffset_ForInternal();
		if (MemberStruct->IsChildOf(FVoxelTerminalBuffer::StaticStruct()))
		{
			TerminalOffsets.Add(Offset);
			continue;
		}
		// Only buffers may be members: anything else would be read as one.
		check(MemberStruct->IsChildOf(FVoxelBufferStruct::StaticStruct()));

		// Nested members are constructed before their owner, so their own layout is there.
		const FVoxelBufferStruct& Nested = *reinterpret_cast<const FVoxelBufferStruct*>(reinterpret_cast<const uint8*>(&Instance) + Offset);
		StructOffsets.Add(Offset);
		for (int32 Index = 0; Index < Nested.Layout.NumTerminalBuffers; Index++)
		{
			TerminalOffsets.Add(Offset + Nested.Layout.Offsets[Index]);
		}
		for (int32 Index = 0; Index < Nested.Layout.NumStructBuffers; Index++)
		{
			// A nested layout keeps its struct offsets behind its terminal ones, hence the shift
			// by NumTerminalBuffers.
			StructOffsets.Add(Offset + Nested.Layout.Offsets[Nested.Layout.NumTerminalBuffers + Index]);
		}
	}
	check(TerminalOffsets.Num() <= MAX_int16 && StructOffsets.Num() <= MAX_int16);

	// Shared by every buffer of the type until the program ends.
	int64* Offsets = new int64[FMath::Max(TerminalOffsets.Num() + StructOffsets.Num(), 1)];
	for (int32 Index = 0; Index < TerminalOffsets.Num(); Index++)
	{
		Offsets[Index] = TerminalOffsets[Index];
	}
	for (int32 Index = 0; Index < StructOffsets.Num(); Index++)
	{
		Offsets[TerminalOffsets.Num() + Index] = StructOffsets[Index];
	}

	FVoxelBufferStructLayout Result;
	Result.NumTerminalBuffers = int16(TerminalOffsets.Num());
	Result.NumStructBuffers = int16(StructOffsets.Num());
	Result.Offsets = Offsets;
	return Result;
}

FVoxelBufferStruct& FVoxelBufferStruct::GetStructBuffer(const int32 Index)
{
	checkSlow(Index >= 0 && Index < Layout.NumStructBuffers);
	return *reinterpret_cast<FVoxelBufferStruct*>(reinterpret_cast<uint8*>(this) + Layout.Offsets[Layout.NumTerminalBuffers + Index]);
}

// One loop reaches all depths because the struct list is flat. Passing -1 makes this buffer and
// each nested one recount on demand.
void FVoxelBufferStruct::SetCachedNum(const int32 NewNum)
{
	CachedNum = NewNum;
	for (int32 Index = 0; Index < Layout.NumStructBuffers; Index++)
	{
		GetStructBuffer(Index).CachedNum = NewNum;
	}
}

const FVoxelBufferStruct& FVoxelBufferStruct::CheckSameType(const FVoxelBuffer& Other) const
{
	// Member offsets are only meaningful within one type.
	check(Other.GetStruct() == GetStruct());
	return static_cast<const FVoxelBufferStruct&>(Other);
}

// The first count other than 1 decides: members of 1, 8, 1 give 8, and an empty member gives 0. It
// does not compare the remaining members; that is the task of IsValid. With constants only, or no
// members, the result is 1.
int32 FVoxelBufferStruct::ComputeNum() const
{
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		const int32 MemberNum = GetTerminalBuffer(Index).Num();
		if (MemberNum != 1)
		{
			return MemberNum;
		}
	}
	return 1;
}

int32 FVoxelBufferStruct::Num() const
{
	// Filled from a const method, so a first call writes to the buffer even though it only appears
	// to read.
	if (CachedNum == -1)
	{
		CachedNum = ComputeNum();
	}
	return CachedNum;
}

bool FVoxelBufferStruct::IsValid() const
{
	// The nested list is flat: every level is checked here.
	for (int32 Index = 0; Index < Layout.NumStructBuffers; Index++)
	{
		if (!const_cast<FVoxelBufferStruct*>(this)->GetStructBuffer(Index).IsValid())
		{
			return false;
		}
	}

	// Counts 1, 8, 8 agree on 8, while 1, 8, 4 fail. Zero is a count like any other, so 0 beside 8
	// fails too.
	int32 CommonNum = 1;
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		const int32 MemberNum = GetTerminalBuffer(Index).Num();
		if (MemberNum == 1)
		{
			continue;
		}
		if (CommonNum == 1)
		{
			CommonNum = MemberNum;
		}
		else if (MemberNum != CommonNum)
		{
			return false;
		}
	}
	// Also catches a cached count that no longer matches the members.
	return CommonNum == Num();
}

int64 FVoxelBufferStruct::GetAllocatedSize() const
{
	int64 Size = 0;
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		Size += GetTerminalBuffer(Index).GetAllocatedSize();
	}
	return Size;
}

// Gives every terminal member its own NewNum elements, so afterwards no member is a constant
// unless NewNum is 1. All counts then agree, and the cache can be set directly.
void FVoxelBufferStruct::Allocate(const int32 NewNum)
{
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		GetTerminalBuffer(Index).Allocate(NewNum);
	}
	SetCachedNum(NewNum);
}

void FVoxelBufferStruct::AllocateZeroed(const int32 NewNum)
{
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		GetTerminalBuffer(Index).AllocateZeroed(NewNum);
	}
	SetCachedNum(NewNum);
}

void FVoxelBufferStruct::SetNumUnsafe(const int32 NewNum)
{
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		GetTerminalBuffer(Index).SetNumUnsafe(NewNum);
	}
	SetCachedNum(NewNum);
}

void FVoxelBufferStruct::Serialize(FArchive& Ar)
{
	int32 Version = 0;
	Ar << Version;
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers && !Ar.IsError(); Index++)
	{
		GetTerminalBuffer(Index).Serialize(Ar);
	}
	if (!Ar.IsLoading())
	{
		return;
	}

	// The members have just read their own counts, so the cached ones must be dropped before
	// IsValid compares against them.
	SetCachedNum(-1);
	// Members whose counts disagree would be read past their ends by every operation.
	if (Ar.IsError() || !IsValid())
	{
		Ar.SetError();
		// Leaves an empty buffer with agreeing members, which callers can still query after the
		// failed load.
		Allocate(0);
	}
}

bool FVoxelBufferStruct::Identical(const FVoxelBuffer& Other) const
{
	// Unlike Equal, a different type is an ordinary answer here and not a failed check. It must be
	// tested first, since the cast below depends on it.
	if (Other.GetStruct() != GetStruct() || Other.Num() != Num())
	{
		return false;
	}
	const FVoxelBufferStruct& OtherStruct = static_cast<const FVoxelBufferStruct&>(Other);
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		if (!GetTerminalBuffer(Index).Identical(OtherStruct.GetTerminalBuffer(Index)))
		{
			return false;
		}
	}
	return true;
}

void FVoxelBufferStruct::Equal(const FVoxelBuffer& Other, const TArrayView<bool> Result, const bool bAnd) const
{
	const FVoxelBufferStruct& OtherStruct = CheckSameType(Other);
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		// The first member overwrites Result unless the caller asked to combine; later ones
		// combine with what is there. An element thus ends up true only if all its members match.
		GetTerminalBuffer(Index).Equal(OtherStruct.GetTerminalBuffer(Index), Result, bAnd || Index > 0);
	}
}

// Changes elements but no counts, so the cache stays as it is. An empty copy returns before the
// type check and is accepted from any buffer type.
void FVoxelBufferStruct::CopyFrom(const FVoxelBuffer& Other, const int32 OtherIndex, const int32 Index, const int32 Count)
{
	if (Count == 0)
	{
		return;
	}
	const FVoxelBufferStruct& OtherStruct = CheckSameType(Other);
	for (int32 Member = 0; Member < Layout.NumTerminalBuffers; Member++)
	{
		GetTerminalBuffer(Member).CopyFrom(OtherStruct.GetTerminalBuffer(Member), OtherIndex, Index, Count);
	}
}

void FVoxelBufferStruct::MoveFrom(FVoxelBuffer& Other)
{
	FVoxelBufferStruct& OtherStruct = const_cast<FVoxelBufferStruct&>(CheckSameType(Other));
	// Moving a buffer into itself would otherwise hand each member to itself.
	if (&OtherStruct == this)
	{
		return;
	}
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		GetTerminalBuffer(Index).MoveFrom(OtherStruct.GetTerminalBuffer(Index));
	}
	// Both sides now have members of other sizes, nested ones included, so both caches are reset.
	SetCachedNum(-1);
	OtherStruct.SetCachedNum(-1);
}

void FVoxelBufferStruct::ScatterFrom(const FVoxelBuffer& Other, const TConstArrayView<int32> Indices)
{
	const FVoxelBufferStruct& OtherStruct = CheckSameType(Other);
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		GetTerminalBuffer(Index).ScatterFrom(OtherStruct.GetTerminalBuffer(Index), Indices);
	}
}

// The result must not be asked for its count until the loop ends, or Num() would cache a value
// taken from members not yet filled.
TSharedRef<FVoxelBuffer> FVoxelBufferStruct::Gather(const TConstArrayView<int32> Indices) const
{
	const TSharedRef<FVoxelBufferStruct> Result = FVoxelUtilities::MakeSharedStruct<FVoxelBufferStruct>(GetStruct());
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		// Each member keeps its own constness.
		Result->GetTerminalBuffer(Index).MoveFrom(*GetTerminalBuffer(Index).Gather(Indices));
	}
	return Result;
}

TSharedRef<FVoxelBuffer> FVoxelBufferStruct::Replicate(const TConstArrayView<int32> Counts, const int32 NewNum) const
{
	const TSharedRef<FVoxelBufferStruct> Result = FVoxelUtilities::MakeSharedStruct<FVoxelBufferStruct>(GetStruct());
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		Result->GetTerminalBuffer(Index).MoveFrom(*GetTerminalBuffer(Index).Replicate(Counts, NewNum));
	}
	return Result;
}

// Only outputs in ValidOutputs are dereferenced, so the entries of outputs that receive no element
// may be null. The type check runs once per output; each terminal member is then split separately
// through the reused MemberOutputs array.
void FVoxelBufferStruct::Split(const FVoxelBufferSplitter& Splitter, const TConstArrayView<FVoxelBuffer*> Outputs) const
{
	check(Outputs.Num() >= Splitter.NumOutputs);
	TArray<FVoxelBufferStruct*, TInlineAllocator<8>> OutputStructs;
	OutputStructs.SetNumZeroed(Splitter.NumOutputs);
	for (const int32 Output : Splitter.ValidOutputs)
	{
		OutputStructs[Output] = const_cast<FVoxelBufferStruct*>(&CheckSameType(*Outputs[Output]));
	}

	TArray<FVoxelBuffer*, TInlineAllocator<8>> MemberOutputs;
	MemberOutputs.SetNumZeroed(Splitter.NumOutputs);
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		for (const int32 Output : Splitter.ValidOutputs)
		{
			MemberOutputs[Output] = &OutputStructs[Output]->GetTerminalBuffer(Index);
		}
		GetTerminalBuffer(Index).Split(Splitter, MemberOutputs);
	}

	for (const int32 Output : Splitter.ValidOutputs)
	{
		FVoxelBufferStruct& OutputStruct = *OutputStructs[Output];
		// The split changed the members directly. The counts are reset and then worked out at
		// once, nested ones first, so later Num() calls on the outputs only read.
		OutputStruct.SetCachedNum(-1);
		for (int32 Index = 0; Index < OutputStruct.Layout.NumStructBuffers; Index++)
		{
			(void)OutputStruct.GetStructBuffer(Index).Num();
		}
		(void)OutputStruct.Num();
	}
}

// The reverse of Split, with two routes. A bool condition over members of equal element size is
// handled in a single pass; any other case merges member by member. As in Split, inputs for
// outputs without elements may be null.
void FVoxelBufferStruct::Merge(const FVoxelBufferSplitter& Splitter, const TConstArrayView<const FVoxelBuffer*> Inputs)
{
	check(Inputs.Num() >= Splitter.NumOutputs);
	TArray<const FVoxelBufferStruct*, TInlineAllocator<8>> InputStructs;
	InputStructs.SetNumZeroed(Splitter.NumOutputs);
	for (const int32 Output : Splitter.ValidOutputs)
	{
		InputStructs[Output] = &CheckSameType(*Inputs[Output]);
	}

	bool bSameWidth = Layout.NumTerminalBuffers > 0;
	for (int32 Index = 1; Index < Layout.NumTerminalBuffers; Index++)
	{
		// Every member is compared with the first, so one wider member, such as a double among
		// floats, sends the merge down the other route.
		bSameWidth &= GetTerminalBuffer(Index).GetTypeSize() == GetTerminalBuffer(0).GetTypeSize();
	}
	if (Splitter.Mode == EVoxelBufferSplitterMode::Bool && bSameWidth)
	{
		// All members in one pass over the condition.
		TArray<FVoxelTerminalBuffer*, TInlineAllocator<16>> Targets;
		TArray<const FVoxelTerminalBuffer*, TInlineAllocator<32>> MemberInputs;
		for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
		{
			Targets.Add(&GetTerminalBuffer(Index));
			for (int32 Output = 0; Output < 2; Output++)
			{
				// Inputs lie in pairs per member, false before true: member 2 has its inputs at
				// indices 4 and 5. A null keeps the place of a side that receives no element, so
				// the pairs stay aligned.
				MemberInputs.Add(InputStructs[Output] ? &InputStructs[Output]->GetTerminalBuffer(Index) : nullptr);
			}
		}
		FVoxelTerminalBuffer::MergeByCondition(Splitter, Targets, MemberInputs);
	}
	else
	{
		TArray<const FVoxelBuffer*, TInlineAllocator<8>> MemberInputs;
		MemberInputs.SetNumZeroed(Splitter.NumOutputs);
		for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
		{
			for (const int32 Output : Splitter.ValidOutputs)
			{
				MemberInputs[Output] = &InputStructs[Output]->GetTerminalBuffer(Index);
			}
			GetTerminalBuffer(Index).Merge(Splitter, MemberInputs);
		}
	}

	// The merge may have resized members, so all counts are renewed as at the end of Split.
	SetCachedNum(-1);
	for (int32 Index = 0; Index < Layout.NumStructBuffers; Index++)
	{
		(void)GetStructBuffer(Index).Num();
	}
	(void)Num();
}

void FVoxelBufferStruct::AppendHash(const TArrayView<uint64> Hashes) const
{
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		GetTerminalBuffer(Index).AppendHash(Hashes);
	}
}

void FVoxelBufferStruct::ExpandConstants()
{
	const int32 NewNum = Num();
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		GetTerminalBuffer(Index).ExpandConstantIfNeeded(NewNum);
	}
}

// Only a constant, or a buffer already of NewNum elements, is expanded. The second case still
// matters: with members of 1 and 8 and NewNum 8, the single element has to grow. A buffer of 4
// asked for 8 is left untouched.
void FVoxelBufferStruct::ExpandConstantIfNeeded(const int32 NewNum)
{
	const int32 OldNum = Num();
	if (OldNum != 1 && OldNum != NewNum)
	{
		return;
	}
	for (int32 Index = 0; Index < Layout.NumTerminalBuffers; Index++)
	{
		GetTerminalBuffer(Index).ExpandConstantIfNeeded(NewNum);
	}
	SetCachedNum(NewNum);
}
