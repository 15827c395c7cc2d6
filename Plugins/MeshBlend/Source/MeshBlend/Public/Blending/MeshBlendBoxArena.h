#pragma once

#include "CoreMinimal.h"

// The lists of world boxes of every blend ID and cell, all in pages of 1024 boxes that
// the arena owns, so that adding boxes costs no allocation of its own and the boxes lie together
// whatever the heap looks like.
//
// 	FMeshBlendBoxArena Arena;
// 	const int32 List = Arena.AddList();
// 	const int32 Slot = Arena.Add(List, Box);
// 	if (Arena.Overlaps(List, Query)) { ... }
// 	Arena.Remove(List, Slot);
//
// Callers hold list ids and slot numbers, never addresses: a list's boxes move when it outgrows
// its block (to a free block of that size left by another list, else to the end of the page being
// filled), and when the blocks left behind add up to more than a twelfth of the boxes held, the
// lists of the pages that hold most of them move to fresh pages and those pages are released. A
// stored box keeps its slot; removing one empties the slot, which the next box added to the same
// list takes. Game thread.
class MESHBLEND_API FMeshBlendBoxArena
{
public:
	FMeshBlendBoxArena();

	// A new empty list; its id holds until Empty.
	int32 AddList();
	bool IsValidList(int32 List) const { return Lists.IsValidIndex(List); }

	// Returns the slot the box went into.
	int32 Add(int32 List, const FBox& Box);
	// Empties the slot; nothing for a slot that is empty or out of range.
	void Remove(int32 List, int32 Slot);
	// Whether a box of the list overlaps Query (touching counts).
	bool Overlaps(int32 List, const FBox& Query) const;

	// Forgets every list.
	void Empty();
	// Bytes of the pages and of the lists' records.
	SIZE_T GetAllocatedSize() const;
	// Boxes' worth of page space that no list uses (but for the rest of the page being filled),
	// and how often lists were moved off pages to release them.
	int32 GetNumDeadBoxes() const;
	int32 GetNumEvacuations() const { return NumEvacuations; }

private:
	// A box as its two corners. An empty slot has NaN in MinX and MaxX and the next empty slot
	// (INDEX_NONE at the end) in MinY; a NaN in MinX alone is a box that overlaps nothing. A free
	// block keeps the next free block of its size in its first box's MinY.
	struct FStoredBox
	{
		double MinX, MinY, MinZ;
		double MaxX, MaxY, MaxZ;
	};
	struct FListRecord
	{
		// Where the list's block starts (MakeBlock); none before its first box.
		int32 Block = INDEX_NONE;
		int32 Num = 0;
		int32 Max = 0;
		int32 FirstFree = INDEX_NONE;
	};
	// Free blocks are kept for reuse up to this many boxes; larger ones wait for the rebuild.
	static constexpr int32 MaxPooledBlock = 64;
	// A block is page << PageShift | offset: a page holds PageSize boxes, or one larger list alone.
	static constexpr int32 PageShift = 10;
	static constexpr int32 PageSize = 1 << PageShift;
	// Pages are evacuated when their unused space is more than this share of the boxes held, until
	// it is half that.
	static constexpr int32 MaxDeadShare = 12;

	static bool IsEmptySlot(const FStoredBox& Box);
	static int32 MakeBlock(int32 Page, int32 Offset) { return Page << PageShift | Offset; }
	static int32 PageOf(int32 Block) { return Block >> PageShift; }
	FStoredBox* GetData(int32 Block) { return Pages[PageOf(Block)].GetData() + (Block & (PageSize - 1)); }
	const FStoredBox* GetData(int32 Block) const { return const_cast<FMeshBlendBoxArena*>(this)->GetData(Block); }
	// Moves the list to a block of NewMax boxes.
	void Grow(int32 List, int32 NewMax);
	// A block of Size boxes: a free block of that size when bReuse, else the end of the page being
	// filled or of a new one; evacuates pages first when that is due.
	int32 Allocate(int32 Size, bool bReuse);
	void Release(int32 Block, int32 Size);
	void OpenPage(int32 Size);
	// Moves the lists off the pages with most unused space, until what is left is half the share
	// that starts an evacuation, and releases those pages.
	void Evacuate();

	TArray<FListRecord> Lists;
	// Each page is allocated once at its size and filled from the front; it never grows. A
	// released page is empty until its index is taken again.
	TArray<TArray<FStoredBox>> Pages;
	// The boxes of the lists' blocks in each page.
	TArray<int32> PageHeld;
	TArray<int32> ReleasedPages;
	int32 CurrentPage = INDEX_NONE;
	// The first free block of each size, or INDEX_NONE.
	int32 FreeBlocks[MaxPooledBlock + 1];
	int64 TotalCapacity = 0;
	int32 NumHeld = 0;
	int32 NumEvacuations = 0;
};
