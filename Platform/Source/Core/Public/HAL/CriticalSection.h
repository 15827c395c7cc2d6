#pragma once

#include "CoreTypes.h"

#include <mutex>
#include <shared_mutex>

// A recursive mutex: the owning thread may lock it again.
class FCriticalSection
{
public:
	FCriticalSection() = default;
	FCriticalSection(const FCriticalSection&) = delete;
	FCriticalSection& operator=(const FCriticalSection&) = delete;

	void Lock()
	{
		Mutex.lock();
	}

	bool TryLock()
	{
		return Mutex.try_lock();
	}

	void Unlock()
	{
		Mutex.unlock();
	}

private:
	std::recursive_mutex Mutex;
};

// A reader/writer lock; not recursive in either mode.
class FRWLock
{
public:
	FRWLock() = default;
	FRWLock(const FRWLock&) = delete;
	FRWLock& operator=(const FRWLock&) = delete;

	void ReadLock()
	{
		Mutex.lock_shared();
	}

	void WriteLock()
	{
		Mutex.lock();
	}

	bool TryReadLock()
	{
		return Mutex.try_lock_shared();
	}

	bool TryWriteLock()
	{
		return Mutex.try_lock();
	}

	void ReadUnlock()
	{
		Mutex.unlock_shared();
	}

	void WriteUnlock()
	{
		Mutex.unlock();
	}

private:
	std::shared_mutex Mutex;
};
