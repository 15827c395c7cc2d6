#pragma once

#include "CoreMinimal.h"
#include "PCGPoint.h"
#include "Metadata/PCGMetadataAttribute.h"
#include "Containers/VoxelHashMap.h"
#include "Containers/VoxelHashSet.h"
#include "Conversion/VoxelPCGConversion.h"
#include "Objects/VoxelObjectPtr.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Tasks/VoxelFuture.h"
#include "Math/VoxelBox.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class FVoxelDependencyCollector;

// A voxel graph's point output over the points of one procedural point data:
//
//     const FVoxelFuture Done = FVoxelPCGUtilities::ComputeGraphOnPoints(
//         Evaluator, Collector, Bounds, WorldOrigin, {"Points"}, Layers, SurfaceTypeTable,
//         Points, AttributeTypes, Attributes, {{"Points", OutputData}});
//
// Call it on any thread: the points become one point set, every pin named in OutputPinNames is
// computed in one graph context and one query (shared upstream work runs once), and the results
// are converted on the calling thread. Only the game thread touches the output data: at once when
// that is the caller (the future is then already complete), else in a game-thread task that
// completes the returned future. Output data that is gone by then is skipped.
namespace FVoxelPCGUtilities
{
	VOXELPCG_API FVoxelFuture ComputeGraphOnPoints(
		const FVoxelNodeEvaluator& Evaluator,
		const TSharedRef<FVoxelDependencyCollector>& DependencyCollector,
		const FVoxelBox& Bounds,
		const FVector& WorldOrigin,
		const TVoxelHashSet<FName>& OutputPinNames,
		const TSharedPtr<const FVoxelLayers>& Layers,
		const TSharedPtr<const FVoxelSurfaceTypeTable>& SurfaceTypeTable,
		TConstArrayView<FPCGPoint> Points,
		const TMap<FName, EPCGMetadataTypes>& AttributeTypes,
		const TMap<FName, TSharedRef<const FVoxelBuffer>>& Attributes,
		const TVoxelHashMap<FName, FVoxelObjectPtr>& OutputPointDatas);
}

// The converted results of one evaluation, waiting for the game thread.
struct VOXELPCG_API FVoxelPCGPendingPointWrites
{
	TSharedRef<TVoxelHashMap<FName, TArray<FPCGPoint>>> OutputPoints = MakeShared<TVoxelHashMap<FName, TArray<FPCGPoint>>>();
	TVoxelHashMap<FName, FVoxelObjectPtr> OutputPointDatas;
	TVoxelHashMap<FName, TArray<FVoxelPCGAttributeWriter>> Writers;

	// Game thread only. Every point gets a fresh metadata entry before the writers run; data of a
	// pin that was not computed is left as it was.
	void Apply();
};
