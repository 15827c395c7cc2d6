/*
 * Implements promises whose shared state holds a completion flag, an optional value and a linked
 * list of continuations. Complete stores the value, sets the flag and runs the list;
 * AddContinuation queues on that list or, if the flag is already set, runs the continuation at
 * once. The state's lock decides between the two, so a continuation is neither lost nor run twice.
 * Both first pin the task context, and without it nothing runs. Futures are thin handles that
 * build continuations for these states, and a future without state counts as complete.
 */
#include "Tasks/VoxelFuture.h"

FVoxelPromiseContinuation::~FVoxelPromiseContinuation()
{
	// Releases the reference that ForwardTo took, whether the continuation ran or was discarded.
	if (ForwardTarget)
	{
		ForwardTarget->Release();
	}
}

FVoxelPromiseState::FVoxelPromiseState(FVoxelTaskContext* InContext, bool bInHasValue)
	: bHasValue(bInHasValue)
{
	FVoxelTaskContext& OwnerContext = InContext ? *InContext : FVoxelTaskContext::Get();
	// Held weakly, so an unfinished promise does not keep its context alive; Complete and
	// AddContinuation have to pin it before use.
	Context = OwnerContext.GetWeakRef();
	OwnerContext.AddPendingPromise();
	if (OwnerContext.bTrackPromises)
	{
		OwnerContext.TrackPromise(this);
	}
}

// Born complete, so it is not added to the context's pending promises: Complete, which would take
// it off again, does no work on such a state.
FVoxelPromiseState::FVoxelPromiseState(const TSharedRef<void>& InValue)
	: bHasValue(1)
	, bIsComplete(1)
	, Value(InValue)
	, Context(FVoxelTaskContext::Get().GetWeakRef())
{
}

FVoxelPromiseState::~FVoxelPromiseState()
{
	// Complete empties the list, so what is left here belongs to a promise that never completed
	// and is deleted without running.
	FVoxelPromiseContinuation* Continuation = Continuations;
	while (Continuation)
	{
		FVoxelPromiseContinuation* Next = Continuation->Next;
		delete Continuation;
		Continuation = Next;
	}
}

void FVoxelPromiseState::Complete(const TSharedPtr<void>& NewValue)
{
	// Also catches an inline continuation completing its own promise again, which would otherwise
	// wait for ever on the lock its completion holds.
	if (!ensureMsgf(!IsComplete(), TEXT("A voxel promise was completed twice; the second completion is ignored")))
	{
		return;
	}

	const FVoxelTaskContextPin Pin = Context.Pin();
	if (!Pin)
	{
		// The context is gone or cancelled: the promise can never complete.
		return;
	}
	check(!bHasValue || NewValue.IsValid());

	Lock.Lock();
	// Checked again under the lock, because two threads can both pass the check above before
	// either sets the flag.
	if (bIsComplete.load(std::memory_order_relaxed))
	{
		Lock.Unlock();
		ensureMsgf(false, TEXT("A voxel promise was completed twice at once; the second completion is ignored"));
		return;
	}
	if (bHasValue)
	{
		Value = NewValue;
	}
	// Stored after the value and with release order, so that a thread that reads the flag with
	// acquire order also sees the value.
	bIsComplete.store(1, std::memory_order_release);

	FVoxelPromiseContinuation* Continuation = Continuations;
	Continuations = nullptr;
	// The most recently added continuation first; inline ones run under the lock.
	while (Continuation)
	{
		FVoxelPromiseContinuation* Next = Continuation->Next;
		ExecuteContinuation(*Pin, *Continuation);
		delete Continuation;
		Continuation = Next;
	}
	Lock.Unlock();

	// Comes after the loop, so the context counts this promise as pending until every continuation
	// has been handed over.
	Pin->RemovePendingPromise();

	if (IndexInContext != -1)
	{
		Pin->UnregisterPromiseWithContinuations(*this);
	}

	if (Pin->bTrackPromises)
	{
		Pin->UntrackPromise(this);
	}
}

void FVoxelPromiseState::ExecuteContinuation(FVoxelTaskContext& PinnedContext, FVoxelPromiseContinuation& Continuation)
{
	switch (Continuation.Kind)
	{
	case FVoxelPromiseContinuation::EKind::Forward:
	{
		// A target without value gets null even if this state has one, so a future with a value
		// can forward to a promise without. The reverse pairing fails the value check in Complete.
		FVoxelPromiseState& Target = *Continuation.ForwardTarget;
		// The target pins its own context.
		Target.Complete(Target.bHasValue ? Value : nullptr);
		return;
	}
	case FVoxelPromiseContinuation::EKind::Void:
	{
		PinnedContext.Dispatch(Continuation.Thread, MoveTemp(Continuation.VoidFunction));
		return;
	}
	case FVoxelPromiseContinuation::EKind::Value:
	{
		checkf(Value.IsValid(), TEXT("A continuation taking a value was added to a future without value"));
		// The captured reference keeps the value alive until the function has run, even if this
		// state is gone by then.
		PinnedContext.Dispatch(Continuation.Thread, [Function = MoveTemp(Continuation.ValueFunction), CapturedValue = Value.ToSharedRef()]
		{
			Function(CapturedValue);
		});
		return;
	}
	}
}

// Takes ownership of the continuation: it is queued, run and deleted, or deleted without running
// when the context is gone.
void FVoxelPromiseState::AddContinuation(FVoxelPromiseContinuation* Continuation)
{
	const FVoxelTaskContextPin Pin = Context.Pin();
	if (!Pin)
	{
		delete Continuation;
		return;
	}

	// The test outside the lock is also what lets an inline continuation add another to the same
	// state: Complete holds the lock then, but has already set the flag. The second test, under
	// the lock, catches a completion that slipped in between, after which nobody would read the
	// list again.
	if (!IsComplete())
	{
		Lock.Lock();
		if (!bIsComplete.load(std::memory_order_relaxed))
		{
			Pin->RegisterPromiseWithContinuations(*this);
			Continuation->Next = Continuations;
			Continuations = Continuation;
			Lock.Unlock();
			return;
		}
		Lock.Unlock();
	}

	// Already complete: run it now, on this state's context.
	ExecuteContinuation(*Pin, *Continuation);
	delete Continuation;
}

///////////////////////////////////////////////////////////////////////////////

FVoxelFuture::FVoxelFuture(TConstArrayView<FVoxelFuture> Futures)
{
	InitializeWaitForAll(Futures.Num(), [&](TFunctionRef<void(const FVoxelFuture&)> Visit)
	{
		for (const FVoxelFuture& Future : Futures)
		{
			Visit(Future);
		}
	});
}

FVoxelFuture::FVoxelFuture(const TVoxelChunkedArray<FVoxelFuture>& Futures)
{
	InitializeWaitForAll(Futures.Num(), [&](TFunctionRef<void(const FVoxelFuture&)> Visit)
	{
		for (const FVoxelFuture& Future : Futures)
		{
			Visit(Future);
		}
	});
}

// Completes the result once every input has. With three inputs, one of them already complete, the
// count goes from 3 to 2 during the visit; the other two take it to 1 and 0, and the one that
// finds 1 before its subtraction completes the result. An input whose context is gone drops its
// continuation, so the result then stays incomplete.
void FVoxelFuture::InitializeWaitForAll(int32 NumFutures, TFunctionRef<void(TFunctionRef<void(const FVoxelFuture&)>)> ForEachFuture)
{
	if (NumFutures == 0)
	{
		return;
	}

	FVoxelPromiseState* Result = new FVoxelPromiseState(nullptr, false);
	StateRef = Voxel::Private::FPromiseStateRef(Result);
	// The full count is stored before any input is visited; counting up along the way could reach
	// zero while inputs were still to come.
	Result->NumPendingDependencies.store(NumFutures);

	// Captures its own counted reference to the result.
	auto OnDependencyComplete = [](FVoxelPromiseState& State)
	{
		if (State.NumPendingDependencies.fetch_sub(1) == 1)
		{
			State.Complete(nullptr);
		}
	};

	ForEachFuture([&](const FVoxelFuture& Future)
	{
		FVoxelPromiseState* Input = Future.StateRef.Get();
		if (!Input || Input->IsComplete())
		{
			OnDependencyComplete(*Result);
			return;
		}

		// Keeps the result alive until this input completes, even if every future to it has been
		// dropped.
		Result->AddRef();
		FVoxelPromiseContinuation* Continuation = new FVoxelPromiseContinuation();
		Continuation->Thread = EVoxelTaskThread::Inline;
		Continuation->Kind = FVoxelPromiseContinuation::EKind::Void;
		Continuation->VoidFunction = [ResultRef = Voxel::Private::FPromiseStateRef(Result), OnDependencyComplete]
		{
			OnDependencyComplete(*ResultRef.Get());
		};
		Input->AddContinuation(Continuation);
	});
}

void FVoxelFuture::Then(EVoxelTaskThread Thread, TVoxelUniqueFunction<void()> Function) const
{
	if (!StateRef.Get())
	{
		// A future without state is complete: the function runs now, on the current context.
		FVoxelTaskContext::Get().Dispatch(Thread, MoveTemp(Function));
		return;
	}
	FVoxelPromiseContinuation* Continuation = new FVoxelPromiseContinuation();
	Continuation->Thread = Thread;
	Continuation->Kind = FVoxelPromiseContinuation::EKind::Void;
	Continuation->VoidFunction = MoveTemp(Function);
	StateRef.Get()->AddContinuation(Continuation);
}

void FVoxelFuture::ForwardTo(const FVoxelPromise& Promise) const
{
	FVoxelPromiseState* Target = Promise.GetState();
	if (!StateRef.Get())
	{
		// A future without state has no value to pass on, so the target must not expect one.
		check(!Target->bHasValue);
		Target->Complete(nullptr);
		return;
	}
	Target->AddRef();
	FVoxelPromiseContinuation* Continuation = new FVoxelPromiseContinuation();
	Continuation->Thread = EVoxelTaskThread::Inline;
	Continuation->Kind = FVoxelPromiseContinuation::EKind::Forward;
	Continuation->ForwardTarget = Target;
	StateRef.Get()->AddContinuation(Continuation);
}
