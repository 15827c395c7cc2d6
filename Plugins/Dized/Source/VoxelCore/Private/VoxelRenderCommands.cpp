/*
 * Runs render commands on the calling thread, or queues them while a hold is set. The queue, the
 * hold flag and one mutex sit in a single shared struct. Enqueue calls the function at once or
 * appends it; Flush and lifting the hold run the queue in order.
 */
#include "VoxelRenderCommands.h"

#include "Containers/Array.h"

#include <mutex>

// Without a render thread the engine runs render commands inline on the enqueuing thread.
namespace
{
	class FRHICommandListImmediateStandIn
	{
	};

	struct FHeldCommands
	{
		// Recursive because commands run with the lock held and may call Enqueue again on the same
		// thread.
		std::recursive_mutex Mutex;
		bool bHold = false;
		TArray<TUniqueFunction<void(FRHICommandListImmediate&)>> Commands;
	};

	FHeldCommands& GetHeldCommands()
	{
		static FHeldCommands Held;
		return Held;
	}

	void RunHeldCommands(FHeldCommands& Held)
	{
		// Commands may enqueue commands: they join the end of the queue, as on a render thread.
		for (int32 Index = 0; Index < Held.Commands.Num(); ++Index)
		{
			// Moved out before the call: a command that enqueues can make the array reallocate,
			// which would move the function while it runs.
			TUniqueFunction<void(FRHICommandListImmediate&)> Command = MoveTemp(Held.Commands[Index]);
			Command(FVoxelRenderCommands::GetImmediateCommandList());
		}
		Held.Commands.Reset();
	}
}

FRHICommandListImmediate& FVoxelRenderCommands::GetImmediateCommandList()
{
	static FRHICommandListImmediateStandIn CommandList;
	return reinterpret_cast<FRHICommandListImmediate&>(CommandList);
}

void FVoxelRenderCommands::Enqueue(const TCHAR* Name, TUniqueFunction<void(FRHICommandListImmediate&)> Function)
{
	FHeldCommands& Held = GetHeldCommands();
	std::lock_guard Lock(Held.Mutex);
	if (Held.bHold || Held.Commands.Num() > 0)
	{
		Held.Commands.Add(MoveTemp(Function));
		if (!Held.bHold)
		{
			RunHeldCommands(Held);
		}
		return;
	}
	Function(GetImmediateCommandList());
}

void FVoxelRenderCommands::Flush()
{
	FHeldCommands& Held = GetHeldCommands();
	std::lock_guard Lock(Held.Mutex);
	// Runs the queue even during a hold. bHold stays set, so later commands wait again.
	RunHeldCommands(Held);
}

void FVoxelRenderCommands::SetHoldCommands(bool bHold)
{
	FHeldCommands& Held = GetHeldCommands();
	std::lock_guard Lock(Held.Mutex);
	Held.bHold = bHold;
	if (!bHold)
	{
		RunHeldCommands(Held);
	}
}

int32 FVoxelRenderCommands::GetNumHeldCommands()
{
	FHeldCommands& Held = GetHeldCommands();
	std::lock_guard Lock(Held.Mutex);
	return Held.Commands.Num();
}
