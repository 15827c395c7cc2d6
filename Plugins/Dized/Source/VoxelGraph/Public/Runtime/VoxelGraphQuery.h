#pragma once

// One evaluation of a compiled terminal graph (FVoxelGraphQuery): the values computed so far and
// the query parameters, split and cloned for branches and function calls. Single-threaded, like
// the context whose arena holds it.

#include "CoreMinimal.h"
#include "Containers/VoxelBitArray.h"
#include "PinValues/VoxelRuntimePinValue.h"
#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphParameterManager.h"

struct FVoxelBufferSplitter;
struct FVoxelCompiledGraph;
struct FVoxelCompiledTerminalGraph;
struct FVoxelNode;
namespace FVoxelGraphParameters
{
	struct FPosition2D;
}

// The function-call node and query a child query was made for.
struct FVoxelGraphQueryCaller
{
	const FVoxelNode* CallingNode = nullptr;
	const FVoxelGraphQuery* CallingQuery = nullptr;
};

// The evaluation of one compiled terminal graph inside a context: which nodes ran, the value
// of every linked output, and the query parameters. Queries live in their context's arena.
//
//     FVoxelGraphQuery& Query = Context.MakeQuery();
//     Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(Positions);
//     FVoxelGraphQuery& Clone = Query.CloneQuery();           // same parameters, nothing computed
//     TArray<FVoxelGraphQuery*> Branches = Query.Split(Splitter);
//
// Parameters are added to the query's own arrays; lookups read the arrays in use, which for a
// child query are its parent's. Single-threaded, like its context.
struct VOXELGRAPH_API FVoxelGraphQuery
{
	using FParameterArray = TArray<void*, TInlineAllocator<8>>;

	FVoxelGraphContext& Context;
	const FVoxelCompiledGraph* const CompiledGraph;
	const FVoxelCompiledTerminalGraph* const CompiledTerminalGraph;
	TOptional<FVoxelGraphQueryCaller> Caller;

	FParameterArray UniformParameters;
	FParameterArray BufferParameters;
	FParameterArray* UniformParametersInUse = &UniformParameters;
	FParameterArray* BufferParametersInUse = &BufferParameters;

	FVoxelBitArray ComputedNodes;
	TArray<FVoxelRuntimePinValue> Values;

	FVoxelGraphQuery(FVoxelGraphContext& Context, const FVoxelCompiledGraph* CompiledGraph, const FVoxelCompiledTerminalGraph* CompiledTerminalGraph);
	UE_NONCOPYABLE(FVoxelGraphQuery);

	// Same graphs and caller, nothing computed, copies of the parameter arrays in use.
	FVoxelGraphQuery& CloneQuery() const;
	// One per {compiled graph, caller}; it reads this query's parameters.
	FVoxelGraphQuery& FindOrAddChildQuery(const FVoxelCompiledGraph* ChildCompiledGraph, const FVoxelCompiledTerminalGraph* ChildCompiledTerminalGraph, const TOptional<FVoxelGraphQueryCaller>& ChildCaller = {});
	// One clone per valid output of Splitter (null for the others), each holding its share of
	// the buffer parameters; uniform parameters stay shared.
	TArray<FVoxelGraphQuery*, TInlineAllocator<8>> Split(const FVoxelBufferSplitter& Splitter) const;

	// The 2D positions, or the 2D view of the 3D ones; null without either.
	[[nodiscard]] FVoxelGraphParameters::FPosition2D* FindPosition2D() const;

	// A new zero-filled T in this query's own array, replacing an earlier one for this query; a
	// uniform T that is not trivially destructible is default-constructed and destroyed with the
	// context.
	template <typename T>
	T& AddParameter()
	{
		const int32 Index = GetVoxelGraphParameterIndex<T>();
		void* Memory = Context.Allocate(FVoxelGraphContext::AlignSize(int32(sizeof(T))));
		FMemory::Memzero(Memory, sizeof(T));
		if constexpr (IsVoxelBufferGraphParameter<T>)
		{
			Context.AddDestructor(Memory, [](void* Object) { T::Destruct(*static_cast<T*>(Object)); });
			SetParameter(BufferParameters, Index, FVoxelGraphParameterManager::Get().NumBufferParameters(), Memory);
		}
		else
		{
			if constexpr (!std::is_trivially_destructible_v<T>)
			{
				// A uniform that owns memory is constructed over the zeros and dies with the context.
				new (Memory) T();
				Context.AddDestructor(Memory, [](void* Object) { static_cast<T*>(Object)->~T(); });
			}
			SetParameter(UniformParameters, Index, FVoxelGraphParameterManager::Get().NumUniformParameters(), Memory);
		}
		return *static_cast<T*>(Memory);
	}
	// Hides this query's own T; the value stays in the arena.
	template <typename T>
	void RemoveParameter()
	{
		const int32 Index = GetVoxelGraphParameterIndex<T>();
		FParameterArray& Array = IsVoxelBufferGraphParameter<T> ? BufferParameters : UniformParameters;
		if (Array.IsValidIndex(Index))
		{
			Array[Index] = nullptr;
		}
	}
	template <typename T>
	[[nodiscard]] T* FindParameter() const
	{
		const int32 Index = GetVoxelGraphParameterIndex<T>();
		const FParameterArray& Array = IsVoxelBufferGraphParameter<T> ? *BufferParametersInUse : *UniformParametersInUse;
		return Array.IsValidIndex(Index) ? static_cast<T*>(Array[Index]) : nullptr;
	}

private:
	struct FChildKey
	{
		const FVoxelCompiledGraph* CompiledGraph;
		const FVoxelNode* CallingNode;
		const FVoxelGraphQuery* CallingQuery;

		bool operator==(const FChildKey& Other) const = default;
		friend uint32 GetTypeHash(const FChildKey& Key)
		{
			return HashCombine(HashCombine(::GetTypeHash(Key.CompiledGraph), ::GetTypeHash(Key.CallingNode)), ::GetTypeHash(Key.CallingQuery));
		}
	};
	TMap<FChildKey, FVoxelGraphQuery*> ChildQueries;

	// Grows Array to NumRegistered entries (nulls) when it is too short, then sets Index.
	static void SetParameter(FParameterArray& Array, int32 Index, int32 NumRegistered, void* Parameter);
	FVoxelGraphQuery& NewQuery(const FVoxelCompiledGraph* QueryCompiledGraph, const FVoxelCompiledTerminalGraph* QueryCompiledTerminalGraph) const;
};
