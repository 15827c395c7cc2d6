/*
 * Wraps std::atomic in a counter and a flag whose operations are each one sequentially consistent
 * step; a GetValue followed by a Set is two, and another thread can get in between.
 */
#pragma once

#include "CoreTypes.h"

#include <atomic>

// A shared counter. Increment/Decrement return the new value; Add/Subtract/Set the previous one.
template <typename IntType>
class TThreadSafeCounter
{
public:
	TThreadSafeCounter() = default;

	explicit TThreadSafeCounter(IntType InValue)
		: Counter(InValue)
	{
	}

	// std::atomic cannot be copied, so this loads the value once and starts an independent counter
	// from it.
	TThreadSafeCounter(const TThreadSafeCounter& Other)
		: Counter(Other.GetValue())
	{
	}

	TThreadSafeCounter& operator=(const TThreadSafeCounter&) = delete;

	IntType Increment()
	{
		return Counter.fetch_add(1) + 1;
	}

	IntType Decrement()
	{
		// Derived from the value fetch_sub returned, not from a second load, so when two threads
		// decrement from 2, one gets 1 and the other 0.
		return Counter.fetch_sub(1) - 1;
	}

	IntType Add(IntType Amount)
	{
		return Counter.fetch_add(Amount);
	}

	IntType Subtract(IntType Amount)
	{
		return Counter.fetch_sub(Amount);
	}

	IntType Set(IntType Value)
	{
		return Counter.exchange(Value);
	}

	IntType Reset()
	{
		return Counter.exchange(0);
	}

	IntType GetValue() const
	{
		return Counter.load();
	}

private:
	std::atomic<IntType> Counter{0};
};

using FThreadSafeCounter = TThreadSafeCounter<int32>;
using FThreadSafeCounter64 = TThreadSafeCounter<int64>;

// A shared flag.
class FThreadSafeBool
{
public:
	FThreadSafeBool(bool bValue = false)
		: bFlag(bValue)
	{
	}

	operator bool() const
	{
		return bFlag.load();
	}

	FThreadSafeBool& operator=(bool bValue)
	{
		bFlag.store(bValue);
		return *this;
	}

	// Stores the new value and returns the previous one.
	bool AtomicSet(bool bValue)
	{
		return bFlag.exchange(bValue);
	}

private:
	std::atomic<bool> bFlag;
};
