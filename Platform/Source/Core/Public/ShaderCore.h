#pragma once

#include "CoreTypes.h"
#include "Containers/Map.h"
#include "Containers/UnrealString.h"

// Maps a virtual shader directory ("/Plugin/Dized") to a directory on disk. The virtual path
// starts with "/", does not end with "/" and is mapped once; a mapping that breaks these rules is
// refused with an error.
void AddShaderSourceDirectoryMapping(const FString& VirtualShaderDirectory, const FString& RealShaderDirectory);

// Every mapping made so far, virtual directory to real directory.
const TMap<FString, FString>& AllShaderSourceDirectoryMappings();

// Forgets every mapping; for tests and for the shut-down.
void ResetAllShaderSourceDirectoryMappings();
