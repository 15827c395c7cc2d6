#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Scatter/VoxelPointSet.h"
#include "PCGSettings.h"
#include "PCGPoint.h"
#include <atomic>
#include "VoxelPCGGraphTestTypes.generated.h"

// Passes its points on with the attribute "Mark" set to Value for every point and "Density" to
// Value as well; counts its computes, so a test sees which branches of a graph ran.
USTRUCT()
struct FVoxelPCGTestNode_Mark : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	// Reflected, so that marks of different values are never merged.
	UPROPERTY()
	float Value = 0.f;

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	static std::atomic<int32>& NumComputes()
	{
		static std::atomic<int32> Count{0};
		return Count;
	}

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

// Passes its points on with "Density" set to Value (a uniform float, usually a graph parameter).
USTRUCT()
struct FVoxelPCGTestNode_SetDensity : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct FVoxelPCGTestOverrideInner
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Count = 0;
};

// What object overrides write into: one property of each kind they treat differently.
USTRUCT()
struct FVoxelPCGTestOverrideTarget
{
	GENERATED_BODY()

	UPROPERTY()
	double Height = 0.;

	UPROPERTY()
	float Scale = 0.f;

	UPROPERTY()
	FVector Offset = FVector::ZeroVector;

	UPROPERTY()
	FName Label;

	UPROPERTY()
	uint8 Flags = 0;

	UPROPERTY()
	FVoxelPCGTestOverrideInner Inner;
};

// A procedural node that puts out NumDatas point data on "Out", each of NumPoints points, point i
// at (100 i, 0, 0) with the float attribute "Height" = i.
UCLASS()
class UVoxelPCGTestPointsSettings : public UPCGSettings
{
	GENERATED_BODY()

public:
	int32 NumPoints = 3;
	int32 NumDatas = 1;

	FPCGElementPtr CreateElement() const override;
};
