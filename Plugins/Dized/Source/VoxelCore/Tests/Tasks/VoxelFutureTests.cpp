/*
 * Checks how promises, futures and task contexts work together. Setting a promise completes its
 * futures and releases the functions added with Then, which run inside the completing call when
 * inline or wait in the context's queue when meant for the game thread. A context counts its
 * promises as pending until they are set, so several tests read that count to see that completion
 * is booked exactly once. Cancelling a context stops completion altogether. The fixture runs the
 * tests under different worker set-ups.
 */
#include "Misc/AssertionMacros.h"
#include "Tasks/VoxelFuture.h"
#include "VoxelTestUtilities.h"

#include <gtest/gtest.h>

#include <thread>

class VoxelFutureTest : public FVoxelWorkersTest
{
};
VOXEL_INSTANTIATE_WORKER_SETUPS(VoxelFutureTest);

TEST_P(VoxelFutureTest, ContinuationsAddedBeforeCompletionRunLastAddedFirst)
{
	FVoxelPromise Promise;
	TArray<int32> Order;
	const FVoxelFuture Future = Promise.GetFuture();
	Future.Then(EVoxelTaskThread::Inline, [&] { Order.Add(1); });
	Future.Then(EVoxelTaskThread::Inline, [&] { Order.Add(2); });
	Future.Then(EVoxelTaskThread::Inline, [&] { Order.Add(3); });
	EXPECT_TRUE(Order.IsEmpty());
	EXPECT_FALSE(Future.IsComplete());

	// Inline functions run inside Set on this thread, so Order is already full when it returns and
	// needs no lock.
	Promise.Set();
	EXPECT_TRUE(Future.IsComplete());
	EXPECT_EQ(Order, (TArray<int32>{3, 2, 1}));
}

TEST_P(VoxelFutureTest, InlineContinuationOnACompletedFutureRunsBeforeThenReturns)
{
	FVoxelPromise Promise;
	Promise.Set();
	bool bRan = false;
	Promise.GetFuture().Then(EVoxelTaskThread::Inline, [&] { bRan = true; });
	EXPECT_TRUE(bRan);
}

TEST_P(VoxelFutureTest, ContinuationsRunOnTheFuturesContextNotTheCallers)
{
	const TSharedRef<FVoxelTaskContext> Owner = FVoxelTaskContext::Create(FName(TEXT("Owner")));
	const TSharedRef<FVoxelTaskContext> Caller = FVoxelTaskContext::Create(FName(TEXT("Caller")));
	FVoxelPromise Promise(&Owner.Get());
	FVoxelTaskContext* SeenContext = nullptr;
	// Both the Then and the Set below run with Caller current, so Owner can only be seen if it
	// comes from the promise itself.
	Caller->Dispatch(EVoxelTaskThread::Inline, [&]
	{
		Promise.GetFuture().Then(EVoxelTaskThread::Inline, [&] { SeenContext = FVoxelTaskContext::GetCurrent(); });
	});
	Caller->Dispatch(EVoxelTaskThread::Inline, [&] { Promise.Set(); });
	EXPECT_EQ(SeenContext, &Owner.Get());
}

TEST_P(VoxelFutureTest, GameThreadContinuationOfAWorkerCompletionRunsAtTheNextDrain)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Drain")));
	FVoxelPromise Promise(&Context.Get());
	bool bRanOnGameThread = false;
	Promise.GetFuture().Then(EVoxelTaskThread::GameThread, [&] { bRanOnGameThread = IsInGameThread(); });

	// The lambda's copy of the promise shares its state, so setting the copy completes the future
	// used above.
	Context->Dispatch(EVoxelTaskThread::Background, [Promise] { Promise.Set(); });
	// A count of 1 shows that the worker's completion has queued the function; it must still be
	// waiting, as nothing has drained the queue yet.
	ASSERT_TRUE(VoxelWaitUntil([&] { return Context->GetNumQueuedGameThreadTasks() == 1; }));
	EXPECT_FALSE(bRanOnGameThread);

	bool bAnyProcessed = false;
	Context->ProcessGameThreadTasks(bAnyProcessed);
	EXPECT_TRUE(bRanOnGameThread);
	// The worker may still be finishing its task after queueing the function, so flush before
	// reading the promise count.
	Context->FlushAllTasks();
	EXPECT_EQ(Context->GetNumPendingPromises(), 0);
}

TEST_P(VoxelFutureTest, WaitForAll)
{
	// Waiting for an empty list gives a future without a state, which counts as complete but not
	// as valid.
	EXPECT_TRUE(FVoxelFuture(TConstArrayView<FVoxelFuture>()).IsComplete());
	EXPECT_FALSE(FVoxelFuture(TConstArrayView<FVoxelFuture>()).IsValid());

	FVoxelPromise Promises[3];
	TArray<FVoxelFuture> Futures;
	for (const FVoxelPromise& Promise : Promises)
	{
		Futures.Add(Promise.GetFuture());
	}
	// An empty future and a completed one count as done.
	Futures.Add(FVoxelFuture());
	FVoxelPromise Done;
	Done.Set();
	Futures.Add(Done.GetFuture());

	// Of the five entries only the three unset promises hold this back.
	const FVoxelFuture All(Futures);
	TVoxelChunkedArray<FVoxelFuture> Chunked;
	for (const FVoxelFuture& Future : Futures)
	{
		Chunked.Add(Future);
	}
	const FVoxelFuture AllChunked(Chunked);
	// Set out of order, 0 then 2 then 1: two of three must not be enough, and the last one set
	// completes both futures wherever it stands in the list.
	Promises[0].Set();
	Promises[2].Set();
	EXPECT_FALSE(All.IsComplete());
	EXPECT_FALSE(AllChunked.IsComplete());
	Promises[1].Set();
	EXPECT_TRUE(All.IsComplete());
	EXPECT_TRUE(AllChunked.IsComplete());
	EXPECT_TRUE(FVoxelFuture(TVoxelChunkedArray<FVoxelFuture>()).IsComplete());
}

TEST_P(VoxelFutureTest, WaitForAllCompletedFromManyWorkers)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("All")));
	TArray<FVoxelPromise> Promises;
	TArray<FVoxelFuture> Futures;
	for (int32 Index = 0; Index < 500; ++Index)
	{
		Promises.Emplace(&Context.Get());
		Futures.Add(Promises.Last().GetFuture());
	}
	const FVoxelFuture All(Futures);
	for (const FVoxelPromise& Promise : Promises)
	{
		Context->Dispatch(EVoxelTaskThread::Background, [Promise] { Promise.Set(); });
	}
	// Workers finish these promises at the same time. If even one of the 500 completions were
	// lost, All would stay incomplete and this condition would never hold.
	Context->FlushTasksUntil([&] { return All.IsComplete(); });
	EXPECT_TRUE(All.IsComplete());
}

TEST_P(VoxelFutureTest, CancelledContextNeverCompletesAndDestroysContinuations)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Cancelled")));
	FVoxelPromise Promise(&Context.Get());
	const TSharedRef<int32> Captured = MakeShared<int32>(7);
	bool bCalled = false;
	Promise.GetFuture().Then(EVoxelTaskThread::Inline, [&, Captured] { bCalled = true; });
	// One reference is the local, the other the copy inside the stored function.
	EXPECT_EQ(Captured.GetSharedReferenceCount(), 2);

	Context->CancelTasks();
	Promise.Set();
	EXPECT_FALSE(Promise.GetFuture().IsComplete());
	EXPECT_FALSE(bCalled);

	// Adding after cancellation destroys the function at once.
	Promise.GetFuture().Then(EVoxelTaskThread::Inline, [&, Captured] { bCalled = true; });
	// Still 2, for the local and the first function's copy; a stored second function would make it
	// 3.
	EXPECT_EQ(Captured.GetSharedReferenceCount(), 2);
	EXPECT_FALSE(bCalled);
}

TEST_P(VoxelFutureTest, ContextDestructionReleasesStatesWithContinuations)
{
	const TSharedRef<int32> Captured = MakeShared<int32>(7);
	FVoxelTaskContextWeakRef WeakRef;
	{
		TSharedPtr<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Dying")));
		WeakRef = Context->GetWeakRef();
		// Destroyed before Context, as locals go in reverse order, and never set, so its function
		// has to be released without running.
		FVoxelPromise Promise(Context.Get());
		Promise.GetFuture().Then(EVoxelTaskThread::Inline, [Captured] {});
	}
	// The release may finish on another thread after the scope ends, so wait for it. A count of 1
	// leaves only the local.
	ASSERT_TRUE(VoxelPumpUntil([&] { return Captured.GetSharedReferenceCount() == 1; }));
	EXPECT_FALSE(WeakRef.Pin());
}

TEST_P(VoxelFutureTest, TypedFutures)
{
	// The global context outlives this test and may hold other promises, so counts are compared
	// with this start value rather than zero.
	const int32 PendingBefore = GVoxelGlobalTaskContext->GetNumPendingPromises();
	const TVoxelFuture<int32> Ready(MakeShared<int32>(5));
	EXPECT_TRUE(Ready.IsComplete());
	EXPECT_EQ(*Ready.GetValueChecked(), 5);
	EXPECT_EQ(GVoxelGlobalTaskContext->GetNumPendingPromises(), PendingBefore);

	TVoxelPromise<int32> Promise;
	EXPECT_EQ(GVoxelGlobalTaskContext->GetNumPendingPromises(), PendingBefore + 1);
	int32 Seen = 0;
	Promise.GetFuture().Then(EVoxelTaskThread::Inline, [&](const TSharedRef<int32>& Value) { Seen = *Value; });

	// Forwarding a typed future hands its value to a typed promise, and completes a void one.
	TVoxelPromise<int32> Forwarded;
	FVoxelPromise ForwardedVoid;
	Promise.GetFuture().ForwardTo(Forwarded);
	Promise.GetFuture().ForwardTo(ForwardedVoid);

	// One Set completes three counted promises, this one and the two it forwards to, so the count
	// falls from PendingBefore + 3 back to PendingBefore.
	Promise.Set(MakeShared<int32>(9));
	EXPECT_EQ(Seen, 9);
	EXPECT_EQ(*Promise.GetFuture().GetValueChecked(), 9);
	EXPECT_EQ(*Forwarded.GetFuture().GetValueChecked(), 9);
	EXPECT_TRUE(ForwardedVoid.IsComplete());
	EXPECT_EQ(GVoxelGlobalTaskContext->GetNumPendingPromises(), PendingBefore);
}

TEST_P(VoxelFutureTest, SecondCompletionIsIgnoredAndCountsOnce)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Twice")));
	// Kept stays unset so that a double count would show: two promises less one completion leaves
	// 1, whereas booking the second Set too would give 0.
	FVoxelPromise Kept(&Context.Get());
	TVoxelPromise<int32> Promise(&Context.Get());
	int32 NumCalls = 0;
	Promise.GetFuture().Then(EVoxelTaskThread::Inline, [&](const TSharedRef<int32>&) { ++NumCalls; });
	EXPECT_EQ(Context->GetNumPendingPromises(), 2);

	const int32 EnsuresBefore = UE::Assert::Private::GetNumEnsureFailures();
	// The first value stays; the second call only raises one ensure failure.
	Promise.Set(MakeShared<int32>(1));
	Promise.Set(MakeShared<int32>(2));
	EXPECT_EQ(UE::Assert::Private::GetNumEnsureFailures(), EnsuresBefore + 1);
	EXPECT_EQ(NumCalls, 1);
	EXPECT_EQ(*Promise.GetFuture().GetValueChecked(), 1);
	// The other promise still holds the context's flush.
	EXPECT_EQ(Context->GetNumPendingPromises(), 1);
	Kept.Set();
	EXPECT_EQ(Context->GetNumPendingPromises(), 0);
}

TEST_P(VoxelFutureTest, InlineContinuationCompletingItsOwnPromiseAgainDoesNotHang)
{
	FVoxelPromise Promise;
	// Set is entered again on the same thread while the outer Set is still running this function,
	// so completion must tolerate re-entry.
	Promise.GetFuture().Then(EVoxelTaskThread::Inline, [Promise] { Promise.Set(); });
	Promise.Set();
	EXPECT_TRUE(Promise.IsComplete());
}

TEST_P(VoxelFutureTest, ContinuationAddedConcurrentlyWithCompletionRunsExactlyOnce)
{
	// Repeated because the timing differs each round: Then may come before, during or after the
	// completion.
	for (int32 Round = 0; Round < 200; ++Round)
	{
		FVoxelPromise Promise;
		std::atomic<int32> NumCalls{0};
		std::thread Completer([&] { Promise.Set(); });
		Promise.GetFuture().Then(EVoxelTaskThread::Inline, [&] { NumCalls.fetch_add(1); });
		// The function runs either on the completing thread or inside Then, so after the join it
		// must have run and the count is final.
		Completer.join();
		ASSERT_EQ(NumCalls.load(), 1);
	}
}
