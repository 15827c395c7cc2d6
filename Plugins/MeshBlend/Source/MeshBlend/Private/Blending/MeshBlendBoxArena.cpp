#include "Blending/MeshBlendBoxArena.h"

#include <cstring>
#include <limits>

FMeshBlendBoxArena::FMeshBlendBoxArena()
{
	Empty();
}

bool FMeshBlendBoxArena::IsEmptySlot(const FStoredBox& Box)
{
	return Box.MinX != Box.MinX && Box.MaxX != Box.MaxX;
}

int32 FMeshBlendBoxArena::AddList()
{
	if (Lists.Num() == Lists.Max())
	{
		// An eighth more at a time: there is a list for every cell of every ID.
		Lists.Reserve(Lists.Max() + FMath::Max(64, Lists.Max() / 8));
	}
	return Lists.AddDefaulted();
}

int32 FMeshBlendBoxArena::Add(const int32 List, const FBox& Box)
{
	check(Box.IsValid && Lists.IsValidIndex(List));
	FStoredBox Stored{Box.Min.X, Box.Min.Y, Box.Min.Z, Box.Max.X, Box.Max.Y, Box.Max.Z};
	const bool bAnyNaN = !(Stored.MinX == Stored.MinX && Stored.MinY == Stored.MinY && Stored.MinZ == Stored.MinZ && Stored.MaxX == Stored.MaxX
		&& Stored.MaxY == Stored.MaxY && Stored.MaxZ == Stored.MaxZ);
	if (bAnyNaN)
	{
		// A NaN corner never passes the overlap test; kept apart from an empty slot.
		Stored.MinX = std::numeric_limits<double>::quiet_NaN();
		Stored.MaxX = 0.0;
	}
	FListRecord& Record = Lists[List];
	if (Record.FirstFree != INDEX_NONE)
	{
		const int32 Slot = Record.FirstFree;
		FStoredBox* Data = GetData(Record.Block);
		Record.FirstFree = int32(Data[Slot].MinY);
		Data[Slot] = Stored;
		return Slot;
	}
	if (Record.Num == Record.Max)
	{
		// A small growth step keeps the slack of the many short lists low; two boxes at a time
		// halve how often the shortest ones move.
		Grow(List, Record.Max + FMath::Max(2, Record.Max / 8));
	}
	FListRecord& Grown = Lists[List];
	GetData(Grown.Block)[Grown.Num] = Stored;
	return Grown.Num++;
}

void FMeshBlendBoxArena::Remove(const int32 List, const int32 Slot)
{
	if (!Lists.IsValidIndex(List))
	{
		return;
	}
	FListRecord& Record = Lists[List];
	if (Slot < 0 || Slot >= Record.Num)
	{
		return;
	}
	FStoredBox& Box = GetData(Record.Block)[Slot];
	if (IsEmptySlot(Box))
	{
		return;
	}
	Box.MinX = std::numeric_limits<double>::quiet_NaN();
	Box.MaxX = std::numeric_limits<double>::quiet_NaN();
	Box.MinY = double(Record.FirstFree);
	Record.FirstFree = Slot;
}

bool FMeshBlendBoxArena::Overlaps(const int32 List, const FBox& Query) const
{
	if (!Lists.IsValidIndex(List))
	{
		return false;
	}
	const FListRecord& Record = Lists[List];
	if (Record.Num == 0)
	{
		return false;
	}
	// Tested without branches (most boxes miss on an unpredictable side), a block at a time, and
	// left at the first block that holds an overlap. An empty slot's NaN fails the test.
	constexpr int32 BlockSize = 16;
	const FStoredBox* Data = GetData(Record.Block);
	const int32 Num = Record.Num;
	for (int32 Start = 0; Start < Num; Start += BlockSize)
	{
		const int32 End = FMath::Min(Num, Start + BlockSize);
		bool bAny = false;
		for (int32 Index = Start; Index < End; ++Index)
		{
			const FStoredBox& Box = Data[Index];
			// Touching counts as overlapping.
			bAny |= (Box.MinX <= Query.Max.X) & (Query.Min.X <= Box.MaxX) & (Box.MinY <= Query.Max.Y) & (Query.Min.Y <= Box.MaxY) & (Box.MinZ <= Query.Max.Z)
				& (Query.Min.Z <= Box.MaxZ);
		}
		if (bAny)
		{
			return true;
		}
	}
	return false;
}

void FMeshBlendBoxArena::Grow(const int32 List, const int32 NewMax)
{
	// May evacuate the list's page, which moves the list too: its record is read after.
	const int32 Block = Allocate(NewMax, true);
	FListRecord& Record = Lists[List];
	if (Record.Max > 0)
	{
		std::memcpy(GetData(Block), GetData(Record.Block), SIZE_T(Record.Num) * sizeof(FStoredBox));
		Release(Record.Block, Record.Max);
	}
	NumHeld += NewMax - Record.Max;
	Record.Block = Block;
	Record.Max = NewMax;
}

int32 FMeshBlendBoxArena::Allocate(const int32 Size, const bool bReuse)
{
	if (bReuse && Size <= MaxPooledBlock && FreeBlocks[Size] != INDEX_NONE)
	{
		const int32 Block = FreeBlocks[Size];
		FreeBlocks[Size] = int32(GetData(Block)->MinY);
		PageHeld[PageOf(Block)] += Size;
		return Block;
	}
	const auto HasRoom = [this, Size]() { return CurrentPage != INDEX_NONE && Pages[CurrentPage].Num() + Size <= Pages[CurrentPage].Max(); };
	if (!HasRoom())
	{
		const int32 NumDead = GetNumDeadBoxes();
		if (bReuse && NumDead > PageSize && NumDead > NumHeld / MaxDeadShare)
		{
			Evacuate();
		}
		if (!HasRoom())
		{
			OpenPage(Size);
		}
	}
	TArray<FStoredBox>& Page = Pages[CurrentPage];
	const int32 Block = MakeBlock(CurrentPage, Page.Num());
	Page.AddUninitialized(Size);
	PageHeld[CurrentPage] += Size;
	return Block;
}

void FMeshBlendBoxArena::Release(const int32 Block, const int32 Size)
{
	PageHeld[PageOf(Block)] -= Size;
	if (Size <= MaxPooledBlock)
	{
		GetData(Block)->MinY = double(FreeBlocks[Size]);
		FreeBlocks[Size] = Block;
	}
}

void FMeshBlendBoxArena::OpenPage(const int32 Size)
{
	if (ReleasedPages.IsEmpty())
	{
		CurrentPage = Pages.AddDefaulted();
		PageHeld.Add(0);
	}
	else
	{
		CurrentPage = ReleasedPages.Pop();
	}
	// Blocks name pages in the bits above the offset.
	check(CurrentPage < (MAX_int32 >> PageShift));
	const int32 Capacity = FMath::Max(PageSize, Size);
	Pages[CurrentPage].Reserve(Capacity);
	TotalCapacity += Capacity;
}

void FMeshBlendBoxArena::Evacuate()
{
	TArray<int32> Order;
	for (int32 Page = 0; Page < Pages.Num(); ++Page)
	{
		if (Page != CurrentPage && Pages[Page].Max() > 0)
		{
			Order.Add(Page);
		}
	}
	const auto Unused = [this](const int32 Page) { return Pages[Page].Max() - PageHeld[Page]; };
	Order.Sort([&Unused](const int32 A, const int32 B) { return Unused(A) > Unused(B); });
	TArray<bool> bMoved;
	bMoved.SetNumZeroed(Pages.Num());
	const int32 Goal = GetNumDeadBoxes() - NumHeld / (2 * MaxDeadShare);
	int32 Freed = 0;
	for (const int32 Page : Order)
	{
		if (Freed >= Goal)
		{
			break;
		}
		bMoved[Page] = true;
		Freed += Unused(Page);
	}
	const auto IsMoved = [&bMoved](const int32 Page) { return bMoved.IsValidIndex(Page) && bMoved[Page]; };
	for (FListRecord& Record : Lists)
	{
		if (Record.Max == 0 || !IsMoved(PageOf(Record.Block)))
		{
			continue;
		}
		// Never into a free block: it may lie in a page being released.
		const int32 Block = Allocate(Record.Max, false);
		std::memcpy(GetData(Block), GetData(Record.Block), SIZE_T(Record.Num) * sizeof(FStoredBox));
		Record.Block = Block;
	}
	// The free blocks of the released pages leave their chains.
	for (int32& Head : FreeBlocks)
	{
		int32 LastKept = INDEX_NONE;
		for (int32 Block = Head; Block != INDEX_NONE;)
		{
			const int32 Next = int32(GetData(Block)->MinY);
			if (!IsMoved(PageOf(Block)))
			{
				if (LastKept == INDEX_NONE)
				{
					Head = Block;
				}
				else
				{
					GetData(LastKept)->MinY = double(Block);
				}
				LastKept = Block;
			}
			Block = Next;
		}
		if (LastKept == INDEX_NONE)
		{
			Head = INDEX_NONE;
		}
		else
		{
			GetData(LastKept)->MinY = double(INDEX_NONE);
		}
	}
	for (int32 Page = 0; Page < bMoved.Num(); ++Page)
	{
		if (bMoved[Page])
		{
			TotalCapacity -= Pages[Page].Max();
			Pages[Page].Empty();
			PageHeld[Page] = 0;
			ReleasedPages.Add(Page);
		}
	}
	++NumEvacuations;
}

int32 FMeshBlendBoxArena::GetNumDeadBoxes() const
{
	const int64 Room = CurrentPage == INDEX_NONE ? 0 : Pages[CurrentPage].Max() - Pages[CurrentPage].Num();
	return int32(TotalCapacity - NumHeld - Room);
}

void FMeshBlendBoxArena::Empty()
{
	Lists.Empty();
	Pages.Empty();
	PageHeld.Empty();
	ReleasedPages.Empty();
	CurrentPage = INDEX_NONE;
	for (int32& Head : FreeBlocks)
	{
		Head = INDEX_NONE;
	}
	TotalCapacity = 0;
	NumHeld = 0;
}

SIZE_T FMeshBlendBoxArena::GetAllocatedSize() const
{
	SIZE_T Size = Lists.GetAllocatedSize() + Pages.GetAllocatedSize() + PageHeld.GetAllocatedSize() + ReleasedPages.GetAllocatedSize();
	for (const TArray<FStoredBox>& Page : Pages)
	{
		Size += Page.GetAllocatedSize();
	}
	return Size;
}
