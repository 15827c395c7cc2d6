/*
 * Turns an indexed triangle list into a Chaos triangle mesh for collision. Create validates the
 * input and picks the index width, then CreateMesh drops triangles that are too small and builds
 * the mesh. With fast cooking off, the Chaos constructor receives only the geometry. With it on,
 * an FVoxelAABBTree is built over the triangles and translated into a Chaos BVH, and triangles and
 * materials are reordered so that a leaf covers one contiguous range.
 */
#include "Trees/VoxelTriangleAABBTree.h"

#include "HAL/IConsoleManager.h"
#include "Trees/VoxelAABBTree.h"
#include "Startup/VoxelCoreGlobals.h"

#include <atomic>

namespace
{
	std::atomic<bool> GVoxelCollisionFastCooking{true};
	FAutoConsoleVariableRef CVarVoxelCollisionFastCooking(
		TEXT("voxel.collision.FastCooking"),
		GVoxelCollisionFastCooking,
		TEXT("Custom cooking for Chaos collision meshes"));

	// The square of 1e-4 in single precision.
	constexpr double MinSquaredArea = 9.99999949475751e-9;

	// Relies on the checks in Create, since it reads indices and vertices through raw pointers.
	// Returns null when no triangle survives the area test.
	template <typename IndexType>
	Chaos::FTriangleMeshImplicitObjectPtr CreateMesh(
		const TConstArrayView<int32> Indices,
		const TConstArrayView<FVector3f> Vertices,
		const TConstArrayView<uint16> MaterialIndices)
	{
		using FTriangle = Chaos::TTriangleIndices<IndexType>;
		const int32 NumTriangles = Indices.Num() / 3;

		TArray<FTriangle> Triangles;
		TArray<uint16> Materials;
		Triangles.Reserve(NumTriangles);
		Materials.Reserve(MaterialIndices.Num() > 0 ? NumTriangles : 0);
		// Create checked every index against the vertices.
		const int32* const IndexData = Indices.GetData();
		const FVector3f* const VertexData = Vertices.GetData();
		for (int32 Index = 0; Index < NumTriangles; Index++)
		{
			const int32 A = IndexData[3 * Index + 0];
			const int32 B = IndexData[3 * Index + 1];
			const int32 C = IndexData[3 * Index + 2];
			const FVector PA(VertexData[A]);
			const FVector PB(VertexData[B]);
			const FVector PC(VertexData[C]);
			// The cross product has twice the triangle's area as its length, hence the division by
			// 4 after squaring. Right-angled legs of 0.01 give 2.5e-9 and are dropped, while legs
			// of 0.02 give 4e-8 and are kept.
			const double SquaredArea = FVector::CrossProduct(PB - PA, PC - PA).SizeSquared() / 4;
			// Written as a negated comparison so that a NaN area is rejected too.
			if (!(SquaredArea > MinSquaredArea))
			{
				continue;
			}
			Triangles.Add(FTriangle{{IndexType(A), IndexType(B), IndexType(C)}});
			if (MaterialIndices.Num() > 0)
			{
				// Added only for kept triangles, so Materials stays parallel to Triangles. Index
				// still counts the input triangles here.
				Materials.Add(MaterialIndices[Index]);
			}
		}
		if (Triangles.Num() == 0)
		{
			return nullptr;
		}

		// Copies the full vertex array, including vertices used only by dropped triangles, so the
		// indices need no remapping.
		TArray<FVector3f> Particles(Vertices.GetData(), Vertices.Num());

		if (!GVoxelCollisionFastCooking.load(std::memory_order_relaxed))
		{
			return new Chaos::FTriangleMeshImplicitObject(MoveTemp(Particles), MoveTemp(Triangles), MoveTemp(Materials));
		}

		FVoxelAABBTree::FElements Elements;
		Elements.SetNum(Triangles.Num());
		for (int32 Index = 0; Index < Triangles.Num(); Index++)
		{
			const FTriangle& Triangle = Triangles.GetData()[Index];
			const FVector3f& PA = VertexData[Triangle.Indices[0]];
			const FVector3f& PB = VertexData[Triangle.Indices[1]];
			const FVector3f& PC = VertexData[Triangle.Indices[2]];
			// The payload is the position in the filtered Triangles array, not in the input.
			Elements.Set(Index, FVoxelFloatBox(FVector3f::Min3(PA, PB, PC), FVector3f::Max3(PA, PB, PC)), Index);
		}
		FVoxelAABBTree Tree(22, 16);
		Tree.Build(MoveTemp(Elements));

		TArray<FTriangle> OrderedTriangles;
		TArray<uint16> OrderedMaterials;
		OrderedTriangles.Reserve(Triangles.Num());
		OrderedMaterials.Reserve(Materials.Num());
		// Appends the leaf's triangles to the ordered arrays and returns the child entry that
		// refers to them. With 10 triangles already written, a leaf with payloads 5, 2, 7 gets
		// FirstTriangle 10 and NumTriangles 3, and those triangles land at 10, 11 and 12.
		const auto MakeLeafChild = [&](const FVoxelFloatBox& Bounds, const FVoxelAABBTree::FLeaf& Leaf)
		{
			Chaos::FTriangleMeshBVHChild Child;
			Child.Min = FVector3f(Bounds.Min.X, Bounds.Min.Y, Bounds.Min.Z);
			Child.Max = FVector3f(Bounds.Max.X, Bounds.Max.Y, Bounds.Max.Z);
			Child.bLeaf = true;
			// Must be read before the loop below appends anything.
			Child.FirstTriangle = OrderedTriangles.Num();
			Child.NumTriangles = Leaf.End - Leaf.Start;
			// The payloads are the indices of the triangles the tree was built over.
			const int32* const Payloads = Tree.GetPayloads().GetData();
			for (int32 Index = Leaf.Start; Index < Leaf.End; Index++)
			{
				OrderedTriangles.Add(Triangles.GetData()[Payloads[Index]]);
			}
			if (Materials.Num() > 0)
			{
				// Walks the payloads in the same order as the triangles, which keeps each material
				// at its triangle's new position.
				for (int32 Index = Leaf.Start; Index < Leaf.End; Index++)
				{
					OrderedMaterials.Add(Materials.GetData()[Payloads[Index]]);
				}
			}
			return Child;
		};

		const TArray<FVoxelAABBTree::FNode>& TreeNodes = Tree.GetNodes();
		Chaos::FTriangleMeshBVH BVH;
		// A mesh node describes its two children and never itself, so a tree that is a single leaf
		// still needs one mesh node to hold it. Its second child keeps the default value.
		if (TreeNodes[0].bLeaf)
		{
			BVH.Nodes.AddDefaulted();
			BVH.Nodes[0].Children[0] = MakeLeafChild(Tree.GetBounds(), Tree.GetLeaves()[TreeNodes[0].ChildIndex0]);
		}
		else
		{
			// Pairs of (tree node, mesh node); a mesh node index is given when its tree node is first seen.
			TArray<TPair<int32, int32>> Stack;
			// Mesh node 0 stands for tree node 0. Only inner tree nodes get a mesh node; leaves
			// are stored directly in their parent's child slot.
			BVH.Nodes.AddDefaulted();
			Stack.Add({0, 0});
			while (Stack.Num() > 0)
			{
				const TPair<int32, int32> Entry = Stack.Pop(EAllowShrinking::No);
				const FVoxelAABBTree::FNode& Node = TreeNodes[Entry.Key];
				for (int32 ChildIndex = 0; ChildIndex < 2; ChildIndex++)
				{
					const FVoxelFloatBox& Bounds = ChildIndex == 0 ? Node.ChildBounds0 : Node.ChildBounds1;
					const FVoxelAABBTree::FNode& Child = TreeNodes[ChildIndex == 0 ? Node.ChildIndex0 : Node.ChildIndex1];
					// Filled as a local and stored by index at the end, because AddDefaulted below
					// can reallocate BVH.Nodes and would invalidate a reference into it.
					Chaos::FTriangleMeshBVHChild MeshChild;
					if (Child.bLeaf)
					{
						MeshChild = MakeLeafChild(Bounds, Tree.GetLeaves()[Child.ChildIndex0]);
					}
					else
					{
						MeshChild.Min = FVector3f(Bounds.Min.X, Bounds.Min.Y, Bounds.Min.Z);
						MeshChild.Max = FVector3f(Bounds.Max.X, Bounds.Max.Y, Bounds.Max.Z);
						MeshChild.bLeaf = false;
						MeshChild.NodeIndex = BVH.Nodes.AddDefaulted();
						Stack.Add({ChildIndex == 0 ? Node.ChildIndex0 : Node.ChildIndex1, MeshChild.NodeIndex});
					}
					BVH.Nodes[Entry.Value].Children[ChildIndex] = MeshChild;
				}
			}
		}

		const FBox Bounds = FBox(Tree.GetBounds().ToDouble().Min, Tree.GetBounds().ToDouble().Max);
		return new Chaos::FTriangleMeshImplicitObject(MoveTemp(Particles), MoveTemp(OrderedTriangles), MoveTemp(OrderedMaterials), MoveTemp(BVH), Bounds);
	}
}

// Returns null without logging for an empty list or one whose length is not a multiple of three.
// MaterialIndices must be empty or hold one entry per input triangle.
Chaos::FTriangleMeshImplicitObjectPtr FVoxelTriangleAABBTree::Create(
	const TConstArrayView<int32> Indices,
	const TConstArrayView<FVector3f> Vertices,
	const TConstArrayView<uint16> MaterialIndices)
{
	if (Indices.Num() == 0 || Indices.Num() % 3 != 0)
	{
		return nullptr;
	}
	for (const int32 Index : Indices)
	{
		if (Index < 0 || Index >= Vertices.Num())
		{
			UE_LOG(LogVoxel, Error, TEXT("FVoxelTriangleAABBTree::Create: vertex index %d outside the %d vertices"), Index, Vertices.Num());
			return nullptr;
		}
	}
	if (MaterialIndices.Num() != 0 && MaterialIndices.Num() != Indices.Num() / 3)
	{
		UE_LOG(LogVoxel, Error, TEXT("FVoxelTriangleAABBTree::Create: %d material indices for %d triangles"), MaterialIndices.Num(), Indices.Num() / 3);
		return nullptr;
	}

	// With 65534 vertices the highest index is 65533, which fits in uint16. Larger meshes use
	// 32-bit indices.
	if (Vertices.Num() <= 65534)
	{
		return CreateMesh<uint16>(Indices, Vertices, MaterialIndices);
	}
	return CreateMesh<int32>(Indices, Vertices, MaterialIndices);
}
