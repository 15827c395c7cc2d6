/*
 * Finds message structures by name, giving null for an empty or unknown one.
 */
#include "Network/VoxelNetworkMessageRegistry.h"

#include "Network/VoxelNetworkMessage.h"
#include "Utilities/VoxelObjectUtilities.h"

UScriptStruct* VoxelNetworkMessageRegistry::FindStruct(const FString& Name)
{
	static const TMap<FName, UScriptStruct*> Registry = []
	{
		TMap<FName, UScriptStruct*> Result;
		for (UScriptStruct* Struct : FVoxelUtilities::GetDerivedStructs(FVoxelNetworkMessage::StaticStruct(), false))
		{
			Result.Add(Struct->GetFName(), Struct);
		}
		return Result;
	}();
	if (Name.IsEmpty())
	{
		return nullptr;
	}
	// FNAME_Find adds nothing to the global name table, so unknown names received from peers
	// cannot grow it.
	UScriptStruct* const* Found = Registry.Find(FName(*Name, FNAME_Find));
	return Found ? *Found : nullptr;
}
