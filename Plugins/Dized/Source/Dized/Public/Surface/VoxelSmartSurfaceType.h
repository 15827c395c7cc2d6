#pragma once

// Smart surface types: surface types decided per point by a graph of position, normal and level of
// detail, and the editor preview of such a graph.

#include "CoreMinimal.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "VoxelSmartSurfaceType.generated.h"

class FVoxelDependency;
class FVoxelDependencyCollector;
class UVoxelSmartSurfaceType;

// The shape a smart surface is previewed on in the editor.
UENUM()
enum class EVoxelSmartSurfacePreviewShape : uint8
{
	Sphere = 0,
	Plane = 1,
};

// The graph of a smart surface type: from a point's position, vertex normal, level of detail
// and the layer being surfaced, it outputs the blend the smart type stands for there
// (FVoxelOutputNode_OutputSurface).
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

private:
	UPROPERTY(Transient)
	TObjectPtr<UVoxelSmartSurfaceType> PreviewSurfaceType;
};

// A surface type whose composition its graph computes at every point. Blends hold it under an
// odd raw value; consumers replace it through FVoxelSmartSurfaceInputs before use:
//
//     UVoxelSmartSurfaceType* Striped = NewObject<UVoxelSmartSurfaceType>(Outer, TEXT("Striped"));
//     Striped->Graph = StripedGraph;
//     const FVoxelSurfaceType Type(Striped);   // registers it; Type.IsSmart()
//
// The surface type table compiles it (CreateEvaluator) and records its dependency, which the
// refresh-all event invalidates. Game thread, like every asset.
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

	void PostInitProperties() override;
	void PostLoad() override;

	// Created on first call, named after the asset, kept for the asset's life.
	TSharedRef<FVoxelDependency> GetDependency();
	// The evaluator of the graph's surface output, built with this asset as owner; empty without
	// a graph or when the graph does not compile.
	FVoxelNodeEvaluator CreateEvaluator(FVoxelDependencyCollector& DependencyCollector);

	UVoxelGraph* GetGraph() const override
	{
		return Graph;
	}
	FVoxelParameterOverrides& GetParameterOverrides() override
	{
		return ParameterOverrides;
	}
	FProperty* GetParameterOverridesProperty() const override;

private:
	UPROPERTY(Transient, NonTransactional)
	FVoxelParameterOverrides LastParameterOverrides;

	TSharedPtr<FVoxelDependency> Dependency;
};

// Invalidates every smart surface type's dependency, then refreshes the surface type table: what
// the refresh-all event runs. Game thread.
void RefreshSmartSurfaceTypes();
