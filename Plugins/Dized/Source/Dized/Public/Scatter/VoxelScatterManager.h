#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Scatter/VoxelScatterNode.h"
#include "Singletons/VoxelWorldSingleton.h"

class FVoxelDependency;

// The per-world list of scatter nodes the world scatters. Scatter actor runtimes add and remove
// their nodes; every world state's scatter subsystem reads the whole list once and depends on
// Dependency, so that any change makes the world compute a new state:
//
//     FVoxelScatterManager& Manager = *FVoxelScatterManager::Get(*World);
//     Manager.AddNode(Key, Evaluator);       // invalidates Dependency
//     for (const auto& It : Manager.GetNodes()) { It.Key; It.Value; }
//
// Game thread only; no lock.
class DIZED_API FVoxelScatterManager : public FVoxelWorldSingleton
{
public:
	// Named "FVoxelScatterManager"; invalidated on every add and remove.
	const TSharedRef<FVoxelDependency> Dependency;

	FVoxelScatterManager();

	// The world's manager, made on first request under "FVoxelScatterManager".
	[[nodiscard]] static TSharedRef<FVoxelScatterManager> Get(UWorld& World);

	// An existing entry of an equal key stays as it is; Dependency is invalidated either way.
	void AddNode(const FVoxelScatterNodeKey& Key, const FVoxelNodeEvaluator& Evaluator);
	// Dependency is invalidated whether or not the key was there.
	void RemoveNode(const FVoxelScatterNodeKey& Key);

	[[nodiscard]] int32 Num() const
	{
		return Nodes.Num();
	}
	// Dense, in array order; a removal moves the last entry into the freed place.
	[[nodiscard]] const TVoxelHashMap<FVoxelScatterNodeKey, FVoxelNodeEvaluator>& GetNodes() const
	{
		return Nodes;
	}

private:
	TVoxelHashMap<FVoxelScatterNodeKey, FVoxelNodeEvaluator> Nodes;
};
