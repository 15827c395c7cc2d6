/*
 * Lowers a two-operand comparison to one scalar compute node and supplies the expression text of
 * the Less, Greater, LessEqual and GreaterEqual compute nodes. ExpandPin picks a common number
 * type from its inputs, converts them where needed and calls the struct its subclass gives for
 * that type.
 */
#include "Nodes/VoxelComparisonNodes.h"
#include "Compiler/VoxelCompileNode.h"

namespace
{
FString GetLessExpression()
{
	return TEXT("{ReturnValue} = {A} < {B}");
}

FString GetGreaterExpression()
{
	return TEXT("{ReturnValue} = {A} > {B}");
}

FString GetLessEqualExpression()
{
	return TEXT("{ReturnValue} = {A} <= {B}");
}

FString GetGreaterEqualExpression()
{
	return TEXT("{ReturnValue} = {A} >= {B}");
}

bool IsNumericScalar(const FVoxelCompilePin* Pin)
{
	const FVoxelPinType& Type = Pin->Type;
	return FVoxelTemplateNode::GetDimension(Type) == 1 &&
		(FVoxelTemplateNode::IsFloatType(Type) || FVoxelTemplateNode::IsDoubleType(Type) || FVoxelTemplateNode::IsIntType(Type));
}
}

// Pasting Less and Float defines FVoxelComputeNode_Less_Float::GetExpression, which returns
// GetLessExpression(): the text is the same for all four number types.
#define VOXEL_COMPARISON_EXPRESSION(Operation, Type) \
	FString FVoxelComputeNode_##Operation##_##Type::GetExpression(TArray<FString>& Includes) const \
	{ \
		return Get##Operation##Expression(); \
	}
#define VOXEL_COMPARISON_EXPRESSIONS(Operation) \
	VOXEL_COMPARISON_EXPRESSION(Operation, Float) \
	VOXEL_COMPARISON_EXPRESSION(Operation, Double) \
	VOXEL_COMPARISON_EXPRESSION(Operation, Int32) \
	VOXEL_COMPARISON_EXPRESSION(Operation, Int64)

VOXEL_COMPARISON_EXPRESSIONS(Less)
VOXEL_COMPARISON_EXPRESSIONS(Greater)
VOXEL_COMPARISON_EXPRESSIONS(LessEqual)
VOXEL_COMPARISON_EXPRESSIONS(GreaterEqual)

#undef VOXEL_COMPARISON_EXPRESSIONS
#undef VOXEL_COMPARISON_EXPRESSION

FVoxelCompilePin* FVoxelTemplateNode_CompareBase::ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const
{
	// Vectors would reach a scalar kernel as several records and Bools, names or objects have
	// no order: the editor keeps them off, and a graph that has them anyway is refused.
	if (Inputs.Num() != 2 || !All(Inputs, IsNumericScalar))
	{
		return nullptr;
	}

	const UScriptStruct* Struct = nullptr;
	// Order matters: the Int32 test comes before the general integer one, so an Int32 pair is not
	// widened. Int32 with Int64 goes to Int64, and Int32 with Float falls through to Double.
	if (All(Inputs, [](const FVoxelCompilePin* Pin) { return IsInt32Type(Pin->Type); }))
	{
		Struct = GetInt32ComputeNode();
	}
	else if (All(Inputs, [](const FVoxelCompilePin* Pin) { return IsIntType(Pin->Type); }))
	{
		for (FVoxelCompilePin*& Pin : Inputs)
		{
			Pin = ConvertToInt64(Pin);
		}
		Struct = GetInt64ComputeNode();
	}
	else if (All(Inputs, [](const FVoxelCompilePin* Pin) { return IsFloatType(Pin->Type); }))
	{
		Struct = GetFloatComputeNode();
	}
	else
	{
		// Double holds each Int32 and Float exactly, but rounds an Int64 beyond 2^53.
		for (FVoxelCompilePin*& Pin : Inputs)
		{
			Pin = ConvertToDouble(Pin);
		}
		Struct = GetDoubleComputeNode();
	}
	// A subclass refuses a number type by returning a null struct for it.
	return Struct ? Call(Struct, Inputs) : nullptr;
}
