#pragma once

#include "CoreMinimal.h"
#include "RHIDefinitions.h"

struct FMaterialShaderPermutationParameters;

// Which shaders of the voxel world are worth compiling, and where barycentric coordinates can be read.
//
// 	static bool ShouldCompilePermutation(const FMaterialShaderPermutationParameters& Parameters)
// 	{
// 		return FVoxelUtilities::ShouldCompileForMaterial(Parameters);
// 	}
//
// Plain functions of their arguments and of what the graphics interface reports; any thread.
namespace FVoxelUtilities
{
	// Whether a voxel material shader is compiled for this material: when either of the two usage flags
	// the voxel world marks its materials with is set (bits 1 and 49 of the packed material parameters).
	[[nodiscard]] bool ShouldCompileForMaterial(const FMaterialShaderPermutationParameters& Parameters);

	// The platform always reads barycentrics, or may and the running graphics interface does.
	[[nodiscard]] bool PlatformSupportsBarycentrics(EShaderPlatform Platform);

	// The platform may read barycentrics on some devices: worth compiling the permutation for.
	[[nodiscard]] bool PlatformMaySupportBarycentrics(EShaderPlatform Platform);
}
