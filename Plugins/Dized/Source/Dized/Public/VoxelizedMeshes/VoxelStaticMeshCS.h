#pragma once

#include "CoreMinimal.h"
#include "MaterialShader.h"
#include "RenderGraphResources.h"
#include "ShaderParameterMetadata.h"

// The material evaluation the voxelizer runs for each metadata entry of a mesh: the shader reads
// the mesh's vertex attributes and writes, per evaluated sample, the float4 value of the material
// attribute named by Attribute (an EVoxelStaticMeshMetadataAttribute). Voxelizing is a build step,
// so the runtime only registers the type and its parameters' layout, bound in shader code as
// "StaticMeshParameters":
//
//     const FMaterialShaderType* Type = FMaterialShaderType::Find(TEXT("FVoxelStaticMeshCS"));
//     const FShaderParametersMetadata* Layout = FShaderParametersMetadata::FindByShaderVariableName(TEXT("StaticMeshParameters"));
struct alignas(16) FVoxelStaticMeshCSParameters
{
	FRDGBufferSRVRef Vertices = nullptr;
	FRDGBufferSRVRef TangentX = nullptr;
	FRDGBufferSRVRef TangentY = nullptr;
	FRDGBufferSRVRef TangentZ = nullptr;
	FRDGBufferSRVRef Colors = nullptr;
	FRDGBufferSRVRef TextureCoordinates0 = nullptr;
	FRDGBufferSRVRef TextureCoordinates1 = nullptr;
	FRDGBufferSRVRef TextureCoordinates2 = nullptr;
	FRDGBufferSRVRef TextureCoordinates3 = nullptr;
	int32 Attribute = 0;
	FRDGBufferUAVRef OutData = nullptr;

	static const FShaderParametersMetadata& GetMetadata();
};
static_assert(sizeof(FVoxelStaticMeshCSParameters) == 96);

class FVoxelStaticMeshCS : public FMaterialShader
{
	DECLARE_SHADER_TYPE(FVoxelStaticMeshCS, Material);

public:
	using FParameters = FVoxelStaticMeshCSParameters;

	// Voxel materials, on SM5 platforms and above.
	static bool ShouldCompilePermutation(const FMaterialShaderPermutationParameters& Parameters);
};
