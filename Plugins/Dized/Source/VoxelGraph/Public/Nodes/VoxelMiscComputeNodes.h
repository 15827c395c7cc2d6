/*
 * Declares small stateless operations, each a struct with a list of pin names, a constructor and a
 * GetExpression override that returns the operation as text. There are no pin reference members:
 * the constructor sets up the pins, so it has to agree with the name list. GetExpression can also
 * add to Includes what its text needs. The structs do not depend on each other.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelMiscComputeNodes.generated.h"

// Compute nodes without a template node: boolean, bitwise, rotation, colour and validity operations.
// Each is defined by the expression GetExpression gives.

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_BilinearInterpolation : public FVoxelComputeNode
{
	// The corner names list X first, then Y; exchanging X1Y0 and X0Y1 would transpose the result.
	// A single Alpha pin serves both axes, so it has to carry one weight for each.
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_BilinearInterpolation, Alpha, X0Y0, X1Y0, X0Y1, X1Y1, ReturnValue)

	FVoxelComputeNode_BilinearInterpolation();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_BooleanNOT : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_BooleanNOT, A, ReturnValue)

	FVoxelComputeNode_BooleanNOT();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// NOR is true only when both operands are false, so it equals an OR followed by a NOT.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_BooleanNOR : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_BooleanNOR, A, B, ReturnValue)

	FVoxelComputeNode_BooleanNOR();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// On booleans, exclusive or is the same as inequality: true, true gives false and true, false
// gives true.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_BooleanXOR : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_BooleanXOR, A, B, ReturnValue)

	FVoxelComputeNode_BooleanXOR();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// In C++ a shift count must be at least 0 and below the width of the value, so 0 to 31 for 32
// bits; an expression built on the plain operator relies on that range.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_LeftShift : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_LeftShift, Value, Shift, ReturnValue)

	FVoxelComputeNode_LeftShift();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The signedness of the operand matters here: -8 shifted right by 1 is -4 as a signed 32-bit
// value, but 2147483644 when the same bits are taken as unsigned. Changing the type used would
// change results for negative values.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_RightShift : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_RightShift, Value, Shift, ReturnValue)

	FVoxelComputeNode_RightShift();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Bitwise_And : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Bitwise_And, A, B, ReturnValue)

	FVoxelComputeNode_Bitwise_And();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Bitwise_Or : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Bitwise_Or, A, B, ReturnValue)

	FVoxelComputeNode_Bitwise_Or();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Bitwise_Xor : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Bitwise_Xor, A, B, ReturnValue)

	FVoxelComputeNode_Bitwise_Xor();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Not interchangeable with BooleanNOT: inverting the bits of 5 gives -6, which is still non-zero,
// while a logical not of 5 is false.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Bitwise_Not : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Bitwise_Not, A, ReturnValue)

	FVoxelComputeNode_Bitwise_Not();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The pins run Roll, Pitch, Yaw, whereas the FRotator constructor takes Pitch, Yaw, Roll; pass the
// angles by meaning, not by position.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MakeQuaternion : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MakeQuaternion, Roll, Pitch, Yaw, ReturnValue)

	FVoxelComputeNode_MakeQuaternion();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Has three results instead of one ReturnValue. Angles are not unique for a rotation, above all
// near a pitch of 90 degrees, so making a quaternion and breaking it again can give other angles
// for the same rotation.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_BreakQuaternion : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_BreakQuaternion, Quat, Roll, Pitch, Yaw)

	FVoxelComputeNode_BreakQuaternion();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// One direction leaves the spin around it open, so the expression has to settle it; a different
// choice there turns the results of existing graphs.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MakeRotationFromX : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MakeRotationFromX, X, ReturnValue)

	FVoxelComputeNode_MakeRotationFromX();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MakeRotationFromY : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MakeRotationFromY, Y, ReturnValue)

	FVoxelComputeNode_MakeRotationFromY();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_MakeRotationFromZ : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_MakeRotationFromZ, Z, ReturnValue)

	FVoxelComputeNode_MakeRotationFromZ();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The result pin is named Color, so looking it up as ReturnValue finds nothing.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_DistanceToColor : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_DistanceToColor, Distance, Scale, Color)

	FVoxelComputeNode_DistanceToColor();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_IsFinite : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_IsFinite, Value, ReturnValue)

	FVoxelComputeNode_IsFinite();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Void means NaN, so this is not the opposite of IsFinite: infinity is neither finite nor void.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_IsVoid : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_IsVoid, Value, ReturnValue)

	FVoxelComputeNode_IsVoid();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// NaN compares unequal even to itself, so finding a void Value takes a NaN test, not an equality.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_ReplaceVoid : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_ReplaceVoid, Value, Fallback, ReturnValue)

	FVoxelComputeNode_ReplaceVoid();
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};
