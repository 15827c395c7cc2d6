#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelGraph.h"
#include "VoxelGraphStampAssets.generated.h"

// The graph assets graph stamps draw from: a height graph ends in FVoxelOutputNode_OutputHeight,
// a volume graph in FVoxelOutputNode_OutputVolume. A graph stamp accepts only its own class.
UCLASS()
class UVoxelHeightGraph : public UVoxelGraph
{
	GENERATED_BODY()

public:
	UVoxelHeightGraph(const FObjectInitializer& ObjectInitializer)
		: Super(ObjectInitializer)
	{
	}

	UScriptStruct* GetOutputNodeStruct() const override;
};

UCLASS()
class UVoxelVolumeGraph : public UVoxelGraph
{
	GENERATED_BODY()

public:
	UVoxelVolumeGraph(const FObjectInitializer& ObjectInitializer)
		: Super(ObjectInitializer)
	{
	}

	UScriptStruct* GetOutputNodeStruct() const override;
};
