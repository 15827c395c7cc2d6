#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Math/VoxelInterval.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelRandomNodes.generated.h"

// Random values drawn from a seed: the same seed gives the same values on every thread and run.
// Nodes are immutable once compiled and compute on whichever thread evaluates the query.

UENUM()
enum class EVoxelRandomVectorType : uint8
{
	Uniform,
	Free,
	LockXY,
};

// The kind of a random vector and the range of each of its axes.
USTRUCT()
struct FVoxelRandomVectorSettings
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	EVoxelRandomVectorType Type = EVoxelRandomVectorType::Uniform;

	UPROPERTY(EditAnywhere)
	FVoxelFloatRange RangeX = FVoxelFloatRange(1.f, 1.f);

	UPROPERTY(EditAnywhere)
	FVoxelFloatRange RangeY = FVoxelFloatRange(1.f, 1.f);

	UPROPERTY(EditAnywhere)
	FVoxelFloatRange RangeZ = FVoxelFloatRange(1.f, 1.f);
};

static_assert(std::is_trivially_copyable_v<FVoxelRandomVectorSettings>, "copied bytewise");

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_RandFloat : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_RandFloat, Seed, Range, ReturnValue)

	FVoxelComputeNode_RandFloat();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_RandomVector : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_RandomVector, RangeX, RangeY, RangeZ, Type, Seed, ReturnValue)

	FVoxelComputeNode_RandomVector();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_RandomVector : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_RandomVector, Settings, Seed, ReturnValue)

	FVoxelTemplateNode_RandomVector();
	// A BreakRandomVectorSettings call feeding the compute node's ranges and type.
	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Pins, TArray<FVoxelCompilePin*> AllPins) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_RandomRotator : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_RandomRotator, Roll, Pitch, Yaw, Seed, ReturnValue)

	FVoxelComputeNode_RandomRotator();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};
