/*
 * Answers which material permutations to compile and whether a shader platform has barycentrics.
 */
#include "VoxelMinimal/Utilities/VoxelShaderUtilities.h"

#include "DataDrivenShaderPlatformInfo.h"
#include "MaterialShaderType.h"
#include "RHIGlobals.h"

bool FVoxelUtilities::ShouldCompileForMaterial(const FMaterialShaderPermutationParameters& Parameters)
{
	constexpr uint64 VoxelUsageFlags = (uint64(1) << 1) | (uint64(1) << 49);
	// Either flag is enough.
	return (Parameters.MaterialParameters.PackedFlags & VoxelUsageFlags) != 0;
}

bool FVoxelUtilities::PlatformSupportsBarycentrics(EShaderPlatform Platform)
{
	const ERHIFeatureSupport Support = FDataDrivenShaderPlatformInfo::GetSupportsBarycentricsSemantic(Platform);
	// A guaranteed platform needs no device check; a runtime-dependent one asks the running RHI.
	return Support == ERHIFeatureSupport::RuntimeGuaranteed
		|| (Support == ERHIFeatureSupport::RuntimeDependent && GRHIGlobals.SupportsBarycentricsSemantic);
}

bool FVoxelUtilities::PlatformMaySupportBarycentrics(EShaderPlatform Platform)
{
	// Also true for runtime-dependent platforms, whatever the current device reports.
	return FDataDrivenShaderPlatformInfo::GetSupportsBarycentricsSemantic(Platform) != ERHIFeatureSupport::Unsupported;
}
