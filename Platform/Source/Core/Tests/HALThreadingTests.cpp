/*
 * Exercises the platform layer for time, thread-local storage, events, locks, atomics and threads
 * by letting real threads meet on shared state. Several tests start a std::thread whose lambda
 * captures locals by reference and join it before checking what it wrote. The join orders those
 * plain writes before the checks and keeps the captured locals alive while the thread uses them.
 * Some state outlives a test, such as GRenderThreadId, and has to be put back before the test
 * ends.
 */
#include "CoreGlobals.h"
#include "HAL/CriticalSection.h"
#include "HAL/Event.h"
#include "HAL/PlatformAtomics.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTLS.h"
#include "HAL/PlatformTime.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"
#include "HAL/ThreadSafeCounter.h"
#include "Misc/ScopeLock.h"
#include "Misc/ScopeRWLock.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(FPlatformTimeTest, MonotonicAndConsistentUnits)
{
	// The three clocks are read in the same order before and after the sleep, so their intervals
	// differ only by the few calls in between.
	const double StartSeconds = FPlatformTime::Seconds();
	const uint32 StartCycles = FPlatformTime::Cycles();
	const uint64 StartCycles64 = FPlatformTime::Cycles64();
	FPlatformProcess::Sleep(0.02f);
	const double Elapsed = FPlatformTime::Seconds() - StartSeconds;
	// Unsigned 32-bit subtraction still gives the right difference if the counter wraps once
	// during the sleep.
	const double ElapsedMs32 = FPlatformTime::ToMilliseconds(FPlatformTime::Cycles() - StartCycles);
	const double ElapsedMs64 = FPlatformTime::ToMilliseconds64(FPlatformTime::Cycles64() - StartCycles64);

	// A sleep may overrun on a busy machine, so the upper bound is loose, while the lower one
	// demands that it does not return early.
	EXPECT_GE(Elapsed, 0.02);
	EXPECT_LT(Elapsed, 5.0);
	EXPECT_NEAR(ElapsedMs32, Elapsed * 1000.0, 5.0);
	EXPECT_NEAR(ElapsedMs64, Elapsed * 1000.0, 5.0);
	// One 64-bit cycle counts as a nanosecond here: 1,000,000,000 of them make one second.
	EXPECT_DOUBLE_EQ(FPlatformTime::ToSeconds64(1000000000ull), 1.0);
}

TEST(FPlatformMiscTest, CoreCounts)
{
	EXPECT_GE(FPlatformMisc::NumberOfCores(), 1);
	EXPECT_GE(FPlatformMisc::NumberOfCoresIncludingHyperthreads(), FPlatformMisc::NumberOfCores());
	// Even a single-core machine must be given two workers.
	EXPECT_GE(FPlatformMisc::NumberOfWorkerThreadsToSpawn(), 2);
}

TEST(FPlatformTLSTest, SlotsHoldOneValuePerThread)
{
	const uint32 Slot = FPlatformTLS::AllocTlsSlot();
	ASSERT_TRUE(FPlatformTLS::IsValidTlsSlot(Slot));
	int32 Mine = 1;
	int32 Theirs = 2;
	FPlatformTLS::SetTlsValue(Slot, &Mine);

	// Starts non-null, so the null expected below can only come from the other thread's first read
	// of the slot.
	void* SeenByOther = &Theirs;
	void* OtherAfterSet = nullptr;
	uint32 OtherThreadId = 0;
	std::thread Other([&] {
		SeenByOther = FPlatformTLS::GetTlsValue(Slot);
		FPlatformTLS::SetTlsValue(Slot, &Theirs);
		OtherAfterSet = FPlatformTLS::GetTlsValue(Slot);
		OtherThreadId = FPlatformTLS::GetCurrentThreadId();
	});
	Other.join();

	EXPECT_EQ(SeenByOther, nullptr) << "a slot starts empty on every thread";
	EXPECT_EQ(OtherAfterSet, &Theirs);
	// The other thread wrote to the same slot number, yet this thread's pointer is untouched.
	EXPECT_EQ(FPlatformTLS::GetTlsValue(Slot), &Mine);
	EXPECT_NE(OtherThreadId, FPlatformTLS::GetCurrentThreadId());
	EXPECT_NE(OtherThreadId, 0u);
	FPlatformTLS::FreeTlsSlot(Slot);
}

TEST(FEventTest, AutoResetReleasesOneWaitManualResetStays)
{
	FEventRef Auto(EEventMode::AutoReset);
	EXPECT_FALSE(Auto->Wait(1)) << "times out when not triggered";
	// A trigger with nobody waiting is remembered: the next zero-length wait succeeds at once and
	// uses it up.
	Auto->Trigger();
	EXPECT_TRUE(Auto->Wait(0));
	EXPECT_FALSE(Auto->Wait(0)) << "an auto-reset event resets after releasing a wait";

	FEventRef Manual(EEventMode::ManualReset);
	EXPECT_TRUE(Manual->IsManualReset());
	Manual->Trigger();
	EXPECT_TRUE(Manual->Wait(0));
	// The second wait succeeds too, because a manual-reset event stays signalled until Reset is
	// called.
	EXPECT_TRUE(Manual->Wait(0));
	Manual->Reset();
	EXPECT_FALSE(Manual->Wait(0));

	std::thread Triggerer([&] {
		FPlatformProcess::Sleep(0.01f);
		Auto->Trigger();
	});
	// Works in either order: if the trigger comes first it is kept for this wait, otherwise the
	// wait blocks until it arrives.
	EXPECT_TRUE(Auto->Wait());
	Triggerer.join();
}

TEST(FLockTest, CriticalSectionIsRecursiveAndExcludes)
{
	FCriticalSection Section;
	{
		FScopeLock Outer(&Section);
		// The same thread locks twice; a lock that is not recursive would deadlock here. Both
		// holds are gone at the end of the block, so the threads below can get in.
		FScopeLock Inner(&Section);
	}
	int64 Counter = 0;
	std::vector<std::thread> Threads;
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Threads.emplace_back([&] {
			for (int32 Step = 0; Step < 10000; ++Step)
			{
				FScopeLock Lock(&Section);
				// Counter is a plain integer, so without the lock some increments would be lost
				// and the total would fall short of 4 * 10000 = 40000.
				++Counter;
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(Counter, 40000);
}

TEST(FLockTest, ReadersShareWritersExclude)
{
	FRWLock Lock;
	{
		FReadScopeLock ReadA(Lock);
		// A successful try takes a second shared hold, which must be given back by hand so that
		// ReadA is the only reader left when the write is tried.
		EXPECT_TRUE(Lock.TryReadLock()) << "readers share the lock";
		Lock.ReadUnlock();
		EXPECT_FALSE(Lock.TryWriteLock()) << "a writer waits for readers";
	}
	{
		FWriteScopeLock Write(Lock);
		// Starts true, so false proves that the attempt was made and refused. Should it succeed,
		// the thread unlocks again so that the lock is not left held.
		bool bOtherGotRead = true;
		std::thread Other([&] {
			bOtherGotRead = Lock.TryReadLock();
			if (bOtherGotRead)
			{
				Lock.ReadUnlock();
			}
		});
		Other.join();
		EXPECT_FALSE(bOtherGotRead);
	}
	FRWScopeLock Upgrade(Lock, SLT_ReadOnly);
	// The read hold is given up before the write lock is taken, so another writer can get in
	// between; anything read under the first lock has to be read again.
	Upgrade.ReleaseReadOnlyLockAndAcquireWriteLock_USE_WITH_CAUTION();
	EXPECT_FALSE(Lock.TryReadLock());
}

TEST(FAtomicsTest, CountersAndInterlockedOperationsReturnTheDocumentedValues)
{
	// Increment and Decrement return the new value, the other operations the previous one. The
	// counter goes 5, 6, 5, then Add leaves 15, Subtract 12, Set 1 and Reset 0, and each of those
	// four returns what it replaced.
	FThreadSafeCounter Counter(5);
	EXPECT_EQ(Counter.Increment(), 6);
	EXPECT_EQ(Counter.Decrement(), 5);
	EXPECT_EQ(Counter.Add(10), 5);
	EXPECT_EQ(Counter.Subtract(3), 15);
	EXPECT_EQ(Counter.Set(1), 12);
	EXPECT_EQ(Counter.Reset(), 1);
	EXPECT_EQ(Counter.GetValue(), 0);

	volatile int64 Value = 10;
	EXPECT_EQ(FPlatformAtomics::InterlockedIncrement(&Value), 11);
	EXPECT_EQ(FPlatformAtomics::InterlockedAdd(&Value, int64(4)), 11);
	EXPECT_EQ(FPlatformAtomics::InterlockedExchange(&Value, int64(3)), 15);
	// The new value comes before the expected one, and the result is the value found. Expecting 4
	// leaves the 3 in place; expecting 3 stores 8, and success shows only in the result being
	// equal to the expected value.
	EXPECT_EQ(FPlatformAtomics::InterlockedCompareExchange(&Value, int64(8), int64(4)), 3) << "no exchange on a mismatch";
	EXPECT_EQ(FPlatformAtomics::InterlockedCompareExchange(&Value, int64(8), int64(3)), 3);
	EXPECT_EQ(FPlatformAtomics::AtomicRead(&Value), 8);

	FThreadSafeBool bFlag;
	// AtomicSet returns the old value, so this also shows that a flag starts out false.
	EXPECT_FALSE(bFlag.AtomicSet(true));
	EXPECT_TRUE(bFlag);
}

TEST(FThreadIdentityTest, GameAndRenderThreads)
{
	EXPECT_TRUE(IsInGameThread());
	EXPECT_TRUE(IsInRenderingThread()) << "without a render thread the game thread does the rendering work";
	EXPECT_FALSE(IsInActualRenderingThread());
	EXPECT_FALSE(GIsEditor);
	EXPECT_FALSE(IsRunningCommandlet());

	bool bOtherIsGame = true;
	bool bOtherIsRender = false;
	bool bOtherRendersWithoutTag = true;
	std::thread Other([&] {
		bOtherIsGame = IsInGameThread();
		// Has to be read before the next line publishes this thread's id, since from then on the
		// thread counts as the render thread.
		bOtherRendersWithoutTag = IsInRenderingThread();
		GRenderThreadId = FPlatformTLS::GetCurrentThreadId();
		bOtherIsRender = IsInRenderingThread() && IsInActualRenderingThread() && IsInParallelRenderingThread();
		// Zero means that there is no render thread; a leftover id would change the answers in
		// later tests.
		GRenderThreadId = 0;
	});
	Other.join();
	EXPECT_FALSE(bOtherIsGame);
	EXPECT_FALSE(bOtherRendersWithoutTag);
	EXPECT_TRUE(bOtherIsRender);

	// This thread passed IsInGameThread above without carrying a tag, so that answer does not
	// depend on one.
	EXPECT_EQ(FTaskTagScope::GetCurrentTag(), ETaskTag::ENone);
	{
		FTaskTagScope Outer(ETaskTag::EParallelRenderingThread);
		EXPECT_TRUE(IsInParallelRenderingThread());
		{
			// The inner scope replaces the tag, and its destructor puts the outer one back rather
			// than clearing it.
			FTaskTagScope Inner(ETaskTag::EGameThread);
			EXPECT_TRUE(FTaskTagScope::IsCurrentTag(ETaskTag::EGameThread));
		}
		EXPECT_TRUE(FTaskTagScope::IsCurrentTag(ETaskTag::EParallelRenderingThread));
	}
	EXPECT_FALSE(IsInParallelRenderingThread());
}

TEST(FRunnableThreadTest, RunsInitRunExitAndStopsOnKill)
{
	// Run polls once a millisecond until Stop sets the flag. The flags are atomic because the new
	// thread and the test thread both touch them.
	struct FLoopRunnable : FRunnable
	{
		bool Init() override
		{
			bInitialised = true;
			return true;
		}

		uint32 Run() override
		{
			while (!bStopRequested.load())
			{
				FPlatformProcess::Sleep(0.001f);
			}
			return 0;
		}

		void Stop() override
		{
			bStopRequested = true;
		}

		void Exit() override
		{
			bExited = true;
		}

		std::atomic<bool> bInitialised{false};
		std::atomic<bool> bStopRequested{false};
		std::atomic<bool> bExited{false};
	};

	EXPECT_EQ(FRunnableThread::Create(nullptr, TEXT("Nothing")), nullptr);

	FLoopRunnable Runnable;
	FRunnableThread* Thread = FRunnableThread::Create(&Runnable, TEXT("TestRunnable"));
	ASSERT_NE(Thread, nullptr);
	EXPECT_EQ(Thread->GetThreadName(), FString(TEXT("TestRunnable")));
	// Kill(true) asks the runnable to stop and waits for the thread to end, so both flags can be
	// checked right after it. Runnable lives on this stack frame and must not go away while the
	// thread runs.
	Thread->Kill(true);
	EXPECT_TRUE(Runnable.bInitialised);
	EXPECT_TRUE(Runnable.bExited);
	EXPECT_NE(Thread->GetThreadID(), 0u);
	// The caller owns the thread object, which still answers for its id after the kill.
	delete Thread;
}
