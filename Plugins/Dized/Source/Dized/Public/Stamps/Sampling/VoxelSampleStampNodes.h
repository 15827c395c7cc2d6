#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelDoubleTypes.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Metadata/VoxelNode_MetadataPinsBase.h"
#include "Stamps/Graphs/VoxelGraphStampWrappers.h"
#include "Stamps/VoxelStampRef.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Math/VoxelBox.h"
#include "Math/VoxelBox2D.h"
#include "VoxelSampleStampNodes.generated.h"

// Graph nodes that evaluate one stamp on its own at positions the graph chooses: the stamp is
// applied alone, at level of detail 0, with no layer below it and in its own local space, over
// "PreviousHeight" ("PreviousDistance"; void when unlinked), and the node returns what it wrote:
//
//     Rock   <- SampleHeightStamp{Stamp = RockStamp}(Position, PreviousHeight = Base)
//     Height <- Max(Rock.Height, Base)
//
// The plain nodes sample their own Stamp (its runtime is made once, when the graph is
// compiled); the Parameter nodes the stamp a graph parameter carries in. Only the outputs a graph
// reads are computed; "Bounds" (the stamp's local bounds) never samples. Failures are reported
// on the node and leave the sampled outputs unset: "{0}: Inputs have different buffer sizes",
// "{0}: Invalid stamp" (then "Bounds" is the zero box), "{0}: Cannot sample stamp here, no query"
// when the graph runs for no layer query. Evaluation runs on the graph's thread; the stamp
// runtime is only read, so compiled graphs may share it.
USTRUCT()
struct FVoxelNode_SampleHeightStampBase : public FVoxelNode_MetadataPinsBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef HeightPin = DeclareOutputPin(HeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Height"));
	FVoxelOutputPinRef SurfaceTypePin = DeclareOutputPin(SurfaceTypePin, FVoxelPinType::Make<FVoxelSurfaceTypeBlend>().GetBufferType(), TEXT("SurfaceType"));
	FVoxelOutputPinRef BoundsPin = DeclareOutputPin(BoundsPin, FVoxelPinType::Make<FVoxelBox2D>(), TEXT("Bounds"), EVoxelPinMetadataFlags::ExecutePinOnRequest);

	// Applies StampRuntime over PreviousValues at Positions and writes the used outputs into
	// Query's value slots.
	void SampleStamp(FVoxelGraphQuery& Query, const FVoxelDoubleVector2DBuffer& Positions, const FVoxelFloatBuffer& PreviousValues, const TSharedPtr<const FVoxelHeightStampRuntime>& StampRuntime) const;

	// The X and Y of the stamp's local bounds, or the zero box (reported) without a stamp.
	void WriteBounds(FVoxelGraphQuery& Query, const FVoxelHeightStampRuntime* StampRuntime) const;
};

USTRUCT()
struct FVoxelNode_SampleVolumeStampBase : public FVoxelNode_MetadataPinsBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef DistancePin = DeclareOutputPin(DistancePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Distance"));
	FVoxelOutputPinRef SurfaceTypePin = DeclareOutputPin(SurfaceTypePin, FVoxelPinType::Make<FVoxelSurfaceTypeBlend>().GetBufferType(), TEXT("SurfaceType"));
	FVoxelOutputPinRef BoundsPin = DeclareOutputPin(BoundsPin, FVoxelPinType::Make<FVoxelBox>(), TEXT("Bounds"), EVoxelPinMetadataFlags::ExecutePinOnRequest);

	void SampleStamp(FVoxelGraphQuery& Query, const FVoxelDoubleVectorBuffer& Positions, const FVoxelFloatBuffer& PreviousValues, const TSharedPtr<const FVoxelVolumeStampRuntime>& StampRuntime) const;
	void WriteBounds(FVoxelGraphQuery& Query, const FVoxelVolumeStampRuntime* StampRuntime) const;
};

USTRUCT()
struct FVoxelNode_SampleHeightStamp : public FVoxelNode_SampleHeightStampBase
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	FVoxelHeightInstancedStampRef Stamp;

	// Made from Stamp when the graph is compiled; null for an empty stamp or one with no height
	// runtime.
	TSharedPtr<const FVoxelHeightStampRuntime> StampRuntime;

	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVoxelDoubleVector2D>().GetBufferType(), TEXT("Position"), EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef PreviousHeightPin = DeclareInputPin(PreviousHeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("PreviousHeight"), EVoxelPinMetadataFlags::HideDefault);

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;
	virtual void ExecutePin(FVoxelGraphQuery& Query, int32 ValueSlot) const override;
};

USTRUCT()
struct FVoxelNode_SampleHeightStampParameter : public FVoxelNode_SampleHeightStampBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef StampPin = DeclareInputPin(StampPin, FVoxelPinType::Make<FVoxelHeightGraphStampWrapper>(), TEXT("Stamp"));
	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVoxelDoubleVector2D>().GetBufferType(), TEXT("Position"), EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef PreviousHeightPin = DeclareInputPin(PreviousHeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("PreviousHeight"), EVoxelPinMetadataFlags::HideDefault);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
	virtual void ExecutePin(FVoxelGraphQuery& Query, int32 ValueSlot) const override;
};

USTRUCT()
struct FVoxelNode_SampleVolumeStamp : public FVoxelNode_SampleVolumeStampBase
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	FVoxelVolumeInstancedStampRef Stamp;

	TSharedPtr<const FVoxelVolumeStampRuntime> StampRuntime;

	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("Position"), EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef PreviousDistancePin = DeclareInputPin(PreviousDistancePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("PreviousDistance"), EVoxelPinMetadataFlags::HideDefault);

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;
	virtual void ExecutePin(FVoxelGraphQuery& Query, int32 ValueSlot) const override;
};

USTRUCT()
struct FVoxelNode_SampleVolumeStampParameter : public FVoxelNode_SampleVolumeStampBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef StampPin = DeclareInputPin(StampPin, FVoxelPinType::Make<FVoxelVolumeGraphStampWrapper>(), TEXT("Stamp"));
	FVoxelInputPinRef PositionPin = DeclareInputPin(PositionPin, FVoxelPinType::Make<FVoxelDoubleVector>().GetBufferType(), TEXT("Position"), EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef PreviousDistancePin = DeclareInputPin(PreviousDistancePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("PreviousDistance"), EVoxelPinMetadataFlags::HideDefault);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
	virtual void ExecutePin(FVoxelGraphQuery& Query, int32 ValueSlot) const override;
};

// Maps "SampleHeightStamp" and "SampleVolumeStamp", function calls of older graphs, to the two
// plain nodes; run once at start-up.
void RegisterVoxelSampleStampRedirects();
