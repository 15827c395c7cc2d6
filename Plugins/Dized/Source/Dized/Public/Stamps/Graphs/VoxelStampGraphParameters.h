#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Layers/VoxelStackLayer.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Runtime/VoxelGraphParameterManager.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/Sampling/VoxelQueryPreviousParameters.h"
#include "Stamps/VoxelVolumeStamp.h"

struct FVoxelQuery;
struct FVoxelPreviousStamps;
struct FVoxelGraphQuery;
struct FVoxelInputPinRef;
struct FVoxelHeightTransform;
struct FVoxelVolumeTransform;

// The context a graph evaluated for a stamp or a layer query reads: one value per graph query or
// per graph environment, found by the type's uniform index (a query lacks a value when its table
// is shorter or the slot is null).
//
//     Environment.AddParameter<FVoxelGraphParameters::FHeightStamp>() = {Stamp.BlendMode, Stamp.Smoothness};
//     FVoxelGraphParameters::FHeightQuery& HeightQuery = GraphQuery.AddParameter<FVoxelGraphParameters::FHeightQuery>();
//     HeightQuery.Query = Query.Query; HeightQuery.Transform = &Transform; HeightQuery.PreviousStamps = Query.PreviousStamps;
//
// The stamp values (FHeightStamp, FVolumeStamp, FStampSeed) live as long as the environment they
// were added to; the query values live in the graph context's arena, and what they point at must
// outlive the evaluation, which runs synchronously inside the layer query. A reader that finds
// no value falls back: nodes report it, stamp functions return 0. The two
// previous-stamps records are in Stamps/Sampling/VoxelQueryPreviousParameters.h.
namespace FVoxelGraphParameters
{
	// A height graph or height spline stamp's blending, once per environment.
	struct FHeightStamp : FUniformParameter
	{
		EVoxelHeightBlendMode BlendMode = EVoxelHeightBlendMode::Max;
		float Smoothness = 100.f;
	};

	struct FVolumeStamp : FUniformParameter
	{
		EVoxelVolumeBlendMode BlendMode = EVoxelVolumeBlendMode::Additive;
		float Smoothness = 100.f;
	};

	// The string CRC of the stamp's seed text (0 for an empty text).
	struct FStampSeed : FUniformParameter
	{
		int32 Seed = 0;
	};

	// The layer query a graph answers part of.
	struct FQuery : FUniformParameter
	{
		const FVoxelQuery* Query = nullptr;
	};

	// Set by the application of a height graph or height spline stamp for each graph query.
	struct FHeightQuery : FUniformParameter
	{
		const FVoxelQuery* Query = nullptr;
		const FVoxelHeightTransform* Transform = nullptr;
		// What applies every stamp below this one; null outside an override stamp.
		const FVoxelPreviousStamps* PreviousStamps = nullptr;
	};

	struct FVolumeQuery : FUniformParameter
	{
		const FVoxelQuery* Query = nullptr;
		const FVoxelVolumeTransform* Transform = nullptr;
		const FVoxelPreviousStamps* PreviousStamps = nullptr;
	};

	// Set by an editor graph's height preview-data node.
	struct FHeightStampPreviewData : FUniformParameter
	{
		const FVoxelGraphQuery* Query = nullptr;
		const FVoxelInputPinRef* HeightPin = nullptr;
		const FVoxelInputPinRef* SurfaceTypePin = nullptr;
		const TVoxelHashMap<FVoxelMetadataRef, const FVoxelInputPinRef*>* MetadataPins = nullptr;
	};

	struct FVolumeStampPreviewData : FUniformParameter
	{
		const FVoxelGraphQuery* Query = nullptr;
		const FVoxelInputPinRef* DistancePin = nullptr;
		const FVoxelInputPinRef* SurfaceTypePin = nullptr;
		const TVoxelHashMap<FVoxelMetadataRef, const FVoxelInputPinRef*>* MetadataPins = nullptr;
	};

	// Set by the smart-surface-type preview-data node; laid out as the volume preview data.
	struct FSmartSurfaceTypePreview : FVolumeStampPreviewData
	{
	};

	// The layer whose surface a smart surface type is resolving.
	struct FSmartSurfaceUniform : FUniformParameter
	{
		FVoxelWeakStackLayer Layer;
	};
}

DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FHeightStamp)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FVolumeStamp)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FStampSeed)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FQuery)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FHeightQuery)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FVolumeQuery)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FHeightStampPreviewData)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FVolumeStampPreviewData)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FSmartSurfaceTypePreview)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FSmartSurfaceUniform)
