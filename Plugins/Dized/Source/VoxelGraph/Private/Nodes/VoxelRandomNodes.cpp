/*
 * Provides compute nodes that draw random floats, vectors and rotations from a seed, plus a
 * template node that takes the vector's options as one settings structure. The compute nodes only
 * declare pins and return kernel text. The template node is replaced during compilation by a
 * library call that splits the settings, followed by the random vector compute node.
 */
#include "Nodes/VoxelRandomNodes.h"
#include "Compiler/VoxelCompileGraph.h"
#include "FunctionLibraries/VoxelRandomNodesFunctionLibrary.h"
#include "Nodes/VoxelComputeNodePins.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "PinTypes/VoxelSeed.h"

namespace
{
FVoxelPinType FloatRange()
{
	return FVoxelPinType::Make<FVoxelFloatRange>();
}
}

FVoxelComputeNode_RandFloat::FVoxelComputeNode_RandFloat()
{
	FVoxelComputeNodePins(*this)
		.Input(FVoxelPinType::Make<FVoxelSeed>(), SeedPinName)
		.Input(FloatRange(), RangePinName)
		.Output(FVoxelPinType::Make<float>(), ReturnValuePinName);
}

FString FVoxelComputeNode_RandFloat::GetExpression(TArray<FString>& Includes) const
{
	return TEXT("{ReturnValue} = RandRange({Seed}, {Range})");
}

FVoxelComputeNode_RandomVector::FVoxelComputeNode_RandomVector()
{
	// The order of these inputs is relied on: the template node's ExpandPin links its pins by
	// position, with three ranges, then the type, then the seed.
	FVoxelComputeNodePins(*this)
		.Input(FloatRange(), RangeXPinName, EVoxelPinFlags::None)
		.Input(FloatRange(), RangeYPinName, EVoxelPinFlags::None)
		.Input(FloatRange(), RangeZPinName, EVoxelPinFlags::None)
		.Input(FVoxelPinType::Make<EVoxelRandomVectorType>(), TypePinName, EVoxelPinFlags::None)
		.Input(FVoxelPinType::Make<FVoxelSeed>(), SeedPinName)
		.Output(FVoxelPinType::Make<FVector>(), ReturnValuePinName);
}

// The kernel branches on Type. Uniform ignores RangeY and RangeZ, and LockXY ignores RangeY.
// LockXY draws Z from stream 1 while Free uses stream 2, so the same seed and ranges can give a
// different Z in the two modes.
FString FVoxelComputeNode_RandomVector::GetExpression(TArray<FString>& Includes) const
{
	// Uniform draws once with the seed itself; Free and LockXY draw from hashed streams.
	return TEXT(
		"switch ({Type})"
		"{"
		"default:"
		"{"
		"\tcheck(false);"
		"\t{ReturnValue}.x = 0.f;"
		"\t{ReturnValue}.y = 0.f;"
		"\t{ReturnValue}.z = 0.f;"
		"\tbreak;"
		"}"
		"case EVoxelRandomVectorType_Uniform:"
		"{"
		"\t{ReturnValue}.x = RandRange({Seed}, {RangeX});"
		"\t{ReturnValue}.y = {ReturnValue}.x;"
		"\t{ReturnValue}.z = {ReturnValue}.x;"
		"\tbreak;"
		"}"
		"case EVoxelRandomVectorType_Free:"
		"{"
		"\t{ReturnValue}.x = RandRange(MurmurHash32({Seed}, 0), {RangeX});"
		"\t{ReturnValue}.y = RandRange(MurmurHash32({Seed}, 1), {RangeY});"
		"\t{ReturnValue}.z = RandRange(MurmurHash32({Seed}, 2), {RangeZ});"
		"\tbreak;"
		"}"
		"case EVoxelRandomVectorType_LockXY:"
		"{"
		"\t{ReturnValue}.x = RandRange(MurmurHash32({Seed}, 0), {RangeX});"
		"\t{ReturnValue}.y = {ReturnValue}.x;"
		"\t{ReturnValue}.z = RandRange(MurmurHash32({Seed}, 1), {RangeZ});"
		"\tbreak;"
		"}"
		"}");
}

FVoxelComputeNode_RandomRotator::FVoxelComputeNode_RandomRotator()
{
	FVoxelComputeNodePins(*this)
		.Input(FloatRange(), RollPinName, EVoxelPinFlags::None)
		.Input(FloatRange(), PitchPinName, EVoxelPinFlags::None)
		.Input(FloatRange(), YawPinName, EVoxelPinFlags::None)
		.Input(FVoxelPinType::Make<FVoxelSeed>(), SeedPinName)
		.Output(FVoxelPinType::Make<FQuat>(), ReturnValuePinName);
}

FString FVoxelComputeNode_RandomRotator::GetExpression(TArray<FString>& Includes) const
{
	// The streams follow pitch, yaw, roll, not the pin order.
	return TEXT("{ReturnValue} = MakeQuaternionFromEuler(RandRange(MurmurHash32({Seed}, 0), {Pitch}), RandRange(MurmurHash32({Seed}, 1), {Yaw}), RandRange(MurmurHash32({Seed}, 2), {Roll}));");
}

FVoxelTemplateNode_RandomVector::FVoxelTemplateNode_RandomVector()
{
	FVoxelComputeNodePins(*this)
		.Input(FVoxelPinType::Make<FVoxelRandomVectorSettings>(), SettingsPinName, EVoxelPinFlags::None)
		.Input(FVoxelPinType::Make<FVoxelSeed>(), SeedPinName)
		.Output(FVoxelPinType::Make<FVector>(), ReturnValuePinName);
}

// Expands into two nodes, one breaking the settings and one drawing the vector. Returning null
// signals failure to the caller.
FVoxelCompilePin* FVoxelTemplateNode_RandomVector::ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Pins, TArray<FVoxelCompilePin*> AllPins) const
{
	// The function is looked up by its name as text, so renaming it in the library makes this
	// lookup fail.
	UFunction* Function = FVoxelNode_UFunction::FindLibraryFunction(UVoxelRandomNodesFunctionLibrary::StaticClass(), TEXT("BreakRandomVectorSettings"));
	if (!Function || Pins.Num() != 2)
	{
		return nullptr;
	}
	// RangeX, RangeY, RangeZ, then the type it returns: the compute node's first four inputs.
	TArray<FVoxelCompilePin*> Inputs = CallNode(FVoxelNode_UFunction::Make(Function), {Pins[0]});
	// Any other number of outputs would shift the seed appended below onto the wrong input.
	if (Inputs.Num() != 4)
	{
		return nullptr;
	}
	// The seed goes last to match the compute node's pin order.
	Inputs.Add(Pins[1]);
	return Call(FVoxelComputeNode_RandomVector::StaticStruct(), Inputs);
}
