/*
 * Decides which shader permutations exist for a set of material parameters and shares the result
 * between materials. A render proxy asks FMaterial::Get, which builds an FMaterial and its shader
 * map on the first request and returns the same one afterwards. While a material's shader map is
 * pending, the default surface material is used.
 */
#include "MaterialShared.h"

#include "DataDrivenShaderPlatformInfo.h"
#include "Materials/Material.h"
#include "Materials/MaterialInterface.h"

#include <map>
#include <memory>
#include <mutex>

FMaterialShaderMap::FMaterialShaderMap(const EShaderPlatform InPlatform, const FMaterialShaderParameters& Parameters)
	: Platform(InPlatform)
{
	for (const FMaterialShaderType* Type : FMaterialShaderType::GetAll())
	{
		for (int32 PermutationId = 0; PermutationId < Type->PermutationCount; PermutationId++)
		{
			FMaterialShaderPermutationParameters Permutation;
			Permutation.Platform = Platform;
			Permutation.PermutationId = PermutationId;
			Permutation.MaterialParameters = Parameters;
			// Only the type and permutation id are recorded, and HasShader later looks for exactly
			// that pair.
			if (Type->ShouldCompilePermutation(Permutation))
			{
				Compiled.Add(TPair<const FMaterialShaderType*, int32>(Type, PermutationId));
			}
		}
	}
}

bool FMaterialShaderMap::HasShader(const FMaterialShaderType& Type, const int32 PermutationId) const
{
	for (const TPair<const FMaterialShaderType*, int32>& Entry : Compiled)
	{
		if (Entry.Key == &Type && Entry.Value == PermutationId)
		{
			return true;
		}
	}
	return false;
}

FMaterial::FMaterial(const ERHIFeatureLevel::Type InFeatureLevel, const FMaterialShaderParameters& InParameters)
	: FeatureLevel(InFeatureLevel)
	, Parameters(InParameters)
	, ShaderMap(GetFeatureLevelShaderPlatform(InFeatureLevel), InParameters)
{
}

const FMaterial& FMaterial::Get(const ERHIFeatureLevel::Type FeatureLevel, const FMaterialShaderParameters& Parameters)
{
	static std::mutex Mutex;
	static std::map<std::pair<int32, uint64>, std::unique_ptr<FMaterial>> Materials;
	std::lock_guard Lock(Mutex);
	// Indexing adds an empty entry for a new key, which the test below fills. Materials with equal
	// feature level and packed flags share one object. Entries are never erased, so the returned
	// reference stays valid while the cache lives.
	std::unique_ptr<FMaterial>& Material = Materials[{int32(FeatureLevel), Parameters.PackedFlags}];
	if (!Material)
	{
		Material = std::make_unique<FMaterial>(FeatureLevel, Parameters);
	}
	return *Material;
}

const FMaterial& FMaterialRenderProxy::GetMaterialWithFallback(const ERHIFeatureLevel::Type FeatureLevel, const FMaterialRenderProxy*& OutFallbackProxy) const
{
	const UMaterialInterface* Interface = GetMaterialInterface();
	const UMaterialInterface* Base = Interface ? Interface->GetBaseMaterial() : nullptr;
	// A proxy without an interface or base material takes the fallback as well.
	if (Base && !Base->bShaderMapPending)
	{
		OutFallbackProxy = this;
		return FMaterial::Get(FeatureLevel, Base->MaterialShaderParameters);
	}
	const UMaterial* Default = UMaterial::GetDefaultMaterial(MD_Surface);
	// Tells the caller which proxy belongs to the returned material: this one normally, the
	// default material's here.
	OutFallbackProxy = Default->GetRenderProxy();
	return FMaterial::Get(FeatureLevel, Default->MaterialShaderParameters);
}
