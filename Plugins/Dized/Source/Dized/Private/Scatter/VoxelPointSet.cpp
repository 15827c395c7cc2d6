/*
 * Keeps points as a count plus named attribute buffers and derives new sets by gathering,
 * splitting and merging. A set is built in a fixed order: create it, set the count, then add
 * buffers, because Add measures each buffer against the count. Sets share their buffers as const,
 * so a new buffer is filled completely and has its count cached before it is stored. The last part
 * carries a set into graph queries and splits it along with them.
 */
#include "Scatter/VoxelPointSet.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "Buffers/VoxelStructBuffers.h"
#include "FunctionLibraries/VoxelFunctionCallContext.h"
#include "Kernels/VoxelPointUtilitiesKernels.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Startup/DizedNames.h"

namespace
{
	// Enough for the standard attributes plus a few of a graph's own without regrowing the map.
	constexpr int32 NumReservedAttributes = 16;

	void ReserveAttributes(TVoxelHashMap<FName, TSharedRef<const FVoxelBuffer>>& Attributes)
	{
		if (Attributes.Num() < NumReservedAttributes)
		{
			Attributes.Reserve(NumReservedAttributes);
		}
	}

	// The buffer structure's own default, so that outputs keep the exact structure of their source.
	TSharedRef<FVoxelBuffer> MakeDefaultLike(const FVoxelBuffer& Buffer)
	{
		// A buffer structure may come without a make function; the inner type then decides which
		// buffer is made.
		if (const FVoxelBuffer::FMakeFunction MakeDefault = Buffer.GetMakeDefaultFunction())
		{
			return MakeDefault();
		}
		return FVoxelBuffer::MakeDefault(Buffer.GetInnerType());
	}
	// Counterpart of MakeDefaultLike for splitting queries, where the output buffers start empty.
	TSharedRef<FVoxelBuffer> MakeEmptyLike(const FVoxelBuffer& Buffer)
	{
		if (const FVoxelBuffer::FMakeFunction MakeEmpty = Buffer.GetMakeEmptyFunction())
		{
			return MakeEmpty();
		}
		return FVoxelBuffer::MakeEmpty(Buffer.GetInnerType());
	}

	// What the points of a set lacking the attribute get when sets are merged: a rotation or a
	// scale of zero would collapse every instance made from those points.
	TSharedRef<const FVoxelBuffer> MakeMergeDefault(const FName Name, const FVoxelPinType& Type)
	{
		// The type is tested along with the name: an attribute that only shares the name gets its
		// type's plain default, since a quaternion would not fit its buffer.
		if (Name == DizedNames::Point_Rotation && Type == FVoxelPinType::Make<FQuat>())
		{
			return FVoxelBuffer::MakeConstant(FVoxelRuntimePinValue::Make(FQuat::Identity));
		}
		if (Name == DizedNames::Point_Scale && Type == FVoxelPinType::Make<FVector>())
		{
			return FVoxelBuffer::MakeConstant(FVoxelRuntimePinValue::Make(FVector(1.)));
		}
		return FVoxelBuffer::MakeDefault(Type);
	}

	// Struct buffers cache their count on first use; do it before the buffer is shared.
	TSharedRef<const FVoxelBuffer> Publish(const TSharedRef<FVoxelBuffer>& Buffer)
	{
		(void)Buffer->Num();
		return Buffer;
	}
}

// The set keeps a weak reference to itself, which lets AsShared return this very object instead of
// a copy.
TSharedRef<FVoxelPointSet> FVoxelPointSet::Create()
{
	const TSharedRef<FVoxelPointSet> PointSet = MakeShared<FVoxelPointSet>();
	PointSet->Internal_UpdateWeakReference(PointSet);
	return PointSet;
}

TSharedRef<const FVoxelPointSet> FVoxelPointSet::AsShared() const
{
	if (const TSharedPtr<FVoxelPointSet> Self = WeakSelf.Weak.Pin())
	{
		return Self.ToSharedRef();
	}
	// A set on the stack or inside another value: hand out a copy, which shares the buffers.
	const TSharedRef<FVoxelPointSet> Copy = Create();
	Copy->Num = Num;
	Copy->Attributes = Attributes;
	return Copy;
}

// Attributes already present are neither resized nor checked, so call this before the first Add.
void FVoxelPointSet::SetNum(const int32 NewNum)
{
	Num = NewNum;
	ReserveAttributes(Attributes);
}

void FVoxelPointSet::Add(const FName Name, const TSharedRef<const FVoxelBuffer>& Buffer)
{
	const int32 BufferNum = Buffer->Num();
	// A single value stands for all points. In a set of 100 points, buffers of 1 or 100 are taken
	// and one of 99 is left out without a message; CheckNum makes the same test and reports it.
	if (BufferNum != 1 && BufferNum != Num)
	{
		return;
	}
	Attributes.Add(Name, Buffer);
}

bool FVoxelPointSet::CheckNum(const FVoxelNode* Node, const int32 BufferNum) const
{
	if (BufferNum == 1 || BufferNum == Num)
	{
		return true;
	}
	// The call context exists only to tie the error to the node.
	FVoxelFunctionCallBase Caller;
	Caller.Node = Node;
	Caller.RaiseError(TEXT("{0}: Buffer has Num={1}, but attributes have Num={2}"), FString::FromInt(BufferNum), FString::FromInt(Num));
	return false;
}

TSharedRef<FVoxelPointSet> FVoxelPointSet::Gather(const TConstArrayView<int32> Indices) const
{
	if (Indices.IsEmpty())
	{
		// The empty result has no attributes at all, not empty buffers under the old names.
		return Create();
	}

	// A stray index would read outside every attribute's storage.
	for (const int32 Index : Indices)
	{
		// -1 is let through to each buffer's own Gather. With 10 points, -1 to 9 pass, while -2 or
		// 10 reports an error and gives an empty set.
		if (Index < -1 || Index >= Num)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Point index {0} out of range when gathering {1} points"), FString::FromInt(Index), FString::FromInt(Num));
			return Create();
		}
	}

	const TSharedRef<FVoxelPointSet> Result = Create();
	Result->SetNum(Indices.Num());
	for (const auto& It : Attributes)
	{
		Result->Add(It.Key, Publish(It.Value->Gather(Indices)));
	}
	return Result;
}

TArray<TSharedPtr<FVoxelPointSet>> FVoxelPointSet::Split(const FVoxelBufferSplitter& Splitter) const
{
	TArray<TSharedPtr<FVoxelPointSet>> Result;
	// There is one entry per output, and those the splitter does not list as valid stay null.
	// After a count mismatch all of them are null, so callers must test each entry.
	Result.SetNum(Splitter.NumOutputs);
	if (!ensureMsgf(Splitter.Num == Num, TEXT("Splitting %d points by a selector of %d"), Num, Splitter.Num))
	{
		return Result;
	}

	for (const int32 Output : Splitter.ValidOutputs)
	{
		const TSharedRef<FVoxelPointSet> PointSet = Create();
		PointSet->SetNum(Splitter.OutputCounts[Output]);
		Result[Output] = PointSet;
	}

	if (Splitter.ValidOutputs.Num() == 1)
	{
		// With one valid output the attributes are copied whole, without going through the
		// splitter.
		FVoxelPointSet& PointSet = *Result[Splitter.ValidOutputs[0]];
		for (const auto& It : Attributes)
		{
			PointSet.Add(It.Key, Publish(FVoxelBuffer::MakeDeepCopy(*It.Value)));
		}
		return Result;
	}

	// Outputs is indexed by output number, NewBuffers by position in ValidOutputs. With 4 outputs
	// of which 1 and 3 are valid, Outputs is {null, A, null, B} and NewBuffers is {A, B}.
	TArray<FVoxelBuffer*, TInlineAllocator<8>> Outputs;
	TArray<TSharedRef<FVoxelBuffer>, TInlineAllocator<8>> NewBuffers;
	for (const auto& It : Attributes)
	{
		Outputs.Reset();
		Outputs.SetNumZeroed(Splitter.NumOutputs);
		NewBuffers.Reset();
		for (const int32 Output : Splitter.ValidOutputs)
		{
			const TSharedRef<FVoxelBuffer> Buffer = MakeDefaultLike(*It.Value);
			Outputs[Output] = &Buffer.Get();
			// Outputs holds raw pointers only; this reference keeps the buffer alive through the
			// split.
			NewBuffers.Add(Buffer);
		}
		It.Value->Split(Splitter, Outputs);
		for (int32 Index = 0; Index < NewBuffers.Num(); Index++)
		{
			// Straight into the map: the split buffers have their output's count by construction.
			Result[Splitter.ValidOutputs[Index]]->Attributes.Add(It.Key, Publish(NewBuffers[Index]));
		}
	}
	return Result;
}

// Joins the sets in the order given. The result has every attribute found in a set that has
// points, and points whose set lacks one get the value from MakeMergeDefault. A lone set with
// points is returned itself, not copied.
TSharedRef<const FVoxelPointSet> FVoxelPointSet::Merge(TArray<TSharedRef<const FVoxelPointSet>> PointSets)
{
	// Sets without points go first, so that their attributes add no names and decide no types.
	PointSets.RemoveAll([](const TSharedRef<const FVoxelPointSet>& PointSet) { return PointSet->Num == 0; });
	if (PointSets.IsEmpty())
	{
		return Create();
	}
	if (PointSets.Num() == 1)
	{
		return PointSets[0];
	}

	TVoxelHashSet<FName> Names;
	// Summed in 64 bits, so that the total cannot wrap before it is compared with the int32 limit.
	int64 Total = 0;
	for (const TSharedRef<const FVoxelPointSet>& PointSet : PointSets)
	{
		for (const auto& It : PointSet->Attributes)
		{
			Names.Add(It.Key);
		}
		Total += PointSet->Num;
	}
	if (Total > MAX_int32)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Too many points to merge: {0}"), FString::Printf(TEXT("%lld"), Total));
		return Create();
	}

	const TSharedRef<FVoxelPointSet> Result = Create();
	Result->SetNum(int32(Total));

	for (const FName Name : Names)
	{
		// The first set that has the attribute decides its type.
		FVoxelPinType Type;
		for (const TSharedRef<const FVoxelPointSet>& PointSet : PointSets)
		{
			const TSharedRef<const FVoxelBuffer>* Buffer = PointSet->Attributes.Find(Name);
			if (!Buffer)
			{
				continue;
			}
			const FVoxelPinType BufferType = (*Buffer)->GetInnerType();
			if (!Type.IsValid())
			{
				Type = BufferType;
			}
			else if (BufferType != Type)
			{
				// The merge continues after this error; the copy loop below treats the differing
				// buffer as missing.
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Incompatible point attribute type when merging for {0}: {1} vs {2}"), Name.ToString(), Type.ToString(), BufferType.ToString());
			}
		}

		const TSharedRef<FVoxelBuffer> Merged = FVoxelBuffer::MakeEmpty(Type);
		Merged->Allocate(int32(Total));

		TSharedPtr<const FVoxelBuffer> Default;
		// Start of the current set's range in the merged buffer: sets of 3 and 5 points fill 0 to
		// 2 and 3 to 7. It advances for sets on the default too, which keeps all attributes
		// aligned by point.
		int32 Offset = 0;
		for (const TSharedRef<const FVoxelPointSet>& PointSet : PointSets)
		{
			const TSharedRef<const FVoxelBuffer>* Buffer = PointSet->Attributes.Find(Name);
			const FVoxelBuffer* Source = Buffer && (*Buffer)->GetInnerType() == Type ? &Buffer->Get() : nullptr;
			if (!Source)
			{
				// Made at most once per attribute, and only when a set needs it.
				if (!Default)
				{
					Default = MakeMergeDefault(Name, Type);
				}
				Source = Default.Get();
			}
			// The count is the set's, not the source's, because the source can be a single value.
			Merged->CopyFrom(*Source, 0, Offset, PointSet->Num);
			Offset += PointSet->Num;
		}
		Result->Add(Name, Publish(Merged));
	}
	return Result;
}

void FVoxelPointSet::KeepAttributes(const TVoxelHashSet<FName>& Names)
{
	// The index advances only past a kept attribute. Keeping C out of {A, B, C}: A goes and C
	// takes slot 0, C is kept, then B goes from slot 1.
	int32 Index = 0;
	while (Index < Attributes.Num())
	{
		const FName Name = Attributes.GetElement(Index).Key;
		if (Names.Contains(Name))
		{
			Index++;
			continue;
		}
		// The last attribute moves into this slot and is looked at next.
		Attributes.Remove(Name);
	}
}

bool FVoxelPointSet::Identical(const FVoxelPointSet& Other) const
{
	// With equal attribute counts, finding each name of this set in the other proves that the
	// names match, so no lookup the other way is needed.
	if (Num != Other.Num || Attributes.Num() != Other.Attributes.Num())
	{
		return false;
	}
	for (const auto& It : Attributes)
	{
		const TSharedRef<const FVoxelBuffer>* OtherBuffer = Other.Attributes.Find(It.Key);
		if (!OtherBuffer || !It.Value->Identical(**OtherBuffer))
		{
			return false;
		}
	}
	return true;
}

// A buffer shared with other sets is counted in full here. The scatter cache charges this size
// against its budget.
int64 FVoxelPointSet::GetAllocatedSize() const
{
	int64 Size = int64(Attributes.GetAllocatedSize());
	for (const auto& It : Attributes)
	{
		Size += It.Value->GetAllocatedSize();
	}
	return Size;
}

// Leaves the given query as it is and returns a clone that carries this set and its positions.
FVoxelGraphQuery& FVoxelPointSet::MakeQuery(const FVoxelGraphQuery& Query) const
{
	FVoxelGraphQuery& Clone = Query.CloneQuery();
	Clone.AddParameter<FVoxelGraphParameters::FPointSet>().PointSet = AsShared();

	FVoxelGraphParameters::FPosition3D& Positions = Clone.AddParameter<FVoxelGraphParameters::FPosition3D>();
	const TSharedRef<const FVoxelBuffer>* Position = Attributes.Find(DizedNames::Point_Position);
	// The cast below is unchecked, so the buffer must really be a double vector buffer.
	if (Position && (*Position)->GetStruct() == FVoxelDoubleVectorBuffer::StaticStruct())
	{
		Positions.SetLocalDouble(static_cast<const FVoxelDoubleVectorBuffer&>(**Position));
	}
	else
	{
		// Without such positions the parameter is still set, to a default-constructed buffer.
		Positions.SetLocalDouble(FVoxelDoubleVectorBuffer());
	}
	return Clone;
}

void FVoxelGraphParameters::FPointSet::Destruct(FPointSet& Value)
{
	Value.PointSet.Reset();
}

// Splits the set a query carries. All new sets are completed before the first one is handed out; a
// query without a set, or with a mismatched count, leaves the outputs untouched.
void FVoxelGraphParameters::FPointSet::Split(const FPointSet& Source, const FVoxelBufferSplitter& Splitter, FPointSet* const* Outputs, const int32 NumOutputs)
{
	const FVoxelPointSet* PointSet = Source.PointSet.Get();
	if (!PointSet || !ensureMsgf(PointSet->Num == Splitter.Num, TEXT("Splitting a query of %d points by a selector of %d"), PointSet->Num, Splitter.Num))
	{
		return;
	}

	TArray<TSharedPtr<FVoxelPointSet>, TInlineAllocator<8>> NewSets;
	NewSets.SetNum(Splitter.NumOutputs);
	for (const int32 Output : Splitter.ValidOutputs)
	{
		const TSharedRef<FVoxelPointSet> NewSet = FVoxelPointSet::Create();
		NewSet->SetNum(Splitter.OutputCounts[Output]);
		NewSets[Output] = NewSet;
	}

	TArray<FVoxelBuffer*, TInlineAllocator<8>> Buffers;
	TArray<TSharedRef<FVoxelBuffer>, TInlineAllocator<8>> NewBuffers;
	for (const auto& It : PointSet->Attributes)
	{
		Buffers.Reset();
		Buffers.SetNumZeroed(Splitter.NumOutputs);
		NewBuffers.Reset();
		for (const int32 Output : Splitter.ValidOutputs)
		{
			const TSharedRef<FVoxelBuffer> Buffer = MakeEmptyLike(*It.Value);
			Buffers[Output] = &Buffer.Get();
			NewBuffers.Add(Buffer);
		}
		It.Value->Split(Splitter, Buffers);
		for (int32 Index = 0; Index < NewBuffers.Num(); Index++)
		{
			NewSets[Splitter.ValidOutputs[Index]]->Add(It.Key, Publish(NewBuffers[Index]));
		}
	}

	for (const int32 Output : Splitter.ValidOutputs)
	{
		// Outputs may be shorter than the splitter's list or hold null entries; those branches get
		// no set.
		if (Output < NumOutputs && Outputs[Output])
		{
			Outputs[Output]->PointSet = NewSets[Output];
		}
	}
}

FVoxelSeedBuffer FVoxelPointUtilities::PointIdToSeed(const FVoxelPointIdBuffer& PointIds, const FVoxelSeed& Seed)
{
	// The kernel writes the seeds as raw uint32 values, which only works while a seed is exactly
	// that size.
	static_assert(sizeof(FVoxelSeed) == sizeof(uint32));

	FVoxelSeedBuffer Seeds;
	// The kernel writes through a raw pointer, so room for one seed per id has to exist
	// beforehand.
	Seeds.Allocate(PointIds.Num());
	VoxelPointUtilities_PointIdToSeed(
		static_cast<const uint64*>(PointIds.GetRawData()),
		uint32(Seed.Seed),
		static_cast<uint32*>(Seeds.GetRawData()),
		PointIds.Num());
	return Seeds;
}
