/*
 * Gives this struct's own type and macro name, and copies itself through GetCachedStruct() rather
 * than through StaticStruct().
 */
#include "Objects/VoxelVirtualStruct.h"
#include "Utilities/VoxelObjectUtilities.h"

FString FVoxelVirtualStruct::Internal_GetMacroName() const
{
	return TEXT("GENERATED_VIRTUAL_STRUCT_BODY");
}

UScriptStruct* FVoxelVirtualStruct::GetStruct() const
{
	return StaticStruct();
}

TSharedRef<FVoxelVirtualStruct> FVoxelVirtualStruct::MakeSharedCopy() const
{
	return FVoxelUtilities::MakeSharedStruct<FVoxelVirtualStruct>(GetCachedStruct(), this);
}
