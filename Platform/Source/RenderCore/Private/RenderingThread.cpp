#include "RenderingThread.h"

#include "Async/TaskGraphInterfaces.h"
#include "HAL/PlatformTLS.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"
#include "Logging/LogMacros.h"

#include <future>
#include <mutex>
#include <shared_mutex>

DEFINE_LOG_CATEGORY_STATIC(LogRenderingThread, Log, All);

std::atomic<bool> GIsThreadedRendering{false};

namespace
{
	// Enqueuers share this lock while they decide between queueing and running inline (and while
	// they run inline); starting and stopping the render thread take it alone. So no command can
	// run inline while queued ones still wait, nor be queued after the thread has drained.
	std::shared_mutex GRenderThreadStateMutex;

	// Without a render thread, render commands from different threads still run one at a time.
	std::mutex GInlineCommandMutex;

	// Render commands running on this thread; above zero, a nested command runs at once.
	thread_local int32 GRenderCommandDepth = 0;
	thread_local const TCHAR* GExecutingRenderCommandName = nullptr;

	class FRenderingThreadRunnable final : public FRunnable
	{
	public:
		std::promise<void> Started;

		uint32 Run() override
		{
			GRenderThreadId.store(FPlatformTLS::GetCurrentThreadId());
			FTaskTagScope TagScope(ETaskTag::ERenderingThread);
			Started.set_value();

			// Render commands are tasks of the render thread's queue, so tasks other code sends
			// to the render thread run on it too, in the same order.
			FTaskGraphInterface::Get().ProcessThreadUntilRequestReturn(ENamedThreads::ActualRenderingThread);

			GRenderThreadId.store(0);
			return 0;
		}

		void Stop() override
		{
			FTaskGraphInterface::Get().RequestReturn(ENamedThreads::ActualRenderingThread);
		}
	};

	FRenderingThreadRunnable* GRenderingThreadRunnable = nullptr;
	FRunnableThread* GRenderingThread = nullptr;

	void ExecuteRenderCommand(const TCHAR* CommandName, FRenderCommandQueue::FCommandFunction& Function)
	{
		const TCHAR* PreviousName = GExecutingRenderCommandName;
		GExecutingRenderCommandName = CommandName;
		++GRenderCommandDepth;
		{
			// A command run inline counts as render-thread code wherever it runs.
			FTaskTagScope RenderingTag(ETaskTag::ERenderingThread);
			Function(GetImmediateCommandList_ForRenderCommand());
		}
		--GRenderCommandDepth;
		GExecutingRenderCommandName = PreviousName;
	}

	bool IsRunningRenderCommands()
	{
		return IsInActualRenderingThread() || GRenderCommandDepth > 0;
	}

	bool CheckCanStartOrStop(const TCHAR* What)
	{
		if (!IsInGameThread())
		{
			UE_LOG(LogRenderingThread, Error, TEXT("%s: only the game thread starts and stops the render thread; nothing was done"), What);
			return false;
		}
		if (GRenderCommandDepth > 0)
		{
			UE_LOG(LogRenderingThread, Error, TEXT("%s: called from inside render command %s; nothing was done"), What, GExecutingRenderCommandName);
			return false;
		}
		return true;
	}
}

void FRenderCommandQueue::Enqueue(const TCHAR* CommandName, FCommandFunction&& Function)
{
	if (!CommandName)
	{
		CommandName = TEXT("UnnamedRenderCommand");
	}
	if (!Function)
	{
		UE_LOG(LogRenderingThread, Error, TEXT("Render command %s has no function; it was dropped"), CommandName);
		return;
	}
	// Everything enqueued earlier has already run here, so running at once keeps the order.
	if (IsRunningRenderCommands())
	{
		ExecuteRenderCommand(CommandName, Function);
		return;
	}

	std::shared_lock StateLock(GRenderThreadStateMutex);
	if (GIsThreadedRendering.load())
	{
		FFunctionGraphTask::CreateAndDispatchWhenReady(
			[CommandName, Function = MoveTemp(Function)]() mutable { ExecuteRenderCommand(CommandName, Function); },
			TStatId(), nullptr, ENamedThreads::ActualRenderingThread);
		return;
	}
	std::scoped_lock InlineLock(GInlineCommandMutex);
	ExecuteRenderCommand(CommandName, Function);
}

const TCHAR* FRenderCommandQueue::GetExecutingCommandName()
{
	return GExecutingRenderCommandName;
}

FRHICommandListImmediate& GetImmediateCommandList_ForRenderCommand()
{
	return FRHICommandListExecutor::GetImmediateCommandList();
}

void StartRenderingThread()
{
	if (!CheckCanStartOrStop(TEXT("StartRenderingThread")))
	{
		return;
	}
	std::unique_lock StateLock(GRenderThreadStateMutex);
	if (GIsThreadedRendering.load())
	{
		return;
	}
	GRenderingThreadRunnable = new FRenderingThreadRunnable();
	std::future<void> Started = GRenderingThreadRunnable->Started.get_future();
	GRenderingThread = FRunnableThread::Create(GRenderingThreadRunnable, TEXT("RenderThread"));
	// Commands are queued only once the thread answers to IsInRenderingThread.
	Started.wait();
	GIsThreadedRendering.store(true);
	UE_LOG(LogRenderingThread, Log, TEXT("Render thread started"));
}

void StopRenderingThread()
{
	if (!CheckCanStartOrStop(TEXT("StopRenderingThread")))
	{
		return;
	}
	// Enqueuers on other threads wait here until the thread has drained its queue and ended;
	// then their commands run inline. A command that itself waits for such an enqueue would
	// never finish, as it would never finish with the engine's render thread suspended.
	std::unique_lock StateLock(GRenderThreadStateMutex);
	if (!GIsThreadedRendering.load())
	{
		return;
	}
	// The thread runs its queue empty before it honours the request.
	GRenderingThreadRunnable->Stop();
	GRenderingThread->WaitForCompletion();
	delete GRenderingThread;
	GRenderingThread = nullptr;
	delete GRenderingThreadRunnable;
	GRenderingThreadRunnable = nullptr;
	GIsThreadedRendering.store(false);
	UE_LOG(LogRenderingThread, Log, TEXT("Render thread stopped"));
}

void FlushRenderingCommands()
{
	if (IsRunningRenderCommands())
	{
		return;
	}
	FRenderCommandFence Fence;
	Fence.BeginFence();
	Fence.Wait();
}
