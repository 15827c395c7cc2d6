#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "VoxelSculptGraphWrappers.generated.h"

// The graph a sculpt tool runs, with the values of its parameters: plain values, copied whole.
//
//     FVoxelHeightSculptGraphWrapper Brush;
//     Brush.Graph = MyBrushGraph;   // its parameters are set through UVoxelParameterBlueprintLibrary
//
// Only the graphs and their overrides exist yet: nothing applies a sculpt graph.
UCLASS()
class UVoxelHeightSculptGraph : public UVoxelGraph
{
	GENERATED_BODY()

public:
	UVoxelHeightSculptGraph(const FObjectInitializer& ObjectInitializer)
		: Super(ObjectInitializer)
	{
	}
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
