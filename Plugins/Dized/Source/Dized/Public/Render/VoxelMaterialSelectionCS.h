#pragma once

#include "CoreMinimal.h"
#include "MaterialShader.h"
#include "RenderGraphResources.h"
#include "SceneUniformBuffer.h"
#include "ShaderParameterMetadata.h"

// The Nanite material selection shader: per pixel of the shading mask that one of the world's
// Nanite chunks covers (its visibility-buffer cluster carries the world's UniqueId), it evaluates
// the selection material and writes the shading bin of the chosen layer's material, looked up in
// RenderIndexToShadingBin. Compiled per material, for voxel materials on SM6 platforms:
//
//     const FMaterialShaderMap* ShaderMap = Material.GetRenderingThreadShaderMap();
//     const FVoxelMaterialSelectionCS* Shader = ShaderMap ? ShaderMap->GetShader<FVoxelMaterialSelectionCS>(0) : nullptr;
//
// The shader source is content; this side fills the parameters and dispatches 8 × 8 groups.

// Bound in shader code as "MaterialSelectionParameters".
struct alignas(16) FVoxelMaterialSelectionParameters
{
	// Element r (x, y, z, w of entry r / 4): the shading bin of render index r's material, or NoShadingBin.
	FUintVector4 RenderIndexToShadingBin[32];
	FRDGTextureRef VisBuffer64 = nullptr;
	FRDGTextureUAVRef ShadingMask = nullptr;
	uint32 UniqueId = 0;

	static constexpr uint32 NoShadingBin = 0xFFFFFFFF;
	static constexpr int32 NumRenderIndices = 128;

	uint32 GetShadingBin(const int32 RenderIndex) const
	{
		return RenderIndexToShadingBin[RenderIndex / 4][RenderIndex % 4];
	}
	void SetShadingBin(const int32 RenderIndex, const uint32 ShadingBin)
	{
		RenderIndexToShadingBin[RenderIndex / 4][RenderIndex % 4] = ShadingBin;
	}

	static const FShaderParametersMetadata& GetMetadata();
};

// What the render graph hands the pass; the cluster buffers are byte-address views.
struct FVoxelNaniteMaterialSelectionPassParameters
{
	FRDGTextureRef VisBuffer64 = nullptr;
	FRDGTextureUAVRef ShadingMask = nullptr;
	FRDGBufferSRVRef ClusterPageData = nullptr;
	FRDGBufferSRVRef VisibleClustersSWHW = nullptr;
	FRDGBufferSRVRef AssemblyTransforms = nullptr;
	TRDGUniformBufferRef<FSceneUniformParameters> SceneUniformBuffer = nullptr;

	static const FShaderParametersMetadata& GetMetadata();
};

class FVoxelMaterialSelectionCS : public FMaterialShader
{
	DECLARE_SHADER_TYPE(FVoxelMaterialSelectionCS, Material);

public:
	using FParameters = FVoxelMaterialSelectionParameters;

	static constexpr int32 ThreadGroupSize = 8;

	// Voxel materials, on platforms whose highest feature level is SM6 or above.
	static bool ShouldCompilePermutation(const FMaterialShaderPermutationParameters& Parameters);
};
