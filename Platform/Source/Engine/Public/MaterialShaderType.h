#pragma once

#include "CoreMinimal.h"
#include "RHIDefinitions.h"

// What a material's shaders are compiled with: the material's usage and property flags, packed into
// one 64-bit word bit for bit as the engine packs them. The stand-in keeps only the packed word:
// nothing here reads a flag by name.
struct FMaterialShaderParameters
{
	uint64 PackedFlags = 0;
};

// One permutation of a shader asked for: the platform and the permutation's index.
struct FShaderPermutationParameters
{
	EShaderPlatform Platform = SP_PCD3D_SM5;
	int32 PermutationId = 0;
};

// A material shader's permutation: the same, for one material.
struct FMaterialShaderPermutationParameters : public FShaderPermutationParameters
{
	FMaterialShaderParameters MaterialParameters;
};
