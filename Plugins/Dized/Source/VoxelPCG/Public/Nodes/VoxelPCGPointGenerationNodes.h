#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Math/VoxelInterval.h"
#include "Nodes/VoxelNode.h"
#include "PinTypes/VoxelSeed.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelPCGPointGenerationNodes.generated.h"

// Point nodes that make new points: a jittered grid on a height surface, and rings of children
// around parent points.
//
//     Height(2D position) -> Generate2DPoints(Bounds, CellSize 100, Jitter 0.5, Seed) -> Out
//     Parents -> ScatterPoints(Radius (50, 100), NumPoints (3, 6), RadialOffset 30, Seed) -> Children
//
// Identifiers and every random draw come from positions, parent identifiers and the seed alone:
// the same inputs give the same points on every run and thread. Counts that would not fit a
// point set ("{0}: Too many points") and bad settings are node messages with an empty Out; the
// graph goes on. Evaluated on the query's thread, no lock.

// One point per CellSize cell of Bounds' XY extent at the cell's lower corner plus up to
// Jitter × CellSize, kept where Height lies within Bounds' Z range; "Id", "Position" and a
// "Rotation" standing the point up along the surface normal.
USTRUCT()
struct VOXELPCG_API FVoxelNode_Generate2DPoints : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef BoundsPin = DeclareInputPin(BoundsPin, FVoxelPinType::Make<FVoxelBox>(), TEXT("Bounds"));
	// Evaluated twice, over the cells and over four samples around every kept point.
	FVoxelInputPinRef HeightPin = DeclareInputPin(HeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Height"));
	FVoxelInputPinRef CellSizePin = DeclareInputPin(CellSizePin, FVoxelPinType::Make<float>(), TEXT("CellSize"));
	FVoxelInputPinRef JitterPin = DeclareInputPin(JitterPin, FVoxelPinType::Make<float>(), TEXT("Jitter"));
	FVoxelInputPinRef SeedPin = DeclareInputPin(SeedPin, FVoxelPinType::Make<FVoxelSeed>(), TEXT("Seed"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// NumPoints children per parent (at most 1000), evenly around a ring of Radius in the plane
// across the parent's up axis, each turned by up to RadialOffset degrees. Children carry every
// parent attribute under its name and under "Parent." + name, and their own "Id" and "Position".
USTRUCT()
struct VOXELPCG_API FVoxelNode_ScatterPoints : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelInputPinRef RadiusPin = DeclareInputPin(RadiusPin, FVoxelPinType::Make<FVoxelFloatRange>(), TEXT("Radius"));
	FVoxelInputPinRef RadialOffsetPin = DeclareInputPin(RadialOffsetPin, FVoxelPinType::Make<float>(), TEXT("RadialOffset"));
	FVoxelInputPinRef NumPointsPin = DeclareInputPin(NumPointsPin, FVoxelPinType::Make<FVoxelInt32Range>(), TEXT("NumPoints"));
	FVoxelInputPinRef SeedPin = DeclareInputPin(SeedPin, FVoxelPinType::Make<FVoxelSeed>(), TEXT("Seed"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
