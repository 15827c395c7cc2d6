/*
 * Indexes the structs derived from a base struct by name; when two share a name, the first one
 * found stays.
 */
#include "Sculpt/VoxelSculptSerializedModifierCore.h"

TMap<FName, UScriptStruct*> FVoxelSculptSerializedModifierCore::MakeStructMap(UScriptStruct* Base)
{
	TMap<FName, UScriptStruct*> Result;
	for (UScriptStruct* Struct : FVoxelUtilities::GetDerivedStructs(Base, false))
	{
		if (!Result.Contains(Struct->GetFName()))
		{
			Result.Add(Struct->GetFName(), Struct);
		}
	}
	return Result;
}
