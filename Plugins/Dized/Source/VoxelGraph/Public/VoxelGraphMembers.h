#pragma once

#include "CoreMinimal.h"
#include "VoxelPinType.h"
#include "VoxelAxis.h"
#include "VoxelGraphMembers.generated.h"

// How a terminal graph describes its members: a name and a type for every function output and
// local variable.
USTRUCT()
struct FVoxelGraphProperty
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName Name;

	UPROPERTY(EditAnywhere)
	FVoxelPinType Type;
};

USTRUCT()
struct FVoxelGraphFunctionOutput : public FVoxelGraphProperty
{
	GENERATED_BODY()
};

USTRUCT()
struct FVoxelGraphLocalVariable : public FVoxelGraphProperty
{
	GENERATED_BODY()
};

// The settings of a graph preview: a slice through Position across Axis, Resolution pixels wide.
// Kept with the graph; nothing at run time reads it.
USTRUCT()
struct FVoxelGraphPreviewConfig
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	EVoxelAxis Axis = EVoxelAxis::Z;

	UPROPERTY(EditAnywhere)
	int32 Resolution = 512;

	UPROPERTY(EditAnywhere)
	FVector Position = FVector::ZeroVector;

	UPROPERTY(EditAnywhere)
	double Zoom = 1.;
};
