#pragma once

// The volume edit a sculpt graph defines: every voxel within Radius of the transform's
// translation is handed to the graph with its world position and its previous world distance
// (NaN where void), and takes the distance the graph's "Distance" pin returns for it; one value
// applies to all of them. There is no falloff and no brush.
//
//     FVoxelGraphVolumeModifier Modifier;
//     Modifier.Transform.SetTranslation(FVector(0, 0, 100));
//     Modifier.Radius = 500.f;
//     Modifier.Graph.Graph = MyVolumeSculptGraph;
//     const TSharedPtr<FVoxelVolumeModifierRuntime> Runtime = Modifier.MakeRuntime();  // compiles the graph
//
// MakeRuntime gives null, with the reason reported, for a missing graph, a graph without exactly
// one FVoxelOutputNode_OutputSculptDistance, or a transform or radius that is not finite (modifiers
// arrive from peers). The runtime keeps the graph as compiled; Apply evaluates it once, on the
// calling worker, over all selected voxels at once.

#include "CoreMinimal.h"
#include "UObject/Class.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Stamps/Graphs/VoxelSculptGraphWrappers.h"
#include "VoxelVolumeGraphModifier.generated.h"

USTRUCT()
struct FVoxelGraphVolumeModifier : public FVoxelVolumeModifier
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// World space; the graph's local space.
	UPROPERTY()
	FTransform Transform = FTransform::Identity;

	UPROPERTY()
	float Radius = 0.f;

	UPROPERTY()
	FVoxelVolumeSculptGraphWrapper Graph;

	TSharedPtr<FVoxelVolumeModifierRuntime> MakeRuntime() const override;
};

class FVoxelGraphVolumeModifierRuntime : public FVoxelVolumeModifierRuntime
{
public:
	FTransform Transform = FTransform::Identity;
	float Radius = 0.f;
	FVoxelNodeEvaluator Evaluator;

	// The translation +- Radius.
	FVoxelBox GetBounds() const override;
	// A graph output of neither one value nor one per selected voxel is reported and writes
	// nothing, and so does a context of zero or non-finite Scale.
	void Apply(const FVoxelVolumeModifierContext& Context) const override;
};
