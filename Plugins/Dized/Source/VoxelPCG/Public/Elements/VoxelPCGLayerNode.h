#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGPoint.h"
#include "Containers/VoxelHashMap.h"
#include "Objects/VoxelObjectPtr.h"
#include "Layers/VoxelStackLayer.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Surface/VoxelSurfaceType.h"

class FArchive;
class UPCGPointData;
class UPCGMetadata;
class UPCGComponent;
struct FPCGPinProperties;
class FVoxelSurfaceTypeBlend;
class UVoxelMetadata;
struct FVoxelBuffer;

// What the voxel nodes that read one layer at points they are given share (the query, the
// projection): their title, the duplicates their point inputs leave as, and the attribute
// write-back into those duplicates.
//
//     const FVoxelPCGLayerNode::FOutputMap Outputs = FVoxelPCGLayerNode::DuplicatePointInputs(Context);
//     // ... on a worker: sample once per input, FVoxelPCGLayerNode::AddSurfaceWeights(...) ...
//     // ... on the game thread, for every duplicate of that input:
//     FVoxelPCGLayerNode::AddMetadataEntries(*Data.MutableMetadata(), Points);
//
// An input given several times leaves as several duplicates, all recorded under that input, so
// every one of them receives the results. Game thread, except AddSurfaceWeights (any thread, on
// buffers of the caller's own).
namespace FVoxelPCGLayerNode
{
	// Settings saved at this "RedizEziderVer" or before did not resolve smart surface types.
	constexpr int32 LastVersionWithoutSmartSurfaceTypes = 7;

	// True while Ar loads settings saved before smart surface types were resolved.
	VOXELPCG_API bool LoadsWithoutSmartSurfaceTypes(const FArchive& Ar);

	// "3D" for a volume layer, "2D" otherwise, then " (<layer name>)" when a layer is set.
	VOXELPCG_API FString GetAdditionalTitleInformation(const FVoxelStackLayer& Layer);

	// The pins of a node that reads points: one required point input "In", one point output "Out".
	VOXELPCG_API TArray<FPCGPinProperties> PointInputPins();
	VOXELPCG_API TArray<FPCGPinProperties> PointOutputPins();

	// The component Context runs for, when there is one and Layer is set; otherwise null, and
	// "Invalid layer" reported for a component without a layer.
	VOXELPCG_API const UPCGComponent* GetComponentWithLayer(const FPCGContext& Context, const FVoxelStackLayer& Layer);

	// Each input point data, in order of first occurrence, to its duplicates, one per occurrence.
	using FOutputMap = TVoxelHashMap<FVoxelObjectPtr, TArray<FVoxelObjectPtr>>;

	// Duplicates every point data on "In" (metadata parented to the input's) into the context's
	// output collection with the input's tags and pin; other data is not passed on.
	VOXELPCG_API FOutputMap DuplicatePointInputs(FPCGContext& Context);

	// The channels of Metadatas without nulls and repeats, in order of first occurrence.
	VOXELPCG_API TArray<FVoxelMetadataRef> MakeMetadataRefs(const TArray<TObjectPtr<UVoxelMetadata>>& Metadatas);

	// Per surface type seen, in order of first sight, one weight per point.
	using FSurfaceWeights = TVoxelHashMap<FVoxelSurfaceType, TArray<float>>;
	// Per metadata channel, one value per point.
	using FMetadataValues = TVoxelHashMap<FVoxelMetadataRef, TSharedRef<FVoxelBuffer>>;

	// Adds weight / 65535 of every layer of Blends[i] to the weights of its type at i, skipping
	// points whose entry in SkipWhereNaN (when not empty) is NaN.
	VOXELPCG_API void AddSurfaceWeights(TConstArrayView<FVoxelSurfaceTypeBlend> Blends, TConstArrayView<float> SkipWhereNaN, FSurfaceWeights& Weights);

	// Gives every point a new entry of Metadata whose parent is the point's previous entry.
	VOXELPCG_API void AddMetadataEntries(UPCGMetadata& Metadata, TArray<FPCGPoint>& Points);

	// Writes each type's weights into "<type name><Suffix>", then makes sure every registered
	// surface type has its float attribute (0 where it was not found).
	VOXELPCG_API void WriteSurfaceAttributes(UPCGPointData& Data, const TArray<FPCGPoint>& Points, const FSurfaceWeights& Weights, const FString& Suffix);

	// Writes each channel's values into "<channel name><Suffix>", typed by the channel.
	VOXELPCG_API void WriteMetadataAttributes(UPCGPointData& Data, const TArray<FPCGPoint>& Points, const FMetadataValues& Values, const FString& Suffix);
}
