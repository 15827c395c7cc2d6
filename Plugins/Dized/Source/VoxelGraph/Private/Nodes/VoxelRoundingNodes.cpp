/*
 * Implements ceil, round and floor for each pairing of a float or double input with a float,
 * double, int32 or int64 result that the macros list. The compute nodes hold scalar kernel text,
 * and the template node's ExpandPin selects one by type and applies it per component.
 */
#include "Nodes/VoxelRoundingNodes.h"
#include "Compiler/VoxelCompileNode.h"

// The two floating-point forms of an operation share one text, and so do the two forms of each
// integer result.
#define VOXEL_ROUNDING_EXPRESSION(Operation, Pair, Text) \
	FString FVoxelComputeNode_##Operation##_##Pair::GetExpression(TArray<FString>& Includes) const \
	{ \
		return TEXT(Text); \
	}
#define VOXEL_ROUNDING_EXPRESSIONS(Operation, Function) \
	VOXEL_ROUNDING_EXPRESSION(Operation, FloatToFloat, "{ReturnValue} = " #Function "({Value})") \
	VOXEL_ROUNDING_EXPRESSION(Operation, DoubleToDouble, "{ReturnValue} = " #Function "({Value})") \
	VOXEL_ROUNDING_EXPRESSION(Operation, FloatToInt32, "{ReturnValue} = (int32)" #Function "({Value})") \
	VOXEL_ROUNDING_EXPRESSION(Operation, DoubleToInt32, "{ReturnValue} = (int32)" #Function "({Value})") \
	VOXEL_ROUNDING_EXPRESSION(Operation, FloatToInt64, "{ReturnValue} = (int64)" #Function "({Value})") \
	VOXEL_ROUNDING_EXPRESSION(Operation, DoubleToInt64, "{ReturnValue} = (int64)" #Function "({Value})")

VOXEL_ROUNDING_EXPRESSIONS(Ceil, ceil)
VOXEL_ROUNDING_EXPRESSIONS(Round, round)
VOXEL_ROUNDING_EXPRESSIONS(Floor, floor)

#undef VOXEL_ROUNDING_EXPRESSIONS
#undef VOXEL_ROUNDING_EXPRESSION

FVoxelCompilePin* FVoxelTemplateNode_AbstractMathConvert::ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const
{
	if (Inputs.Num() != 1 || Node.OutputPins.Num() != 1)
	{
		return nullptr;
	}
	const FVoxelPinType& ResultType = Node.OutputPins[0]->Type;
	const FVoxelPinType& ValueType = Inputs[0]->Type;

	const UScriptStruct* Struct = nullptr;
	if (IsFloatType(ResultType))
	{
		Inputs[0] = ConvertToFloat(Inputs[0]);
		Struct = GetFloatToFloatComputeNode();
	}
	else if (IsDoubleType(ResultType))
	{
		Inputs[0] = ConvertToDouble(Inputs[0]);
		Struct = GetDoubleToDoubleComputeNode();
	}
	else if (IsInt32Type(ResultType))
	{
		// Integer results need the input's own precision, so nothing is converted first; an input
		// that is neither float nor double leaves Struct null.
		Struct = IsFloatType(ValueType) ? GetFloatToInt32ComputeNode() : IsDoubleType(ValueType) ? GetDoubleToInt32ComputeNode() : nullptr;
	}
	else if (IsInt64Type(ResultType))
	{
		Struct = IsFloatType(ValueType) ? GetFloatToInt64ComputeNode() : IsDoubleType(ValueType) ? GetDoubleToInt64ComputeNode() : nullptr;
	}
	if (!Struct)
	{
		return nullptr;
	}

	// Measured over inputs and outputs, so a scalar input is repeated to fill a vector result.
	const int32 Dimension = GetMaxDimension(AllPins);
	return MakePin(CallVector(Struct, {BreakPin(ConvertToDimension(Inputs[0], Dimension))}));
}
