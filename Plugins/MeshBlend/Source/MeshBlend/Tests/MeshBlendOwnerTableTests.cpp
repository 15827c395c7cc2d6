#include "Blending/MeshBlendOwnerTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// Slots at both ends of their group of 64, in neighbouring and far groups, added in a shuffled
// order: each keeps its own serial and value through the insertions and removals around it,
// and the walk visits exactly the slots that hold a record, in order.
TEST(MeshBlendOwnerTable, RecordsKeepTheirValuesAndTheWalkFollowsSlotOrder)
{
	TArray<int32> Slots = {0, 1, 62, 63, 64, 65, 127, 128, 200, 4095, 4096, 100000, 100063, 100064};
	std::mt19937 Random(7);
	std::shuffle(Slots.GetData(), Slots.GetData() + Slots.Num(), Random);
	FMeshBlendOwnerTable Table;
	for (const int32 Slot : Slots)
	{
		Table.Add(Slot, Slot + 1).Value = uint32(Slot) * 3;
	}
	EXPECT_EQ(Table.Num(), Slots.Num());

	// Every other slot in shuffled order goes; the rest stay.
	TArray<int32> Kept;
	for (int32 Index = 0; Index < Slots.Num(); ++Index)
	{
		if (Index % 2)
		{
			Table.Remove(Slots[Index]);
		}
		else
		{
			Kept.Add(Slots[Index]);
		}
	}
	Table.Remove(5);
	Table.Remove(300000);
	EXPECT_EQ(Table.Num(), Kept.Num()) << "removing a slot without a record changes nothing";
	Kept.Sort();
	TArray<int32> Walked;
	for (int32 Slot = Table.FindNext(0); Slot != INDEX_NONE; Slot = Table.FindNext(Slot + 1))
	{
		Walked.Add(Slot);
		const FMeshBlendOwnerTable::FRecord* Record = Table.Find(Slot);
		ASSERT_NE(Record, nullptr) << Slot;
		EXPECT_EQ(Record->Serial, Slot + 1) << Slot;
		EXPECT_EQ(Record->Value, uint32(Slot) * 3) << Slot;
	}
	EXPECT_EQ(Walked, Kept);
	for (int32 Index = 1; Index < Slots.Num(); Index += 2)
	{
		EXPECT_EQ(Table.Find(Slots[Index]), nullptr) << Slots[Index];
	}
	for (const int32 Slot : {-1, 2, 66, 4097, 99999, 300000})
	{
		EXPECT_EQ(Table.Find(Slot), nullptr) << Slot;
	}
	// The walk resumes inside a group and past the last record.
	EXPECT_EQ(Table.FindNext(Kept[0] + 1), Kept[1]);
	EXPECT_EQ(Table.FindNext(Kept.Last() + 1), INDEX_NONE);

	Table.Add(Slots[1], 9);
	EXPECT_EQ(Table.Find(Slots[1])->Serial, 9) << "a slot takes a record again";
	Table.Empty();
	EXPECT_EQ(Table.Num(), 0);
	EXPECT_EQ(Table.FindNext(0), INDEX_NONE);
	EXPECT_EQ(Table.GetAllocatedSize(), 0u);
}
