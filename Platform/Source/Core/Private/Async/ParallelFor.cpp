#include "Async/ParallelFor.h"

#include "Async/Fundamental/Scheduler.h"
#include "HAL/PlatformTime.h"
#include "Logging/LogMacros.h"
#include "Misc/App.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

DEFINE_LOG_CATEGORY_STATIC(LogParallelFor, Log, All);

namespace
{
	// Loops called through a function reference keep their forecast by call site, as a lambda's
	// loops keep it by type (one call site, one body): a small table indexed by a hash of the site's
	// address, each slot holding the address and the forecast in one word, so that a slot that two
	// sites share holds one or the other, never a mix (the same for the unconfirmed lower forecast
	// and the cost of a costly item beside it). Forecasts are capped at 65,535 items; larger loops
	// are timed, which costs them under a thousandth. A costly item's cost is kept in units of
	// CostlyItemUnitNanoseconds, up to about 4 ms: an item that costs more wakes every helper anyway.
	constexpr int32 NumSiteSlots = 256;
	constexpr uint64 MaxSiteForecast = 0xFFFF;
	constexpr int32 CostlyItemUnitNanoseconds = 64;
	struct FSiteSlot
	{
		std::atomic<uint64> Forecast;
		std::atomic<uint64> Pending;
		std::atomic<uint64> CostlyItem;
	};
	FSiteSlot SiteForecasts[NumSiteSlots];

	struct FSiteForecast
	{
		FSiteSlot* Slot;
		uint64 Site;

		explicit FSiteForecast(const void* ReturnAddress)
			// User-space addresses fit in 48 bits, which leaves 16 for the forecast.
			: Site(uint64(reinterpret_cast<uintptr_t>(ReturnAddress)) & ((uint64(1) << 48) - 1))
		{
			Slot = &SiteForecasts[(Site * 0x9E3779B97F4A7C15ull) >> 56];
		}

		int32 Load() const
		{
			return LoadWord(Slot->Forecast);
		}
		void Store(int32 Measured) const
		{
			int32 Pending = LoadWord(Slot->Pending);
			const int32 Forecast = UE::Core::Private::ParallelFor::UpdateForecast(Load(), Measured, Pending);
			StoreWord(Slot->Pending, Pending);
			StoreWord(Slot->Forecast, Forecast);
		}
		int32 LoadItemNanoseconds() const
		{
			return LoadWord(Slot->CostlyItem) * CostlyItemUnitNanoseconds;
		}
		void StoreItemNanoseconds(int32 Nanoseconds) const
		{
			// A costly item stays costly in these units: rounded up, so that 0 still means none.
			StoreWord(Slot->CostlyItem, int32((int64(Nanoseconds) + CostlyItemUnitNanoseconds - 1) / CostlyItemUnitNanoseconds));
		}

	private:
		int32 LoadWord(const std::atomic<uint64>& Word) const
		{
			const uint64 Value = Word.load(std::memory_order_relaxed);
			return (Value >> 16) == Site ? int32(Value & MaxSiteForecast) : 0;
		}
		void StoreWord(std::atomic<uint64>& Word, int32 Value) const
		{
			Word.store((Site << 16) | std::min<uint64>(uint64(std::max(Value, 0)), MaxSiteForecast), std::memory_order_relaxed);
		}
	};
	static_assert(NumSiteSlots == 256, "the slot index is the hash's top 8 bits");

	constexpr size_t CacheLineSize = 64;

	// A thread runs what it holds in batches of about this long: a claim is one compare-exchange on
	// a line of its own, under a percent of the batch, and what a thread has claimed, and so no other
	// can take, is short, so that the threads end together.
	constexpr double BatchSeconds = 1e-6;

	// Each helper launched should have at least this much of the loop to run: launching one costs the
	// caller up to a microsecond or two (a worker woken), and a helper joins several microseconds
	// after its launch, so that more helpers than this lets through only make the caller slower.
	// A larger value buys CPU time with the caller's time and nothing else: at 50 microseconds the
	// headless run at 14 workers took 11% less CPU time and 7% more wall time, at 100 22% less and
	// 24% more, and a loop of 100,000 square roots took twice as long at 50.
	constexpr double MinHelperSeconds = 5e-6;

	// The worker that runs a helper writes its state as it starts and ends it: one line per helper.
	struct alignas(CacheLineSize) FHelperTask
	{
		LowLevelTasks::FTask Task;
	};

	// The indices [Begin, End) that one thread still holds, in one word: its owner takes batches from
	// the front and other threads the back half with a compare-exchange, so no index goes to two.
	struct alignas(CacheLineSize) FRangeSlot
	{
		std::atomic<uint64> Range{0};
	};

	uint64 PackRange(int32 Begin, int32 End)
	{
		return (uint64(uint32(End)) << 32) | uint32(Begin);
	}

	int32 GetBegin(uint64 Range)
	{
		return int32(uint32(Range));
	}

	int32 GetEnd(uint64 Range)
	{
		return int32(uint32(Range >> 32));
	}

	// Shared with the helpers through a count, so that the caller returns as soon as every index
	// is done: a helper that starts late finds nothing to take and touches only this block. The
	// caller starts holding every index; a helper, and any thread that has run all it held, takes
	// the back half of the largest range another still holds (leaving it at least a minimum
	// batch; a shorter one whole), so that a thread the machine holds back keeps from the others
	// only the batch it is running.
	// Each thread adds what it ran to the count of finished items once, when nothing is left to take.
	struct FDispatchedLoop
	{
		TFunctionRef<void(int32, int32)> Body;
		int32 NumItems;
		int32 NumSlots;
		int32 BatchSize;
		int32 MinBatchSize;
		std::unique_ptr<FRangeSlot[]> Slots;
		std::unique_ptr<FHelperTask[]> Helpers;
		alignas(CacheLineSize) std::atomic<int32> NumItemsDone{0};
		std::atomic<int32> RefCount{0};
		// Helpers that have started: when all have, the caller has none to cancel.
		std::atomic<int32> NumStarted{0};

		explicit FDispatchedLoop(TFunctionRef<void(int32, int32)> InBody)
			: Body(InBody)
		{
		}

		void Run(int32 SlotIndex)
		{
			std::atomic<uint64>& Own = Slots[SlotIndex].Range;
			int32 NumRun = 0;
			do
			{
				uint64 Range = Own.load(std::memory_order_relaxed);
				while (GetBegin(Range) < GetEnd(Range))
				{
					const int32 Begin = GetBegin(Range);
					const int32 End = GetEnd(Range);
					// A tail shorter than a minimum batch goes with the batch before it.
					const int32 Stop = int64(End) - Begin - BatchSize < MinBatchSize ? End : Begin + BatchSize;
					if (Own.compare_exchange_weak(Range, PackRange(Stop, End), std::memory_order_relaxed))
					{
						Body(Begin, Stop);
						NumRun += Stop - Begin;
						Range = Own.load(std::memory_order_relaxed);
					}
				}
			} while (Steal(SlotIndex));
			if (NumRun != 0 && NumItemsDone.fetch_add(NumRun, std::memory_order_seq_cst) + NumRun == NumItems)
			{
				// The caller waits on this loop, not on any one helper's completion.
				LowLevelTasks::FScheduler::Get().NotifyWaiters(this);
			}
		}

		// Moves the back half of the largest range another thread holds into this thread's empty
		// slot, or all of it when it is shorter than two minimum batches (its owner may be held
		// back); false when every other range is empty.
		bool Steal(int32 SlotIndex)
		{
			while (true)
			{
				int32 Victim = -1;
				uint64 VictimRange = 0;
				int64 MostLeft = 0;
				for (int32 Offset = 1; Offset < NumSlots; ++Offset)
				{
					const int32 Index = SlotIndex + Offset < NumSlots ? SlotIndex + Offset : SlotIndex + Offset - NumSlots;
					const uint64 Range = Slots[Index].Range.load(std::memory_order_relaxed);
					const int64 Left = int64(GetEnd(Range)) - GetBegin(Range);
					if (Left > MostLeft)
					{
						MostLeft = Left;
						Victim = Index;
						VictimRange = Range;
					}
				}
				if (Victim < 0)
				{
					return false;
				}
				const int32 Begin = GetBegin(VictimRange);
				const int32 End = GetEnd(VictimRange);
				int32 Split = Begin;
				if (MostLeft >= 2 * int64(MinBatchSize))
				{
					const int32 Half = (End - Begin) / 2;
					Split = End - (Half - Half % MinBatchSize);
				}
				if (Slots[Victim].Range.compare_exchange_strong(VictimRange, PackRange(Begin, Split), std::memory_order_relaxed))
				{
					// Only this thread fills its own slot, and only when it is empty.
					Slots[SlotIndex].Range.store(PackRange(Split, End), std::memory_order_relaxed);
					return true;
				}
			}
		}

		void Release()
		{
			if (RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
			{
				delete this;
			}
		}
	};
	struct FDispatchedLoopRef
	{
		FDispatchedLoop* Loop;

		explicit FDispatchedLoopRef(FDispatchedLoop* InLoop)
			: Loop(InLoop)
		{
		}
		FDispatchedLoopRef(FDispatchedLoopRef&& Other)
			: Loop(Other.Loop)
		{
			Other.Loop = nullptr;
		}
		FDispatchedLoopRef(const FDispatchedLoopRef&) = delete;
		FDispatchedLoopRef& operator=(const FDispatchedLoopRef&) = delete;
		~FDispatchedLoopRef()
		{
			if (Loop)
			{
				Loop->Release();
			}
		}
	};

	// How many threads a dispatched loop runs on, the caller included, and how many items each
	// takes at a time.
	struct FDispatchPlan
	{
		int32 NumThreads;
		int32 BatchSize;
	};

	FDispatchPlan PlanDispatch(const int32 NumWorkers, const int32 NumLeft, const int32 MinBatchSize, const double ItemsPerSecond, const bool bUnbalanced)
	{
		// The caller is one more thread, and a thread gets at least a minimum batch. When the caller is
		// itself a worker of that pool one helper too many is launched, and dropped unstarted at the end.
		int32 NumThreads = std::max(1, std::min(NumWorkers + 1, NumLeft / MinBatchSize));
		// Unbalanced loops are run a minimum batch at a time; balanced ones in batches of about
		// BatchSeconds at the caller's speed.
		int32 BatchSize = MinBatchSize;
		if (ItemsPerSecond > 0.0)
		{
			const double RestSeconds = double(NumLeft) / ItemsPerSecond;
			// At least one helper: the loop was dispatched for the work it has. (Not std::clamp: the
			// pool may have been restarted without workers since the loop was started.)
			NumThreads = std::min(NumThreads, int32(std::min(std::max(RestSeconds / MinHelperSeconds, 2.0), double(NumWorkers + 1))));
			if (!bUnbalanced)
			{
				BatchSize = std::max(MinBatchSize, int32(std::min(ItemsPerSecond * BatchSeconds, double(NumLeft))));
			}
		}
		return {NumThreads, BatchSize};
	}

	// A high-priority loop gives the foreground pool one helper per worker and the background pool
	// the rest, at its own highest priority: the background workers then take theirs as they
	// take their own work, woken for it, rather than only once they see the foreground pool busy
	// (which they may not see in time: a sum over 1e8 floats at 14 workers ran on 8 threads).
	// A helper that no worker starts in time is dropped unstarted at the end, as any other.
	void LaunchHelpers(FDispatchedLoop* const Loop, const TCHAR* DebugName, const int32 NumHelpers, const bool bBackground, LowLevelTasks::FScheduler& Scheduler)
	{
		const int32 NumForegroundHelpers = bBackground ? 0 : int32(Scheduler.GetNumForegroundWorkers());
		Loop->Helpers.reset(new FHelperTask[NumHelpers]);
		for (int32 Index = 0; Index < NumHelpers; ++Index)
		{
			const LowLevelTasks::ETaskPriority Priority = bBackground ? LowLevelTasks::ETaskPriority::BackgroundNormal
				: Index < NumForegroundHelpers ? LowLevelTasks::ETaskPriority::High
				: LowLevelTasks::ETaskPriority::BackgroundHigh;
			Loop->Helpers[Index].Task.Init(DebugName, Priority, [Ref = FDispatchedLoopRef(Loop), Index]
			{
				Ref.Loop->NumStarted.fetch_add(1, std::memory_order_relaxed);
				Ref.Loop->Run(Index + 1);
			});
			Scheduler.TryLaunch(Loop->Helpers[Index].Task);
		}
	}

	// Called once the caller finds nothing left to take: a helper no worker has started would find
	// nothing and is dropped; the caller then waits only for the batches still running. Trying to
	// cancel one that has started costs the caller a look at a line its worker wrote, for nothing:
	// the helpers are tried from the last launched, the likeliest not started, and only until every
	// helper has either started (one counter says how many have) or been cancelled here, as a
	// cancelled helper never starts.
	void CancelUnstartedHelpersAndWait(FDispatchedLoop* const Loop, const int32 NumHelpers, LowLevelTasks::FScheduler& Scheduler)
	{
		int32 NumCancelled = 0;
		for (int32 Index = NumHelpers - 1; Index >= 0 && NumCancelled + Loop->NumStarted.load(std::memory_order_relaxed) < NumHelpers; --Index)
		{
			NumCancelled += Loop->Helpers[Index].Task.TryCancel() ? 1 : 0;
		}
		const int32 NumItems = Loop->NumItems;
		if (Loop->NumItemsDone.load(std::memory_order_acquire) != NumItems)
		{
			Scheduler.WaitUntil(Loop, [Loop, NumItems] { return Loop->NumItemsDone.load(std::memory_order_acquire) == NumItems; });
		}
	}
}

// Not inlined, so that the return address is the caller's call site.
[[gnu::noinline]] void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, EParallelForFlags Flags)
{
	UE::Core::Private::ParallelFor::Run(TEXT("ParallelFor"), Num, 1, Body, Flags, FSiteForecast(__builtin_return_address(0)));
}

[[gnu::noinline]] void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, bool bForceSingleThread, bool bPumpRenderingThread)
{
	UE::Core::Private::ParallelFor::Run(TEXT("ParallelFor"), Num, 1, Body,
		bForceSingleThread ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None, FSiteForecast(__builtin_return_address(0)));
}

[[gnu::noinline]] void ParallelFor(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, TFunctionRef<void(int32)> Body, EParallelForFlags Flags)
{
	UE::Core::Private::ParallelFor::Run(DebugName, Num, MinBatchSize, Body, Flags, FSiteForecast(__builtin_return_address(0)));
}

namespace UE::Core::Private::ParallelFor
{
	double GetSecondsPerTick()
	{
		static const double SecondsPerTick = []
		{
			// Long enough that the reads at both ends are noise; a pair read apart by a preemption
			// is retried, and an implausible rate falls back to a 3 GHz counter.
			double Best = 0.0;
			for (int32 Attempt = 0; Attempt < 3 && Best == 0.0; ++Attempt)
			{
				const uint64 StartTicks = __rdtsc();
				const uint64 StartNs = FPlatformTime::Cycles64();
				const uint64 StartCheck = __rdtsc();
				uint64 EndNs;
				do
				{
					_mm_pause();
					EndNs = FPlatformTime::Cycles64();
				} while (EndNs - StartNs < 100000);
				const uint64 EndTicks = __rdtsc();
				if (StartCheck - StartTicks > 100000 || EndTicks <= StartTicks)
				{
					continue;
				}
				const double Rate = FPlatformTime::ToSeconds64(EndNs - StartNs) / double(EndTicks - StartTicks);
				if (Rate > 1e-11 && Rate < 1e-8)
				{
					Best = Rate;
				}
			}
			return Best != 0.0 ? Best : 1.0 / 3.0e9;
		}();
		return SecondsPerTick;
	}

	int32 GetMaxUntimedItems(int32 Num, uint64 Ticks)
	{
		// The ticks include the counter reads themselves, so the forecast errs towards timing.
		const double Seconds = std::max(double(Ticks) * GetSecondsPerTick(), 1e-9);
		return int32(std::min(ParallelForUntimedSeconds * double(Num) / Seconds, double(std::numeric_limits<int32>::max())));
	}

	int32 GetCostlyItemNanoseconds(int32 Num, uint64 Ticks, int32 MaxUntimedItems)
	{
		if (MaxUntimedItems != 0 || Num <= 0)
		{
			return 0;
		}
		const double Nanoseconds = double(Ticks) * GetSecondsPerTick() * 1e9 / double(Num);
		return int32(std::clamp(Nanoseconds, 1.0, double(std::numeric_limits<int32>::max())));
	}

	int32 UpdateForecast(int32 Current, int32 Measured, int32& Pending)
	{
		// Noise only ever makes a loop look slower: a faster timing is believed at once.
		if (Measured >= Current)
		{
			Pending = 0;
			return Measured;
		}
		if (Pending == 0)
		{
			Pending = int32(std::min<int64>(int64(Measured) + 1, std::numeric_limits<int32>::max()));
			return Current;
		}
		const int32 Confirmed = std::max(Pending - 1, Measured);
		Pending = 0;
		return Confirmed;
	}

	EStart Start(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, EParallelForFlags Flags)
	{
		if (Num < 0)
		{
			UE_LOG(LogParallelFor, Error, TEXT("ParallelFor \"%s\" called with a negative count (%d); nothing was run"), DebugName ? DebugName : TEXT(""), Num);
			return EStart::Nothing;
		}
		if (Num == 0)
		{
			return EStart::Nothing;
		}
		const bool bBackground = EnumHasAnyFlags(Flags, EParallelForFlags::BackgroundPriority);
		LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
		// Background helpers run on the background pool only; high-priority ones on either pool (the
		// background workers take them when the foreground pool is busy).
		const int32 NumWorkers = int32(bBackground ? Scheduler.GetNumBackgroundWorkers() : Scheduler.GetNumWorkers());
		if (EnumHasAnyFlags(Flags, EParallelForFlags::ForceSingleThread) || NumWorkers == 0 || Num <= MinBatchSize
			|| !FApp::ShouldUseThreadingForPerformance())
		{
			return EStart::Serial;
		}
		return EStart::Sampled;
	}

	void RunDispatched(const TCHAR* DebugName, int32 NumDone, int32 Num, int32 MinBatchSize,
		TFunctionRef<void(int32 Start, int32 End)> Body, EParallelForFlags Flags, double ItemsPerSecond)
	{
		LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
		const bool bBackground = EnumHasAnyFlags(Flags, EParallelForFlags::BackgroundPriority);
		const int32 NumWorkers = int32(bBackground ? Scheduler.GetNumBackgroundWorkers() : Scheduler.GetNumWorkers());
		const int32 NumLeft = Num - NumDone;
		const FDispatchPlan Plan = PlanDispatch(NumWorkers, NumLeft, MinBatchSize, ItemsPerSecond, EnumHasAnyFlags(Flags, EParallelForFlags::Unbalanced));
		const int32 NumHelpers = Plan.NumThreads - 1;
		if (NumHelpers <= 0)
		{
			Body(NumDone, Num);
			return;
		}

		FDispatchedLoop* const Loop = new FDispatchedLoop(Body);
		Loop->NumItems = NumLeft;
		Loop->NumSlots = Plan.NumThreads;
		Loop->BatchSize = Plan.BatchSize;
		Loop->MinBatchSize = MinBatchSize;
		Loop->Slots.reset(new FRangeSlot[Plan.NumThreads]);
		Loop->Slots[0].Range.store(PackRange(NumDone, Num), std::memory_order_relaxed);
		Loop->RefCount.store(NumHelpers + 1, std::memory_order_relaxed);
		LaunchHelpers(Loop, DebugName, NumHelpers, bBackground, Scheduler);
		Loop->Run(0);
		CancelUnstartedHelpersAndWait(Loop, NumHelpers, Scheduler);
		Loop->Release();
	}
}
