/*
 * Generates linear and smooth-step blends of A and B, expanded per float component by a shared
 * template base that gets the concrete compute node from GetComputeNode.
 */
#include "Nodes/VoxelLerpNodes.h"
#include "Compiler/VoxelCompileNode.h"

FString FVoxelComputeNode_Lerp::GetExpression(TArray<FString>& Includes) const
{
	// With Clamp set, an Alpha of 1.5 is used as 1; otherwise it extrapolates.
	return TEXT("{ReturnValue} = lerp_NaN({A}, {B}, {Clamp} ? clamp({Alpha}, 0.f, 1.f) : {Alpha})");
}

FString FVoxelComputeNode_SmoothStep::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = SmoothStep_NaN({A}, {B}, {Clamp} ? clamp({Alpha}, 0.f, 1.f) : {Alpha})");
}

FVoxelCompilePin* FVoxelTemplateNode_LerpBase::ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const
{
	return ExpandFloatComponents(Node, Inputs, GetComputeNode(), {ClampPinName});
}
