#include "Async/Fundamental/Scheduler.h"
#include "Async/ParallelFor.h"
#include "CoreGlobals.h"
#include "HAL/Event.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTLS.h"
#include "HAL/PlatformTime.h"
#include "SchedulerTestFixture.h"
#include "Tasks/Task.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class FParallelForTest : public FSchedulerTestBase
{
};

TEST_F(FParallelForTest, EveryIndexRunsExactlyOnce)
{
	const int32 Counts[] = {0, 1, 2, 7, 64, 1000, 100003};
	const EParallelForFlags Flags[] = {
		EParallelForFlags::None,
		EParallelForFlags::Unbalanced,
		EParallelForFlags::BackgroundPriority,
		EParallelForFlags::ForceSingleThread,
		EParallelForFlags::Unbalanced | EParallelForFlags::BackgroundPriority,
	};
	for (const int32 Num : Counts)
	{
		for (const EParallelForFlags Flag : Flags)
		{
			std::unique_ptr<std::atomic<int32>[]> Hits(new std::atomic<int32>[size_t(Num) + 1]);
			// A lambda is taken by its type, a function reference through the indirect form: both
			// share the sampling and batching, and each must cover the range exactly.
			for (const bool bThroughFunctionRef : {false, true})
			{
				for (int32 Index = 0; Index <= Num; ++Index)
				{
					Hits[Index] = 0;
				}
				auto Body = [&](int32 Index) { ++Hits[Index]; };
				if (bThroughFunctionRef)
				{
					ParallelFor(Num, TFunctionRef<void(int32)>(Body), Flag);
				}
				else
				{
					ParallelFor(Num, Body, Flag);
				}
				int32 NumWrong = 0;
				for (int32 Index = 0; Index < Num; ++Index)
				{
					NumWrong += Hits[Index].load() != 1 ? 1 : 0;
				}
				EXPECT_EQ(NumWrong, 0) << "Num " << Num << " flags " << int32(Flag) << " function ref " << bThroughFunctionRef;
				EXPECT_EQ(Hits[Num].load(), 0) << "index past the end touched";
			}
		}
	}
}

TEST_F(FParallelForTest, SingleThreadRunsInOrderOnTheCaller)
{
	std::vector<int32> Order;
	bool bAllOnGameThread = true;
	ParallelFor(50, [&](int32 Index) {
		Order.push_back(Index);
		bAllOnGameThread &= IsInGameThread();
	}, EParallelForFlags::ForceSingleThread);
	ASSERT_EQ(Order.size(), 50u);
	for (int32 Index = 0; Index < 50; ++Index)
	{
		EXPECT_EQ(Order[Index], Index);
	}
	EXPECT_TRUE(bAllOnGameThread);

	int32 NumCalls = 0;
	ParallelFor(10, [&](int32) { ++NumCalls; }, true);
	EXPECT_EQ(NumCalls, 10);
}

TEST_F(FParallelForTest, NegativeCountRunsNothing)
{
	int32 NumCalls = 0;
	ParallelFor(-5, [&](int32) { ++NumCalls; });
	EXPECT_EQ(NumCalls, 0);
}

TEST_F(FParallelForTest, MinBatchSizeKeepsSmallLoopsOnTheCaller)
{
	std::atomic<int32> NumOffGameThread{0};
	ParallelFor(TEXT("Small"), 100, 100, [&](int32) { NumOffGameThread += IsInGameThread() ? 0 : 1; });
	EXPECT_EQ(NumOffGameThread.load(), 0);
}

// The caller takes batches itself, so a loop finishes even when every worker is busy.
TEST_F(FParallelForTest, CallerWorksWhenAllWorkersAreBusy)
{
	LowLevelTasks::FScheduler::Get().RestartWorkers(1, 1);
	FEventRef Release(EEventMode::ManualReset);
	std::atomic<int32> NumBlocked{0};
	LowLevelTasks::FTask Blockers[2];
	// The background blocker goes first and is running before the high one is launched: only the
	// background worker may run it, and an idle background worker also takes high-priority work,
	// so launching the high one first could leave the background blocker queued behind it.
	const LowLevelTasks::ETaskPriority Priorities[] = {LowLevelTasks::ETaskPriority::BackgroundNormal, LowLevelTasks::ETaskPriority::High};
	for (int32 Index = 0; Index < 2; ++Index)
	{
		Blockers[Index].Init(TEXT("Blocker"), Priorities[Index], [&] {
			++NumBlocked;
			Release->Wait();
		});
		LowLevelTasks::TryLaunch(Blockers[Index]);
		while (NumBlocked.load() < Index + 1)
		{
			FPlatformProcess::Sleep(0.0005f);
		}
	}

	std::atomic<int32> Sum{0};
	ParallelFor(1000, [&](int32 Index) { Sum += Index; });
	EXPECT_EQ(Sum.load(), 499500);

	Release->Trigger();
	for (LowLevelTasks::FTask& Blocker : Blockers)
	{
		LowLevelTasks::FScheduler::Get().WaitUntil([&Blocker] { return Blocker.IsCompleted(); });
	}
}

// Loops nested in loops and started from the only worker of a pool all complete.
TEST_F(FParallelForTest, NestedLoopsFromWorkersComplete)
{
	LowLevelTasks::FScheduler::Get().RestartWorkers(1, 1);
	std::atomic<int64> Sum{0};
	std::atomic<bool> bDone{false};
	UE::Tasks::FTask Outer = UE::Tasks::Launch(TEXT("Outer"), [&] {
		ParallelFor(16, [&](int32 OuterIndex) {
			ParallelFor(100, [&](int32 Inner) { Sum += OuterIndex * 100 + Inner; });
		});
		bDone = true;
	}, LowLevelTasks::ETaskPriority::High);

	const double End = FPlatformTime::Seconds() + 20.0;
	while (!bDone.load() && FPlatformTime::Seconds() < End)
	{
		FPlatformProcess::Sleep(0.0005f);
	}
	ASSERT_TRUE(bDone.load()) << "nested loops deadlocked";
	EXPECT_EQ(Sum.load(), int64(1599) * 1600 / 2);
	Outer.Wait();
}

namespace
{
	// Spins for Seconds: a body that costs time without sleeping, so the loop's own timing sees it.
	void SpinFor(double Seconds)
	{
		const double End = FPlatformTime::Seconds() + Seconds;
		while (FPlatformTime::Seconds() < End)
		{
		}
	}
}

// Shared loops split their range by the minimum batch size and by the number of threads, into
// batches of different sizes: every split must cover the range exactly. The items are costly enough
// that each loop is shared, and a second loop of each count runs from the body's forecast.
TEST_F(FParallelForTest, SharedLoopsCoverTheRangeAtEveryMinBatchSize)
{
	const int32 Counts[] = {2, 3, 17, 100, 1001, 4099};
	const int32 MinBatchSizes[] = {1, 2, 7, 64, 1000};
	for (const int32 Num : Counts)
	{
		for (const int32 MinBatchSize : MinBatchSizes)
		{
			for (const EParallelForFlags Flag : {EParallelForFlags::None, EParallelForFlags::Unbalanced})
			{
				std::unique_ptr<std::atomic<int32>[]> Hits(new std::atomic<int32>[size_t(Num) + 1]);
				for (int32 Loop = 0; Loop < 2; ++Loop)
				{
					for (int32 Index = 0; Index <= Num; ++Index)
					{
						Hits[Index] = 0;
					}
					ParallelFor(TEXT("Cover"), Num, MinBatchSize, [&](int32 Index)
					{
						SpinFor(1e-6);
						++Hits[Index];
					}, Flag);
					int32 NumWrong = 0;
					for (int32 Index = 0; Index < Num; ++Index)
					{
						NumWrong += Hits[Index].load() != 1 ? 1 : 0;
					}
					EXPECT_EQ(NumWrong, 0) << "Num " << Num << " min batch " << MinBatchSize << " flags " << int32(Flag) << " loop " << Loop;
					EXPECT_EQ(Hits[Num].load(), 0) << "index past the end touched";
				}
			}
		}
	}
}

namespace
{
	// Whether a loop of Num items whose first item takes FirstItemSeconds is shared: the caller's
	// items after the first wait (10 s at most) until a helper has run one, which can only happen
	// if the loop was shared.
	bool IsSharedFromItsFirstItem(int32 Num, double FirstItemSeconds)
	{
		const uint32 Caller = FPlatformTLS::GetCurrentThreadId();
		std::atomic<bool> bHelperRan{false};
		std::atomic<bool> bTimedOut{false};
		ParallelFor(Num, [&](int32 Index) {
			if (FPlatformTLS::GetCurrentThreadId() != Caller)
			{
				bHelperRan = true;
				return;
			}
			if (Index == 0)
			{
				SpinFor(FirstItemSeconds);
				return;
			}
			const double End = FPlatformTime::Seconds() + 10.0;
			while (!bHelperRan.load() && !bTimedOut.load())
			{
				bTimedOut = FPlatformTime::Seconds() > End;
				FPlatformProcess::Sleep(0.0001f);
			}
		});
		return bHelperRan.load();
	}
}

// A loop whose first item alone outweighs a dispatch must not stay on the caller.
TEST_F(FParallelForTest, CostlyItemsAreShared)
{
	EXPECT_TRUE(IsSharedFromItsFirstItem(64, 0.001)) << "a loop of 1 ms items ran on the caller alone";
}

// The same at the low end: a loop whose first item says the rest takes the caller about 15 us is
// worth helpers too (the caller goes on with its range while they wake, so sharing it can only
// gain), not only loops several times longer than a dispatch costs.
TEST_F(FParallelForTest, LoopsOfAFewMicrosecondsAreShared)
{
	EXPECT_TRUE(IsSharedFromItsFirstItem(16, 1e-6)) << "a loop of 16 items of 1 us ran on the caller alone";
}

namespace
{
	// Every loop through Run comes from one call site, whoever calls it: it is only called through
	// a pointer the compiler cannot see through, so it is neither inlined nor cloned for its callers,
	// and the count after the loop keeps the loop from becoming a jump from the caller's site. Each
	// Site is a call site of its own, so that tests that must not share a forecast use different ones.
	template <int32 Site>
	struct TSixteenThroughFunctionRef
	{
		static inline volatile int32 NumLoops = 0;
		static void Run(TFunctionRef<void(int32)> Body)
		{
			ParallelFor(16, Body);
			NumLoops = NumLoops + 1;
		}
		static inline void (*volatile Pointer)(TFunctionRef<void(int32)>) = &Run;
	};

	template <int32 Site = 0, typename BodyType>
	void RunSixteen(BodyType& Body, bool bThroughFunctionRef)
	{
		if (bThroughFunctionRef)
		{
			TSixteenThroughFunctionRef<Site>::Pointer(Body);
		}
		else
		{
			ParallelFor(16, Body);
		}
	}
}

// A body whose every item outweighs the untimed budget is remembered as costly: its next loops
// wake their helpers at once instead of running a first item on the caller alone. The caller's
// first item in such a loop waits until another thread has run an item, which a sampled loop only
// lets happen once that item has returned. Every 64th loop on a thread is sampled again, so of a
// few loops in a row only one may wait out its time. A lambda keeps this by its type, a function
// reference by its call site (one no other test uses): both must.
TEST_F(FParallelForTest, CostlyBodiesWakeTheirHelpersAtOnce)
{
	for (const bool bThroughFunctionRef : {false, true})
	{
		const uint32 Caller = FPlatformTLS::GetCurrentThreadId();
		std::atomic<bool> bMeasured{false};
		std::atomic<bool> bHelperRan{false};
		std::atomic<bool> bSharedDuringFirstItem{false};
		std::atomic<int32> NumCallerItems{0};
		auto Body = [&](int32) {
			if (!bMeasured.load())
			{
				SpinFor(20e-6);
				return;
			}
			if (FPlatformTLS::GetCurrentThreadId() != Caller)
			{
				bHelperRan = true;
				SpinFor(20e-6);
				return;
			}
			if (NumCallerItems++ == 0)
			{
				const double End = FPlatformTime::Seconds() + 2.0;
				while (!bHelperRan.load() && FPlatformTime::Seconds() < End)
				{
					FPlatformProcess::Sleep(0.0001f);
				}
				bSharedDuringFirstItem = bHelperRan.load();
			}
			SpinFor(20e-6);
		};
		RunSixteen<1>(Body, bThroughFunctionRef);
		bMeasured = true;
		int32 NumSharedAtOnce = 0;
		for (int32 Loop = 0; Loop < 3; ++Loop)
		{
			bHelperRan = false;
			bSharedDuringFirstItem = false;
			NumCallerItems = 0;
			RunSixteen<1>(Body, bThroughFunctionRef);
			NumSharedAtOnce += bSharedDuringFirstItem.load() ? 1 : 0;
		}
		EXPECT_GE(NumSharedAtOnce, 2) << "a costly body's loops ran their first item alone, function ref " << bThroughFunctionRef;
	}
}

// One call site whose body is cheap for many loops and then turns costly: the cheap loops run untimed,
// but the change must be noticed and the costly loops shared again. A lambda keeps what it costs by
// its type, a function reference by its call site: both must notice.
TEST_F(FParallelForTest, BodyThatTurnsCostlyIsSharedAgain)
{
	for (const bool bThroughFunctionRef : {false, true})
	{
		const uint32 Caller = FPlatformTLS::GetCurrentThreadId();
		std::atomic<bool> bCostly{false};
		std::atomic<int32> NumOffCaller{0};
		std::atomic<int64> Sum{0};
		auto Body = [&](int32 Index) {
			if (bCostly)
			{
				SpinFor(50e-6);
			}
			Sum += Index;
			NumOffCaller += FPlatformTLS::GetCurrentThreadId() != Caller ? 1 : 0;
		};
		for (int32 Loop = 0; Loop < 1000; ++Loop)
		{
			RunSixteen(Body, bThroughFunctionRef);
		}
		EXPECT_EQ(Sum.load(), int64(1000) * 120) << "function ref " << bThroughFunctionRef;

		bCostly = true;
		Sum = 0;
		NumOffCaller = 0;
		int32 NumLoops = 0;
		const double End = FPlatformTime::Seconds() + 20.0;
		while (NumOffCaller.load() == 0 && FPlatformTime::Seconds() < End)
		{
			RunSixteen(Body, bThroughFunctionRef);
			++NumLoops;
		}
		EXPECT_GT(NumOffCaller.load(), 0) << "costly loops stayed on the caller after " << NumLoops << " loops, function ref " << bThroughFunctionRef;
		EXPECT_EQ(Sum.load(), int64(NumLoops) * 120) << "function ref " << bThroughFunctionRef;
	}
}

// A thread held back in the middle of a loop must not hold the rest of its share: the first item a
// helper runs waits until every other item is done, which the other threads can only do by taking
// over what that helper had not started. Items cost 2 us, so that batches are single items.
TEST_F(FParallelForTest, ThreadHeldBackLosesOnlyWhatItStarted)
{
	constexpr int32 Num = 2000;
	const uint32 Caller = FPlatformTLS::GetCurrentThreadId();
	std::atomic<int32> NumDone{0};
	std::atomic<bool> bHeld{false};
	std::atomic<bool> bTimedOut{false};
	ParallelFor(Num, [&](int32 Index) {
		if (FPlatformTLS::GetCurrentThreadId() != Caller && !bHeld.exchange(true))
		{
			const double End = FPlatformTime::Seconds() + 10.0;
			while (NumDone.load() < Num - 1 && !bTimedOut.load())
			{
				bTimedOut = FPlatformTime::Seconds() > End;
				FPlatformProcess::Sleep(0.0001f);
			}
		}
		else
		{
			SpinFor(2e-6);
		}
		++NumDone;
	});
	EXPECT_EQ(NumDone.load(), Num);
	EXPECT_FALSE(bTimedOut.load()) << "the items of a held-back helper waited for it";
}

// A timed loop that the machine held back predicts its body slower than it is: that one timing must
// not lower the body's forecast (the next loops would dispatch at once, or stay timed), but a second
// slow timing in a row must, since the body may have turned costly.
TEST_F(FParallelForTest, OneSlowTimingDoesNotLowerTheForecast)
{
	std::atomic<bool> bSlow{false};
	std::vector<float> Values;
	auto Body = [&](int32 Index) {
		if (Index == 0 && bSlow.load(std::memory_order_relaxed))
		{
			SpinFor(300e-6);
		}
		Values[Index] += 1.0f;
	};
	using namespace UE::Core::Private::ParallelFor;
	const auto RunTimed = [&](int32 Num) {
		Values.assign(size_t(Num), 0.0f);
		ParallelFor(Num, Body);
	};
	// Cheap loops, each longer than the forecast so that it is timed, until no lower timing is
	// waiting for confirmation.
	RunTimed(2000);
	for (int32 Attempt = 0; Attempt < 50 && (Attempt < 2 || PendingUntimedItems<decltype(Body)>.load() != 0); ++Attempt)
	{
		RunTimed(2 * MaxUntimedItems<decltype(Body)>.load() + 2);
	}
	ASSERT_EQ(PendingUntimedItems<decltype(Body)>.load(), 0);
	const int32 Forecast = MaxUntimedItems<decltype(Body)>.load();
	ASSERT_GT(Forecast, 0);

	bSlow = true;
	RunTimed(2 * Forecast + 2);
	EXPECT_EQ(MaxUntimedItems<decltype(Body)>.load(), Forecast) << "one slow timing lowered the forecast";
	RunTimed(2 * Forecast + 2);
	EXPECT_LT(MaxUntimedItems<decltype(Body)>.load(), Forecast / 4) << "two slow timings in a row did not lower it";
}
