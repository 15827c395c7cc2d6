#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "VoxelSculptGraphWrappers.generated.h"

// Sculpt graphs are custom edits: for every sample of a sculpt inside the edit's radius the graph
// gets the sample's world position and its value before the edit (GetPreviousHeight,
// GetPreviousDistance) and returns the new one through its output node. A wrapper is the graph a
// modifier or a Blueprint call runs, with the values of its parameters: a plain value, copied whole.
//
//     FVoxelGraphVolumeModifier Modifier;
//     Modifier.Graph.Graph = MyVolumeSculptGraph;   // overrides through UVoxelParameterBlueprintLibrary
//     Modifier.Radius = 500.f;
//
// A graph without exactly one output node of its class (FVoxelOutputNode_OutputSculptHeight or
// FVoxelOutputNode_OutputSculptDistance) runs nothing: the reason is reported when it compiles.
UCLASS()
class UVoxelHeightSculptGraph : public UVoxelGraph
{
	GENERATED_BODY()

public:
	UVoxelHeightSculptGraph(const FObjectInitializer& ObjectInitializer)
		: Super(ObjectInitializer)
	{
	}

	UScriptStruct* GetOutputNodeStruct() const override;
};

UCLASS()
class UVoxelVolumeSculptGraph : public UVoxelGraph
{
	GENERATED_BODY()

public:
	UVoxelVolumeSculptGraph(const FObjectInitializer& ObjectInitializer)
		: Super(ObjectInitializer)
	{
	}

	UScriptStruct* GetOutputNodeStruct() const override;
};

USTRUCT(BlueprintType)
struct FVoxelHeightSculptGraphWrapper
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	TObjectPtr<UVoxelHeightSculptGraph> Graph;

	UPROPERTY(EditAnywhere, Category = "Voxel")
	FVoxelParameterOverrides ParameterOverrides;
};

USTRUCT(BlueprintType)
struct FVoxelVolumeSculptGraphWrapper
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	TObjectPtr<UVoxelVolumeSculptGraph> Graph;

	UPROPERTY(EditAnywhere, Category = "Voxel")
	FVoxelParameterOverrides ParameterOverrides;
};
