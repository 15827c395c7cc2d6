#pragma once

#include "CoreMinimal.h"
#include "Mesher/VoxelChunkMesh.h"
#include "GlobalShader.h"
#include "RHIResources.h"
#include "Tasks/VoxelFuture.h"
#include "UObject/WeakObjectPtr.h"

class FCardRepresentationData;
class FDistanceFieldVolumeData;
class FRayTracingGeometry;
class FVoxelVertexFactory;
class FRHICommandListBase;
class FVoxelChunkMaterialData;
class URuntimeVirtualTexture;
struct FVoxelRenderSubsystem;

// The GPU form of one chunk mesh: index, vertex and normal buffers with their typed views, the
// ray-tracing geometry, the card representation and the distance field that the mesh component's
// scene proxy draws and hands the renderer. Made and prepared on a voxel task, uploaded once on
// the render thread, shared by the render record, its component and the proxy.
//
//     const TSharedRef<FVoxelMeshRenderData> RenderData = MakeShared<FVoxelMeshRenderData>(Mesh, MaterialData,
//         true, bLumen, bRayTracing, bDistanceField, Config.RuntimeVirtualTextures, NeighborLODs);
//     RenderData->InitializeAsync(Subsystem).Then(...);   // complete once the buffers exist
//
// After InitializeAsync returns only the render thread writes it (the upload frees Vertices, makes
// the GPU objects, sets bVertexFactoryInitialized). Destroy it on the render thread: the render
// record's deleter sends the last reference there.
//
// Buffers, as the vertex factory's shaders read them:
//     "Indices"   4 bytes per index,  static | shader resource | index buffer  (0x8101), R32_UINT
//     "Vertices" 16 bytes per vertex, static | shader resource | vertex buffer (0x4101), float4, W = 1
//     "Normals"   2 bytes per vertex, static | shader resource | vertex buffer (0x4101), R8G8
class FVoxelMeshRenderData : public TSharedFromThis<FVoxelMeshRenderData>
{
public:
	static constexpr uint32 IndexBufferUsage = BUF_Static | BUF_ShaderResource | BUF_IndexBuffer;
	static constexpr uint32 VertexBufferUsage = BUF_Static | BUF_ShaderResource | BUF_VertexBuffer;

	const TSharedRef<const FVoxelChunkMesh> Mesh;
	const TSharedPtr<FVoxelChunkMaterialData> MaterialData;
	// False for a chunk Nanite draws: the mesh then only serves ray tracing, distance fields and cards.
	const bool bRenderMainPass;
	const bool bLumen;
	const bool bRayTracing;
	const bool bDistanceField;
	const TArray<TWeakObjectPtr<URuntimeVirtualTexture>> RuntimeVirtualTextures;
	const float DistanceFieldSelfShadowBias = 0.f;

	bool bVertexFactoryInitialized = false;
	// The feature level the vertex factory is made for (the world's), set by InitializeAsync.
	ERHIFeatureLevel::Type FeatureLevel = ERHIFeatureLevel::SM5;

	// The positions to upload, transitioned for the chunk's neighbours; freed by the upload.
	TArray<FVector4f> Vertices;

	FBufferRHIRef IndexBuffer;
	FShaderResourceViewRHIRef IndicesSRV;
	FBufferRHIRef VertexBuffer;
	FShaderResourceViewRHIRef VerticesSRV;
	FBufferRHIRef NormalBuffer;
	FShaderResourceViewRHIRef NormalsSRV;
	// Made by InitRHI, its resource initialised by the mesh update that hands the data to a component.
	TUniquePtr<FVoxelVertexFactory> VertexFactory;

	int32 RayTracingGeometryGroupHandle = -1;
	TUniquePtr<FRayTracingGeometry> RayTracingGeometry;
	TUniquePtr<FCardRepresentationData> CardRepresentation;
	TSharedPtr<FDistanceFieldVolumeData> DistanceField;

	// Worker thread.
	FVoxelMeshRenderData(
		const TSharedRef<const FVoxelChunkMesh>& InMesh,
		const TSharedPtr<FVoxelChunkMaterialData>& InMaterialData,
		bool bInRenderMainPass,
		bool bInLumen,
		bool bInRayTracing,
		bool bInDistanceField,
		const TArray<TWeakObjectPtr<URuntimeVirtualTexture>>& InRuntimeVirtualTextures,
		const FVoxelChunkNeighborLODs& NeighborLODs);
	// Render thread.
	~FVoxelMeshRenderData();

	// Worker thread: the card data and distance field, then the upload as a render command; the
	// future completes once the upload has run. The object must be owned by a shared pointer.
	FVoxelFuture InitializeAsync(const FVoxelRenderSubsystem& RenderSubsystem);
	// Render thread: the buffers, their views, the vertex factory (not yet initialised) and the
	// ray-tracing geometry.
	void InitRHI(FRHICommandListBase& RHICmdList);

	int32 GetNumIndices() const
	{
		return Mesh->Indices.Num();
	}
	int32 GetNumVertices() const
	{
		return Mesh->Positions.Num();
	}
	// The mesh's positions as float4 with W = 1, moved to their transitions where a coarser
	// neighbour claims them: the chunk mesh's transitioned vertices, widened.
	static void MakeTransitionedVertices(const FVoxelChunkMesh& Mesh, const FVoxelChunkNeighborLODs& NeighborLODs, TArray<FVector4f>& OutVertices);

	// The six axis cards of the mesh bounds, -X, +X, -Y, +Y, -Z, +Z, each half the bounds' size + 1.
	static TUniquePtr<FCardRepresentationData> MakeCardRepresentation(const FVoxelBox& Bounds);
};
