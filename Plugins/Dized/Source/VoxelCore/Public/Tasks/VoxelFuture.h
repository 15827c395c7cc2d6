#pragma once

// Futures and promises: the result of asynchronous voxel work (FVoxelFuture, or TVoxelFuture<T>
// with a shared value) and the producer side that completes it (FVoxelPromise, TVoxelPromise<T>).
//
//     TVoxelPromise<FMesh> Promise;                            // on the current task context
//     Dized::AsyncTask(EVoxelTaskThread::Background, [Promise] { Promise.Set(MakeSharedRef<FMesh>(Build())); });
//     Promise.GetFuture().Then(EVoxelTaskThread::GameThread, [](const TSharedRef<FMesh>& Mesh) { Show(Mesh); });
//     FVoxelFuture All(TConstArrayView<FVoxelFuture>(Futures));  // completes when all have
//
// Guarantees:
// - A promise belongs to the context current when it was made; the context counts it as pending
//   until it completes (so FlushAllTasks waits for it). Continuations are dispatched on that
//   context with their thread kind, never on the caller's, whichever thread completes the promise.
// - Any thread may complete or attach. A continuation attached concurrently with completion runs
//   exactly once; attached before completion, continuations run in reverse order of attachment;
//   attached after, at once. Inline continuations run under the state's lock: keep them short.
// - A promise is completed once; a second Set is ignored and reported. A promise whose context was
//   cancelled or destroyed never completes: its continuations are destroyed unrun, and anything
//   that waits for it waits for ever. A future without state counts as complete.

#include "CoreTypes.h"
#include "Containers/ArrayView.h"
#include "Templates/SharedPointer.h"
#include "Containers/VoxelChunkedArray.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/ObjectMacros.h"

#include <atomic>

#include "VoxelFuture.generated.h"

class FVoxelPromiseState;

// One continuation of a promise state: a node of its singly linked list.
struct FVoxelPromiseContinuation
{
	enum class EKind : uint8
	{
		// Complete another state
		Forward,
		// Call a function without argument
		Void,
		// Call a function with the value
		Value,
	};

	EVoxelTaskThread Thread = EVoxelTaskThread::Inline;
	EKind Kind = EKind::Void;
	FVoxelPromiseState* ForwardTarget = nullptr;
	TVoxelUniqueFunction<void()> VoidFunction;
	TVoxelUniqueFunction<void(const TSharedRef<void>&)> ValueFunction;
	FVoxelPromiseContinuation* Next = nullptr;

	FVoxelPromiseContinuation() = default;
	~FVoxelPromiseContinuation();
	FVoxelPromiseContinuation(const FVoxelPromiseContinuation&) = delete;
	FVoxelPromiseContinuation& operator=(const FVoxelPromiseContinuation&) = delete;
};

// The record a promise shares with its futures. It belongs to the task context that was current
// when it was created: that context counts it as pending until it completes, runs its
// continuations, and once it is gone (or cancelled) the state can no longer complete.
class FVoxelPromiseState
{
public:
	const uint8 bHasValue;
	std::atomic<uint8> bIsComplete{0};
	FVoxelSpinLock Lock;
	int32 IndexInContext = -1;
	std::atomic<int32> RefCount{1};
	std::atomic<int32> NumPendingDependencies{0};
	TSharedPtr<void> Value;
	FVoxelTaskContextWeakRef Context;
	FVoxelPromiseContinuation* Continuations = nullptr;

	// A pending state on the context (the current one when null), counted by it.
	FVoxelPromiseState(FVoxelTaskContext* InContext, bool bInHasValue);
	// An already complete typed state on the current context, not counted as pending.
	explicit FVoxelPromiseState(const TSharedRef<void>& InValue);

	FVoxelPromiseState(const FVoxelPromiseState&) = delete;
	FVoxelPromiseState& operator=(const FVoxelPromiseState&) = delete;

	void AddRef()
	{
		RefCount.fetch_add(1, std::memory_order_relaxed);
	}
	void Release()
	{
		if (RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
		{
			delete this;
		}
	}

	bool IsComplete() const
	{
		return bIsComplete.load(std::memory_order_acquire) != 0;
	}

	// The value is ignored for void states. A second completion is ignored (and reported).
	void Complete(const TSharedPtr<void>& NewValue);

	// Takes ownership of the node.
	void AddContinuation(FVoxelPromiseContinuation* Continuation);

private:
	~FVoxelPromiseState();

	void ExecuteContinuation(FVoxelTaskContext& PinnedContext, FVoxelPromiseContinuation& Continuation);
};

namespace Voxel::Private
{
	// A counted reference to a promise state.
	class FPromiseStateRef
	{
	public:
		FPromiseStateRef() = default;
		explicit FPromiseStateRef(FVoxelPromiseState* InState)
			: State(InState)
		{
		}
		FPromiseStateRef(const FPromiseStateRef& Other)
			: State(Other.State)
		{
			if (State)
			{
				State->AddRef();
			}
		}
		FPromiseStateRef(FPromiseStateRef&& Other)
			: State(Other.State)
		{
			Other.State = nullptr;
		}
		FPromiseStateRef& operator=(const FPromiseStateRef& Other)
		{
			FPromiseStateRef Copy(Other);
			Swap(State, Copy.State);
			return *this;
		}
		FPromiseStateRef& operator=(FPromiseStateRef&& Other)
		{
			FPromiseStateRef Moved(MoveTemp(Other));
			Swap(State, Moved.State);
			return *this;
		}
		~FPromiseStateRef()
		{
			if (State)
			{
				State->Release();
			}
		}

		FVoxelPromiseState* Get() const
		{
			return State;
		}

	private:
		FVoxelPromiseState* State = nullptr;
	};
}

class FVoxelPromise;

// The result of an asynchronous operation without a value. A future without state is complete.
// It is reflected so that Blueprint functions can return one; the engine sees an opaque value.
USTRUCT(BlueprintType)
class FVoxelFuture
{
	GENERATED_BODY()

public:
	FVoxelFuture() = default;

	// Completes once every given future has completed; complete at once when there is none.
	explicit FVoxelFuture(TConstArrayView<FVoxelFuture> Futures);
	explicit FVoxelFuture(const TVoxelChunkedArray<FVoxelFuture>& Futures);

	bool IsValid() const
	{
		return StateRef.Get() != nullptr;
	}

	bool IsComplete() const
	{
		return !StateRef.Get() || StateRef.Get()->IsComplete();
	}

	// Runs the function on the future's context once it is complete (at once when it already is).
	void Then(EVoxelTaskThread Thread, TVoxelUniqueFunction<void()> Function) const;

	// Completes the promise when this future completes; a typed promise receives this future's value.
	void ForwardTo(const FVoxelPromise& Promise) const;

	FVoxelPromiseState* GetState() const
	{
		return StateRef.Get();
	}

protected:
	Voxel::Private::FPromiseStateRef StateRef;

	void InitializeWaitForAll(int32 NumFutures, TFunctionRef<void(TFunctionRef<void(const FVoxelFuture&)>)> ForEachFuture);

	explicit FVoxelFuture(Voxel::Private::FPromiseStateRef&& InStateRef)
		: StateRef(MoveTemp(InStateRef))
	{
	}

	friend class FVoxelPromise;
};

template <typename T>
class TVoxelPromise;

template <typename T>
class TVoxelFuture : public FVoxelFuture
{
public:
	TVoxelFuture() = default;

	// An already complete future of the value.
	TVoxelFuture(const TSharedRef<T>& InValue)
		: FVoxelFuture(Voxel::Private::FPromiseStateRef(new FVoxelPromiseState(StaticCastSharedRef<void>(InValue))))
	{
	}

	void Then(EVoxelTaskThread Thread, TVoxelUniqueFunction<void(const TSharedRef<T>&)> Function) const
	{
		FVoxelPromiseContinuation* Continuation = new FVoxelPromiseContinuation();
		Continuation->Thread = Thread;
		Continuation->Kind = FVoxelPromiseContinuation::EKind::Value;
		Continuation->ValueFunction = [Function = MoveTemp(Function)](const TSharedRef<void>& Value)
		{
			Function(StaticCastSharedRef<T>(Value));
		};
		checkf(StateRef.Get(), TEXT("Then on an empty typed future"));
		StateRef.Get()->AddContinuation(Continuation);
	}

	// The value of a completed future.
	TSharedRef<T> GetValueChecked() const
	{
		checkf(IsComplete() && StateRef.Get() && StateRef.Get()->Value.IsValid(), TEXT("The future has no value yet"));
		return StaticCastSharedRef<T>(StateRef.Get()->Value.ToSharedRef());
	}

private:
	explicit TVoxelFuture(Voxel::Private::FPromiseStateRef&& InStateRef)
		: FVoxelFuture(MoveTemp(InStateRef))
	{
	}

	friend class TVoxelPromise<T>;
};

// The producing side of an FVoxelFuture.
class FVoxelPromise
{
public:
	// A pending promise on the given context, or on the current one.
	explicit FVoxelPromise(FVoxelTaskContext* Context = nullptr)
		: FVoxelPromise(Context, false)
	{
	}

	FVoxelFuture GetFuture() const
	{
		return FVoxelFuture(Voxel::Private::FPromiseStateRef(StateRef));
	}

	void Set() const
	{
		StateRef.Get()->Complete(nullptr);
	}

	bool IsComplete() const
	{
		return StateRef.Get()->IsComplete();
	}

	FVoxelPromiseState* GetState() const
	{
		return StateRef.Get();
	}

protected:
	Voxel::Private::FPromiseStateRef StateRef;

	FVoxelPromise(FVoxelTaskContext* Context, bool bHasValue)
		: StateRef(new FVoxelPromiseState(Context, bHasValue))
	{
	}
};

template <typename T>
class TVoxelPromise : public FVoxelPromise
{
public:
	explicit TVoxelPromise(FVoxelTaskContext* Context = nullptr)
		: FVoxelPromise(Context, true)
	{
	}

	TVoxelFuture<T> GetFuture() const
	{
		return TVoxelFuture<T>(Voxel::Private::FPromiseStateRef(StateRef));
	}

	void Set(const TSharedRef<T>& NewValue) const
	{
		StateRef.Get()->Complete(StaticCastSharedRef<void>(NewValue));
	}

private:
	// A typed promise completes with a value only.
	void Set() const = delete;
};
