/*
 * Defines small compute nodes for boolean logic, bit operations, quaternions, bilinear
 * interpolation and handling of void values. Each constructor declares the node's typed pins, and
 * its GetExpression returns a line of generated code in which a name in braces stands for the pin
 * of that name. The two must therefore change together: a renamed or removed pin needs the same
 * edit in the expression. None of these expressions adds to Includes.
 */
#include "Nodes/VoxelMiscComputeNodes.h"
#include "Nodes/VoxelComputeNodePins.h"

namespace
{
// These pin types are built during static initialization and shared by the constructors below.
const FVoxelPinType Bool = FVoxelPinType::Make<bool>();
const FVoxelPinType Int32 = FVoxelPinType::Make<int32>();
const FVoxelPinType Float = FVoxelPinType::Make<float>();

// Built on each call, unlike the constants above, so the FQuat type is first requested when a node
// is constructed and not during static initialization.
FVoxelPinType Quat()
{
	return FVoxelPinType::Make<FQuat>();
}
}

FVoxelComputeNode_BooleanNOT::FVoxelComputeNode_BooleanNOT()
{
	FVoxelComputeNodePins(*this).Input(Bool, APinName).Output(Bool, ReturnValuePinName);
}

FString FVoxelComputeNode_BooleanNOT::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = !{A}");
}

FVoxelComputeNode_BooleanNOR::FVoxelComputeNode_BooleanNOR()
{
	FVoxelComputeNodePins(*this).Input(Bool, APinName).Input(Bool, BPinName).Output(Bool, ReturnValuePinName);
}

FString FVoxelComputeNode_BooleanNOR::GetExpression(TArray<FString>& Includes) const
{
	// The parentheses make the negation cover both operands. With A false and B true the result is
	// false; without them it would be true.
	return TEXT("{ReturnValue} = !({A} || {B})");
}

FVoxelComputeNode_BooleanXOR::FVoxelComputeNode_BooleanXOR()
{
	FVoxelComputeNodePins(*this).Input(Bool, APinName).Input(Bool, BPinName).Output(Bool, ReturnValuePinName);
}

FString FVoxelComputeNode_BooleanXOR::GetExpression(TArray<FString>& Includes) const
{
	// For two booleans, inequality is exclusive or: true and false give true, true and true give
	// false.
	return TEXT("{ReturnValue} = {A} != {B}");
}

FVoxelComputeNode_LeftShift::FVoxelComputeNode_LeftShift()
{
	FVoxelComputeNodePins(*this).Input(Int32, ValuePinName).Input(Int32, ShiftPinName).Output(Int32, ReturnValuePinName);
}

FString FVoxelComputeNode_LeftShift::GetExpression(TArray<FString>& Includes) const
{
	// Shifting a 32-bit integer by a negative count or by 32 and more is undefined, so the count
	// is held in 0 to 31: a Shift of 40 acts as 31 and -3 as 0.
	return TEXT("IGNORE_PERF_WARNING\n{ReturnValue} = {Value} << clamp({Shift}, 0, 31)");
}

FVoxelComputeNode_RightShift::FVoxelComputeNode_RightShift()
{
	FVoxelComputeNodePins(*this).Input(Int32, ValuePinName).Input(Int32, ShiftPinName).Output(Int32, ReturnValuePinName);
}

FString FVoxelComputeNode_RightShift::GetExpression(TArray<FString>& Includes) const
{
	// Uses the same count limits as the left shift. Value is signed, so the sign bit is copied in:
	// -8 shifted by 1 gives -4.
	return TEXT("IGNORE_PERF_WARNING\n{ReturnValue} = {Value} >> clamp({Shift}, 0, 31)");
}

FVoxelComputeNode_Bitwise_And::FVoxelComputeNode_Bitwise_And()
{
	FVoxelComputeNodePins(*this).Input(Int32, APinName).Input(Int32, BPinName).Output(Int32, ReturnValuePinName);
}

FString FVoxelComputeNode_Bitwise_And::GetExpression(TArray<FString>& Includes) const
{
	// Works bit by bit, unlike the boolean nodes above: 6 & 3 gives 2.
	return TEXT("{ReturnValue} = {A} & {B}");
}

FVoxelComputeNode_Bitwise_Or::FVoxelComputeNode_Bitwise_Or()
{
	FVoxelComputeNodePins(*this).Input(Int32, APinName).Input(Int32, BPinName).Output(Int32, ReturnValuePinName);
}

FString FVoxelComputeNode_Bitwise_Or::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = {A} | {B}");
}

FVoxelComputeNode_Bitwise_Xor::FVoxelComputeNode_Bitwise_Xor()
{
	FVoxelComputeNodePins(*this).Input(Int32, APinName).Input(Int32, BPinName).Output(Int32, ReturnValuePinName);
}

FString FVoxelComputeNode_Bitwise_Xor::GetExpression(TArray<FString>& Includes) const
{
	// Keeps the bits set in exactly one operand: 6 ^ 3 gives 5, where the Or node gives 7.
	return TEXT("{ReturnValue} = {A} ^ {B}");
}

FVoxelComputeNode_Bitwise_Not::FVoxelComputeNode_Bitwise_Not()
{
	FVoxelComputeNodePins(*this).Input(Int32, APinName).Output(Int32, ReturnValuePinName);
}

FString FVoxelComputeNode_Bitwise_Not::GetExpression(TArray<FString>& Includes) const
{
	// Flips all 32 bits including the sign, so 5 becomes -6.
	return TEXT("{ReturnValue} = ~{A}");
}

FVoxelComputeNode_MakeQuaternion::FVoxelComputeNode_MakeQuaternion()
{
	FVoxelComputeNodePins(*this).Input(Float, RollPinName).Input(Float, PitchPinName).Input(Float, YawPinName).Output(Quat(), ReturnValuePinName);
}

FString FVoxelComputeNode_MakeQuaternion::GetExpression(TArray<FString>& Includes) const
{
	// The pins are declared Roll, Pitch, Yaw; the function takes Pitch, Yaw, Roll.
	return TEXT("{ReturnValue} = MakeQuaternionFromEuler({Pitch}, {Yaw}, {Roll})");
}

FVoxelComputeNode_BreakQuaternion::FVoxelComputeNode_BreakQuaternion()
{
	FVoxelComputeNodePins(*this).Input(Quat(), QuatPinName).Output(Float, RollPinName).Output(Float, PitchPinName).Output(Float, YawPinName);
}

FString FVoxelComputeNode_BreakQuaternion::GetExpression(TArray<FString>& Includes) const
{
	// There is no ReturnValue here: the function writes its three results straight into the output
	// pins. Its order is Pitch, Yaw, Roll, not the pin order, and since all three are floats a
	// swap would still compile.
	return TEXT("MakeEulerFromQuaternion({Quat}, {Pitch}, {Yaw}, {Roll})");
}

FVoxelComputeNode_MakeRotationFromX::FVoxelComputeNode_MakeRotationFromX()
{
	FVoxelComputeNodePins(*this).Input(FVoxelPinType::Make<FVector>(), XPinName).Output(Quat(), ReturnValuePinName);
}

FString FVoxelComputeNode_MakeRotationFromX::GetExpression(TArray<FString>& Includes) const
{
	// One direction does not fix a whole rotation; the turn around that axis is left to the
	// function. The same holds for the Y and Z versions.
	return TEXT("{ReturnValue} = MakeQuaternionFromX({X})");
}

FVoxelComputeNode_MakeRotationFromY::FVoxelComputeNode_MakeRotationFromY()
{
	FVoxelComputeNodePins(*this).Input(FVoxelPinType::Make<FVector>(), YPinName).Output(Quat(), ReturnValuePinName);
}

FString FVoxelComputeNode_MakeRotationFromY::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = MakeQuaternionFromY({Y})");
}

FVoxelComputeNode_MakeRotationFromZ::FVoxelComputeNode_MakeRotationFromZ()
{
	FVoxelComputeNodePins(*this).Input(FVoxelPinType::Make<FVector>(), ZPinName).Output(Quat(), ReturnValuePinName);
}

FString FVoxelComputeNode_MakeRotationFromZ::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = MakeQuaternionFromZ({Z})");
}

FVoxelComputeNode_BilinearInterpolation::FVoxelComputeNode_BilinearInterpolation()
{
	FVoxelComputeNodePins(*this)
		.Input(FVoxelPinType::Make<FVector2D>(), AlphaPinName)
		.Input(Float, X0Y0PinName)
		.Input(Float, X1Y0PinName)
		.Input(Float, X0Y1PinName)
		.Input(Float, X1Y1PinName)
		.Output(Float, ReturnValuePinName);
}

FString FVoxelComputeNode_BilinearInterpolation::GetExpression(TArray<FString>& Includes) const
{
	// The corners go in with X changing first: X0Y0, X1Y0, X0Y1, X1Y1. All are floats, so a wrong
	// order would compile and blend the wrong corners.
	return TEXT("{ReturnValue} = BilinearInterpolation({X0Y0}, {X1Y0}, {X0Y1}, {X1Y1}, {Alpha}.x, {Alpha}.y)");
}

FVoxelComputeNode_DistanceToColor::FVoxelComputeNode_DistanceToColor()
{
	FVoxelComputeNodePins(*this).Input(Float, DistancePinName).Input(Float, ScalePinName).Output(FVoxelPinType::Make<FLinearColor>(), ColorPinName);
}

FString FVoxelComputeNode_DistanceToColor::GetExpression(TArray<FString>& Includes) const
{
	// Scale is the distance mapped to 1: a Distance of 50 with a Scale of 100 passes 0.5.
	return TEXT("{Color} = GetDistanceFieldColor({Distance} / {Scale})");
}

FVoxelComputeNode_IsFinite::FVoxelComputeNode_IsFinite()
{
	FVoxelComputeNodePins(*this).Input(Float, ValuePinName).Output(Bool, ReturnValuePinName);
}

FString FVoxelComputeNode_IsFinite::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = IsFinite({Value})");
}

FVoxelComputeNode_IsVoid::FVoxelComputeNode_IsVoid()
{
	FVoxelComputeNodePins(*this).Input(Float, ValuePinName).Output(Bool, ReturnValuePinName);
}

FString FVoxelComputeNode_IsVoid::GetExpression(TArray<FString>& Includes) const
{
	// Void is represented by NaN. Infinity is not NaN, so an infinite value does not count as
	// void.
	return TEXT("{ReturnValue} = isnan({Value})");
}

FVoxelComputeNode_ReplaceVoid::FVoxelComputeNode_ReplaceVoid()
{
	FVoxelComputeNodePins(*this).Input(Float, ValuePinName).Input(Float, FallbackPinName).Output(Float, ReturnValuePinName);
}

FString FVoxelComputeNode_ReplaceVoid::GetExpression(TArray<FString>& Includes) const
{
	// A NaN Value with a Fallback of 5 gives 5, while an infinite Value is kept. Fallback is not
	// tested itself, so a NaN there passes through.
	return TEXT("{ReturnValue} = isnan({Value}) ? {Fallback} : {Value}");
}
