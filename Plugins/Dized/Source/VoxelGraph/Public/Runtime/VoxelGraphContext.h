#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelChunkedArray.h"
#include "Containers/VoxelHashMap.h"
#include "Runtime/VoxelGraphTask.h"

#include <new>
#include <type_traits>

class FVoxelDependencyCollector;
class FVoxelGraphEnvironment;
struct FVoxelCompiledTerminalGraph;
struct FVoxelGraphQuery;
struct FVoxelNode;

// One evaluation of a compiled terminal graph on one thread: it owns every allocation of the
// evaluation (an arena of 16 KiB blocks, the destructors to run, the task records) and the task
// list the evaluation runs. Everything it hands out lives until it is destroyed.
//
//     FVoxelGraphContext Context(*Environment, *CompiledTerminalGraph, DependencyCollector);
//     FVoxelGraphQuery& Query = Context.MakeQuery();
//     Context.QueueTask([&] { ... });     // at most 240 bytes of captures
//     Context.RunTasks();                 // depth first: a task's own tasks run before older ones
//
// A context is the current one of its thread while it lives (GetCurrent); a context made while
// another is current restores that one when destroyed. Nothing is locked: the context, its
// queries and tasks belong to the thread that made it.
class VOXELGRAPH_API FVoxelGraphContext
{
public:
	const FVoxelGraphEnvironment& Environment;
	const FVoxelCompiledTerminalGraph& CompiledTerminalGraph;
	FVoxelDependencyCollector& DependencyCollector;
	// Graph function nodes count the calls they started here, to bound recursion; the node
	// that owns an entry decrements it.
	TVoxelHashMap<const FVoxelNode*, int32> CallCounts;

	static constexpr int32 ArenaBlockSize = 16384;
	static constexpr int32 TasksPerChunk = 64;

	FVoxelGraphContext(const FVoxelGraphEnvironment& Environment, const FVoxelCompiledTerminalGraph& CompiledTerminalGraph, FVoxelDependencyCollector& DependencyCollector);
	~FVoxelGraphContext();
	UE_NONCOPYABLE(FVoxelGraphContext);

	// Null when no context lives on this thread.
	[[nodiscard]] static FVoxelGraphContext* GetCurrent();

	// A new root query of CompiledTerminalGraph, with the environment's uniform parameters.
	FVoxelGraphQuery& MakeQuery();

	[[nodiscard]] static constexpr int32 AlignSize(const int32 Size)
	{
		return (Size + 15) & ~15;
	}
	// NumBytes must be a multiple of 16 and at most ArenaBlockSize. The memory is 16-byte
	// aligned, uninitialised, and never returned before the context dies.
	[[nodiscard]] void* Allocate(int32 NumBytes);
	// Destructors run in registration order when the context dies, before the arena is freed.
	void AddDestructor(void* Object, void (*Destructor)(void*));
	// A T in the arena whose destructor the context runs.
	template <typename T, typename... ArgTypes>
	T& New(ArgTypes&&... Args)
	{
		static_assert(alignof(T) <= 16);
		T* Object = new (Allocate(FVoxelGraphContext::AlignSize(int32(sizeof(T))))) T(Forward<ArgTypes>(Args)...);
		if constexpr (!std::is_trivially_destructible_v<T>)
		{
			AddDestructor(Object, [](void* Memory) { static_cast<T*>(Memory)->~T(); });
		}
		return *Object;
	}

	// A record from the free list (as its last task left it) or a fresh, zeroed one.
	[[nodiscard]] FORCEINLINE FVoxelGraphTask& AllocateTask()
	{
		if (FVoxelGraphTask* Task = FreeTasks)
		{
			FreeTasks = Task->Next;
			return *Task;
		}
		return AllocateFreshTask();
	}
	// Links Task after the insertion point (the list head when none) and makes it the point.
	FORCEINLINE void LinkTask(FVoxelGraphTask& Task)
	{
		FVoxelGraphTask*& Previous = TaskInsertPoint ? TaskInsertPoint->Next : TaskListHead;
		Task.Next = Previous;
		Previous = &Task;
		TaskInsertPoint = &Task;
	}
	// Queues Lambda (moved into the record; at most 240 bytes, 16-byte aligned at most).
	template <typename LambdaType>
	void QueueTask(LambdaType&& Lambda)
	{
		using FLambda = std::decay_t<LambdaType>;
		static_assert(sizeof(FLambda) <= sizeof(FVoxelGraphTask::Arguments) && alignof(FLambda) <= 16);
		FVoxelGraphTask& Task = AllocateTask();
		new (Task.Arguments) FLambda(Forward<LambdaType>(Lambda));
		Task.Function = [](void* Arguments)
		{
			FLambda& Function = *static_cast<FLambda*>(Arguments);
			Function();
			Function.~FLambda();
		};
		LinkTask(Task);
	}
	// Runs tasks from the head until the list is empty.
	void RunTasks()
	{
		RunTasksUntil(nullptr);
	}
	// Runs tasks from the head until Boundary is the head (or the list is empty). Everything a
	// task queues goes ahead of Boundary, so a pending task given as Boundary is never run.
	FORCEINLINE void RunTasksUntil(const FVoxelGraphTask* Boundary)
	{
		while (TaskListHead && TaskListHead != Boundary)
		{
			FVoxelGraphTask& Task = *TaskListHead;
			TaskListHead = Task.Next;
			TaskInsertPoint = nullptr;
			Task.Function(Task.Arguments);

			Task.Next = FreeTasks;
			FreeTasks = &Task;
		}
	}

	// The task queued last, for a caller that queues and then runs only its own tasks.
	[[nodiscard]] FVoxelGraphTask* GetTaskInsertPoint() const
	{
		return TaskInsertPoint;
	}
	[[nodiscard]] int32 NumTaskPoolChunks() const
	{
		return TaskPoolChunks.Num();
	}
	[[nodiscard]] int32 NumArenaBlocks() const
	{
		return ArenaBlocks.Num();
	}

private:
	FVoxelGraphContext* PreviousContext = nullptr;
	FVoxelGraphTask* TaskListHead = nullptr;
	FVoxelGraphTask* TaskInsertPoint = nullptr;

	int32 NumPoolTasks = 0;
	TArray<FVoxelGraphTask*> TaskPoolChunks;
	// The records that have run, most recent first, linked through their Next: a record's Next
	// is free once it is off the task list, so recycling costs no storage of its own.
	FVoxelGraphTask* FreeTasks = nullptr;

	FVoxelGraphTask& AllocateFreshTask();

	struct FDestructor
	{
		void* Object;
		void (*Function)(void*);
	};
	TVoxelChunkedArray<FDestructor, 1024 * int32(sizeof(FDestructor))> Destructors;

	struct FArenaBlock
	{
		uint8* Memory;
		int32 NumUsed;
	};
	TArray<FArenaBlock, TInlineAllocator<8>> ArenaBlocks;
};
