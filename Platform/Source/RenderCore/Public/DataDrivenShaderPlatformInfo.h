#pragma once

#include "CoreTypes.h"
#include "GlobalShader.h"

enum EShaderPlatform : uint8
{
	SP_VULKAN_ES3_1_ANDROID,
	SP_VULKAN_SM5,
	SP_VULKAN_SM6,
	SP_NumPlatforms,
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

// What the engine knows about each shader platform, as its platform files declare it.
struct FDataDrivenShaderPlatformInfo
{
	static bool GetIsMobile(const EShaderPlatform Platform)
	{
		return Platform == SP_VULKAN_ES3_1_ANDROID;
	}
};
