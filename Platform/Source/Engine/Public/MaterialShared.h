#pragma once

#include "CoreMinimal.h"
#include "MaterialShader.h"

// A material compiled for one feature level, and the material shaders compiled with it. The
// stand-in compiles nothing: a shader map lists, for the feature level's shader platform, each
// registered material shader type and permutation whose filter accepts the material's flags.
//
// 	const FMaterialRenderProxy* Fallback = nullptr;
// 	const FMaterial& Material = Proxy->GetMaterialWithFallback(View.GetFeatureLevel(), Fallback);
// 	const FMaterialShaderMap* ShaderMap = Material.GetRenderingThreadShaderMap();
// 	const FMyMaterialCS* Shader = ShaderMap ? ShaderMap->GetShader<FMyMaterialCS>(0) : nullptr;
//
// Materials with the same flags at the same level share one compiled material, made on first use
// and kept for the process; any thread.
class FMaterialShaderMap
{
public:
	FMaterialShaderMap(EShaderPlatform InPlatform, const FMaterialShaderParameters& Parameters);

	EShaderPlatform GetShaderPlatform() const
	{
		return Platform;
	}
	bool HasShader(const FMaterialShaderType& Type, int32 PermutationId) const;

	// Null when that permutation is not compiled for this material.
	template<typename ShaderType>
	const ShaderType* GetShader(const int32 PermutationId = 0) const
	{
		if (!HasShader(ShaderType::GetStaticType(), PermutationId))
		{
			return nullptr;
		}
		// Shader objects hold no state: one per type serves every material.
		static const ShaderType Shader;
		return &Shader;
	}

private:
	EShaderPlatform Platform;
	TArray<TPair<const FMaterialShaderType*, int32>> Compiled;
};

class FMaterial
{
public:
	FMaterial(ERHIFeatureLevel::Type InFeatureLevel, const FMaterialShaderParameters& InParameters);

	// The compiled material of those flags at that level.
	static const FMaterial& Get(ERHIFeatureLevel::Type FeatureLevel, const FMaterialShaderParameters& Parameters);

	ERHIFeatureLevel::Type GetFeatureLevel() const
	{
		return FeatureLevel;
	}
	const FMaterialShaderParameters& GetShaderParameters() const
	{
		return Parameters;
	}
	const FMaterialShaderMap* GetRenderingThreadShaderMap() const
	{
		return &ShaderMap;
	}

private:
	ERHIFeatureLevel::Type FeatureLevel;
	FMaterialShaderParameters Parameters;
	FMaterialShaderMap ShaderMap;
};
