#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/VoxelChunkedArray.h"
#include "Tasks/VoxelTaskContext.h"

#include <atomic>
#include <memory>

// The background queue: first in, first out, in pages of 128 functions. Appending never moves an
// entry, and the oldest entries leave a whole page at a time, so a drain hands out work page by page.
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

	// Removes the oldest page: min(Num(), 128) entries.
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

	// Moves every page out, oldest first, leaving the queue empty.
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

// Background work already counted as running that did not fit in the context's runnable ring,
// under a lock: first in, first out. A ring of functions that grows; it keeps its capacity.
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

	FVoxelTaskFunction& Oldest()
	{
		check(Count > 0);
		return Slots[First];
	}

	FVoxelTaskFunction PopFirst()
	{
		check(Count > 0);
		FVoxelTaskFunction Result = MoveTemp(Slots[First]);
		First = (First + 1) & (Slots.Num() - 1);
		--Count;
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

// Background work already counted as running, for the threads that take it without a lock: a
// bounded first-in first-out ring any thread adds to and takes from, each slot carrying a sequence
// number that says whether it is free for the position an adder holds or filled for the one a taker
// holds. Adders and takers each claim a position with one compare-exchange and never wait for one
// another, except that a taker finds the ring empty while the oldest adder is still filling its slot.
// TryAdd fails when the ring is full; the caller keeps such work elsewhere.
class FVoxelRunnableTaskRing
{
public:
	// Capacity: a power of two.
	explicit FVoxelRunnableTaskRing(int32 Capacity)
		: Mask(uint64(Capacity) - 1)
		, Slots(new FSlot[Capacity])
	{
		check(Capacity > 0 && (Capacity & (Capacity - 1)) == 0);
		for (int32 Index = 0; Index < Capacity; ++Index)
		{
			Slots[Index].Sequence.store(uint64(Index), std::memory_order_relaxed);
		}
	}
	FVoxelRunnableTaskRing(const FVoxelRunnableTaskRing&) = delete;
	FVoxelRunnableTaskRing& operator=(const FVoxelRunnableTaskRing&) = delete;

	// Moves the function in, unless the ring is full (then the function is left as it was).
	bool TryAdd(FVoxelTaskFunction& Function)
	{
		uint64 Position = AddPosition.load(std::memory_order_relaxed);
		while (true)
		{
			FSlot& Slot = Slots[Position & Mask];
			const int64 Difference = int64(Slot.Sequence.load(std::memory_order_acquire) - Position);
			if (Difference == 0)
			{
				// Sequentially consistent: the context tests for runners after an add, and a runner
				// tests IsEmpty after it counted itself out; one of the two sees the other.
				if (AddPosition.compare_exchange_weak(Position, Position + 1, std::memory_order_seq_cst, std::memory_order_relaxed))
				{
					Slot.Function = MoveTemp(Function);
					Slot.Sequence.store(Position + 1, std::memory_order_release);
					return true;
				}
			}
			else if (Difference < 0)
			{
				return false;
			}
			else
			{
				Position = AddPosition.load(std::memory_order_relaxed);
			}
		}
	}

	// Takes the oldest function, unless none is there (or the oldest is still being added).
	bool TryTake(FVoxelTaskFunction& OutFunction)
	{
		uint64 Position = TakePosition.load(std::memory_order_relaxed);
		while (true)
		{
			FSlot& Slot = Slots[Position & Mask];
			const int64 Difference = int64(Slot.Sequence.load(std::memory_order_acquire) - (Position + 1));
			if (Difference == 0)
			{
				if (TakePosition.compare_exchange_weak(Position, Position + 1, std::memory_order_relaxed))
				{
					OutFunction = MoveTemp(Slot.Function);
					// Free for the adder one lap later.
					Slot.Sequence.store(Position + Mask + 1, std::memory_order_release);
					return true;
				}
			}
			else if (Difference < 0)
			{
				return false;
			}
			else
			{
				Position = TakePosition.load(std::memory_order_relaxed);
			}
		}
	}

	// How many positions takers have claimed so far: grows by one with every take.
	uint64 GetNumTaken() const
	{
		return TakePosition.load(std::memory_order_relaxed);
	}

	// Positions adders have claimed and takers not yet, at about one moment.
	uint64 GetNumWaiting() const
	{
		const uint64 Taken = TakePosition.load(std::memory_order_relaxed);
		const uint64 Added = AddPosition.load(std::memory_order_relaxed);
		return Added > Taken ? Added - Taken : 0;
	}

	// False once an adder has claimed a position no taker has taken: also while it fills the slot.
	bool IsEmpty() const
	{
		return AddPosition.load(std::memory_order_seq_cst) == TakePosition.load(std::memory_order_seq_cst);
	}

private:
	// 32 bytes, two to a line and none across two: a slot of 24 would put every third one on two
	// lines, and its add and its take would each miss twice.
	struct alignas(32) FSlot
	{
		std::atomic<uint64> Sequence{0};
		FVoxelTaskFunction Function;
	};
	static_assert(sizeof(FSlot) == 32);

	const uint64 Mask;
	const std::unique_ptr<FSlot[]> Slots;
	// Lines apart: adders and takers each keep theirs.
	alignas(64) std::atomic<uint64> AddPosition{0};
	alignas(64) std::atomic<uint64> TakePosition{0};
};

// The game-thread queue: moved out whole by each drain, in pages of 1024 functions.
using FVoxelGameThreadTaskQueue = TVoxelChunkedArray<FVoxelTaskFunction, 16384>;
