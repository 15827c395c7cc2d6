#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "VoxelMinimal/Containers/VoxelChunkedArray.h"
#include "VoxelMinimal/VoxelTaskContext.h"

/**
 * The background queue: first in, first out, in pages of 128 functions. Appending never moves an
 * entry, and the oldest entries leave a whole page at a time, so a drain hands out work page by page.
 */
class FVoxelBackgroundTaskQueue
{
public:
	// One chunk of a 2 KiB chunked array: 128 two-pointer functions.
	using FPage = TVoxelChunkedArray<FVoxelTaskFunction, 2048>;
	static constexpr int32 PageSize = FPage::NumPerChunk;

	int32 Num() const
	{
		return Count;
	}

	void Add(FVoxelTaskFunction&& Function)
	{
		// Pages leave only whole from the front, so every page but the last is full.
		if (Count % PageSize == 0)
		{
			Pages.Emplace();
		}
		Pages.Last().Add(MoveTemp(Function));
		++Count;
	}

	/** Removes the oldest page: min(Num(), 128) entries. */
	FPage PopFirstPage()
	{
		check(Count > 0);
		FPage Page = MoveTemp(Pages[FirstPage]);
		Count -= Page.Num();
		++FirstPage;
		if (FirstPage == Pages.Num())
		{
			Pages.Reset();
			FirstPage = 0;
		}
		else if (FirstPage >= 64 && FirstPage * 2 >= Pages.Num())
		{
			// Emptied pages are only compacted now and then, so popping stays cheap.
			Pages.RemoveAt(0, FirstPage);
			FirstPage = 0;
		}
		return Page;
	}

	/** Moves every page out, oldest first, leaving the queue empty. */
	TArray<FPage> PopAllPages()
	{
		TArray<FPage> Result;
		while (Count > 0)
		{
			Result.Add(PopFirstPage());
		}
		return Result;
	}

private:
	TArray<FPage> Pages;
	int32 FirstPage = 0;
	int32 Count = 0;
};

/**
 * Background work already counted as running and waiting for a thread to take it: first in, first
 * out. Drains move whole pages of the background queue in, dispatches under the cap single
 * functions; the context's runner tasks, and a flush on the game thread, take them one at a time.
 * A ring of functions: it keeps its capacity, which the running count bounds.
 */
class FVoxelRunnableTaskQueue
{
public:
	FVoxelRunnableTaskQueue() = default;
	FVoxelRunnableTaskQueue(const FVoxelRunnableTaskQueue&) = delete;
	FVoxelRunnableTaskQueue& operator=(const FVoxelRunnableTaskQueue&) = delete;

	int32 Num() const
	{
		return Count;
	}

	void Add(FVoxelTaskFunction&& Function)
	{
		if (Count == Slots.Num())
		{
			Grow();
		}
		Slots[(First + Count) & (Slots.Num() - 1)] = MoveTemp(Function);
		++Count;
	}

	void AddPage(FVoxelBackgroundTaskQueue::FPage& Page)
	{
		for (FVoxelTaskFunction& Function : Page)
		{
			Add(MoveTemp(Function));
		}
		Page.Reset();
	}

	FVoxelTaskFunction PopFirst()
	{
		check(Count > 0);
		FVoxelTaskFunction Result = MoveTemp(Slots[First]);
		First = (First + 1) & (Slots.Num() - 1);
		--Count;
		return Result;
	}

	/** Moves every function out, oldest first, leaving the queue empty. */
	TArray<FVoxelTaskFunction> PopAll()
	{
		TArray<FVoxelTaskFunction> Result;
		Result.Reserve(Count);
		while (Count > 0)
		{
			Result.Add(PopFirst());
		}
		return Result;
	}

private:
	// A power of two, so that wrapping is a mask.
	TArray<FVoxelTaskFunction> Slots;
	int32 First = 0;
	int32 Count = 0;

	void Grow()
	{
		TArray<FVoxelTaskFunction> NewSlots;
		NewSlots.SetNum(Slots.Num() == 0 ? 64 : Slots.Num() * 2);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			NewSlots[Index] = MoveTemp(Slots[(First + Index) & (Slots.Num() - 1)]);
		}
		Slots = MoveTemp(NewSlots);
		First = 0;
	}
};

/** The game-thread queue: moved out whole by each drain, in pages of 1024 functions. */
using FVoxelGameThreadTaskQueue = TVoxelChunkedArray<FVoxelTaskFunction, 16384>;
