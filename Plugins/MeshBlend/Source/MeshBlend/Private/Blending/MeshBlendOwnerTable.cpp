#include "Blending/MeshBlendOwnerTable.h"

FMeshBlendOwnerTable::FRecord* FMeshBlendOwnerTable::Find(const int32 ObjectIndex)
{
	const int32 Group = ObjectIndex >> GroupShift;
	if (ObjectIndex < 0 || Group >= GroupOfSlots.Num() || GroupOfSlots[Group] == INDEX_NONE)
	{
		return nullptr;
	}
	FGroup& Found = Groups[GroupOfSlots[Group]];
	const int32 Bit = ObjectIndex & (GroupSize - 1);
	if (!(Found.Used >> Bit & 1))
	{
		return nullptr;
	}
	return &Found.Records[RankOf(Found.Used, Bit)];
}

FMeshBlendOwnerTable::FRecord& FMeshBlendOwnerTable::Add(const int32 ObjectIndex, const int32 Serial)
{
	check(ObjectIndex >= 0 && !Find(ObjectIndex));
	const int32 Group = ObjectIndex >> GroupShift;
	if (Group >= GroupOfSlots.Num())
	{
		// Grown in eighths: the slots of new components mostly lie past the last group.
		const int32 NewNum = FMath::Max(Group + 1, GroupOfSlots.Num() + GroupOfSlots.Num() / 8);
		GroupOfSlots.Reserve(NewNum);
		while (GroupOfSlots.Num() < NewNum)
		{
			GroupOfSlots.Add(INDEX_NONE);
		}
	}
	if (GroupOfSlots[Group] == INDEX_NONE)
	{
		if (Groups.Num() == Groups.Max())
		{
			Groups.Reserve(Groups.Max() + FMath::Max(16, Groups.Max() / 8));
		}
		GroupOfSlots[Group] = Groups.AddDefaulted();
	}
	FGroup& Found = Groups[GroupOfSlots[Group]];
	const int32 Bit = ObjectIndex & (GroupSize - 1);
	TArray<FRecord>& Records = Found.Records;
	if (Records.Num() == Records.Max())
	{
		// Two at a time: a group holds at most 64 records, and the records of the components
		// among a level's other objects fill their groups to a half or a quarter, which a
		// geometric growth would leave a third empty.
		Records.Reserve(Records.Max() + 2);
	}
	const int32 Rank = RankOf(Found.Used, Bit);
	Records.Insert(FRecord{Serial, 0}, Rank);
	Found.Used |= uint64(1) << Bit;
	++NumRecords;
	return Records[Rank];
}

void FMeshBlendOwnerTable::Remove(const int32 ObjectIndex)
{
	if (!Find(ObjectIndex))
	{
		return;
	}
	FGroup& Found = Groups[GroupOfSlots[ObjectIndex >> GroupShift]];
	const int32 Bit = ObjectIndex & (GroupSize - 1);
	// The room stays for the next component in these slots.
	Found.Records.RemoveAt(RankOf(Found.Used, Bit), 1, EAllowShrinking::No);
	Found.Used &= ~(uint64(1) << Bit);
	--NumRecords;
}

void FMeshBlendOwnerTable::Empty()
{
	GroupOfSlots.Empty();
	Groups.Empty();
	NumRecords = 0;
}

SIZE_T FMeshBlendOwnerTable::GetAllocatedSize() const
{
	SIZE_T Size = GroupOfSlots.GetAllocatedSize() + Groups.GetAllocatedSize();
	for (const FGroup& Group : Groups)
	{
		Size += Group.Records.GetAllocatedSize();
	}
	return Size;
}
