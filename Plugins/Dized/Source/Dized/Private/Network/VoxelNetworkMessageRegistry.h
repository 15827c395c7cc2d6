#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"

// Every structure deriving from FVoxelNetworkMessage, by reflected name (without its prefix
// letter). Built once, on first use, from the structures known then; thread-safe.
namespace VoxelNetworkMessageRegistry
{
	UScriptStruct* FindStruct(const FString& Name);
}
