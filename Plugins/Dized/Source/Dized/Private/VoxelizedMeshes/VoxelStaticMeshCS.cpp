/*
 * Describes the parameters of a material compute shader and ties the shader class to its source
 * file and entry point. Each entry pairs a shader name and type with the byte offset of a C++
 * member, so a change to the parameter struct or to the shader's declarations needs the same
 * change in the table.
 */
#include "VoxelizedMeshes/VoxelStaticMeshCS.h"
#include "Utilities/VoxelShaderUtilities.h"

#include <cstddef>

const FShaderParametersMetadata& FVoxelStaticMeshCSParameters::GetMetadata()
{
	using FParameters = FVoxelStaticMeshCSParameters;
	// Built on the first call and then shared; a function-local static is initialized once even
	// when threads race to it.
	static const FShaderParametersMetadata Metadata(TEXT("FVoxelStaticMeshCSParameters"), TEXT("StaticMeshParameters"), sizeof(FParameters), {
		{TEXT("Vertices"), TEXT("Buffer<float4>"), UBMT_SRV, offsetof(FParameters, Vertices)},
		{TEXT("TangentX"), TEXT("Buffer<float4>"), UBMT_SRV, offsetof(FParameters, TangentX)},
		{TEXT("TangentY"), TEXT("Buffer<float4>"), UBMT_SRV, offsetof(FParameters, TangentY)},
		{TEXT("TangentZ"), TEXT("Buffer<float4>"), UBMT_SRV, offsetof(FParameters, TangentZ)},
		{TEXT("Colors"), TEXT("Buffer<float4>"), UBMT_SRV, offsetof(FParameters, Colors)},
		{TEXT("TextureCoordinates0"), TEXT("Buffer<float2>"), UBMT_SRV, offsetof(FParameters, TextureCoordinates0)},
		{TEXT("TextureCoordinates1"), TEXT("Buffer<float2>"), UBMT_SRV, offsetof(FParameters, TextureCoordinates1)},
		{TEXT("TextureCoordinates2"), TEXT("Buffer<float2>"), UBMT_SRV, offsetof(FParameters, TextureCoordinates2)},
		{TEXT("TextureCoordinates3"), TEXT("Buffer<float2>"), UBMT_SRV, offsetof(FParameters, TextureCoordinates3)},
		{TEXT("Attribute"), TEXT("int"), UBMT_INT32, offsetof(FParameters, Attribute)},
		{TEXT("OutData"), TEXT("RWBuffer<float4>"), UBMT_UAV, offsetof(FParameters, OutData)},
	});
	return Metadata;
}

// Binding this reference during static initialization makes the table exist early, without waiting
// for a first caller.
[[maybe_unused]] static const FShaderParametersMetadata& GVoxelStaticMeshCSParametersRegistration = FVoxelStaticMeshCSParameters::GetMetadata();

bool FVoxelStaticMeshCS::ShouldCompilePermutation(const FMaterialShaderPermutationParameters& Parameters)
{
	// Both tests must pass, so platforms below SM5 get no permutation for any material.
	return IsFeatureLevelSupported(Parameters.Platform, ERHIFeatureLevel::SM5) && FVoxelUtilities::ShouldCompileForMaterial(Parameters);
}

IMPLEMENT_MATERIAL_SHADER_TYPE(, FVoxelStaticMeshCS, TEXT("/Plugin/Dized/VoxelStaticMeshCS.usf"), TEXT("Main"), SF_Compute);
