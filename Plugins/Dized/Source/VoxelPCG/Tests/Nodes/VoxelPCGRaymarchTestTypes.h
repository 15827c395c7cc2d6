#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include <atomic>
#include "VoxelPCGRaymarchTestTypes.generated.h"

// Constant float, int and bool outputs that count the times they are computed, so a test sees
// which inputs of a node were evaluated.
USTRUCT()
struct FVoxelPCGTestNode_CountedConstants : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY()
	float Float = 0.f;
	UPROPERTY()
	int32 Int = 0;

	FVoxelOutputPinRef FloatPin = DeclareOutputPin(FloatPin, FVoxelPinType::Make<float>(), TEXT("Float"));
	FVoxelOutputPinRef IntPin = DeclareOutputPin(IntPin, FVoxelPinType::Make<int32>(), TEXT("Int"));
	FVoxelOutputPinRef BoolPin = DeclareOutputPin(BoolPin, FVoxelPinType::Make<bool>(), TEXT("Bool"));

	static std::atomic<int32>& NumComputes()
	{
		static std::atomic<int32> Count{0};
		return Count;
	}

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
