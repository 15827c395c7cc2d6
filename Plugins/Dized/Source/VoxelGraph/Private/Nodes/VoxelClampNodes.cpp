/*
 * Supplies the expressions for clamping and range mapping, and expands a template node of any
 * supported number type and dimension into per-component calls of them. ExpandPin settles the
 * number type first, then the dimension, then splits the inputs, calls the compute node and joins
 * the results.
 */
#include "Nodes/VoxelClampNodes.h"
#include "Compiler/VoxelCompileNode.h"

namespace
{
FString GetClampExpression()
{
	return TEXT("{ReturnValue} = clamp({Value}, {Min}, {Max})");
}

FString GetMappedRangeValueUnclampedExpression()
{
	// Mapping 10..20 to 0..100 turns 15 into 0.5 and then 50. Nothing limits the ratio, so 25
	// gives 1.5 and then 150.
	return TEXT("{ReturnValue} = lerp({OutMin}, {OutMax}, ({Value} - {InMin}) / ({InMax} - {InMin}))");
}
}

FString FVoxelComputeNode_Clamp_Float::GetExpression(TArray<FString>& Includes) const
{
	return GetClampExpression();
}

FString FVoxelComputeNode_Clamp_Double::GetExpression(TArray<FString>& Includes) const
{
	return GetClampExpression();
}

FString FVoxelComputeNode_Clamp_Int32::GetExpression(TArray<FString>& Includes) const
{
	return GetClampExpression();
}

FString FVoxelComputeNode_Clamp_Int64::GetExpression(TArray<FString>& Includes) const
{
	return GetClampExpression();
}

FString FVoxelComputeNode_MappedRangeValueClamped_Float::GetExpression(TArray<FString>& Includes) const
{
	// The ratio is limited before the lerp, so mapping 10..20 to 0..100 turns 25 into 1 and then
	// 100. This also holds when OutMin is greater than OutMax.
	return TEXT("{ReturnValue} = lerp({OutMin}, {OutMax}, clamp(({Value} - {InMin}) / ({InMax} - {InMin}), 0.f, 1.f))");
}

FString FVoxelComputeNode_MappedRangeValueClamped_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = lerp({OutMin}, {OutMax}, clamp(({Value} - {InMin}) / ({InMax} - {InMin}), 0.d, 1.d))");
}

FString FVoxelComputeNode_MappedRangeValueUnclamped_Float::GetExpression(TArray<FString>& Includes) const
{
	return GetMappedRangeValueUnclampedExpression();
}

FString FVoxelComputeNode_MappedRangeValueUnclamped_Double::GetExpression(TArray<FString>& Includes) const
{
	return GetMappedRangeValueUnclampedExpression();
}

FVoxelCompilePin* FVoxelTemplateNode_AbstractClampBase::ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const
{
	// The first output pin alone decides the number type and the dimension that the inputs are
	// brought to.
	const FVoxelPinType& ResultType = Node.OutputPins[0]->Type;
	const int32 Dimension = GetDimension(ResultType);

	const UScriptStruct* Struct = nullptr;
	if (IsInt32Type(ResultType))
	{
		Struct = GetInt32ComputeNode();
	}
	else if (IsInt64Type(ResultType))
	{
		for (FVoxelCompilePin*& Pin : Inputs)
		{
			Pin = ConvertToInt64(Pin);
		}
		Struct = GetInt64ComputeNode();
	}
	else if (IsFloatType(ResultType))
	{
		for (FVoxelCompilePin*& Pin : Inputs)
		{
			Pin = ConvertToFloat(Pin);
		}
		Struct = GetFloatComputeNode();
	}
	else if (IsDoubleType(ResultType))
	{
		for (FVoxelCompilePin*& Pin : Inputs)
		{
			Pin = ConvertToDouble(Pin);
		}
		Struct = GetDoubleComputeNode();
	}
	// Reached with null when the result type is none of the four, or when the node has no variant
	// for it.
	if (!Struct)
	{
		return nullptr;
	}

	for (FVoxelCompilePin*& Pin : Inputs)
	{
		// Gives all inputs the same number of components, so that BreakPin yields lists of equal
		// length for CallVector.
		Pin = ConvertToDimension(Pin, Dimension);
	}
	TArray<TArray<FVoxelCompilePin*>> Components;
	for (FVoxelCompilePin* Pin : Inputs)
	{
		Components.Add(BreakPin(Pin));
	}
	return MakePin(CallVector(Struct, Components));
}
