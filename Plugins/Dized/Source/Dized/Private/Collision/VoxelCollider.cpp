/*
 * Turns a triangle mesh into a collider: it checks the indices, picks one surface type per
 * triangle from the top blend layers of its three vertices, and hands the triangles with their
 * material indices to the AABB tree builder. A material index is a position in the collider's
 * surface type list, so the two are built together and must stay matched. Bad indices or a failed
 * build give null.
 */
#include "Collision/VoxelCollider.h"

#include "Mesher/VoxelChunkMesh.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Trees/VoxelTriangleAABBTree.h"

TSharedPtr<const FVoxelCollider> FVoxelCollider::Create(const FVoxelChunkMesh& Mesh)
{
	return Create(Mesh.Indices, Mesh.Positions, Mesh.SurfaceTypeBlends);
}

TSharedPtr<const FVoxelCollider> FVoxelCollider::Create(const TConstArrayView<int32> Indices, const TConstArrayView<FVector3f> Positions, const TConstArrayView<FVoxelSurfaceTypeBlend> SurfaceTypeBlends)
{
	// The cook refuses these too; checking first keeps the blends below in range.
	if (Indices.Num() == 0 || Indices.Num() % 3 != 0)
	{
		return nullptr;
	}
	for (const int32 Index : Indices)
	{
		if (Index < 0 || Index >= Positions.Num())
		{
			return nullptr;
		}
	}

	const int32 NumTriangles = Indices.Num() / 3;
	TArray<uint16> MaterialIndices;
	MaterialIndices.SetNumUninitialized(NumTriangles);
	TArray<FVoxelSurfaceType, TInlineAllocator<16>> SeenTypes;
	TArray<FVoxelObjectPtr> SurfaceTypes;

	// A vertex without a blend gets a default layer, so missing blend data does not stop the
	// build.
	const auto TopLayer = [&](const int32 Vertex)
	{
		return SurfaceTypeBlends.IsValidIndex(Vertex) ? SurfaceTypeBlends[Vertex].GetTopLayer() : FVoxelSurfaceTypeBlendLayer();
	};
	for (int32 Triangle = 0; Triangle < NumTriangles; Triangle++)
	{
		const FVoxelSurfaceTypeBlendLayer Top0 = TopLayer(Indices[3 * Triangle + 0]);
		const FVoxelSurfaceTypeBlendLayer Top1 = TopLayer(Indices[3 * Triangle + 1]);
		const FVoxelSurfaceTypeBlendLayer Top2 = TopLayer(Indices[3 * Triangle + 2]);

		FVoxelSurfaceType Type;
		// The heaviest top layer wins, and on a tie the later vertex does: weights 5, 5, 3 pick
		// vertex 1, and 5, 5, 5 pick vertex 2.
		if (Top0.Weight > Top1.Weight && Top0.Weight > Top2.Weight)
		{
			Type = Top0.Type;
		}
		else if (Top2.Weight < Top1.Weight)
		{
			Type = Top1.Type;
		}
		else
		{
			Type = Top2.Type;
		}

		int32 MaterialIndex = SeenTypes.Find(Type);
		if (MaterialIndex == INDEX_NONE)
		{
			// Past 65536 distinct types the last index is shared; the registry holds far fewer.
			MaterialIndex = FMath::Min(SeenTypes.Num(), int32(MAX_uint16));
			if (SeenTypes.Num() <= int32(MAX_uint16))
			{
				// Both lists grow together, so an index found in SeenTypes also fits SurfaceTypes.
				SeenTypes.Add(Type);
				SurfaceTypes.Add(Type.GetSurfaceTypeAsset());
			}
		}
		MaterialIndices[Triangle] = uint16(MaterialIndex);
	}

	Chaos::FTriangleMeshImplicitObjectPtr TriangleMesh = FVoxelTriangleAABBTree::Create(Indices, Positions, MaterialIndices);
	if (!TriangleMesh)
	{
		return nullptr;
	}
	const TSharedRef<FVoxelCollider> Collider = MakeShared<FVoxelCollider>();
	Collider->TriangleMesh = MoveTemp(TriangleMesh);
	Collider->SurfaceTypes = MoveTemp(SurfaceTypes);
	return Collider;
}
