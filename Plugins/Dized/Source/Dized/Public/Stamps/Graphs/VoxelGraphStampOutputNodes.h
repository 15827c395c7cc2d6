#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelOutputNode.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Layers/VoxelLayerPinTypes.h"
#include "Math/VoxelBox.h"
#include "Math/VoxelBox2D.h"
#include "Math/VoxelInterval.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "VoxelGraphStampOutputNodes.generated.h"

// The output nodes of height and volume graphs: what a graph stamp's runtime evaluates. The
// per-position pins ("Height", "Distance", "Alpha") are float buffers, "SurfaceType" a buffer of
// surface-type blends; the others are read once per stamp. Pins are found by name, so their order
// is the one users see:
//
//     const FVoxelOutputNode_OutputHeight& Output = Evaluator.GetNode<FVoxelOutputNode_OutputHeight>();
//     const FVoxelBox2D Bounds = Output.BoundsPin.GetSynchronous(Query).Get<FVoxelBox2D>();
//
// Metadata outputs come in pairs of pins, one pair per identifier of MetadataNames:
// "MetadataName_<identifier>" names the channel (read once per stamp) and
// "MetadataValue_<identifier>" holds its values (a buffer of the channel's type once linked).
//
//     Output.MetadataNames = {TEXT("Entry"), TEXT("Entry")};
//     Output.FixupMetadataEntries();   // identifiers Entry, Entry_0; four more inputs

// The base of outputs that may carry metadata pins.
USTRUCT()
struct FVoxelOutputNode_MetadataBase : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	// The metadata pin names of older saves: each becomes one more "Entry" on load.
	UPROPERTY()
	TArray<FName> PinNames;

	// One identifier per metadata entry, made unique by FixupMetadataEntries.
	UPROPERTY()
	TArray<FName> MetadataNames;

	struct FMetadataEntry
	{
		FVoxelInputPinRef NamePin;
		FVoxelInputPinRef ValuePin;
	};
	// One per MetadataNames element, in that order.
	TArray<FMetadataEntry> MetadataEntries;

	// Rebuilds the entries' pins from MetadataNames; a value pin keeps the type a link gave it.
	void FixupMetadataEntries();

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void PostSerialize() override;
};

USTRUCT()
struct FVoxelOutputNode_OutputHeightBase : public FVoxelOutputNode_MetadataBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef HeightPin = DeclareInputPin(HeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Height"));
	FVoxelInputPinRef SurfaceTypePin = DeclareInputPin(SurfaceTypePin, FVoxelPinType::Make<FVoxelSurfaceTypeBlend>().GetBufferType(), TEXT("SurfaceType"));
	FVoxelInputPinRef HeightRangePin = DeclareInputPin(HeightRangePin, FVoxelPinType::Make<FVoxelFloatRange>(), TEXT("HeightRange"));
	FVoxelInputPinRef RelativeHeightRangePin = DeclareInputPin(RelativeHeightRangePin, FVoxelPinType::Make<bool>(), TEXT("RelativeHeightRange"));
	FVoxelInputPinRef AlphaPin = DeclareInputPin(AlphaPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Alpha"));
	FVoxelInputPinRef EnableLayerOverridePin = DeclareInputPin(EnableLayerOverridePin, FVoxelPinType::Make<bool>(), TEXT("EnableLayerOverride"));
	FVoxelInputPinRef LayerOverridePin = DeclareInputPin(LayerOverridePin, FVoxelPinType::Make<FVoxelHeightLayerObject>(), TEXT("LayerOverride"));
	FVoxelInputPinRef EnableBlendModeOverridePin = DeclareInputPin(EnableBlendModeOverridePin, FVoxelPinType::Make<bool>(), TEXT("EnableBlendModeOverride"));
	FVoxelInputPinRef BlendModeOverridePin = DeclareInputPin(BlendModeOverridePin, FVoxelPinType::Make<EVoxelHeightBlendMode>(), TEXT("BlendModeOverride"));
};

USTRUCT()
struct FVoxelOutputNode_OutputHeight : public FVoxelOutputNode_OutputHeightBase
{
	GENERATED_VOXEL_NODE_BODY()

	// Stamp space, XY.
	FVoxelInputPinRef BoundsPin = DeclareInputPin(BoundsPin, FVoxelPinType::Make<FVoxelBox2D>(), TEXT("Bounds"));
};

USTRUCT()
struct FVoxelOutputNode_OutputVolumeBase : public FVoxelOutputNode_MetadataBase
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef DistancePin = DeclareInputPin(DistancePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Distance"));
	FVoxelInputPinRef SurfaceTypePin = DeclareInputPin(SurfaceTypePin, FVoxelPinType::Make<FVoxelSurfaceTypeBlend>().GetBufferType(), TEXT("SurfaceType"));
	FVoxelInputPinRef AlphaPin = DeclareInputPin(AlphaPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Alpha"));
	FVoxelInputPinRef EnableLayerOverridePin = DeclareInputPin(EnableLayerOverridePin, FVoxelPinType::Make<bool>(), TEXT("EnableLayerOverride"));
	FVoxelInputPinRef LayerOverridePin = DeclareInputPin(LayerOverridePin, FVoxelPinType::Make<FVoxelVolumeLayerObject>(), TEXT("LayerOverride"));
	FVoxelInputPinRef EnableBlendModeOverridePin = DeclareInputPin(EnableBlendModeOverridePin, FVoxelPinType::Make<bool>(), TEXT("EnableBlendModeOverride"));
	FVoxelInputPinRef BlendModeOverridePin = DeclareInputPin(BlendModeOverridePin, FVoxelPinType::Make<EVoxelVolumeBlendMode>(), TEXT("BlendModeOverride"));
};

USTRUCT()
struct FVoxelOutputNode_OutputVolume : public FVoxelOutputNode_OutputVolumeBase
{
	GENERATED_VOXEL_NODE_BODY()

	// Stamp space.
	FVoxelInputPinRef BoundsPin = DeclareInputPin(BoundsPin, FVoxelPinType::Make<FVoxelBox>(), TEXT("Bounds"));
};
