/*
 * Packs a vector type and three axis ranges into one settings struct and unpacks them again.
 * Fields are copied unchanged both ways, so breaking a struct gives back what it was made from.
 * The class methods and the native registrations share the same two functions.
 */
#include "FunctionLibraries/VoxelRandomNodesFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"

namespace VoxelRandomNodes
{
	// The caller is not used, but stays as first parameter like in the other functions registered
	// through CallBody. Ranges are stored as given, whatever the type.
	FVoxelRandomVectorSettings MakeRandomVectorSettings(const FVoxelFunctionCallBase&, const EVoxelRandomVectorType Type, const FVoxelFloatRange& RangeX, const FVoxelFloatRange& RangeY, const FVoxelFloatRange& RangeZ)
	{
		FVoxelRandomVectorSettings Settings;
		Settings.Type = Type;
		Settings.RangeX = RangeX;
		Settings.RangeY = RangeY;
		Settings.RangeZ = RangeZ;
		return Settings;
	}

	// Must mirror MakeRandomVectorSettings: a field added to only one of them would be lost
	// between making and breaking.
	EVoxelRandomVectorType BreakRandomVectorSettings(const FVoxelFunctionCallBase&, const FVoxelRandomVectorSettings& Value, FVoxelFloatRange& RangeX, FVoxelFloatRange& RangeY, FVoxelFloatRange& RangeZ)
	{
		RangeX = Value.RangeX;
		RangeY = Value.RangeY;
		RangeZ = Value.RangeZ;
		return Value.Type;
	}
}

FVoxelRandomVectorSettings UVoxelRandomNodesFunctionLibrary::MakeRandomVectorSettings(const EVoxelRandomVectorType Type, const FVoxelFloatRange& RangeX, const FVoxelFloatRange& RangeY, const FVoxelFloatRange& RangeZ) const
{
	return VoxelRandomNodes::MakeRandomVectorSettings(*this, Type, RangeX, RangeY, RangeZ);
}

EVoxelRandomVectorType UVoxelRandomNodesFunctionLibrary::BreakRandomVectorSettings(const FVoxelRandomVectorSettings& Value, FVoxelFloatRange& RangeX, FVoxelFloatRange& RangeY, FVoxelFloatRange& RangeZ) const
{
	return VoxelRandomNodes::BreakRandomVectorSettings(*this, Value, RangeX, RangeY, RangeZ);
}

static const FVoxelNativeFunctionRegistration GVoxelRandomRegistration_Make(&UVoxelRandomNodesFunctionLibrary::StaticClass, TEXT("MakeRandomVectorSettings"), &FVoxelFunctionCallArguments::CallBody<&VoxelRandomNodes::MakeRandomVectorSettings>);
static const FVoxelNativeFunctionRegistration GVoxelRandomRegistration_Break(&UVoxelRandomNodesFunctionLibrary::StaticClass, TEXT("BreakRandomVectorSettings"), &FVoxelFunctionCallArguments::CallBody<&VoxelRandomNodes::BreakRandomVectorSettings>);
