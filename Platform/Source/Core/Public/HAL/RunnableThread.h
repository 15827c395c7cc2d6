#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "HAL/ThreadPriority.h"

#include <atomic>
#include <thread>

class FRunnable;

// A thread running an FRunnable. Priority and affinity are recorded, not applied: the process
// runs at the priority it was started with.
class FRunnableThread
{
public:
	// Starts the thread; null when the runnable is null.
	static FRunnableThread* Create(FRunnable* InRunnable, const TCHAR* ThreadName, uint32 InStackSize = 0,
		EThreadPriority InThreadPri = TPri_Normal, uint64 InThreadAffinityMask = 0);

	// Asks the runnable to stop (when bShouldWait also joins) and waits for the thread to end.
	virtual ~FRunnableThread();

	FRunnableThread(const FRunnableThread&) = delete;
	FRunnableThread& operator=(const FRunnableThread&) = delete;

	// Calls the runnable's Stop, then, when bShouldWait, waits for the thread to end.
	bool Kill(bool bShouldWait = true);

	void WaitForCompletion();

	// The thread's FPlatformTLS id; 0 until the thread has started running.
	uint32 GetThreadID() const
	{
		return ThreadID.load();
	}

	const FString& GetThreadName() const
	{
		return ThreadName;
	}

	EThreadPriority GetThreadPriority() const
	{
		return ThreadPriority;
	}

	void SetThreadPriority(EThreadPriority NewPriority)
	{
		ThreadPriority = NewPriority;
	}

private:
	FRunnableThread(FRunnable* InRunnable, const TCHAR* InThreadName, EThreadPriority InPriority);

	void ThreadMain();

	FRunnable* Runnable;
	FString ThreadName;
	EThreadPriority ThreadPriority;
	std::atomic<uint32> ThreadID{0};
	std::thread Thread;
};
