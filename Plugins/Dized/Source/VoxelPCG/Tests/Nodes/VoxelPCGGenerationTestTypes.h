#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "VoxelPCGGenerationTestTypes.generated.h"

// A height over the query's 2D positions: Constant as one value when bConstant, else
// Constant + SlopeX · X + SlopeY · Y per position (one value each even when flat); NumValues
// above 0 gives that many values of Constant whatever was asked. Counts its computes.
USTRUCT()
struct FVoxelPCGTestNode_Height : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY()
	bool bConstant = true;

	UPROPERTY()
	float Constant = 0.f;

	UPROPERTY()
	float SlopeX = 0.f;

	UPROPERTY()
	float SlopeY = 0.f;

	UPROPERTY()
	int32 NumValues = 0;

	FVoxelOutputPinRef HeightPin = DeclareOutputPin(HeightPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Height"));

	static int32 NumComputes;

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// A float vector buffer of exactly Values (none at all when empty), for per-point inputs of
// other counts than a pin default gives.
USTRUCT()
struct FVoxelPCGTestNode_Vectors : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY()
	TArray<FVector> Values;

	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
