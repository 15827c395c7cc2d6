#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Templates/RefCounting.h"

namespace Chaos
{
	// Three vertex indices of one triangle, 16-bit or 32-bit.
	template <typename IndexType>
	struct TTriangleIndices
	{
		IndexType Indices[3] = {};
	};

	// One child of a hierarchy node: its box, then either another node (by index) or a leaf, a
	// range of the mesh's triangle list. A leaf child with no triangles is empty.
	struct FTriangleMeshBVHChild
	{
		FVector3f Min = FVector3f::ZeroVector;
		FVector3f Max = FVector3f::ZeroVector;
		bool bLeaf = true;
		int32 NodeIndex = -1;
		int32 FirstTriangle = 0;
		int32 NumTriangles = 0;
	};

	struct FTriangleMeshBVHNode
	{
		FTriangleMeshBVHChild Children[2];
	};

	// Node 0 is the root. The triangles of the leaves are stored in leaf order.
	struct FTriangleMeshBVH
	{
		TArray<FTriangleMeshBVHNode> Nodes;
	};

	// A hierarchy node as traces walk it, node for node. The two child boxes are grown by a hair
	// (1e-6, or 1e-9 of the larger magnitude of the axis' bounds, whichever is more) and widened
	// to double, the two children side by side on each axis so that one pass tests both: a
	// segment through a vertex or an edge on a box face is not lost to the rounding of its entry
	// and exit fractions.
	struct FTriangleMeshTraceNode
	{
		// [Axis][Child].
		double Min[3][2] = {};
		double Max[3][2] = {};
		// Per child: an inner node's index, or a leaf's first triangle.
		int32 Index[2] = {};
		// Per child: a leaf's triangle count, 0 for an empty leaf, -1 for an inner node.
		int32 NumTriangles[2] = {};
	};

	// A collision triangle mesh: vertex particles, triangles with 16-bit or 32-bit indices, a
	// material index per triangle (or none), and its bounding-volume hierarchy, either built here
	// or handed in by a caller that cooked it. Immutable and reference counted.
	class FTriangleMeshImplicitObject final : public FThreadSafeRefCountedObject
	{
	public:
		// Builds the hierarchy itself (a single leaf over every triangle).
		FTriangleMeshImplicitObject(TArray<FVector3f>&& InParticles, TArray<TTriangleIndices<uint16>>&& InTriangles, TArray<uint16>&& InMaterialIndices);
		FTriangleMeshImplicitObject(TArray<FVector3f>&& InParticles, TArray<TTriangleIndices<int32>>&& InTriangles, TArray<uint16>&& InMaterialIndices);

		// Takes a hierarchy cooked by the caller; the triangles and materials are in its leaf order.
		FTriangleMeshImplicitObject(TArray<FVector3f>&& InParticles, TArray<TTriangleIndices<uint16>>&& InTriangles, TArray<uint16>&& InMaterialIndices, FTriangleMeshBVH&& InBVH, const FBox& InBounds);
		FTriangleMeshImplicitObject(TArray<FVector3f>&& InParticles, TArray<TTriangleIndices<int32>>&& InTriangles, TArray<uint16>&& InMaterialIndices, FTriangleMeshBVH&& InBVH, const FBox& InBounds);

		[[nodiscard]] const TArray<FVector3f>& Particles() const
		{
			return MParticles;
		}
		[[nodiscard]] bool UsesLargeIndices() const
		{
			return bLargeIndices;
		}
		[[nodiscard]] const TArray<TTriangleIndices<uint16>>& GetSmallIndices() const
		{
			return SmallTriangles;
		}
		[[nodiscard]] const TArray<TTriangleIndices<int32>>& GetLargeIndices() const
		{
			return LargeTriangles;
		}
		[[nodiscard]] int32 NumTriangles() const
		{
			return bLargeIndices ? LargeTriangles.Num() : SmallTriangles.Num();
		}
		// The three vertex indices of a triangle, whatever their width.
		[[nodiscard]] FIntVector GetTriangle(int32 Index) const;
		// What traces read, made with the mesh: the corners of every triangle, three in a row in
		// triangle order (the triangles of a leaf side by side), and the hierarchy's nodes with
		// their boxes ready for segments. The hierarchy is checked to lie within the mesh.
		[[nodiscard]] const TArray<FVector3f>& GetTriangleCorners() const
		{
			return TriangleCorners;
		}
		[[nodiscard]] const TArray<FTriangleMeshTraceNode>& GetTraceNodes() const
		{
			return TraceNodes;
		}
		[[nodiscard]] const TArray<uint16>& GetMaterialIndices() const
		{
			return MaterialIndices;
		}
		[[nodiscard]] const FTriangleMeshBVH& GetBVH() const
		{
			return BVH;
		}
		[[nodiscard]] const FBox& BoundingBox() const
		{
			return Bounds;
		}

		// The triangles whose hierarchy leaf box overlaps the query (boxes tested inclusively).
		void FindOverlappingTriangles(const FVector3f& QueryMin, const FVector3f& QueryMax, TArray<int32>& OutTriangles) const;

	private:
		TArray<FVector3f> MParticles;
		TArray<TTriangleIndices<uint16>> SmallTriangles;
		TArray<TTriangleIndices<int32>> LargeTriangles;
		TArray<uint16> MaterialIndices;
		TArray<FVector3f> TriangleCorners;
		TArray<FTriangleMeshTraceNode> TraceNodes;
		FTriangleMeshBVH BVH;
		FBox Bounds;
		bool bLargeIndices = false;

		void BuildSingleLeaf();
		void PrepareTraces();
		template <typename IndexType>
		void CopyTriangleCorners(const TArray<TTriangleIndices<IndexType>>& Triangles);
	};

	using FTriangleMeshImplicitObjectPtr = TRefCountPtr<FTriangleMeshImplicitObject>;
}
