#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Metadata/VoxelMetadataPins.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "VoxelSamplePreviousStampsNodes.generated.h"

class UVoxelMetadata;

// Graph nodes that read, inside an override stamp's graph, the terrain the stamps below it make:
// the heights (distances), surface types and metadata every stamp under this one writes at
// "Position", given in stamp space and returned in stamp space:
//
//     Output.Height <- Max(SamplePreviousHeightStamps(Position).Height, 100)
//
// The stamp must blend with Override and its query must carry the previous stamps; otherwise the
// node reports "{0}: blend mode should be set to Override", "{0}: not in a height stamp" or "{0}:
// no previous stamp data" and writes nothing. The first node that samples exactly the positions
// the stamp application computes also fills the application's previous-stamps slot, so the stamps
// below run once. Positions no stamp below covers stay void (NaN) with no surface type, and a
// metadata no stamp below writes keeps its default. In an editor preview the graph's height
// (volume) preview-data node stands for the stamps below: its pins are computed at "Position"
// and output as they are ("{0}: No Height Preview Data node in Editor Graph found" without one).
USTRUCT()
struct FVoxelNode_SamplePreviousStampsBase : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	// One output pin per distinct, non-null channel, named after its asset, after the node's own
	// pins: the same list and pins as the other sampling nodes' (VoxelMetadataPins).
	UPROPERTY(EditAnywhere, Category = "Config")
	TArray<TObjectPtr<UVoxelMetadata>> MetadatasToQuery;

	using FMetadataPin = FVoxelMetadataOutputPin;
	TArray<FMetadataPin> MetadataPins;

	// Drops repeated entries of MetadatasToQuery, then rebuilds the metadata outputs.
	void FixupMetadataPins();

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void PostSerialize() override;
};

USTRUCT()
struct FVoxelNode_SamplePreviousHeightStamps : public FVoxelNode_SamplePreviousStampsBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVoxelDoubleVector2D>().GetBufferType(), TEXT("Position"), EVoxelPinMetadataFlags::PositionPin);
	FVoxelOutputPinRef HeightPin = DeclareOutputPin(HeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Height"));
	FVoxelOutputPinRef SurfaceTypePin = DeclareOutputPin(SurfaceTypePin, FVoxelPinType::Make<FVoxelSurfaceTypeBlend>().GetBufferType(), TEXT("SurfaceType"));

	void Compute(FVoxelGraphQuery& Query) const override;

private:
	void Sample(FVoxelGraphQuery& Query) const;
};

USTRUCT()
struct FVoxelNode_SamplePreviousVolumeStamps : public FVoxelNode_SamplePreviousStampsBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("Position"), EVoxelPinMetadataFlags::PositionPin);
	FVoxelOutputPinRef DistancePin = DeclareOutputPin(DistancePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Distance"));
	FVoxelOutputPinRef SurfaceTypePin = DeclareOutputPin(SurfaceTypePin, FVoxelPinType::Make<FVoxelSurfaceTypeBlend>().GetBufferType(), TEXT("SurfaceType"));

	void Compute(FVoxelGraphQuery& Query) const override;

private:
	void Sample(FVoxelGraphQuery& Query) const;
};

// Inside a smart surface type's graph: the distances, surface types and metadata of the layer
// whose surface is being resolved, at "Position" (no transform). Outside one it reports "{0}: no
// previous stamp data, can only be used in surface graphs"; in an editor preview it reads the
// smart surface type preview-data node's pins.
USTRUCT()
struct FVoxelNode_SampleTerrain : public FVoxelNode_SamplePreviousStampsBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("Position"), EVoxelPinMetadataFlags::PositionPin);
	FVoxelOutputPinRef DistancePin = DeclareOutputPin(DistancePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Distance"));
	FVoxelOutputPinRef SurfaceTypePin = DeclareOutputPin(SurfaceTypePin, FVoxelPinType::Make<FVoxelSurfaceTypeBlend>().GetBufferType(), TEXT("SurfaceType"));

	void Compute(FVoxelGraphQuery& Query) const override;

private:
	void Sample(FVoxelGraphQuery& Query) const;
};
