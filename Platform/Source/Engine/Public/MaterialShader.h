#pragma once

#include "CoreMinimal.h"
#include "GlobalShader.h"
#include "MaterialShaderType.h"

// Material shaders: shader types compiled once per material, for the materials and platforms the
// type's filter accepts. The stand-in registers the types and answers that filter; nothing compiles
// or runs them.
//
// 	class FMyMaterialCS : public FMaterialShader
// 	{
// 		DECLARE_SHADER_TYPE(FMyMaterialCS, Material);
// 	public:
// 		static bool ShouldCompilePermutation(const FMaterialShaderPermutationParameters& Parameters) { ... }
// 	};
// 	IMPLEMENT_MATERIAL_SHADER_TYPE(, FMyMaterialCS, TEXT("/Plugin/My/MyMaterialCS.usf"), TEXT("Main"), SF_Compute);
//
// Types register at static initialisation; lookups may run from any thread after that.
// The highest feature level a shader platform runs: SM6 for the SM6 platforms, ES3_1 for mobile ones, SM5 for the rest.
inline ERHIFeatureLevel::Type GetMaxSupportedFeatureLevel(const EShaderPlatform Platform)
{
	switch (Platform)
	{
	case SP_PCD3D_SM6:
	case SP_VULKAN_SM6: return ERHIFeatureLevel::SM6;
	case SP_VULKAN_ES3_1_ANDROID: return ERHIFeatureLevel::ES3_1;
	default: return ERHIFeatureLevel::SM5;
	}
}

inline bool IsFeatureLevelSupported(const EShaderPlatform Platform, const ERHIFeatureLevel::Type FeatureLevel)
{
	return GetMaxSupportedFeatureLevel(Platform) >= FeatureLevel;
}

class FMaterialShader
{
public:
	virtual ~FMaterialShader() = default;
};

struct FMaterialShaderType
{
	using FShouldCompilePermutation = bool (*)(const FMaterialShaderPermutationParameters&);

	const TCHAR* Name;
	const TCHAR* SourceFilename;
	const TCHAR* FunctionName;
	EShaderFrequency Frequency;
	int32 PermutationCount = 1;
	FShouldCompilePermutation ShouldCompilePermutationFunction = nullptr;

	FMaterialShaderType(const TCHAR* InName, const TCHAR* InSourceFilename, const TCHAR* InFunctionName, EShaderFrequency InFrequency,
		int32 InPermutationCount, FShouldCompilePermutation InShouldCompilePermutation);

	// Whether the permutation is compiled for that material and platform; false for an id outside the type's permutations.
	bool ShouldCompilePermutation(const FMaterialShaderPermutationParameters& Parameters) const;

	// Every registered type, in registration order.
	static const TArray<const FMaterialShaderType*>& GetAll();
	// The registered type of that name, or null.
	static const FMaterialShaderType* Find(const TCHAR* Name);
};

namespace UE::Shader::Private
{
	template<typename ShaderType>
	constexpr FMaterialShaderType::FShouldCompilePermutation GetShouldCompileMaterialPermutation()
	{
		if constexpr (requires(const FMaterialShaderPermutationParameters& Parameters) { ShaderType::ShouldCompilePermutation(Parameters); })
		{
			return &ShaderType::ShouldCompilePermutation;
		}
		else
		{
			return nullptr;
		}
	}
}

#define DECLARE_SHADER_TYPE(ShaderClass, ShaderMetaTypeShortcut) \
public: \
	static const F##ShaderMetaTypeShortcut##ShaderType& GetStaticType(); \
private:

#define IMPLEMENT_MATERIAL_SHADER_TYPE(TemplatePrefix, ShaderClass, SourceFilename, FunctionName, Frequency) \
	TemplatePrefix const FMaterialShaderType& ShaderClass::GetStaticType() \
	{ \
		static const FMaterialShaderType Type(TEXT(#ShaderClass), SourceFilename, FunctionName, Frequency, \
			UE::Shader::Private::GetPermutationCount<ShaderClass>(), UE::Shader::Private::GetShouldCompileMaterialPermutation<ShaderClass>()); \
		return Type; \
	} \
	[[maybe_unused]] static const FMaterialShaderType& ShaderClass##_Registration = ShaderClass::GetStaticType();
