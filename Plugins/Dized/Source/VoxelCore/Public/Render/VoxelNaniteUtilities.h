#pragma once

#include "CoreMinimal.h"
#include "Templates/UniquePtr.h"
#include "Math/VoxelOctahedron.h"

class FStaticMeshRenderData;
class UStaticMesh;

// Nanite meshes built at run time from chunk meshes: one level of detail, no simplification.
// Triangles form clusters in index order (at most 128 triangles, a new cluster once one holds
// more than 253 vertices), clusters fill pages greedily (64 clusters or 32 KiB of GPU data),
// and a complete 4-ary hierarchy holds the clusters in its last level. Every page is a root page:
// nothing streams. The record layouts are those of Rendering/NaniteResources.h.
//
// 	FVoxelNaniteMesh Mesh;
// 	Mesh.Indices = Indices;
// 	Mesh.Positions = Positions;
// 	Mesh.Normals = Normals;
// 	TUniquePtr<FStaticMeshRenderData> RenderData = FVoxelUtilities::CreateStaticMeshRenderData(Mesh); // any thread
// 	UStaticMesh* StaticMesh = FVoxelUtilities::CreateStaticMesh(MoveTemp(RenderData));              // game thread
//
// Every page's clusters carry a block of input vertex indices: BlockHeader0 (32 bits),
// BlockHeader1 (32 bits), W (6 bits), then each new vertex's input index in W bits, W being the
// bit length of the vertex count; least significant bit first, padded to 4 bytes.
struct FVoxelNaniteMesh
{
	// Three per triangle.
	TConstArrayView<uint32> Indices;
	// Their count is the vertex count.
	TConstArrayView<FVector3f> Positions;
	// One per vertex.
	TConstArrayView<FVoxelOctahedron> Normals;
	// Empty, or one per vertex (FColor bytes).
	TConstArrayView<uint32> Colors;
	// At most 4 channels, each one per vertex.
	TArray<TConstArrayView<FVector2f>> TexCoords;
	// Positions are quantised to steps of 2^-PositionPrecision; -20 to 20.
	int32 PositionPrecision = 4;
	// Share vertices between the triangles of a cluster; otherwise each triangle brings three.
	bool bCompressVertices = true;
	int32 BlockHeader0 = 0;
	int32 BlockHeader1 = 0;
};

namespace FVoxelUtilities
{
	// Null for a mesh without vertices, and (with an error) for one that is malformed (index count
	// not a multiple of 3, an index out of range, per-vertex arrays of the wrong size, a position
	// that is not finite or quantises outside 32 bits, too many texture-coordinate channels). Any thread.
	TUniquePtr<FStaticMeshRenderData> CreateStaticMeshRenderData(const FVoxelNaniteMesh& Mesh);

	// A transient mesh with one default material slot that owns RenderData; null without render data. Game thread.
	UStaticMesh* CreateStaticMesh(TUniquePtr<FStaticMeshRenderData> RenderData);

	// The hierarchy depth that gives at least NumClusters leaf slots (4 per node of the last level); at least 1.
	int32 GetNaniteHierarchyLevels(int32 NumClusters);
}
