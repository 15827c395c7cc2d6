/*
 * Supplies the expressions for two-input boolean operations, and folds a node with many inputs
 * into a chain of those two-input calls.
 */
#include "Nodes/VoxelBooleanNodes.h"
#include "Compiler/VoxelCompileNode.h"

FString FVoxelComputeNode_BooleanAND::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = {A} && {B}");
}

FString FVoxelComputeNode_BooleanOR::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = {A} || {B}");
}

FString FVoxelComputeNode_BooleanNAND::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = !({A} && {B})");
}

FVoxelCompilePin* FVoxelTemplateNode_MultiInputBooleanNode::ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const
{
	const UScriptStruct* Struct = GetComputeNode();
	// With no element pin there is nothing to fold: refused rather than read past the list.
	if (!Struct || Inputs.Num() == 0)
	{
		return nullptr;
	}
	return Reduce(MoveTemp(Inputs), [&](FVoxelCompilePin* A, FVoxelCompilePin* B) -> FVoxelCompilePin*
	{
		// A null operand makes the step null, so one failed step carries through the rest of the
		// fold and never reaches Call.
		if (!A || !B)
		{
			return nullptr;
		}
		return Call(Struct, {A, B});
	});
}
