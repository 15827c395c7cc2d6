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
		FTriangleMeshBVH BVH;
		FBox Bounds;
		bool bLargeIndices = false;

		void BuildSingleLeaf();
	};

	using FTriangleMeshImplicitObjectPtr = TRefCountPtr<FTriangleMeshImplicitObject>;
}
