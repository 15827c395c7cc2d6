#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelGraph.h"
#include "VoxelPCGGraph.generated.h"

// A voxel graph whose output is a set of points for a procedural node: its output node is
// FVoxelOutputNode_OutputPoints.
UCLASS()
class VOXELPCG_API UVoxelPCGGraph : public UVoxelGraph
{
	GENERATED_BODY()

public:
	UVoxelPCGGraph(const FObjectInitializer& ObjectInitializer)
		: Super(ObjectInitializer)
	{
	}

	UScriptStruct* GetOutputNodeStruct() const override;
};
