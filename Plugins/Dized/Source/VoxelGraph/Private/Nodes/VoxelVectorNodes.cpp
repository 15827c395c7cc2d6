/*
 * Turns abstract vector operations into typed ones and supplies the shader-style source text for
 * each typed variant. ExpandPin picks one of four node structs by dimension and precision,
 * converts the operands to match and adds a call to it. The GetExpression overrides then return
 * text in which names in braces, such as {V1}, stand for pins. Float and Double variants mostly
 * share the same text, since the operand types select the overload, and no override adds to
 * Includes.
 */
#include "Nodes/VoxelVectorNodes.h"
#include "Compiler/VoxelCompileGraph.h"

// Returns the output of the typed call, or nullptr when the pins fit no 2D or 3D node, so callers
// must handle null. Inputs is a by-value copy, which lets the loop below swap in converted pins
// without touching the caller's array.
FVoxelCompilePin* FVoxelTemplateNode_AbstractVectorBase::ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const
{
	// The result takes part in both choices: a Double ReturnValue makes the node Double.
	const int32 Dimension = GetMaxDimension(AllPins);
	// One Double pin is enough: a Float V1 beside a Double V2, both 2D, gives the 2D Double node,
	// and V1 is converted up.
	const bool bDouble = Any(AllPins, [](const FVoxelCompilePin* Pin) { return IsDoubleType(Pin->Type); });
	// Every dimension other than 2 lands on the 3D getters, even 1 or 4, so a non-null Struct
	// alone does not prove a match and Dimension is tested again below.
	const UScriptStruct* Struct = Dimension == 2
		? (bDouble ? Get2DDoubleNode() : Get2DFloatNode())
		: (bDouble ? Get3DDoubleNode() : Get3DFloatNode());
	// Only 2D and 3D operands fit a typed node: refused before anything is added.
	if (!Struct || (Dimension != 2 && Dimension != 3))
	{
		return nullptr;
	}
	// Iterates by reference to the pointer, so that the converted pins replace the originals in
	// the array that is passed to Call.
	for (FVoxelCompilePin*& Pin : Inputs)
	{
		Pin = ConvertToDimension(bDouble ? ConvertToDouble(Pin) : ConvertToFloat(Pin), Dimension);
	}
	// An operand of no numeric family, or a 2D vector beside a 3D one, would reach the typed
	// node with a type its pin does not take.
	const bool bFits = All(Inputs, [&](const FVoxelCompilePin* Pin)
	{
		return (bDouble ? IsDoubleType(Pin->Type) : IsFloatType(Pin->Type)) && GetDimension(Pin->Type) == Dimension;
	});
	// Unlike the early return, a nullptr here comes after the conversions have already run.
	return bFits ? Call(Struct, Inputs) : nullptr;
}

FString FVoxelComputeNode_CrossProduct_2D_Float::GetExpression(TArray<FString>& Includes) const
{
	// The 2D cross product is a scalar, the z part of the 3D one. Order matters: (1, 0) with (0,
	// 1) gives 1, swapped it gives -1, and parallel vectors give 0.
	return TEXT("{ReturnValue} = {V1}.x * {V2}.y - {V1}.y * {V2}.x");
}

FString FVoxelComputeNode_CrossProduct_2D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = {V1}.x * {V2}.y - {V1}.y * {V2}.x");
}

FString FVoxelComputeNode_CrossProduct_3D_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = cross({V1}, {V2})");
}

FString FVoxelComputeNode_CrossProduct_3D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = cross({V1}, {V2})");
}

FString FVoxelComputeNode_DotProduct_2D_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = {V1}.x * {V2}.x + {V1}.y * {V2}.y");
}

FString FVoxelComputeNode_DotProduct_2D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = {V1}.x * {V2}.x + {V1}.y * {V2}.y");
}

FString FVoxelComputeNode_DotProduct_3D_Float::GetExpression(TArray<FString>& Includes) const
{
	// Written out per component: (1, 2, 3) and (4, 5, 6) give 4 + 10 + 18 = 32.
	return TEXT("{ReturnValue} = {V1}.x * {V2}.x + {V1}.y * {V2}.y + {V1}.z * {V2}.z");
}

FString FVoxelComputeNode_DotProduct_3D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = {V1}.x * {V2}.x + {V1}.y * {V2}.y + {V1}.z * {V2}.z");
}

FString FVoxelComputeNode_Normalize_2D_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = normalize({Vector})");
}

FString FVoxelComputeNode_Normalize_2D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = normalize({Vector})");
}

FString FVoxelComputeNode_Normalize_3D_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = normalize({Vector})");
}

FString FVoxelComputeNode_Normalize_3D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = normalize({Vector})");
}

FString FVoxelComputeNode_Length_2D_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = length({Vector})");
}

FString FVoxelComputeNode_Length_2D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = length({Vector})");
}

FString FVoxelComputeNode_Length_3D_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = length({Vector})");
}

FString FVoxelComputeNode_Length_3D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = length({Vector})");
}

FString FVoxelComputeNode_LengthXY_3D_Float::GetExpression(TArray<FString>& Includes) const
{
	// Drops z before measuring: (3, 4, 12) gives 5, where the full length would be 13.
	return TEXT("{ReturnValue} = length(MakeFloat2({Vector}.x, {Vector}.y))");
}

FString FVoxelComputeNode_LengthXY_3D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = length(MakeFloat2({Vector}.x, {Vector}.y))");
}

FString FVoxelComputeNode_Distance_2D_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = distance({V1}, {V2})");
}

FString FVoxelComputeNode_Distance_2D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = distance({V1}, {V2})");
}

FString FVoxelComputeNode_Distance_3D_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = distance({V1}, {V2})");
}

FString FVoxelComputeNode_Distance_3D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = distance({V1}, {V2})");
}

FString FVoxelComputeNode_Distance2D_3D_Float::GetExpression(TArray<FString>& Includes) const
{
	// Height is ignored: (0, 0, 10) and (3, 4, 0) are 5 apart.
	return TEXT("{ReturnValue} = distance(MakeFloat2({V1}.x, {V1}.y), MakeFloat2({V2}.x, {V2}.y))");
}

FString FVoxelComputeNode_Distance2D_3D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = distance(MakeFloat2({V1}.x, {V1}.y), MakeFloat2({V2}.x, {V2}.y))");
}

FString FVoxelComputeNode_NormalToSlope_2D_Float::GetExpression(TArray<FString>& Includes) const
{
	// A 2D normal is taken as x and y over a fixed z of 1, so (0, 0) gives 0 degrees and (1, 0)
	// gives acos(0.7071), or 45. The result stays below 90. This text holds two statements, the
	// first declaring a local that the second reads.
	return TEXT("const float3 Normalized = normalize(MakeFloat3({Normal}.x, {Normal}.y, 1));{Slope} = acos(Normalized.z) * (180.f / PI)");
}

FString FVoxelComputeNode_NormalToSlope_2D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("const double3 Normalized = normalize(MakeDouble3({Normal}.x, {Normal}.y, 1));{Slope} = acos(Normalized.z) * (180.f / PI)");
}

FString FVoxelComputeNode_NormalToSlope_3D_Float::GetExpression(TArray<FString>& Includes) const
{
	// Normalizing first lets the input have any non-zero length. The angle is measured from +Z:
	// (0, 0, 1) gives 0, (1, 0, 0) gives 90 and a downward normal gives more than 90.
	return TEXT("const float3 Normalized = normalize({Normal});{Slope} = acos(Normalized.z) * (180.f / PI)");
}

FString FVoxelComputeNode_NormalToSlope_3D_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("const double3 Normalized = normalize({Normal});{Slope} = acos(Normalized.z) * (180.f / PI)");
}
