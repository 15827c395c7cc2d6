/*
 * Keeps one barycentrics support value per shader platform in a table that can be changed at run
 * time.
 */
#include "DataDrivenShaderPlatformInfo.h"

namespace
{
	// Indexed by EShaderPlatform, so the rows must follow the enum's order. Out-of-range platforms
	// read as Unsupported and writes to them are ignored.
	ERHIFeatureSupport GSupportsBarycentricsSemantic[SP_NumPlatforms] = {
		ERHIFeatureSupport::Unsupported,
		ERHIFeatureSupport::RuntimeDependent,
		ERHIFeatureSupport::Unsupported,
		ERHIFeatureSupport::RuntimeDependent,
	};
}

ERHIFeatureSupport FDataDrivenShaderPlatformInfo::GetSupportsBarycentricsSemantic(EShaderPlatform Platform)
{
	return Platform < SP_NumPlatforms ? GSupportsBarycentricsSemantic[Platform] : ERHIFeatureSupport::Unsupported;
}

void FDataDrivenShaderPlatformInfo::SetSupportsBarycentricsSemantic(EShaderPlatform Platform, ERHIFeatureSupport Support)
{
	if (Platform < SP_NumPlatforms)
	{
		GSupportsBarycentricsSemantic[Platform] = Support;
	}
}
