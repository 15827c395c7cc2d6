#pragma once

#include "CoreMinimal.h"
#include "Math/Transform.h"
#include "Containers/VoxelHashMap.h"
#include "Objects/VoxelObjectPtr.h"
#include "PinValues/VoxelRuntimePinValue.h"
#include "Runtime/VoxelGraphParameterManager.h"

class FVoxelDependencyCollector;
class IVoxelParameterOverridesOwner;
class UVoxelGraph;
struct FVoxelCompiledGraph;
struct FVoxelParameterOverrides;

// What every evaluation of one graph for one owner shares: the compiled graph, the value of every
// graph parameter after the owner's overrides, the owner's transform and the uniform query
// parameters every root query starts with.
//
//     const TSharedPtr<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create(Owner, *Graph, Overrides, LocalToWorld, DependencyCollector);
//     Environment->AddParameter<FVoxelGraphParameters::FLOD>().Value = 2;   // before any context
//
// The owner fills it right after creating it; from the first context on it is read only and may
// be shared by evaluations on any threads.
class VOXELGRAPH_API FVoxelGraphEnvironment : public TSharedFromThis<FVoxelGraphEnvironment>
{
public:
	const FVoxelObjectPtr Owner;
	const TSharedRef<const FVoxelCompiledGraph> CompiledGraph;
	const TVoxelHashMap<FGuid, FVoxelRuntimePinValue> ParameterValues;
	const FTransform LocalToWorld;
	const FTransform2d LocalToWorld2D;
	const bool bIsPreviewScene;

	TArray<TSharedPtr<void>> UniformParameterStorage;
	TArray<void*, TInlineAllocator<8>> UniformParameters;

	FVoxelGraphEnvironment(
		const FVoxelObjectPtr& Owner,
		const TSharedRef<const FVoxelCompiledGraph>& CompiledGraph,
		TVoxelHashMap<FGuid, FVoxelRuntimePinValue>&& ParameterValues,
		const FTransform& LocalToWorld,
		bool bIsPreviewScene);

	// Parameter values: Overrides first, then those each graph of Graph's hierarchy gives.
	[[nodiscard]] static TSharedRef<FVoxelGraphEnvironment> Create(
		const FVoxelObjectPtr& Owner,
		UVoxelGraph& Graph,
		const FVoxelParameterOverrides& Overrides,
		const FTransform& LocalToWorld,
		FVoxelDependencyCollector& DependencyCollector);
	// Null when OverridesOwner has no graph.
	[[nodiscard]] static TSharedPtr<FVoxelGraphEnvironment> CreateForOwner(
		const FVoxelObjectPtr& Owner,
		IVoxelParameterOverridesOwner& OverridesOwner,
		const FTransform& LocalToWorld,
		FVoxelDependencyCollector& DependencyCollector);

	// A new T given to every root query made afterwards; replaces an earlier T.
	template <typename T, typename... ArgTypes>
	T& AddParameter(ArgTypes&&... Args)
	{
		static_assert(!IsVoxelBufferGraphParameter<T>);
		const TSharedRef<T> Value = MakeShared<T>(Forward<ArgTypes>(Args)...);
		UniformParameterStorage.Add(Value);
		const int32 Index = GetVoxelGraphParameterIndex<T>();
		if (UniformParameters.Num() < Index + 1)
		{
			UniformParameters.SetNumZeroed(FMath::Max(Index + 1, FVoxelGraphParameterManager::Get().NumUniformParameters()));
		}
		UniformParameters[Index] = &Value.Get();
		return *Value;
	}

private:
	static TSharedRef<FVoxelGraphEnvironment> CreateImpl(
		const FVoxelObjectPtr& Owner,
		UVoxelGraph& Graph,
		const FVoxelParameterOverrides* OwnerOverrides,
		const FTransform& LocalToWorld,
		FVoxelDependencyCollector& DependencyCollector);
};
