#pragma once

#include "CoreTypes.h"

// The shader formats a shader can be compiled for; each material and global shader is compiled once
// per platform it is asked for. The stand-in names the desktop formats and one mobile format.
enum EShaderPlatform : uint16
{
	SP_PCD3D_SM5,
	SP_PCD3D_SM6,
	SP_VULKAN_SM5,
	SP_VULKAN_SM6,
	SP_VULKAN_ES3_1_ANDROID,
	SP_NumPlatforms,
};

// How far a shader platform supports a capability: never, when the running graphics interface
// reports it, or always.
enum class ERHIFeatureSupport : uint8
{
	Unsupported,
	RuntimeDependent,
	RuntimeGuaranteed,
};
