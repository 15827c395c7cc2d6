#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Templates/UniquePtr.h"
#include "VoxelMinimal/VoxelTaskContext.h"

/**
 * A first-in first-out queue of task functions in fixed pages: appending never moves existing
 * entries, and the oldest entries leave a whole page at a time.
 */
class FVoxelTaskQueue
{
public:
	explicit FVoxelTaskQueue(int32 InPageSize)
		: PageSize(InPageSize)
	{
	}

	int32 Num() const
	{
		return Count;
	}

	void Add(FVoxelTaskFunction&& Function)
	{
		// Pages leave only whole from the front, so every page but the last is full.
		const int32 IndexInPage = Count % PageSize;
		if (IndexInPage == 0)
		{
			Pages.Add(MakeUnique<FVoxelTaskFunction[]>(PageSize));
		}
		Pages.Last()[IndexInPage] = MoveTemp(Function);
		++Count;
	}

	/** Removes the oldest page; OutNum is how many entries of it are used. */
	TUniquePtr<FVoxelTaskFunction[]> PopFirstPage(int32& OutNum)
	{
		check(Count > 0);
		OutNum = Count < PageSize ? Count : PageSize;
		Count -= OutNum;
		TUniquePtr<FVoxelTaskFunction[]> Page = MoveTemp(Pages[FirstPage]);
		++FirstPage;
		if (FirstPage == Pages.Num())
		{
			Pages.Reset();
			FirstPage = 0;
		}
		else if (FirstPage >= 64 && FirstPage * 2 >= Pages.Num())
		{
			Pages.RemoveAt(0, FirstPage);
			FirstPage = 0;
		}
		return Page;
	}

	/** Moves every entry out, in order, leaving the queue empty. */
	void MoveAllTo(TArray<FVoxelTaskFunction>& OutFunctions)
	{
		OutFunctions.Reserve(OutFunctions.Num() + Count);
		while (Count > 0)
		{
			int32 NumInPage = 0;
			TUniquePtr<FVoxelTaskFunction[]> Page = PopFirstPage(NumInPage);
			for (int32 Index = 0; Index < NumInPage; ++Index)
			{
				OutFunctions.Add(MoveTemp(Page[Index]));
			}
		}
	}

	void Swap(FVoxelTaskQueue& Other)
	{
		check(PageSize == Other.PageSize);
		::Swap(Pages, Other.Pages);
		::Swap(FirstPage, Other.FirstPage);
		::Swap(Count, Other.Count);
	}

private:
	const int32 PageSize;
	TArray<TUniquePtr<FVoxelTaskFunction[]>> Pages;
	int32 FirstPage = 0;
	int32 Count = 0;
};
