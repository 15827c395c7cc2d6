#include "Blending/MeshBlendOwnerTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{
	using EVisit = FMeshBlendOwnerTable::EVisit;

	// The slots a walk from From visits, stopping at the slot StopAt, each record checked to be
	// the one its slot was given.
	TArray<int32> WalkedSlots(FMeshBlendOwnerTable& Table, const int32 From, const int32 StopAt = INDEX_NONE)
	{
		TArray<int32> Walked;
		Table.Walk(From, [&](const int32 Slot, FMeshBlendOwnerTable::FRecord& Record)
		{
			if (Slot == StopAt)
			{
				return EVisit::Stop;
			}
			Walked.Add(Slot);
			EXPECT_EQ(Record.Serial, Slot + 1) << Slot;
			EXPECT_EQ(Record.Value, uint32(Slot) * 3) << Slot;
			return EVisit::Keep;
		});
		return Walked;
	}
}

// Slots at both ends of their group of 64, in neighbouring and far groups, added in a shuffled
// order: each keeps its own serial and value through the insertions and removals around it
// (by Remove or by a walk), and walks visit exactly the slots that hold a record, in order,
// from any slot on.
TEST(MeshBlendOwnerTable, RecordsKeepTheirValuesAndWalksFollowSlotOrder)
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

	// A third of the slots go by Remove, in shuffled order, a third by a walk.
	TArray<int32> Kept;
	TSet<int32> WalkRemoves;
	for (int32 Index = 0; Index < Slots.Num(); ++Index)
	{
		if (Index % 3 == 1)
		{
			Table.Remove(Slots[Index]);
		}
		else if (Index % 3 == 2)
		{
			WalkRemoves.Add(Slots[Index]);
		}
		else
		{
			Kept.Add(Slots[Index]);
		}
	}
	Table.Remove(5);
	Table.Remove(300000);
	Table.Walk(0, [&](const int32 Slot, FMeshBlendOwnerTable::FRecord&) { return WalkRemoves.Contains(Slot) ? EVisit::Remove : EVisit::Keep; });
	EXPECT_EQ(Table.Num(), Kept.Num()) << "removing a slot without a record changes nothing";
	Kept.Sort();
	EXPECT_EQ(WalkedSlots(Table, 0), Kept);
	for (int32 Index = 0; Index < Slots.Num(); ++Index)
	{
		EXPECT_EQ(Table.Find(Slots[Index]) != nullptr, Index % 3 == 0) << Slots[Index];
	}
	for (const int32 Slot : {-1, 2, 66, 4097, 99999, 300000})
	{
		EXPECT_EQ(Table.Find(Slot), nullptr) << Slot;
	}

	// A walk stops at the record it is told to and resumes there, also from inside a group.
	ASSERT_GE(Kept.Num(), 4);
	EXPECT_EQ(Table.Walk(0, [&](const int32 Slot, FMeshBlendOwnerTable::FRecord&) { return Slot == Kept[2] ? EVisit::Stop : EVisit::Keep; }), Kept[2]);
	TArray<int32> Rest(Kept.GetData() + 2, Kept.Num() - 2);
	EXPECT_EQ(WalkedSlots(Table, Kept[2]), Rest);
	Rest.RemoveAt(0);
	EXPECT_EQ(WalkedSlots(Table, Kept[2] + 1), Rest);
	EXPECT_TRUE(WalkedSlots(Table, Kept.Last() + 1).IsEmpty());

	Table.Add(Slots[1], 9);
	EXPECT_EQ(Table.Find(Slots[1])->Serial, 9) << "a slot takes a record again";
	Table.Empty();
	EXPECT_EQ(Table.Num(), 0);
	EXPECT_TRUE(WalkedSlots(Table, 0).IsEmpty());
	EXPECT_EQ(Table.GetAllocatedSize(), 0u);
}
