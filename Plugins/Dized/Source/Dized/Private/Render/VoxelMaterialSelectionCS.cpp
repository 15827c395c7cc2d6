/*
 * Describes two parameter structs to the shader system and registers a material compute shader for
 * SM6 platforms. Each struct has one metadata table, built on the first GetMetadata call and
 * shared afterwards; the references near the end force that first call while static objects are
 * being initialized.
 */
#include "Render/VoxelMaterialSelectionCS.h"

#include "Utilities/VoxelShaderUtilities.h"

#include <cstddef>

const FShaderParametersMetadata& FVoxelMaterialSelectionParameters::GetMetadata()
{
	using FParameters = FVoxelMaterialSelectionParameters;
	// Offsets and total size come from the struct, so reordering its members is picked up here.
	// The name and type strings are plain text that the compiler does not compare with the
	// members, so a renamed or retyped member needs its strings edited by hand.
	static const FShaderParametersMetadata Metadata(TEXT("FVoxelMaterialSelectionParameters"), TEXT("MaterialSelectionParameters"), sizeof(FParameters), {
		{TEXT("RenderIndexToShadingBin"), TEXT("uint4[32]"), UBMT_UINT32, offsetof(FParameters, RenderIndexToShadingBin)},
		{TEXT("VisBuffer64"), TEXT("Texture2D<UlongType>"), UBMT_TEXTURE, offsetof(FParameters, VisBuffer64)},
		{TEXT("ShadingMask"), TEXT("RWTexture2D<uint>"), UBMT_UAV, offsetof(FParameters, ShadingMask)},
		{TEXT("UniqueId"), TEXT("uint"), UBMT_UINT32, offsetof(FParameters, UniqueId)},
	});
	return Metadata;
}

const FShaderParametersMetadata& FVoxelNaniteMaterialSelectionPassParameters::GetMetadata()
{
	using FParameters = FVoxelNaniteMaterialSelectionPassParameters;
	static const FShaderParametersMetadata Metadata(TEXT("FVoxelNaniteMaterialSelectionPassParameters"), TEXT("VoxelNaniteMaterialSelectionPass"), sizeof(FParameters), {
		{TEXT("VisBuffer64"), TEXT("Texture2D<UlongType>"), UBMT_TEXTURE, offsetof(FParameters, VisBuffer64)},
		{TEXT("ShadingMask"), TEXT("RWTexture2D<uint>"), UBMT_UAV, offsetof(FParameters, ShadingMask)},
		{TEXT("ClusterPageData"), TEXT("ByteAddressBuffer"), UBMT_SRV, offsetof(FParameters, ClusterPageData)},
		{TEXT("VisibleClustersSWHW"), TEXT("ByteAddressBuffer"), UBMT_SRV, offsetof(FParameters, VisibleClustersSWHW)},
		{TEXT("AssemblyTransforms"), TEXT("ByteAddressBuffer"), UBMT_SRV, offsetof(FParameters, AssemblyTransforms)},
		{TEXT("SceneUniformBuffer"), TEXT("FSceneUniformParameters"), UBMT_INVALID, offsetof(FParameters, SceneUniformBuffer)},
	});
	return Metadata;
}

// The reference itself is not read here; initializing it is what runs GetMetadata, so the table
// exists before any pass asks for it.
[[maybe_unused]] static const FShaderParametersMetadata& GVoxelMaterialSelectionParametersRegistration = FVoxelMaterialSelectionParameters::GetMetadata();
[[maybe_unused]] static const FShaderParametersMetadata& GVoxelNaniteMaterialSelectionPassParametersRegistration = FVoxelNaniteMaterialSelectionPassParameters::GetMetadata();

bool FVoxelMaterialSelectionCS::ShouldCompilePermutation(const FMaterialShaderPermutationParameters& Parameters)
{
	// Both tests must pass, and the platform test comes first, so the material is not examined on
	// platforms below SM6.
	return IsFeatureLevelSupported(Parameters.Platform, ERHIFeatureLevel::SM6) && FVoxelUtilities::ShouldCompileForMaterial(Parameters);
}

IMPLEMENT_MATERIAL_SHADER_TYPE(, FVoxelMaterialSelectionCS, TEXT("/Plugin/Dized/VoxelMaterialSelectionCS.usf"), TEXT("Main"), SF_Compute);
