#pragma once

#include "CoreTypes.h"
#include "Delegates/DelegateSignatureImpl.h"

#include <memory>
#include <mutex>
#include <vector>

namespace UE::Delegates::Private
{
	// Stands in for a mutex where a delegate is only used from one thread at a time.
	struct FNoDelegateLock
	{
		void lock()
		{
		}
		void unlock()
		{
		}
	};
}

// The invocation list shared by the multicast delegates. A broadcast visits the bindings from the
// last added to the first, as code written for the engine expects; bindings whose object died
// are skipped and pruned.
//
// Removing a binding (or adding one) from inside a Broadcast is safe: a removed binding does not
// run afterwards, even in the broadcast under way; a binding added during a broadcast first runs
// in the next one. The single-threaded form marks removals during a broadcast and compacts the
// list afterwards; the thread-safe form broadcasts over a snapshot taken under its lock, so that
// bindings run without the lock held and may add or remove freely.
template <typename... ParamTypes, typename LockType>
class TMulticastDelegateBase<void(ParamTypes...), LockType>
{
	static constexpr bool bThreadSafe = !std::is_same_v<LockType, UE::Delegates::Private::FNoDelegateLock>;

public:
	using FDelegate = TDelegate<void(ParamTypes...)>;

	TMulticastDelegateBase() = default;

	// A copy has its own list over the same bindings: removing from one leaves the other as it was.
	TMulticastDelegateBase(const TMulticastDelegateBase& Other)
	{
		std::scoped_lock Lock(Other.Mutex);
		Entries = CopyLiveEntries(Other.Entries);
	}

	TMulticastDelegateBase& operator=(const TMulticastDelegateBase& Other)
	{
		if (this != &Other)
		{
			std::vector<std::shared_ptr<FEntry>> Copy;
			{
				std::scoped_lock Lock(Other.Mutex);
				Copy = CopyLiveEntries(Other.Entries);
			}
			std::scoped_lock Lock(Mutex);
			MarkAllRemoved();
			Entries = std::move(Copy);
		}
		return *this;
	}

	// Adds a copy of a bound delegate; an unbound one is not added and gives an invalid handle.
	FDelegateHandle Add(const FDelegate& InNewDelegate)
	{
		if (!InNewDelegate.Instance)
		{
			return FDelegateHandle();
		}
		return AddInstance(InNewDelegate.Instance->Clone());
	}

	FDelegateHandle Add(FDelegate&& InNewDelegate)
	{
		if (!InNewDelegate.Instance)
		{
			return FDelegateHandle();
		}
		return AddInstance(std::move(InNewDelegate.Instance));
	}

	template <typename... ArgTypes>
	FDelegateHandle AddStatic(ArgTypes&&... Args)
	{
		return Add(FDelegate::CreateStatic(std::forward<ArgTypes>(Args)...));
	}

	template <typename... ArgTypes>
	FDelegateHandle AddLambda(ArgTypes&&... Args)
	{
		return Add(FDelegate::CreateLambda(std::forward<ArgTypes>(Args)...));
	}

	template <typename... ArgTypes>
	FDelegateHandle AddRaw(ArgTypes&&... Args)
	{
		return Add(FDelegate::CreateRaw(std::forward<ArgTypes>(Args)...));
	}

	template <typename... ArgTypes>
	FDelegateHandle AddSP(ArgTypes&&... Args)
	{
		return Add(FDelegate::CreateSP(std::forward<ArgTypes>(Args)...));
	}

	template <typename... ArgTypes>
	FDelegateHandle AddThreadSafeSP(ArgTypes&&... Args)
	{
		return Add(FDelegate::CreateThreadSafeSP(std::forward<ArgTypes>(Args)...));
	}

	template <typename... ArgTypes>
	FDelegateHandle AddSPLambda(ArgTypes&&... Args)
	{
		return Add(FDelegate::CreateSPLambda(std::forward<ArgTypes>(Args)...));
	}

	template <typename... ArgTypes>
	FDelegateHandle AddWeakLambda(ArgTypes&&... Args)
	{
		return Add(FDelegate::CreateWeakLambda(std::forward<ArgTypes>(Args)...));
	}

	template <typename... ArgTypes>
	FDelegateHandle AddUObject(ArgTypes&&... Args)
	{
		return Add(FDelegate::CreateUObject(std::forward<ArgTypes>(Args)...));
	}

	// Removes the binding with this handle; false if there is none.
	bool Remove(FDelegateHandle Handle)
	{
		if (!Handle.IsValid())
		{
			return false;
		}
		return RemoveIf([Handle](const FEntry& Entry) { return Entry.Instance->GetHandle() == Handle; }, true) > 0;
	}

	// Removes every binding to this object (raw, shared, weak lambda); returns how many.
	int32 RemoveAll(const void* InUserObject)
	{
		if (!InUserObject)
		{
			return 0;
		}
		return RemoveIf([InUserObject](const FEntry& Entry) { return Entry.Instance->GetBoundObject() == InUserObject; }, false);
	}

	void Clear()
	{
		RemoveIf([](const FEntry&) { return true; }, false);
	}

	// True when at least one binding would run.
	bool IsBound() const
	{
		std::scoped_lock Lock(Mutex);
		for (const std::shared_ptr<FEntry>& Entry : Entries)
		{
			if (!Entry->bRemoved && Entry->Instance->IsSafeToExecute())
			{
				return true;
			}
		}
		return false;
	}

	bool IsBoundToObject(const void* InUserObject) const
	{
		std::scoped_lock Lock(Mutex);
		for (const std::shared_ptr<FEntry>& Entry : Entries)
		{
			if (!Entry->bRemoved && InUserObject && Entry->Instance->GetBoundObject() == InUserObject)
			{
				return true;
			}
		}
		return false;
	}

	void Broadcast(ParamTypes... Params) const
	{
		if constexpr (bThreadSafe)
		{
			std::vector<std::shared_ptr<FEntry>> Snapshot;
			{
				std::scoped_lock Lock(Mutex);
				Snapshot = Entries;
			}
			bool bAnyDead = false;
			for (auto It = Snapshot.rbegin(); It != Snapshot.rend(); ++It)
			{
				const std::shared_ptr<FEntry>& Entry = *It;
				if (!Entry->bRemoved.load(std::memory_order_acquire))
				{
					bAnyDead |= !Entry->Instance->ExecuteIfSafe(Params...);
				}
			}
			if (bAnyDead)
			{
				std::scoped_lock Lock(Mutex);
				RemoveDeadEntries(Entries);
			}
		}
		else
		{
			++BroadcastDepth;
			// Bindings added by a callee land past the start index and wait for the next broadcast.
			for (size_t Index = Entries.size(); Index-- > 0;)
			{
				// A callee that assigns another list to this delegate shortens it under our feet.
				if (Index >= Entries.size())
				{
					continue;
				}
				// The local reference keeps the binding alive should a callee remove it mid-call.
				const std::shared_ptr<FEntry> Entry = Entries[Index];
				if (!Entry->bRemoved && !Entry->Instance->ExecuteIfSafe(Params...))
				{
					bNeedsCompaction = true;
				}
			}
			if (--BroadcastDepth == 0 && bNeedsCompaction)
			{
				bNeedsCompaction = false;
				RemoveDeadEntries(Entries);
			}
		}
	}

protected:
	~TMulticastDelegateBase()
	{
		// A snapshot being broadcast on another thread must not run bindings of a dead delegate.
		MarkAllRemoved();
	}

private:
	struct FEntry
	{
		explicit FEntry(std::shared_ptr<IBaseDelegateInstance<void(ParamTypes...)>> InInstance)
			: Instance(std::move(InInstance))
		{
		}

		// Shared by the copies of a delegate; each copy has its own entry and removed flag.
		std::shared_ptr<IBaseDelegateInstance<void(ParamTypes...)>> Instance;
		std::atomic<bool> bRemoved{false};
	};

	static std::vector<std::shared_ptr<FEntry>> CopyLiveEntries(const std::vector<std::shared_ptr<FEntry>>& Source)
	{
		std::vector<std::shared_ptr<FEntry>> Result;
		for (const std::shared_ptr<FEntry>& Entry : Source)
		{
			if (!Entry->bRemoved && Entry->Instance->IsSafeToExecute())
			{
				Result.push_back(std::make_shared<FEntry>(Entry->Instance));
			}
		}
		return Result;
	}

	FDelegateHandle AddInstance(std::unique_ptr<IBaseDelegateInstance<void(ParamTypes...)>> Instance)
	{
		const FDelegateHandle Handle = Instance->GetHandle();
		std::shared_ptr<FEntry> Entry = std::make_shared<FEntry>(std::shared_ptr<IBaseDelegateInstance<void(ParamTypes...)>>(std::move(Instance)));
		std::scoped_lock Lock(Mutex);
		Entries.push_back(std::move(Entry));
		return Handle;
	}

	template <typename PredicateType>
	int32 RemoveIf(PredicateType&& Predicate, bool bFirstOnly)
	{
		std::scoped_lock Lock(Mutex);
		int32 NumRemoved = 0;
		for (const std::shared_ptr<FEntry>& Entry : Entries)
		{
			if (!Entry->bRemoved && Predicate(*Entry))
			{
				Entry->bRemoved = true;
				++NumRemoved;
				if (bFirstOnly)
				{
					break;
				}
			}
		}
		if (NumRemoved > 0)
		{
			if (bThreadSafe || BroadcastDepth == 0)
			{
				RemoveDeadEntries(Entries);
			}
			else
			{
				bNeedsCompaction = true;
			}
		}
		return NumRemoved;
	}

	static void RemoveDeadEntries(std::vector<std::shared_ptr<FEntry>>& InOutEntries)
	{
		std::erase_if(InOutEntries, [](const std::shared_ptr<FEntry>& Entry) { return Entry->bRemoved || !Entry->Instance->IsSafeToExecute(); });
	}

	void MarkAllRemoved()
	{
		for (const std::shared_ptr<FEntry>& Entry : Entries)
		{
			Entry->bRemoved = true;
		}
	}

	mutable std::vector<std::shared_ptr<FEntry>> Entries;
	mutable LockType Mutex;
	mutable int32 BroadcastDepth = 0;
	mutable bool bNeedsCompaction = false;
};

// A multicast delegate for one thread at a time. Only void(...) signatures exist: a broadcast has no single result.
template <typename FuncType>
class TMulticastDelegate;

template <typename... ParamTypes>
class TMulticastDelegate<void(ParamTypes...)> : public TMulticastDelegateBase<void(ParamTypes...), UE::Delegates::Private::FNoDelegateLock>
{
};

// A multicast delegate that may be bound, unbound and broadcast from any thread; bindings run on the broadcasting thread.
template <typename FuncType>
class TTSMulticastDelegate;

template <typename... ParamTypes>
class TTSMulticastDelegate<void(ParamTypes...)> : public TMulticastDelegateBase<void(ParamTypes...), std::mutex>
{
};
