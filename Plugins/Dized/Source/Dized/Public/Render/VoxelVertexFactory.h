#pragma once

#include "CoreMinimal.h"
#include "RHIResources.h"
#include "ShaderParameterMetadata.h"
#include "UniformBuffer.h"
#include "VertexFactory.h"

class FVoxelChunkMaterialData;

// What the chunk shaders read, bound as one uniform buffer named "VoxelVertexFactory" (80 bytes:
// the layout is the shader's, member for member; see VoxelVertexFactory.ush).
struct alignas(16) FVoxelVertexFactoryGlobalParameters
{
	int32 VoxelDebugMode = 0;
	// Positions in chunk cell units (W = 1), octahedral normals as two 0..1 values, the triangle list.
	FRHIShaderResourceView* Vertices = nullptr;
	FRHIShaderResourceView* Normals = nullptr;
	FRHIShaderResourceView* Indices = nullptr;
	// The chunk's table in the chunk indices pool, which points at its entries in the materials pool.
	int32 ChunkIndicesIndex = 0;
	FRHITexture* ChunkIndices_Texture = nullptr;
	int32 ChunkIndices_TextureSizeLog2 = 0;
	FRHITexture* Materials_Texture = nullptr;
	int32 Materials_TextureSizeLog2 = 0;

	static const FShaderParametersMetadata& GetStructMetadata();
};

// The vertex factory chunk meshes are drawn with. It has no vertex streams of its own (only the
// engine's primitive-id stream): the shaders fetch positions, normals and indices from the three
// views, and the chunk's material layers from the two pool textures, all through one uniform
// buffer. The type is picked at creation: with barycentrics where the platform reads them, and
// the debug variant only then and for a non-zero debug mode.
//
//     TUniquePtr<FVoxelVertexFactory> VertexFactory = MakeUnique<FVoxelVertexFactory>(FeatureLevel, FVoxelVertexFactory::GetDebugModeSetting());
//     VertexFactory->VerticesSRV = ...;   // and NormalsSRV, IndicesSRV, MaterialData
//     VertexFactory->InitResource(RHICmdList);
//
// Render thread only. The uniform buffer is immutable once made; a new InitRHI replaces it. A
// pool that has no texture yet binds the black dummy texture, so the bindings are always valid.
class FVoxelVertexFactory : public FVertexFactory
{
public:
	FVoxelVertexFactory(ERHIFeatureLevel::Type InFeatureLevel, int32 InDebugMode);

	// 0 except for the debug type.
	const int32 DebugMode;

	FShaderResourceViewRHIRef VerticesSRV;
	FShaderResourceViewRHIRef NormalsSRV;
	FShaderResourceViewRHIRef IndicesSRV;
	TSharedPtr<const FVoxelChunkMaterialData> MaterialData;

	// The pool textures the uniform buffer points at, kept alive with it.
	FTextureRHIRef ChunkIndicesTexture;
	FTextureRHIRef MaterialsTexture;
	TUniformBufferRef<FVoxelVertexFactoryGlobalParameters> UniformBuffer;

	const FVertexFactoryType* GetType() const override
	{
		return Type;
	}
	void InitRHI(FRHICommandListBase& RHICmdList) override;
	void ReleaseRHI() override;

	// "voxel.MegaMaterial.DebugMode", 0 while that variable is not registered.
	static int32 GetDebugModeSetting();

	// The type a factory of that feature level and debug mode draws with.
	static const FVertexFactoryType& ChooseType(ERHIFeatureLevel::Type FeatureLevel, int32 DebugMode);

	static const FVertexFactoryType& GetNoBarycentricsType();
	static const FVertexFactoryType& GetWithBarycentricsType();
	static const FVertexFactoryType& GetWithBarycentricsDebugType();
	static bool IsVoxelType(const FVertexFactoryType& Type);

private:
	const FVertexFactoryType* Type;
};

// Binds a voxel factory's uniform buffer to a vertex, pixel or ray hit-group shader that reads it.
class FVoxelVertexFactoryShaderParameters : public FVertexFactoryShaderParameters
{
public:
	void GetElementShaderBindings(const FShaderUniformBufferLayout& Shader, const FVertexFactory& VertexFactory, FMeshDrawSingleShaderBindings& ShaderBindings) const override;
};
