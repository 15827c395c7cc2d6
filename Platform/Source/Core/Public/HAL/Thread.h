#pragma once

#include "CoreTypes.h"
#include "HAL/ThreadPriority.h"
#include "Templates/Function.h"

#include <memory>

// A thread running a function; joined by Join (or on destruction when still joinable).
class FThread
{
public:
	// Whether a thread may survive a fork of the process; recorded only, the process never forks.
	enum EForkable : int32
	{
		Forkable,
		NonForkable,
	};

	FThread() = default;
	FThread(const TCHAR* ThreadName, TUniqueFunction<void()>&& ThreadFunction, uint32 StackSize = 0,
		EThreadPriority ThreadPriority = TPri_Normal, uint64 ThreadAffinityMask = 0, EForkable IsForkable = NonForkable);
	~FThread();

	FThread(FThread&&) = default;
	FThread& operator=(FThread&&) = default;

	bool IsJoinable() const;
	void Join();

	// The thread's FPlatformTLS id, 0 for an empty FThread.
	uint32 GetThreadId() const;

private:
	struct FState;
	std::unique_ptr<FState> State;
};
