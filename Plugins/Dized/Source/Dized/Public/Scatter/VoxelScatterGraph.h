#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelGraph.h"
#include "VoxelScatterGraph.generated.h"

// The asset type of graphs that end in scatter nodes (FVoxelNode_ScatterBase), placed in a level
// by AVoxelScatterActor.
UCLASS()
class DIZED_API UVoxelScatterGraph : public UVoxelGraph
{
	GENERATED_BODY()

public:
	UVoxelScatterGraph(const FObjectInitializer& ObjectInitializer)
		: Super(ObjectInitializer)
	{
	}
};
