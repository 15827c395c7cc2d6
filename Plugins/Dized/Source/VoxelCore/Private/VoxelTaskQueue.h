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

/** The game-thread queue: moved out whole by each drain, in pages of 1024 functions. */
using FVoxelGameThreadTaskQueue = TVoxelChunkedArray<FVoxelTaskFunction, 16384>;
