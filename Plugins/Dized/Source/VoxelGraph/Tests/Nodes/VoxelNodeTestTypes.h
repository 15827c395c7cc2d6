#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "VoxelNodeTestTypes.generated.h"

// Small nodes for the node base tests: each shows one way of declaring pins.

// Plain pins, one of them DisplayLast, declared in the order A, B, C (DisplayLast), D, Result.
USTRUCT()
struct FVoxelTestNode_Plain : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>(), TEXT("A"));
	FVoxelInputPinRef BPin = DeclareInputPin(BPin, FVoxelPinType::Make<float>(), TEXT("B"), EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef CPin = DeclareInputPin(CPin, FVoxelPinType::Make<float>(), TEXT("C"), EVoxelPinMetadataFlags::DisplayLast);
	FVoxelInputPinRef DPin = DeclareInputPin(DPin, FVoxelPinType::Make<int32>(), TEXT("D"), EVoxelPinMetadataFlags::ArrayPin);
	FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::Make<float>(), TEXT("Result"), EVoxelPinMetadataFlags::ExecutePinOnRequest);

	UPROPERTY()
	float Scale = 1.f;
};

// An output declared before the input: inputs still come first.
USTRUCT()
struct FVoxelTestNode_OutputFirst : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<float>(), TEXT("Out"));
	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<float>(), TEXT("In"));
};

// A variadic input A with two elements at least, then a plain input B.
USTRUCT()
struct FVoxelTestNode_Variadic : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelArrayInputPinRef APin = DeclareArrayInputPin(APin, FVoxelPinType::Make<float>(), TEXT("A"), EVoxelPinMetadataFlags::HideDefault, 2);
	FVoxelInputPinRef BPin = DeclareInputPin(BPin, FVoxelPinType::Make<float>(), TEXT("B"));
	FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::Make<float>(), TEXT("Result"));
};

// Two promotable inputs, a promotable output and a fixed output.
USTRUCT()
struct FVoxelTestNode_Promotable : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::MakeWildcard(), TEXT("A"), {}, EVoxelPinFlags::Promotable);
	FVoxelInputPinRef BPin = DeclareInputPin(BPin, FVoxelPinType::MakeWildcard().GetBufferArrayType(), TEXT("B"), {}, EVoxelPinFlags::Promotable);
	FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::MakeWildcard(), TEXT("Result"), {}, EVoxelPinFlags::Promotable);
	FVoxelOutputPinRef CountPin = DeclareOutputPin(CountPin, FVoxelPinType::Make<int32>(), TEXT("Count"));

	UPROPERTY()
	int32 Setting = 0;
};

// Answers identity itself, ignoring its settings.
USTRUCT()
struct FVoxelTestNode_NativeIdentity : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY()
	int32 Setting = 0;

	bool Identical(const FVoxelTestNode_NativeIdentity* Other, uint32 PortFlags) const
	{
		return true;
	}
};

template <>
struct TStructOpsTypeTraits<FVoxelTestNode_NativeIdentity> : public TStructOpsTypeTraitsBase2<FVoxelTestNode_NativeIdentity>
{
	enum
	{
		WithIdentical = true,
		WithSerializer = true,
		WithPostSerialize = true,
		WithAddStructReferencedObjects = true,
	};
};
