#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelGraph.h"
#include "VoxelSplineStampGraphs.generated.h"

// The graph assets spline stamps draw from: a height spline graph ends in
// FVoxelOutputNode_OutputHeightSpline, a volume spline graph in FVoxelOutputNode_OutputVolumeSpline.
// A spline stamp accepts only its own class.
UCLASS()
class UVoxelHeightSplineGraph : public UVoxelGraph
{
	GENERATED_BODY()

public:
	UVoxelHeightSplineGraph(const FObjectInitializer& ObjectInitializer)
		: Super(ObjectInitializer)
	{
	}

	UScriptStruct* GetOutputNodeStruct() const override;
};

UCLASS()
class UVoxelVolumeSplineGraph : public UVoxelGraph
{
	GENERATED_BODY()

public:
	UVoxelVolumeSplineGraph(const FObjectInitializer& ObjectInitializer)
		: Super(ObjectInitializer)
	{
	}

	UScriptStruct* GetOutputNodeStruct() const override;
};
