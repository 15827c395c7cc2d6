/*
 * Builds runtime pin values that hold a class or a structure, and gives checked access to the
 * structure's memory.
 */
#include "VoxelRuntimePinValue.h"
#include "VoxelMinimal/Utilities/VoxelObjectUtilities.h"

FVoxelRuntimePinValue FVoxelRuntimePinValue::MakeClass(UClass* InClass, const UClass* BaseClass)
{
	FVoxelRuntimePinValue Result;
	// The pin type comes from the base class, while the value keeps the class actually chosen.
	Result.Type = FVoxelPinType::MakeClass(BaseClass);
	Result.Class = InClass;
	return Result;
}

FVoxelRuntimePinValue FVoxelRuntimePinValue::MakeStruct(const UScriptStruct* InStruct, const void* Memory)
{
	FVoxelRuntimePinValue Result;
	Result.Type = FVoxelPinType::MakeStruct(InStruct);
	Result.SetStruct(InStruct, Memory);
	return Result;
}

void FVoxelRuntimePinValue::SetStruct(const UScriptStruct* InStruct, const void* Memory)
{
	check(InStruct);
	Struct = InStruct;
	// Struct and memory are set together because GetStructMemory relies on the one describing the
	// other.
	SharedStructMemory = FVoxelUtilities::MakeSharedStruct(InStruct, Memory);
}

const void* FVoxelRuntimePinValue::GetStructMemory(const UScriptStruct* ExpectedStruct) const
{
	// Reading an instance as a larger structure than it is would run off its memory.
	const UScriptStruct* HeldStruct = GetStruct();
	// The same structure or a parent of the held one may be asked for.
	check(HeldStruct && SharedStructMemory && HeldStruct->IsChildOf(ExpectedStruct));
	return SharedStructMemory.Get();
}
