#pragma once

#include "CoreMinimal.h"
#include "PinTypes/VoxelPinType.h"
#include "PinValues/VoxelPinValue.h"
#include "Math/VoxelAxis.h"
#include "VoxelGraphMembers.generated.h"

// How a terminal graph describes its members: a name and a type for every function input, output
// and local variable; an input also has the value a call uses when nothing is connected.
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
struct FVoxelGraphFunctionInput : public FVoxelGraphProperty
{
	GENERATED_BODY()

	// The input must be connected: DefaultPinValue is not offered.
	UPROPERTY(EditAnywhere)
	bool bNoDefault = false;

	// Copied with the pin value's own copy: a structure value is never shared between inputs.
	UPROPERTY(EditAnywhere)
	FVoxelPinValue DefaultPinValue;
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

// How a graph or a function presents itself to users.
USTRUCT()
struct FVoxelGraphMetadata
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FString DisplayName;

	UPROPERTY(EditAnywhere)
	FString Category;

	UPROPERTY(EditAnywhere)
	FString Description;
};
