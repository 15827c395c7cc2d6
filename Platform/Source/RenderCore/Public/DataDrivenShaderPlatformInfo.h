#pragma once

#include "CoreTypes.h"
#include "GlobalShader.h"
#include "RHIDefinitions.h"

// The capabilities each shader platform declares in its platform data. The stand-in reads no data
// files: it holds the values as a table (SM5 formats: barycentrics unsupported; SM6 formats: up to the
// running graphics interface), which a test may change for one platform before anything compiles.
class FDataDrivenShaderPlatformInfo
{
public:
	// Unsupported for a value outside the platforms.
	static ERHIFeatureSupport GetSupportsBarycentricsSemantic(EShaderPlatform Platform);

	// Stand-in only: what the platform's data would declare.
	static void SetSupportsBarycentricsSemantic(EShaderPlatform Platform, ERHIFeatureSupport Support);

	static bool GetIsMobile(const EShaderPlatform Platform)
	{
		return Platform == SP_VULKAN_ES3_1_ANDROID;
	}
};

// The shader platform the renderer compiles for at each feature level.
inline EShaderPlatform GetFeatureLevelShaderPlatform(const ERHIFeatureLevel::Type FeatureLevel)
{
	switch (FeatureLevel)
	{
	case ERHIFeatureLevel::ES3_1:
		return SP_VULKAN_ES3_1_ANDROID;
	case ERHIFeatureLevel::SM6:
		return SP_VULKAN_SM6;
	default:
		return SP_VULKAN_SM5;
	}
}
