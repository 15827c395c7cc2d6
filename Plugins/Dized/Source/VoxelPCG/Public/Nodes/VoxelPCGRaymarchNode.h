#pragma once

#include "CoreMinimal.h"
#include "Layers/VoxelStackLayer.h"
#include "Nodes/VoxelNode.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelPCGRaymarchNode.generated.h"

struct FVoxelQuery;
struct FVoxelDoubleVectorBuffer;
struct FVoxelQuaternionBuffer;

// Moves every point of a set onto the surface of a layer, optionally turning it so that its local
// Z axis follows the surface normal.
//
//     In -> RaymarchLayerDistanceField(Layer L, UpdateRotation, MaxSteps 8, Speed 1, Tolerance 0.1) -> Out
//
// A height layer replaces each point's Z by the height under it, in one batched sample. A volume
// layer marches each point against the distance gradient, by Speed × distance a step, until the
// distance is below Tolerance or MaxSteps is reached; a point still farther than KillDistance at
// the last step keeps its rotation. ForceDirection marches along each point's own Z axis instead.
//
// Reads "Position" (double vectors) and "Rotation" (quaternions), both required; every other
// attribute is shared with In. Samples the layer through the query's FVoxelGraphParameters::FQuery,
// so it runs only inside a layer query ("{0}: Cannot call here" elsewhere). A NaN distance stops
// that point where it is. Runs on the thread of the evaluation and takes no lock.
USTRUCT()
struct VOXELPCG_API FVoxelNode_RaymarchLayerDistanceField : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelInputPinRef LayerPin = DeclareInputPin(LayerPin, FVoxelPinType::Make<FVoxelWeakStackLayer>(), TEXT("Layer"));
	FVoxelInputPinRef UpdateRotationPin = DeclareInputPin(UpdateRotationPin, FVoxelPinType::Make<bool>(), TEXT("UpdateRotation"));
	FVoxelInputPinRef ForceDirectionPin = DeclareInputPin(ForceDirectionPin, FVoxelPinType::Make<bool>(), TEXT("ForceDirection"));
	FVoxelInputPinRef KillDistancePin = DeclareInputPin(KillDistancePin, FVoxelPinType::Make<float>(), TEXT("KillDistance"));
	FVoxelInputPinRef TolerancePin = DeclareInputPin(TolerancePin, FVoxelPinType::Make<float>(), TEXT("Tolerance"));
	FVoxelInputPinRef MaxStepsPin = DeclareInputPin(MaxStepsPin, FVoxelPinType::Make<int32>(), TEXT("MaxSteps"));
	FVoxelInputPinRef SpeedPin = DeclareInputPin(SpeedPin, FVoxelPinType::Make<float>(), TEXT("Speed"));
	FVoxelInputPinRef GradientStepPin = DeclareInputPin(GradientStepPin, FVoxelPinType::Make<float>(), TEXT("GradientStep"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;

	struct FMarchSettings
	{
		bool bUpdateRotation = false;
		bool bForceDirection = false;
		float KillDistance = 0.f;
		float Tolerance = 0.f;
		int32 MaxSteps = 0;
		float Speed = 0.f;
		float GradientStep = 0.f;
	};

	// Each path gives the new set: In with "Position" (and, where it turns points, "Rotation") replaced.
	static TSharedRef<FVoxelPointSet> RaymarchVolumeLayer(const FVoxelPointSet& In, const FVoxelDoubleVectorBuffer& Positions, const FVoxelQuaternionBuffer& Rotations, const FVoxelQuery& LayerQuery, const FVoxelWeakStackLayer& Layer, const FMarchSettings& Settings);
	static TSharedRef<FVoxelPointSet> SnapToHeightLayer(const FVoxelPointSet& In, const FVoxelDoubleVectorBuffer& Positions, const FVoxelQuery& LayerQuery, const FVoxelWeakStackLayer& Layer);
	static TSharedRef<FVoxelPointSet> SnapToHeightLayerWithRotation(const FVoxelPointSet& In, const FVoxelDoubleVectorBuffer& Positions, const FVoxelQuaternionBuffer& Rotations, const FVoxelQuery& LayerQuery, const FVoxelWeakStackLayer& Layer, float GradientStep);

private:
	// The layer query to sample through, once the checks every path shares pass; null (reported
	// where the node reports) otherwise.
	const FVoxelQuery* CheckCanSample(FVoxelGraphQuery& Query, const FVoxelPointSet& In, const FVoxelWeakStackLayer& Layer, const FVoxelDoubleVectorBuffer*& OutPositions, const FVoxelQuaternionBuffer*& OutRotations) const;
	void SetOut(FVoxelGraphQuery& Query, const FVoxelPointSet& Points) const;
};
