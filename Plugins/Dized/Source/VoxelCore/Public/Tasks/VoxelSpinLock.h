#pragma once

// Busy-wait locks for sections of a few instructions, where a mutex's sleep would cost more than
// the wait: FVoxelSpinLock (one byte) and FVoxelRWSpinLock (readers and one writer).
//
//     FVoxelSpinLock Lock;
//     { FVoxelScopeLock ScopeLock(Lock); Entries.Add(Entry); }
//     { FVoxelScopeReadLock ReadLock(RWLock); Read(); }
//     { FVoxelScopeWriteLock WriteLock(RWLock); Write(); }
//
// Not re-entrant; never block or allocate much while holding one. Readers never yield to a
// waiting writer, so keep read sections short.

#include "CoreTypes.h"
#include "HAL/PlatformProcess.h"

#include <atomic>

// A one-byte busy-wait lock for sections of a few instructions; waiters pause while it is held.
class FVoxelSpinLock
{
public:
	FVoxelSpinLock() = default;
	FVoxelSpinLock(const FVoxelSpinLock&) = delete;
	FVoxelSpinLock& operator=(const FVoxelSpinLock&) = delete;

	void Lock()
	{
		while (true)
		{
			if (!bLocked.exchange(true, std::memory_order_acquire))
			{
				return;
			}
			while (bLocked.load(std::memory_order_relaxed))
			{
				FPlatformProcess::Yield();
			}
		}
	}

	bool TryLock()
	{
		return !bLocked.load(std::memory_order_relaxed) && !bLocked.exchange(true, std::memory_order_acquire);
	}

	void Unlock()
	{
		bLocked.store(false, std::memory_order_release);
	}

	bool IsLocked() const
	{
		return bLocked.load(std::memory_order_relaxed);
	}

private:
	std::atomic<bool> bLocked{false};
};
static_assert(sizeof(FVoxelSpinLock) == 1);

// A reader/writer busy-wait lock in one 32-bit word: the low 16 bits count the readers, 0x10000
// marks the writer. Readers never yield to a waiting writer.
class FVoxelRWSpinLock
{
public:
	FVoxelRWSpinLock() = default;
	FVoxelRWSpinLock(const FVoxelRWSpinLock&) = delete;
	FVoxelRWSpinLock& operator=(const FVoxelRWSpinLock&) = delete;

	void ReadLock()
	{
		while (true)
		{
			uint32 Value = Word.load(std::memory_order_relaxed);
			if (Value <= 0xFFFF && Word.compare_exchange_weak(Value, Value + 1, std::memory_order_acquire, std::memory_order_relaxed))
			{
				return;
			}
			FPlatformProcess::Yield();
		}
	}

	void ReadUnlock()
	{
		Word.fetch_sub(1, std::memory_order_release);
	}

	void WriteLock()
	{
		while (!TryWriteLock())
		{
			FPlatformProcess::Yield();
		}
	}

	bool TryWriteLock()
	{
		uint32 Expected = 0;
		return Word.compare_exchange_strong(Expected, WriterBit, std::memory_order_acquire, std::memory_order_relaxed);
	}

	void WriteUnlock()
	{
		Word.store(0, std::memory_order_release);
	}

private:
	static constexpr uint32 WriterBit = 0x10000;
	std::atomic<uint32> Word{0};
};

template <typename LockType>
class TVoxelScopeLock
{
public:
	explicit TVoxelScopeLock(LockType& InLock)
		: Lock(InLock)
	{
		Lock.Lock();
	}
	~TVoxelScopeLock()
	{
		Lock.Unlock();
	}
	TVoxelScopeLock(const TVoxelScopeLock&) = delete;
	TVoxelScopeLock& operator=(const TVoxelScopeLock&) = delete;

private:
	LockType& Lock;
};

using FVoxelScopeLock = TVoxelScopeLock<FVoxelSpinLock>;

class FVoxelScopeReadLock
{
public:
	explicit FVoxelScopeReadLock(FVoxelRWSpinLock& InLock)
		: Lock(InLock)
	{
		Lock.ReadLock();
	}
	~FVoxelScopeReadLock()
	{
		Lock.ReadUnlock();
	}
	FVoxelScopeReadLock(const FVoxelScopeReadLock&) = delete;
	FVoxelScopeReadLock& operator=(const FVoxelScopeReadLock&) = delete;

private:
	FVoxelRWSpinLock& Lock;
};

class FVoxelScopeWriteLock
{
public:
	explicit FVoxelScopeWriteLock(FVoxelRWSpinLock& InLock)
		: Lock(InLock)
	{
		Lock.WriteLock();
	}
	~FVoxelScopeWriteLock()
	{
		Lock.WriteUnlock();
	}
	FVoxelScopeWriteLock(const FVoxelScopeWriteLock&) = delete;
	FVoxelScopeWriteLock& operator=(const FVoxelScopeWriteLock&) = delete;

private:
	FVoxelRWSpinLock& Lock;
};
