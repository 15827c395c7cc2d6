#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"

namespace
{
	thread_local FVoxelGraphContext* GVoxelCurrentGraphContext = nullptr;
}

FVoxelGraphContext::FVoxelGraphContext(const FVoxelGraphEnvironment& InEnvironment, const FVoxelCompiledTerminalGraph& InCompiledTerminalGraph, FVoxelDependencyCollector& InDependencyCollector)
	: Environment(InEnvironment)
	, CompiledTerminalGraph(InCompiledTerminalGraph)
	, DependencyCollector(InDependencyCollector)
{
	PreviousContext = GVoxelCurrentGraphContext;
	GVoxelCurrentGraphContext = this;
	ArenaBlocks.Add({static_cast<uint8*>(FMemory::Malloc(ArenaBlockSize, 16)), 0});
}

FVoxelGraphContext::~FVoxelGraphContext()
{
	for (int32 Index = 0; Index < Destructors.Num(); Index++)
	{
		Destructors[Index].Function(Destructors[Index].Object);
	}
	Destructors.Reset();
	for (const FArenaBlock& Block : ArenaBlocks)
	{
		FMemory::Free(Block.Memory);
	}
	GVoxelCurrentGraphContext = PreviousContext;
	for (FVoxelGraphTask** Chunk : FreeTaskChunks)
	{
		FMemory::Free(Chunk);
	}
	for (FVoxelGraphTask* Chunk : TaskPoolChunks)
	{
		FMemory::Free(Chunk);
	}
}

FVoxelGraphContext* FVoxelGraphContext::GetCurrent()
{
	return GVoxelCurrentGraphContext;
}

void* FVoxelGraphContext::Allocate(const int32 NumBytes)
{
	check(NumBytes % 16 == 0 && NumBytes >= 0 && NumBytes <= ArenaBlockSize);
	if (ArenaBlocks.Last().NumUsed + NumBytes > ArenaBlockSize)
	{
		ArenaBlocks.Add({static_cast<uint8*>(FMemory::Malloc(ArenaBlockSize, 16)), 0});
	}
	FArenaBlock& Block = ArenaBlocks.Last();
	void* Result = Block.Memory + Block.NumUsed;
	Block.NumUsed += NumBytes;
	return Result;
}

void FVoxelGraphContext::AddDestructor(void* Object, void (*Destructor)(void*))
{
	Destructors.Add({Object, Destructor});
}

FVoxelGraphTask& FVoxelGraphContext::AllocateTask()
{
	if (NumFreeTasks > 0)
	{
		NumFreeTasks--;
		return *FreeTaskChunks[NumFreeTasks / FreeTasksPerChunk][NumFreeTasks % FreeTasksPerChunk];
	}
	if (NumPoolTasks % TasksPerChunk == 0)
	{
		TaskPoolChunks.Add(static_cast<FVoxelGraphTask*>(FMemory::Malloc(TasksPerChunk * sizeof(FVoxelGraphTask), 16)));
	}
	FVoxelGraphTask& Task = TaskPoolChunks[NumPoolTasks / TasksPerChunk][NumPoolTasks % TasksPerChunk];
	NumPoolTasks++;
	FMemory::Memzero(&Task, sizeof(FVoxelGraphTask));
	return Task;
}

void FVoxelGraphContext::LinkTask(FVoxelGraphTask& Task)
{
	if (TaskInsertPoint)
	{
		Task.Next = TaskInsertPoint->Next;
		TaskInsertPoint->Next = &Task;
	}
	else
	{
		Task.Next = TaskListHead;
		TaskListHead = &Task;
	}
	TaskInsertPoint = &Task;
}

void FVoxelGraphContext::RunTasksUntil(const FVoxelGraphTask* Boundary)
{
	while (TaskListHead && TaskListHead != Boundary)
	{
		FVoxelGraphTask& Task = *TaskListHead;
		TaskListHead = Task.Next;
		TaskInsertPoint = nullptr;
		Task.Function(Task.Arguments);

		if (NumFreeTasks % FreeTasksPerChunk == 0 && NumFreeTasks / FreeTasksPerChunk == FreeTaskChunks.Num())
		{
			FreeTaskChunks.Add(static_cast<FVoxelGraphTask**>(FMemory::Malloc(FreeTasksPerChunk * sizeof(FVoxelGraphTask*))));
		}
		FreeTaskChunks[NumFreeTasks / FreeTasksPerChunk][NumFreeTasks % FreeTasksPerChunk] = &Task;
		NumFreeTasks++;
	}
}

FVoxelGraphQuery& FVoxelGraphContext::MakeQuery()
{
	FVoxelGraphQuery& Query = New<FVoxelGraphQuery>(*this, &Environment.CompiledGraph.Get(), &CompiledTerminalGraph);
	Query.UniformParameters = Environment.UniformParameters;
	return Query;
}
