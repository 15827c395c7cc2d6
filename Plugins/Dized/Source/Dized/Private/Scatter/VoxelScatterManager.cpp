/*
 * Keeps a per-world registry of scatter nodes, where the first evaluator added under a key stays
 * until that key is removed, and each add or remove, even one that changes nothing, invalidates
 * the shared dependency.
 */
#include "Scatter/VoxelScatterManager.h"
#include "Dependencies/VoxelDependency.h"

FVoxelScatterManager::FVoxelScatterManager()
	: Dependency(FVoxelDependency::Create(TEXT("FVoxelScatterManager")))
{
}

TSharedRef<FVoxelScatterManager> FVoxelScatterManager::Get(UWorld& World)
{
	return FVoxelWorldSingletonRegistry::GetOrCreate<FVoxelScatterManager>(World, FName(TEXT("FVoxelScatterManager")));
}

void FVoxelScatterManager::AddNode(const FVoxelScatterNodeKey& Key, const FVoxelNodeEvaluator& Evaluator)
{
	if (!Nodes.Contains(Key))
	{
		Nodes.Add(Key, Evaluator);
	}
	Dependency->Invalidate();
}

void FVoxelScatterManager::RemoveNode(const FVoxelScatterNodeKey& Key)
{
	Nodes.Remove(Key);
	Dependency->Invalidate();
}
