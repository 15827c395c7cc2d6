#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "VoxelCompilerTestTypes.generated.h"

// Small nodes for the compiler tests.

// A uniform float in, a uniform float out.
USTRUCT()
struct FVoxelCompilerTestNode_Float : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>(), TEXT("A"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));
};

// A float buffer in, one that must be connected, a float buffer out.
USTRUCT()
struct FVoxelCompilerTestNode_FloatBuffer : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("A"));
	FVoxelInputPinRef RequiredPin = DeclareInputPin(RequiredPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Required"), EVoxelPinMetadataFlags::NoDefault);
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));
};

// Pins that take no default value: a wildcard and a buffer array.
USTRUCT()
struct FVoxelCompilerTestNode_NoDefaultValue : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::MakeWildcard(), TEXT("A"));
	FVoxelInputPinRef BPin = DeclareInputPin(BPin, FVoxelPinType::Make<float>().GetBufferArrayType(), TEXT("B"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));
};
