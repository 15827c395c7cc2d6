/*
 * Expands float math nodes of any supported dimension into scalar compute nodes, and gives the
 * expression text of those compute nodes. ExpandPin takes precision and dimension from the output
 * pin, brings the inputs to both, splits them into components, calls the scalar node per component
 * and joins the results. The GetExpression functions come in Float and Double pairs with equal
 * text; the names in braces stand for the node's pins.
 */
#include "Nodes/VoxelFloatMathNodes.h"
#include "Compiler/VoxelCompileGraph.h"

FVoxelCompilePin* FVoxelTemplateNode_FloatMathNode::ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const
{
	if (Node.OutputPins.Num() == 0)
	{
		return nullptr;
	}
	// The first output's type decides everything: the inputs are converted to it, never the other
	// way round. A result that is neither float nor double is refused.
	const FVoxelPinType OutputType = Node.OutputPins[0]->Type;
	const bool bFloat = IsFloatType(OutputType);
	if (!bFloat && !IsDoubleType(OutputType))
	{
		return nullptr;
	}
	// Asked before converting anything, so that a refused expansion adds no node.
	const UScriptStruct* Struct = bFloat ? GetFloatNode() : GetDoubleNode();
	if (!Struct)
	{
		return nullptr;
	}

	const int32 Dimension = GetDimension(OutputType);
	TArray<TArray<FVoxelCompilePin*>> Components;
	// Precision first, then dimension, then the split. With two operands and a dimension of 3,
	// Components ends as two lists of three pins each.
	for (FVoxelCompilePin*& Pin : Inputs)
	{
		Pin = ConvertToDimension(bFloat ? ConvertToFloat(Pin) : ConvertToDouble(Pin), Dimension);
		Components.Add(BreakPin(Pin));
	}
	// An operand wider or narrower than the result would leave compute-node inputs unlinked, and
	// one of no numeric family (a Bool) would reach them as it is.
	if (Components.ContainsByPredicate([&](const TArray<FVoxelCompilePin*>& Operand) { return Operand.Num() != Dimension; }) ||
		!All(Inputs, [&](const FVoxelCompilePin* Pin) { return bFloat ? IsFloatType(Pin->Type) : IsDoubleType(Pin->Type); }))
	{
		return nullptr;
	}
	// A node without inputs, such as one that returns a constant, has no components to call with,
	// so its scalar nodes are created from the dimension and the output type instead.
	const TArray<FVoxelCompilePin*> Outputs = Inputs.Num() > 0
		? CallVector(Struct, Components)
		: CreateOutputNodes(Node, Struct, Dimension, &OutputType);
	// Joins the scalar results back into one pin, undoing the split made by BreakPin.
	return MakePin(Outputs);
}

// floor rounds toward negative infinity, so the result is not negative: -1.25 gives -1.25 - (-2) =
// 0.75.
FString FVoxelComputeNode_Frac_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = {Value} - floor({Value})");
}

FString FVoxelComputeNode_Frac_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = {Value} - floor({Value})");
}

// Real results need a value of 0 or more; the text does no clamping.
FString FVoxelComputeNode_Sqrt_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = sqrt({Value})");
}

FString FVoxelComputeNode_Sqrt_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = sqrt({Value})");
}

// The base loses its sign, which keeps pow defined for negative bases: a base of -2 with an
// exponent of 3 gives 8, not -8.
FString FVoxelComputeNode_Power_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = pow(abs({Base}), {Exp})");
}

FString FVoxelComputeNode_Power_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = pow(abs({Base}), {Exp})");
}

FString FVoxelComputeNode_Sin_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = sin({Value})");
}

FString FVoxelComputeNode_Sin_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = sin({Value})");
}

// The factor turns degrees into radians before the call: 90 becomes PI / 2, whose sine is 1.
FString FVoxelComputeNode_SinDegrees_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = sin(PI / 180.f * {Value})");
}

FString FVoxelComputeNode_SinDegrees_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = sin(PI / 180.f * {Value})");
}

FString FVoxelComputeNode_Cos_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = cos({Value})");
}

FString FVoxelComputeNode_Cos_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = cos({Value})");
}

// Converts the input from degrees as SinDegrees does: 180 becomes PI, whose cosine is -1.
FString FVoxelComputeNode_CosDegrees_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = cos(PI / 180.f * {Value})");
}

FString FVoxelComputeNode_CosDegrees_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = cos(PI / 180.f * {Value})");
}

FString FVoxelComputeNode_Tan_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = tan({Value})");
}

FString FVoxelComputeNode_Tan_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = tan({Value})");
}

// The input is in degrees, so 45 gives 1. The tangent has no finite value at 90 plus any multiple
// of 180.
FString FVoxelComputeNode_TanDegrees_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = tan(PI / 180.f * {Value})");
}

FString FVoxelComputeNode_TanDegrees_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = tan(PI / 180.f * {Value})");
}

// Defined for inputs from -1 to 1, with a result in radians from -PI / 2 to PI / 2.
FString FVoxelComputeNode_Asin_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = asin({Value})");
}

FString FVoxelComputeNode_Asin_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = asin({Value})");
}

// Here the result is converted, not the input: asin(1) is PI / 2, which becomes 90.
FString FVoxelComputeNode_AsinDegrees_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = 180.f / PI * asin({Value})");
}

FString FVoxelComputeNode_AsinDegrees_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = 180.f / PI * asin({Value})");
}

FString FVoxelComputeNode_Acos_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = acos({Value})");
}

FString FVoxelComputeNode_Acos_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = acos({Value})");
}

// The result runs from 0 for an input of 1 to 180 for an input of -1.
FString FVoxelComputeNode_AcosDegrees_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = 180.f / PI * acos({Value})");
}

FString FVoxelComputeNode_AcosDegrees_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = 180.f / PI * acos({Value})");
}

FString FVoxelComputeNode_Atan_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = atan({Value})");
}

FString FVoxelComputeNode_Atan_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = atan({Value})");
}

// One ratio cannot tell opposite quadrants apart, so the result stays between -90 and 90 degrees;
// Atan2 covers the full circle.
FString FVoxelComputeNode_AtanDegrees_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = 180.f / PI * atan({Value})");
}

FString FVoxelComputeNode_AtanDegrees_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = 180.f / PI * atan({Value})");
}

// Y comes first, as atan2 expects. Swapping the two would mirror the angle: Y = 1, X = 0 gives PI
// / 2, while the reverse gives 0.
FString FVoxelComputeNode_Atan2_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = atan2({Y}, {X})");
}

FString FVoxelComputeNode_Atan2_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = atan2({Y}, {X})");
}

// The same angle in degrees, from -180 to 180: Y = 0, X = -1 gives 180.
FString FVoxelComputeNode_Atan2Degrees_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = 180.f / PI * atan2({Y}, {X})");
}

FString FVoxelComputeNode_Atan2Degrees_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = 180.f / PI * atan2({Y}, {X})");
}

// Has no input placeholder, so the text does not depend on any pin but the result.
FString FVoxelComputeNode_GetPI_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = PI");
}

FString FVoxelComputeNode_GetPI_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = PI");
}

// The placeholder is {A} here, not {Value} as in the functions above. PI gives 180.
FString FVoxelComputeNode_RadiansToDegrees_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = {A} * (180.f / PI)");
}

FString FVoxelComputeNode_RadiansToDegrees_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = {A} * (180.f / PI)");
}

// The inverse factor of RadiansToDegrees: 180 gives PI.
FString FVoxelComputeNode_DegreesToRadians_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = {A} * (PI / 180.f)");
}

FString FVoxelComputeNode_DegreesToRadians_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = {A} * (PI / 180.f)");
}
