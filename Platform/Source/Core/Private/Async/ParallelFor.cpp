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
	// sites share holds one or the other, never a mix. Forecasts are capped at 65,535 items; larger
	// loops are timed, which costs them under a thousandth.
	constexpr int32 NumSiteSlots = 256;
	constexpr uint64 MaxSiteForecast = 0xFFFF;
	std::atomic<uint64> SiteForecasts[NumSiteSlots];

	struct FSiteForecast
	{
		std::atomic<uint64>* Slot;
		uint64 Site;

		explicit FSiteForecast(const void* ReturnAddress)
			// User-space addresses fit in 48 bits, which leaves 16 for the forecast.
			: Site(uint64(reinterpret_cast<uintptr_t>(ReturnAddress)) & ((uint64(1) << 48) - 1))
		{
			Slot = &SiteForecasts[(Site * 0x9E3779B97F4A7C15ull) >> 56];
		}

		int32 Load() const
		{
			const uint64 Value = Slot->load(std::memory_order_relaxed);
			return (Value >> 16) == Site ? int32(Value & MaxSiteForecast) : 0;
		}
		void Store(int32 Forecast) const
		{
			Slot->store((Site << 16) | std::min<uint64>(uint64(std::max(Forecast, 0)), MaxSiteForecast), std::memory_order_relaxed);
		}
	};
	static_assert(NumSiteSlots == 256, "the slot index is the hash's top 8 bits");

	constexpr size_t CacheLineSize = 64;

	// Rounds of batches of a balanced loop: its last batches hold a sixteenth of the items per thread.
	constexpr int32 MaxRounds = 5;

	// The worker that runs a helper writes its state as it starts and ends it: one line per helper.
	struct alignas(CacheLineSize) FHelperTask
	{
		LowLevelTasks::FTask Task;
	};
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
		TFunctionRef<void(int32 Start, int32 End)> Body, EParallelForFlags Flags)
	{
		LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
		const bool bBackground = EnumHasAnyFlags(Flags, EParallelForFlags::BackgroundPriority);
		const int32 NumWorkers = int32(bBackground ? Scheduler.GetNumBackgroundWorkers() : Scheduler.GetNumWorkers());
		const int32 NumLeft = Num - NumDone;

		// The caller is one more thread. When it is itself a worker of that pool one helper too many is
		// launched, and dropped unstarted at the end.
		const int32 NumThreads = std::max(1, std::min(NumWorkers + 1, (NumLeft + MinBatchSize - 1) / MinBatchSize));
		// Unbalanced loops are handed out in batches of the minimum size. Balanced ones in rounds of one
		// batch per thread, each round half the size of the one before (half the items, a quarter,
		// ...; the last two alike), down to a sixteenth: a thread that starts late still gets a
		// share, and the batches that end the loop, and so the wait for the slowest thread, are
		// small, while there are no more batches to claim than with equal ones of a quarter.
		// (A round never splits below the minimum batch size: a loop of few such batches has fewer
		// batches per round than threads, and a single round.)
		const bool bRounds = !EnumHasAnyFlags(Flags, EParallelForFlags::Unbalanced);
		const int32 BatchesPerRound = std::max(1, std::min(NumThreads, NumLeft / MinBatchSize));
		int32 NumRounds = 1;
		while (bRounds && NumRounds < MaxRounds && (int64(NumLeft) >> NumRounds) >= int64(BatchesPerRound) * MinBatchSize)
		{
			++NumRounds;
		}
		const int32 NumBatches = bRounds ? NumRounds * BatchesPerRound : int32((int64(NumLeft) + MinBatchSize - 1) / MinBatchSize);

		// Shared with the helpers through a count, so that the caller returns as soon as every batch
		// is done: a helper that starts late finds nothing to claim and touches only this block.
		// The counter every claim writes has a cache line of its own, away from what each thread
		// reads to run a batch and from the count of finished batches, so that a claim does not
		// take those lines from the threads running batches; each thread adds its finished batches
		// to that count once, when it finds nothing left to claim.
		struct FLoop
		{
			TFunctionRef<void(int32, int32)> Body;
			int32 First;
			int32 End;
			// Unbalanced loops only; 0 for rounds.
			int32 BatchSize;
			int32 BatchesPerRound;
			int32 NumRounds;
			int32 NumBatches;
			std::unique_ptr<FHelperTask[]> Helpers;
			alignas(CacheLineSize) std::atomic<int32> NextBatch{0};
			alignas(CacheLineSize) std::atomic<int32> NumBatchesDone{0};
			std::atomic<int32> RefCount{0};

			explicit FLoop(TFunctionRef<void(int32, int32)> InBody)
				: Body(InBody)
			{
			}

			void RunBatches()
			{
				int32 NumRun = 0;
				while (true)
				{
					const int32 Batch = NextBatch.fetch_add(1, std::memory_order_relaxed);
					if (Batch >= NumBatches)
					{
						break;
					}
					if (BatchSize != 0)
					{
						const int32 Start = First + Batch * BatchSize;
						Body(Start, int32(std::min<int64>(int64(Start) + BatchSize, End)));
					}
					else
					{
						// Round R starts where all but End - First >> R items are done.
						const int64 NumLeft = End - First;
						const int32 Round = Batch / BatchesPerRound;
						const int64 RoundStart = NumLeft - (NumLeft >> Round);
						const int64 RoundSize = (Round == NumRounds - 1 ? NumLeft : NumLeft - (NumLeft >> (Round + 1))) - RoundStart;
						const int64 InRound = Batch - int64(Round) * BatchesPerRound;
						Body(First + int32(RoundStart + RoundSize * InRound / BatchesPerRound),
							First + int32(RoundStart + RoundSize * (InRound + 1) / BatchesPerRound));
					}
					++NumRun;
				}
				if (NumRun != 0 && NumBatchesDone.fetch_add(NumRun, std::memory_order_seq_cst) + NumRun == NumBatches)
				{
					// The caller waits on this loop, not on any one helper's completion.
					LowLevelTasks::FScheduler::Get().NotifyWaiters(this);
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
		struct FLoopRef
		{
			FLoop* Loop;

			explicit FLoopRef(FLoop* InLoop)
				: Loop(InLoop)
			{
			}
			FLoopRef(FLoopRef&& Other)
				: Loop(Other.Loop)
			{
				Other.Loop = nullptr;
			}
			FLoopRef(const FLoopRef&) = delete;
			FLoopRef& operator=(const FLoopRef&) = delete;
			~FLoopRef()
			{
				if (Loop)
				{
					Loop->Release();
				}
			}
		};

		// A high-priority loop gives the foreground pool one helper per worker and the background pool
		// the rest, at its own highest priority: the background workers then take theirs as they
		// take their own work, woken for it, rather than only once they see the foreground pool busy
		// (which they may not see in time: a sum over 1e8 floats at 14 workers ran on 8 threads).
		// A helper that no worker starts in time is dropped unstarted at the end, as any other.
		const int32 NumForegroundHelpers = bBackground ? 0 : int32(Scheduler.GetNumForegroundWorkers());
		const int32 NumHelpers = std::min(NumThreads - 1, NumBatches - 1);
		FLoop* const Loop = new FLoop(Body);
		Loop->First = NumDone;
		Loop->End = Num;
		Loop->BatchSize = bRounds ? 0 : MinBatchSize;
		Loop->BatchesPerRound = BatchesPerRound;
		Loop->NumRounds = NumRounds;
		Loop->NumBatches = NumBatches;
		Loop->RefCount.store(NumHelpers + 1, std::memory_order_relaxed);
		Loop->Helpers.reset(new FHelperTask[NumHelpers]);
		for (int32 Index = 0; Index < NumHelpers; ++Index)
		{
			const LowLevelTasks::ETaskPriority Priority = bBackground ? LowLevelTasks::ETaskPriority::BackgroundNormal
				: Index < NumForegroundHelpers ? LowLevelTasks::ETaskPriority::High
				: LowLevelTasks::ETaskPriority::BackgroundHigh;
			Loop->Helpers[Index].Task.Init(DebugName, Priority, [Ref = FLoopRef(Loop)] { Ref.Loop->RunBatches(); });
			Scheduler.TryLaunch(Loop->Helpers[Index].Task);
		}

		Loop->RunBatches();

		// Every batch is taken: a helper no worker has started has nothing left to do and is dropped;
		// the caller then waits only for the batches still running.
		for (int32 Index = 0; Index < NumHelpers; ++Index)
		{
			Loop->Helpers[Index].Task.TryCancel();
		}
		if (Loop->NumBatchesDone.load(std::memory_order_acquire) != NumBatches)
		{
			Scheduler.WaitUntil(Loop, [Loop, NumBatches] { return Loop->NumBatchesDone.load(std::memory_order_acquire) == NumBatches; });
		}
		Loop->Release();
	}
}
