#pragma once

#include "ReflectionModel.h"

#include <string>
#include <vector>

struct FModuleInfo
{
	std::string ModuleName;   // VoxelCore
	std::string PackageName;  // /Script/VoxelCore
};

// The registration code of one header: the macros its GENERATED_BODY lines expand to, and the
// source that builds its types' reflection data at start-up.
std::string GenerateHeader(const FModuleInfo& Module, const FHeaderDecl& Header);
std::string GenerateSource(const FModuleInfo& Module, const FHeaderDecl& Header);
// One source per module: the module's script package (empty for a module without markup,
// which need not depend on the object model), and the registration sources of marked headers
// the build does not compile on their own (IncludedSources, absolute paths).
std::string GenerateModuleSource(const FModuleInfo& Module, bool bHasMarkup, const std::vector<std::string>& IncludedSources);
// The identifier a header's generated macros are keyed by.
std::string FileId(const FModuleInfo& Module, const FHeaderDecl& Header);
