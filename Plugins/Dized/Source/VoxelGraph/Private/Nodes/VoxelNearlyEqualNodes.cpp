#include "Nodes/VoxelNearlyEqualNodes.h"
#include "Compiler/VoxelCompileGraph.h"
#include "Nodes/VoxelBooleanNodes.h"

FString FVoxelComputeNode_NearlyEqual_Float::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = abs({A} - {B}) <= {ErrorTolerance}");
}

FString FVoxelComputeNode_NearlyEqual_Double::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = abs({A} - {B}) <= {ErrorTolerance}");
}

FVoxelCompilePin* FVoxelTemplateNode_NearlyEqual::ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const
{
	// The operands alone choose: the result is a Bool whatever they are.
	const int32 Dimension = GetMaxDimension(Inputs);
	const bool bDouble = Any(Inputs, [](const FVoxelCompilePin* Pin) { return IsDoubleType(Pin->Type); });
	TArray<TArray<FVoxelCompilePin*>> Components;
	for (FVoxelCompilePin*& Pin : Inputs)
	{
		// Integer operands compare as floats rather than reaching the Float node unconverted.
		Pin = ConvertToDimension(bDouble ? ConvertToDouble(Pin) : ConvertToFloat(Pin), Dimension);
		Components.Add(BreakPin(Pin));
	}
	// Operands of different widths would leave components of the narrower one unlinked, and
	// operands of no numeric family (a Bool) would reach the compute node as they are.
	if (Dimension < 1 ||
		Components.ContainsByPredicate([&](const TArray<FVoxelCompilePin*>& Operand) { return Operand.Num() != Dimension; }) ||
		!All(Inputs, [&](const FVoxelCompilePin* Pin) { return bDouble ? IsDoubleType(Pin->Type) : IsFloatType(Pin->Type); }))
	{
		return nullptr;
	}
	const UScriptStruct* Struct = bDouble ? FVoxelComputeNode_NearlyEqual_Double::StaticStruct() : FVoxelComputeNode_NearlyEqual_Float::StaticStruct();
	const TArray<FVoxelCompilePin*> Answers = CallVector(Struct, Components);
	if (Answers.Num() != Dimension)
	{
		return nullptr;
	}
	// A failed AND gives null, which the next AND passes on.
	return Reduce(Answers, [](FVoxelCompilePin* A, FVoxelCompilePin* B) -> FVoxelCompilePin*
	{
		return A && B ? Call(FVoxelComputeNode_BooleanAND::StaticStruct(), {A, B}) : nullptr;
	});
}
