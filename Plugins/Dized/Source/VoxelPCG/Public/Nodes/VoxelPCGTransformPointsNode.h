#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelInterval.h"
#include "Nodes/VoxelNode.h"
#include "PinTypes/VoxelSeed.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelPCGTransformPointsNode.generated.h"

// Seeded variety over a point set: every point moved, turned and resized by amounts drawn from
// per-point ranges.
//
//     In -> TransformPoints(OffsetMin (0, 0, 0), OffsetMax (100, 100, 0), Yaw (0, 360), Seed 7) -> Out
//
// A draw depends on Seed, the component and the point's "Id" only (its low 32 bits, without the
// lowest 9), never on the other points or their order, so subsets and reorderings agree.
// "Position" (double vectors) and "Id" are required; "Rotation" and "Scale" are read when present
// and always written; every other attribute passes shared. Failures are node messages with an
// empty Out; the graph goes on. Evaluated on the query's thread, no lock.
USTRUCT()
struct VOXELPCG_API FVoxelNode_TransformPoints : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelInputPinRef OffsetMinPin = DeclareInputPin(OffsetMinPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("OffsetMin"));
	FVoxelInputPinRef OffsetMaxPin = DeclareInputPin(OffsetMaxPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("OffsetMax"));
	FVoxelInputPinRef bOffsetInLocalSpacePin = DeclareInputPin(bOffsetInLocalSpacePin, FVoxelPinType::Make<bool>().GetBufferType(), TEXT("bOffsetInLocalSpace"));
	FVoxelInputPinRef RollPin = DeclareInputPin(RollPin, FVoxelPinType::Make<FVoxelFloatRange>().GetBufferType(), TEXT("Roll"));
	FVoxelInputPinRef PitchPin = DeclareInputPin(PitchPin, FVoxelPinType::Make<FVoxelFloatRange>().GetBufferType(), TEXT("Pitch"));
	FVoxelInputPinRef YawPin = DeclareInputPin(YawPin, FVoxelPinType::Make<FVoxelFloatRange>().GetBufferType(), TEXT("Yaw"));
	FVoxelInputPinRef bAbsoluteRotationPin = DeclareInputPin(bAbsoluteRotationPin, FVoxelPinType::Make<bool>().GetBufferType(), TEXT("bAbsoluteRotation"));
	FVoxelInputPinRef ScaleMinPin = DeclareInputPin(ScaleMinPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("ScaleMin"));
	FVoxelInputPinRef ScaleMaxPin = DeclareInputPin(ScaleMaxPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("ScaleMax"));
	FVoxelInputPinRef bAbsoluteScalePin = DeclareInputPin(bAbsoluteScalePin, FVoxelPinType::Make<bool>().GetBufferType(), TEXT("bAbsoluteScale"));
	FVoxelInputPinRef bUniformScalePin = DeclareInputPin(bUniformScalePin, FVoxelPinType::Make<bool>().GetBufferType(), TEXT("bUniformScale"));
	FVoxelInputPinRef SeedPin = DeclareInputPin(SeedPin, FVoxelPinType::Make<FVoxelSeed>(), TEXT("Seed"));
	// Grows the chunk bounds that In is evaluated over (its first value; none counts as zero).
	FVoxelInputPinRef CacheBoundsExtensionPin = DeclareInputPin(CacheBoundsExtensionPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("CacheBoundsExtension"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
