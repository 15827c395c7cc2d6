/*
 * Runs an FRunnable on a thread of its own. Create starts the thread, ThreadMain drives the
 * runnable there, and Kill or the destructor stops and joins it. The runnable is not deleted here
 * and must outlive the thread.
 */
#include "HAL/RunnableThread.h"

#include "HAL/PlatformTLS.h"
#include "HAL/Runnable.h"
#include "Containers/StringConv.h"

#include <pthread.h>

FRunnableThread* FRunnableThread::Create(FRunnable* InRunnable, const TCHAR* ThreadName, uint32 InStackSize,
	EThreadPriority InThreadPri, uint64 InThreadAffinityMask)
{
	if (!InRunnable)
	{
		return nullptr;
	}
	FRunnableThread* Thread = new FRunnableThread(InRunnable, ThreadName, InThreadPri);
	Thread->Thread = std::thread([Thread] { Thread->ThreadMain(); });
	return Thread;
}

FRunnableThread::FRunnableThread(FRunnable* InRunnable, const TCHAR* InThreadName, EThreadPriority InPriority)
	: Runnable(InRunnable)
	, ThreadName(InThreadName ? InThreadName : TEXT(""))
	, ThreadPriority(InPriority)
{
}

FRunnableThread::~FRunnableThread()
{
	Kill(true);
}

void FRunnableThread::ThreadMain()
{
	ThreadID.store(FPlatformTLS::GetCurrentThreadId());
	// The system limits thread names to 15 bytes.
	std::string Name = TCHAR_TO_UTF8(*ThreadName);
	// pthread_setname_np refuses a longer name outright, so it is cut to keep at least its
	// beginning.
	Name.resize(std::min<size_t>(Name.size(), 15));
	pthread_setname_np(pthread_self(), Name.c_str());

	// If Init fails, neither Run nor Exit is called.
	if (Runnable->Init())
	{
		Runnable->Run();
		Runnable->Exit();
	}
}

bool FRunnableThread::Kill(bool bShouldWait)
{
	if (Runnable && Thread.joinable())
	{
		// Stop has to come before the join, which returns only after Run has ended.
		Runnable->Stop();
		if (bShouldWait)
		{
			WaitForCompletion();
		}
	}
	return true;
}

void FRunnableThread::WaitForCompletion()
{
	// A thread cannot join itself, so a call from the runnable's own thread returns without
	// waiting.
	if (Thread.joinable() && Thread.get_id() != std::this_thread::get_id())
	{
		Thread.join();
	}
}
