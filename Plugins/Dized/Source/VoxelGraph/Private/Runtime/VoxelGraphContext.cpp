/*
 * Owns the memory behind one graph evaluation and is the current context of its thread while it
 * lives. Objects go into arena blocks and their destructors are registered apart, so both are
 * dealt with together when the context dies. Contexts nest through PreviousContext, so those of
 * one thread must be destroyed in the reverse order of their creation.
 */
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
	// Runs in order of registration, before the blocks are freed because the objects may live in
	// them, and while this context is still the current one.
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
	// A request that does not fit starts a new block and leaves the old one's tail unused. Sizes
	// in multiples of 16 keep the next result aligned.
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

// Tasks stay in fixed chunks, so growing the pool moves none of them. The returned memory is
// zeroed, with no constructor run.
FVoxelGraphTask& FVoxelGraphContext::AllocateFreshTask()
{
	if (NumPoolTasks % TasksPerChunk == 0)
	{
		TaskPoolChunks.Add(static_cast<FVoxelGraphTask*>(FMemory::Malloc(TasksPerChunk * sizeof(FVoxelGraphTask), 16)));
	}
	FVoxelGraphTask& Task = TaskPoolChunks[NumPoolTasks / TasksPerChunk][NumPoolTasks % TasksPerChunk];
	NumPoolTasks++;
	FMemory::Memzero(&Task, sizeof(FVoxelGraphTask));
	return Task;
}

FVoxelGraphQuery& FVoxelGraphContext::MakeQuery()
{
	FVoxelGraphQuery& Query = New<FVoxelGraphQuery>(*this, &Environment.CompiledGraph.Get(), &CompiledTerminalGraph);
	Query.UniformParameters = Environment.UniformParameters;
	return Query;
}
