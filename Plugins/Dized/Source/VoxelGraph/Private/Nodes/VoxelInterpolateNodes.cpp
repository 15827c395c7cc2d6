/*
 * Generates the code for an interpolation between A and B whose curve is picked at run time by
 * InterpolationType. The template node expands its pins into float components and hands them to
 * the compute node, whose expression holds one switch case per curve.
 */
#include "Nodes/VoxelInterpolateNodes.h"
#include "Compiler/VoxelCompileNode.h"

FString FVoxelComputeNode_Interpolate::GetExpression(TArray<FString>& Includes) const
{
	// Makes the Interp helper functions called in the switch available to the generated code.
	Includes.Add(TEXT("VoxelInterpolationNodesImpl.isph"));
	// The adjacent literals join into one string without line breaks, so a line comment inside it
	// would swallow the remaining cases. Steps is used only by the Step case and Exp only by the
	// three Ease cases. An unlisted type trips the check in default, which also assigns 0 so that
	// ReturnValue has a value.
	return
		TEXT("switch ({InterpolationType})")
		TEXT("{")
		TEXT("default: check(false); {ReturnValue} = 0.f; break;")
		TEXT("case EVoxelInterpolationType_Linear: {ReturnValue} = lerp({A}, {B}, {Alpha}); break;")
		TEXT("case EVoxelInterpolationType_SmoothStep: {ReturnValue} = SmoothStep({A}, {B}, {Alpha}); break;")
		TEXT("case EVoxelInterpolationType_Step: {ReturnValue} = InterpStep({A}, {B}, {Alpha}, {Steps}); break;")
		TEXT("case EVoxelInterpolationType_SinusoidalIn: {ReturnValue} = InterpSinIn({A}, {B}, {Alpha}); break;")
		TEXT("case EVoxelInterpolationType_SinusoidalOut: {ReturnValue} = InterpSinOut({A}, {B}, {Alpha}); break;")
		TEXT("case EVoxelInterpolationType_SinusoidalInOut: {ReturnValue} = InterpSinInOut({A}, {B}, {Alpha}); break;")
		TEXT("case EVoxelInterpolationType_EaseIn: {ReturnValue} = InterpEaseIn({A}, {B}, {Alpha}, {Exp}); break;")
		TEXT("case EVoxelInterpolationType_EaseOut: {ReturnValue} = InterpEaseOut({A}, {B}, {Alpha}, {Exp}); break;")
		TEXT("case EVoxelInterpolationType_EaseInOut: {ReturnValue} = InterpEaseInOut({A}, {B}, {Alpha}, {Exp}); break;")
		TEXT("case EVoxelInterpolationType_ExpoIn: {ReturnValue} = InterpExpoIn({A}, {B}, {Alpha}); break;")
		TEXT("case EVoxelInterpolationType_ExpoOut: {ReturnValue} = InterpExpoOut({A}, {B}, {Alpha}); break;")
		TEXT("case EVoxelInterpolationType_ExpoInOut: {ReturnValue} = InterpExpoInOut({A}, {B}, {Alpha}); break;")
		TEXT("case EVoxelInterpolationType_CircularIn: {ReturnValue} = InterpCircularIn({A}, {B}, {Alpha}); break;")
		TEXT("case EVoxelInterpolationType_CircularOut: {ReturnValue} = InterpCircularOut({A}, {B}, {Alpha}); break;")
		TEXT("case EVoxelInterpolationType_CircularInOut: {ReturnValue} = InterpCircularInOut({A}, {B}, {Alpha}); break;")
		TEXT("}");
}

FVoxelCompilePin* FVoxelTemplateNode_Interpolate::ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const
{
	// The three pins named here are settings for the whole interpolation and are kept apart from
	// the component expansion. Alpha is not among them, so it is expanded like A and B.
	return ExpandFloatComponents(Node, Inputs, FVoxelComputeNode_Interpolate::StaticStruct(), {InterpolationTypePinName, ExpPinName, StepsPinName});
}
