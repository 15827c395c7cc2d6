/*
 * Keeps a process-wide table from virtual shader directories to real ones. Additions are checked
 * first, and a refused one logs an error and leaves the table as it was. The listing function
 * hands out the live table by reference, so later additions and resets show through it.
 */
#include "ShaderCore.h"

#include "Logging/LogMacros.h"

DEFINE_LOG_CATEGORY_STATIC(LogShaders, Log, All);

namespace
{
	TMap<FString, FString>& GetMappings()
	{
		// Never freed, so code that runs during exit can still use it.
		static TMap<FString, FString>* Mappings = new TMap<FString, FString>();
		return *Mappings;
	}
}

void AddShaderSourceDirectoryMapping(const FString& VirtualShaderDirectory, const FString& RealShaderDirectory)
{
	// "/Engine" passes; "Engine", "/Engine/" and a lone "/" do not.
	if (!VirtualShaderDirectory.StartsWith(TEXT("/")) || VirtualShaderDirectory.EndsWith(TEXT("/")) || VirtualShaderDirectory.Len() < 2)
	{
		UE_LOG(LogShaders, Error, TEXT("Shader directory mapping refused: the virtual path \"%s\" must start with a '/' and not end with one"), *VirtualShaderDirectory);
		return;
	}
	if (RealShaderDirectory.IsEmpty())
	{
		UE_LOG(LogShaders, Error, TEXT("Shader directory mapping refused: no real directory given for \"%s\""), *VirtualShaderDirectory);
		return;
	}
	TMap<FString, FString>& Mappings = GetMappings();
	if (const FString* Existing = Mappings.Find(VirtualShaderDirectory))
	{
		UE_LOG(LogShaders, Error, TEXT("Shader directory mapping refused: \"%s\" is already mapped to \"%s\""), *VirtualShaderDirectory, **Existing);
		return;
	}
	Mappings.Add(VirtualShaderDirectory, RealShaderDirectory);
}

const TMap<FString, FString>& AllShaderSourceDirectoryMappings()
{
	return GetMappings();
}

void ResetAllShaderSourceDirectoryMappings()
{
	GetMappings().Empty();
}
