#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Misc/SecureHash.h"
#include "RHIDefinitions.h"

// Shader source files by virtual path ("/Plugin/KavriPBD/Private/X.ush"), through the directory
// mappings of AddShaderSourceDirectoryMapping; the longest mapped directory that prefixes the path
// wins. A path must be absolute and may not step out of its directory (".." or "." segments, "\\");
// such a path, an unmapped one or a missing file loads nothing and is reported.
//
// 	FString Text;
// 	if (LoadShaderSourceFile(TEXT("/Plugin/My/Private/My.ush"), SP_PCD3D_SM5, &Text)) { ... }
// 	FString Hlsl = FormatShaderTemplate(Text, {{TEXT("DataInterfaceName"), Name}});
//
// Any thread once the mappings are made (module start-up).

// Loads the file's text into OutFileContents; false (and OutFileContents empty) when it cannot.
bool LoadShaderSourceFile(const TCHAR* VirtualFilePath, EShaderPlatform ShaderPlatform, FString* OutFileContents);

// The hash of the file's text for the platform; the zero hash when the file cannot be loaded.
FSHAHash GetShaderFileHash(const TCHAR* VirtualFilePath, EShaderPlatform ShaderPlatform);

// The template with every "{Name}" of a named argument replaced by its value; other braces stay.
FString FormatShaderTemplate(const FString& Template, const TMap<FString, FString>& NamedArguments);
