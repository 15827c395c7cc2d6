#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "VoxelSmartSurfaceType.generated.h"

class FVoxelDependency;
class FVoxelDependencyCollector;

// The graph of a smart surface type; it ends in FVoxelOutputNode_OutputSurface.
UCLASS()
class UVoxelSmartSurfaceTypeGraph : public UVoxelGraph
{
	GENERATED_BODY()

public:
	UVoxelSmartSurfaceTypeGraph(const FObjectInitializer& ObjectInitializer)
		: Super(ObjectInitializer)
	{
	}

	UScriptStruct* GetOutputNodeStruct() const override;
};

// A surface type whose composition its graph computes at every point; blends hold it under an
// odd raw value. The surface type table compiles it. Game thread.
UCLASS(BlueprintType)
class UVoxelSmartSurfaceType : public UVoxelSurfaceTypeInterface, public IVoxelParameterOverridesObjectOwner
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere)
	TObjectPtr<UVoxelSmartSurfaceTypeGraph> Graph;

	UPROPERTY()
	FVoxelParameterOverrides ParameterOverrides;

	bool IsSmartSurfaceType() const override
	{
		return true;
	}

	// Created on first call, named after the asset, kept for the asset's life.
	TSharedRef<FVoxelDependency> GetDependency();
	// The evaluator of the graph's surface output; empty without a graph.
	FVoxelNodeEvaluator CreateEvaluator(FVoxelDependencyCollector& DependencyCollector);

	UVoxelGraph* GetGraph() const override
	{
		return Graph;
	}
	FVoxelParameterOverrides& GetParameterOverrides() override
	{
		return ParameterOverrides;
	}

private:
	TSharedPtr<FVoxelDependency> Dependency;
};

// Invalidates every smart surface type's dependency, then refreshes the surface type table: what
// the refresh-all event runs. Game thread.
void RefreshSmartSurfaceTypes();
