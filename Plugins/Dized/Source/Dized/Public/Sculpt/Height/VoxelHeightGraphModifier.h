#pragma once

// The runtime of FVoxelGraphHeightModifier, the height edit a sculpt graph defines: every sample
// of a tile within Radius of Center is handed to the graph with its world position (XY) and its
// previous height, and takes the height the graph's "Height" pin returns for it; one value applies
// to all of them. There is no falloff and no brush.
//
//     FVoxelGraphHeightModifier Modifier;
//     Modifier.Center = FVector2D(100, 0);
//     Modifier.Radius = 500.f;
//     Modifier.Graph.Graph = MyHeightSculptGraph;
//     const TSharedPtr<FVoxelHeightModifierRuntime> Runtime = Modifier.MakeRuntime();  // compiles the graph
//
// The graph sees the tile's heights as they are, world heights (NaN and IsValid false where void),
// and returns world heights: what it returns unchanged is written back bit for bit. MakeRuntime
// gives null, with the reason reported, for a missing graph, a graph without exactly one
// FVoxelOutputNode_OutputSculptHeight, or a centre or radius that is not finite (modifiers arrive
// from clients). Apply evaluates the graph once per tile, on the calling worker.

#include "CoreMinimal.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Sculpt/Height/VoxelHeightModifier.h"

class FVoxelGraphHeightModifierRuntime : public FVoxelHeightModifierRuntime
{
public:
	FVector2D Center = FVector2D(0, 0);
	float Radius = 0.f;
	FVoxelNodeEvaluator Evaluator;

	FVoxelBox2D GetBounds() const override;
	// A graph output of neither one value nor one per selected sample is reported and writes
	// nothing, and so does a tile whose HeightScale is zero or not finite: its heights could not
	// be stored back.
	void Apply(const FVoxelHeightModifierContext& Context) const override;
};
