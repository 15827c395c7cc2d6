/*
 * Holds the state of one evaluation of a terminal graph: which nodes have run, the value slots
 * they fill, and the parameters they read. Further queries are made in the same context, either as
 * clones with parameter arrays of their own or as children that read the arrays of their parent.
 * Splitting builds on cloning, then replaces the buffer parameters of each clone with its share of
 * the data.
 */
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelCompiledTerminalGraph.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Buffers/VoxelBufferSplitter.h"

FVoxelGraphQuery::FVoxelGraphQuery(FVoxelGraphContext& InContext, const FVoxelCompiledGraph* InCompiledGraph, const FVoxelCompiledTerminalGraph* InCompiledTerminalGraph)
	: Context(InContext)
	, CompiledGraph(InCompiledGraph)
	, CompiledTerminalGraph(InCompiledTerminalGraph)
{
	// A null terminal graph gives a query without nodes or value slots.
	const int32 NumNodes = InCompiledTerminalGraph ? InCompiledTerminalGraph->NumNodes : 0;
	ComputedNodes.ResizeTo(NumNodes);
	for (int32 Index = 0; Index < NumNodes; Index++)
	{
		ComputedNodes.Add(false);
	}
	Values.SetNum(InCompiledTerminalGraph ? InCompiledTerminalGraph->NumPinValues : 0);
}

FVoxelGraphQuery& FVoxelGraphQuery::NewQuery(const FVoxelCompiledGraph* QueryCompiledGraph, const FVoxelCompiledTerminalGraph* QueryCompiledTerminalGraph) const
{
	return Context.New<FVoxelGraphQuery>(Context, QueryCompiledGraph, QueryCompiledTerminalGraph);
}

// Copies the arrays in use, which may belong to a parent query, so that setting a parameter on the
// clone leaves this query alone. The entries are pointers, so the parameter objects themselves
// stay shared. Computed nodes and values are not carried over.
FVoxelGraphQuery& FVoxelGraphQuery::CloneQuery() const
{
	FVoxelGraphQuery& Clone = NewQuery(CompiledGraph, CompiledTerminalGraph);
	Clone.Caller = Caller;
	Clone.UniformParameters = *UniformParametersInUse;
	Clone.BufferParameters = *BufferParametersInUse;
	return Clone;
}

FVoxelGraphQuery& FVoxelGraphQuery::FindOrAddChildQuery(const FVoxelCompiledGraph* ChildCompiledGraph, const FVoxelCompiledTerminalGraph* ChildCompiledTerminalGraph, const TOptional<FVoxelGraphQueryCaller>& ChildCaller)
{
	// The calling query is part of the key, so one call node reached from two queries gets two
	// children, while a repeated call from the same query finds its earlier child with the values
	// already computed.
	const FChildKey Key{
		ChildCompiledGraph,
		ChildCaller ? ChildCaller->CallingNode : nullptr,
		ChildCaller ? ChildCaller->CallingQuery : nullptr};
	if (ChildQueries.IsEmpty())
	{
		ChildQueries.Reserve(8);
	}
	if (FVoxelGraphQuery* const* Existing = ChildQueries.Find(Key))
	{
		return **Existing;
	}
	FVoxelGraphQuery& Child = NewQuery(ChildCompiledGraph, ChildCompiledTerminalGraph);
	Child.Caller = ChildCaller;
	// Points to the parent's arrays instead of copying them, so those arrays must outlive the
	// child's use of them.
	Child.UniformParametersInUse = UniformParametersInUse;
	Child.BufferParametersInUse = BufferParametersInUse;
	ChildQueries.Add(Key, &Child);
	return Child;
}

TArray<FVoxelGraphQuery*, TInlineAllocator<8>> FVoxelGraphQuery::Split(const FVoxelBufferSplitter& Splitter) const
{
	TArray<FVoxelGraphQuery*, TInlineAllocator<8>> Result;
	// Outputs that are not valid stay null. With NumOutputs 3 and ValidOutputs 0 and 2, the result
	// is query, null, query, and callers must skip the gap.
	Result.SetNumZeroed(Splitter.NumOutputs);
	for (const int32 Output : Splitter.ValidOutputs)
	{
		Result[Output] = &CloneQuery();
	}

	const FParameterArray& Parameters = *BufferParametersInUse;
	for (int32 Index = 0; Index < Parameters.Num(); Index++)
	{
		if (!Parameters[Index])
		{
			continue;
		}
		const FVoxelGraphBufferParameterOperations Operations = FVoxelGraphParameterManager::Get().GetBufferOperations(Index);
		TArray<void*, TInlineAllocator<8>> Outputs;
		Outputs.SetNumZeroed(Splitter.NumOutputs);
		for (const int32 Output : Splitter.ValidOutputs)
		{
			void* Memory = Context.Allocate(FVoxelGraphContext::AlignSize(Operations.Size));
			// Split writes into objects that already exist, so each is constructed first, and its
			// destructor is left to the context.
			Operations.Construct(Memory);
			Context.AddDestructor(Memory, Operations.Destruct);
			Outputs[Output] = Memory;
			Result[Output]->BufferParameters[Index] = Memory;
		}
		Operations.Split(Parameters[Index], Splitter, Outputs.GetData(), Splitter.NumOutputs);
	}
	return Result;
}

FVoxelGraphParameters::FPosition2D* FVoxelGraphQuery::FindPosition2D() const
{
	if (FVoxelGraphParameters::FPosition2D* Position2D = FindParameter<FVoxelGraphParameters::FPosition2D>())
	{
		return Position2D;
	}
	if (FVoxelGraphParameters::FPosition3D* Position3D = FindParameter<FVoxelGraphParameters::FPosition3D>())
	{
		return &Position3D->GetPosition2D();
	}
	return nullptr;
}

void FVoxelGraphQuery::SetParameter(FParameterArray& Array, const int32 Index, const int32 NumRegistered, void* Parameter)
{
	if (Array.Num() < Index + 1)
	{
		// Grows to the registered count at once to spare later resizes. Setting index 2 of an
		// empty array with 5 registered gives 5 slots, of which the other 4 are null, meaning
		// unset.
		Array.SetNumZeroed(FMath::Max(NumRegistered, Index + 1));
	}
	Array[Index] = Parameter;
}
