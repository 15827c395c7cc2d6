#pragma once

#include "CoreMinimal.h"

// One small record per owning component, found by the component's slot in the object array and
// told from later occupants of that slot by its serial number.
//
// 	FMeshBlendOwnerTable Owners;
// 	FMeshBlendOwnerTable::FRecord& Record = Owners.Add(Key.GetObjectIndex(), Key.GetSerialNumber());
// 	Owners.Walk(0, [](const int32 Slot, FMeshBlendOwnerTable::FRecord& Record) { return FMeshBlendOwnerTable::EVisit::Keep; });
// 	Owners.Remove(Slot);
//
// The slots are taken 64 at a time: a group keeps a mask of the slots that hold a record and
// only those records, in slot order, so a record costs its eight bytes and a share of its
// group's, where a hash set held the key, its links and a table about half empty. Walking the
// slots in order visits the object array in order too. A pointer to a record holds until the
// next Add or Remove. Game thread.
class MESHBLEND_API FMeshBlendOwnerTable
{
public:
	struct FRecord
	{
		int32 Serial = 0;
		// The owner's data, which the table does not read.
		uint32 Value = 0;
	};

	FRecord* Find(int32 ObjectIndex);
	const FRecord* Find(int32 ObjectIndex) const { return const_cast<FMeshBlendOwnerTable*>(this)->Find(ObjectIndex); }
	// A new record for a slot that holds none, its value 0.
	FRecord& Add(int32 ObjectIndex, int32 Serial);
	// Nothing for a slot that holds no record.
	void Remove(int32 ObjectIndex);
	enum class EVisit : uint8
	{
		Keep,
		Remove,
		Stop,
	};
	// Calls Visit(Slot, Record) for the records of the slots from From on, in slot order, and
	// removes each record it returns Remove for (Visit must not add or remove any itself); the
	// slot of the record it returned Stop for, or INDEX_NONE once every record was visited.
	template<typename VisitType>
	int32 Walk(int32 From, VisitType&& Visit);

	int32 Num() const { return NumRecords; }
	void Empty();
	SIZE_T GetAllocatedSize() const;

private:
	static constexpr int32 GroupShift = 6;
	static constexpr int32 GroupSize = 1 << GroupShift;
	struct FGroup
	{
		uint64 Used = 0;
		TArray<FRecord> Records;
	};
	// Where the slot's record lies in its group, when it has one.
	static int32 RankOf(uint64 Used, int32 Bit) { return FMath::CountBits(Used & ((uint64(1) << Bit) - 1)); }

	// The group of each 64 slots, INDEX_NONE before any of them held a record.
	TArray<int32> GroupOfSlots;
	TArray<FGroup> Groups;
	int32 NumRecords = 0;
};

template<typename VisitType>
int32 FMeshBlendOwnerTable::Walk(const int32 From, VisitType&& Visit)
{
	for (int32 Group = FMath::Max(0, From) >> GroupShift; Group < GroupOfSlots.Num(); ++Group)
	{
		if (GroupOfSlots[Group] == INDEX_NONE)
		{
			continue;
		}
		FGroup& Found = Groups[GroupOfSlots[Group]];
		// The ranks of the records passed over by From, then one more per record kept.
		uint64 Left = Found.Used;
		int32 Rank = 0;
		if (Group == From >> GroupShift && From > 0)
		{
			const uint64 Before = (uint64(1) << (From & (GroupSize - 1))) - 1;
			Rank = FMath::CountBits(Left & Before);
			Left &= ~Before;
		}
		while (Left)
		{
			const int32 Bit = int32(FMath::CountTrailingZeros64(Left));
			Left &= Left - 1;
			const int32 Slot = (Group << GroupShift) + Bit;
			const EVisit Result = Visit(Slot, Found.Records.GetData()[Rank]);
			if (Result == EVisit::Stop)
			{
				return Slot;
			}
			if (Result == EVisit::Remove)
			{
				Found.Records.RemoveAt(Rank, 1, EAllowShrinking::No);
				Found.Used &= ~(uint64(1) << Bit);
				--NumRecords;
			}
			else
			{
				++Rank;
			}
		}
	}
	return INDEX_NONE;
}
