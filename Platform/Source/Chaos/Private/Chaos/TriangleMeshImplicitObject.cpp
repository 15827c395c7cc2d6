/*
 * Builds a triangle mesh's query data once, in the constructors, and answers box queries from it.
 * Each constructor moves its arrays in, makes a one-leaf hierarchy unless one was handed over,
 * then derives the flat corner list and padded trace nodes. bLargeIndices decides which of the two
 * triangle arrays is read. Box queries walk the original unpadded hierarchy, not the trace nodes.
 */
#include "Chaos/TriangleMeshImplicitObject.h"

namespace Chaos
{
	FTriangleMeshImplicitObject::FTriangleMeshImplicitObject(TArray<FVector3f>&& InParticles, TArray<TTriangleIndices<uint16>>&& InTriangles, TArray<uint16>&& InMaterialIndices)
		: MParticles(MoveTemp(InParticles))
		, SmallTriangles(MoveTemp(InTriangles))
		, MaterialIndices(MoveTemp(InMaterialIndices))
	{
		// Must come before PrepareTraces, which turns the hierarchy's nodes into trace nodes and
		// would otherwise find none.
		BuildSingleLeaf();
		PrepareTraces();
	}

	FTriangleMeshImplicitObject::FTriangleMeshImplicitObject(TArray<FVector3f>&& InParticles, TArray<TTriangleIndices<int32>>&& InTriangles, TArray<uint16>&& InMaterialIndices)
		: MParticles(MoveTemp(InParticles))
		, LargeTriangles(MoveTemp(InTriangles))
		, MaterialIndices(MoveTemp(InMaterialIndices))
		, bLargeIndices(true)
	{
		// bLargeIndices is already set by the initialiser list, so the triangle count and lookups
		// here use LargeTriangles.
		BuildSingleLeaf();
		PrepareTraces();
	}

	FTriangleMeshImplicitObject::FTriangleMeshImplicitObject(TArray<FVector3f>&& InParticles, TArray<TTriangleIndices<uint16>>&& InTriangles, TArray<uint16>&& InMaterialIndices, FTriangleMeshBVH&& InBVH, const FBox& InBounds)
		: MParticles(MoveTemp(InParticles))
		, SmallTriangles(MoveTemp(InTriangles))
		, MaterialIndices(MoveTemp(InMaterialIndices))
		, BVH(MoveTemp(InBVH))
		, Bounds(InBounds)
	{
		// The caller's hierarchy and bounds are kept as given; PrepareTraces checks the node links
		// and leaf ranges, but the boxes are not compared with the vertices.
		PrepareTraces();
	}

	FTriangleMeshImplicitObject::FTriangleMeshImplicitObject(TArray<FVector3f>&& InParticles, TArray<TTriangleIndices<int32>>&& InTriangles, TArray<uint16>&& InMaterialIndices, FTriangleMeshBVH&& InBVH, const FBox& InBounds)
		: MParticles(MoveTemp(InParticles))
		, LargeTriangles(MoveTemp(InTriangles))
		, MaterialIndices(MoveTemp(InMaterialIndices))
		, BVH(MoveTemp(InBVH))
		, Bounds(InBounds)
		, bLargeIndices(true)
	{
		PrepareTraces();
	}

	FIntVector FTriangleMeshImplicitObject::GetTriangle(const int32 Index) const
	{
		if (bLargeIndices)
		{
			const TTriangleIndices<int32>& Triangle = LargeTriangles[Index];
			return FIntVector(Triangle.Indices[0], Triangle.Indices[1], Triangle.Indices[2]);
		}
		const TTriangleIndices<uint16>& Triangle = SmallTriangles[Index];
		return FIntVector(Triangle.Indices[0], Triangle.Indices[1], Triangle.Indices[2]);
	}

	void FTriangleMeshImplicitObject::PrepareTraces()
	{
		if (bLargeIndices)
		{
			CopyTriangleCorners(LargeTriangles);
		}
		else
		{
			CopyTriangleCorners(SmallTriangles);
		}

		const int32 NumNodes = BVH.Nodes.Num();
		const int32 NumMeshTriangles = NumTriangles();
		// Uninitialised storage is fine because the loop writes every field of both children, for
		// inner nodes and leaves alike.
		TraceNodes.SetNumUninitialized(NumNodes);
		for (int32 NodeIndex = 0; NodeIndex < NumNodes; NodeIndex++)
		{
			FTriangleMeshTraceNode& TraceNode = TraceNodes.GetData()[NodeIndex];
			for (int32 ChildIndex = 0; ChildIndex < 2; ChildIndex++)
			{
				const FTriangleMeshBVHChild& Child = BVH.Nodes.GetData()[NodeIndex].Children[ChildIndex];
				for (int32 Axis = 0; Axis < 3; Axis++)
				{
					const double Min = Child.Min[Axis];
					const double Max = Child.Max[Axis];
					// The two terms meet at a magnitude of 1000: a bound of 100 gets the 1e-6
					// floor, while 5000 gets 5e-6.
					const double Pad = FMath::Max(1e-6, 1e-9 * FMath::Max(FMath::Abs(Min), FMath::Abs(Max)));
					TraceNode.Min[Axis][ChildIndex] = Min - Pad;
					TraceNode.Max[Axis][ChildIndex] = Max + Pad;
				}
				if (!Child.bLeaf)
				{
					// A child must come after its parent in the array. That rules out cycles, so
					// any walk down from the root ends.
					checkf(Child.NodeIndex > NodeIndex && Child.NodeIndex < NumNodes, TEXT("Triangle mesh hierarchy: node %d refers to node %d of %d"), NodeIndex, Child.NodeIndex, NumNodes);
					TraceNode.Index[ChildIndex] = Child.NodeIndex;
					TraceNode.NumTriangles[ChildIndex] = -1;
					continue;
				}
				// The count is compared with what remains after FirstTriangle, because adding the
				// two could overflow int32. With 10 triangles, a leaf starting at 8 may hold at
				// most 2. An empty leaf passes whatever its FirstTriangle.
				checkf(Child.NumTriangles == 0 || (Child.FirstTriangle >= 0 && Child.NumTriangles > 0 && Child.NumTriangles <= NumMeshTriangles - Child.FirstTriangle),
					TEXT("Triangle mesh hierarchy: node %d holds triangles %d + %d of %d"), NodeIndex, Child.FirstTriangle, Child.NumTriangles, NumMeshTriangles);
				TraceNode.Index[ChildIndex] = Child.FirstTriangle;
				TraceNode.NumTriangles[ChildIndex] = Child.NumTriangles;
			}
		}
	}

	template <typename IndexType>
	void FTriangleMeshImplicitObject::CopyTriangleCorners(const TArray<TTriangleIndices<IndexType>>& Triangles)
	{
		// Three slots per triangle, so triangle 5 owns corners 15 to 17. The loop fills every
		// slot.
		TriangleCorners.SetNumUninitialized(3 * Triangles.Num());
		const FVector3f* const Particles = MParticles.GetData();
		const uint32 NumParticles = uint32(MParticles.Num());
		FVector3f* Corner = TriangleCorners.GetData();
		for (const TTriangleIndices<IndexType>& Triangle : Triangles)
		{
			// A negative index wraps past every count.
			const uint32 A = uint32(Triangle.Indices[0]);
			const uint32 B = uint32(Triangle.Indices[1]);
			const uint32 C = uint32(Triangle.Indices[2]);
			// The corners are checked before any particle is read. The single & evaluates all
			// three comparisons without short-circuit branches.
			checkf((A < NumParticles) & (B < NumParticles) & (C < NumParticles), TEXT("Triangle mesh: a triangle of corners %u, %u, %u over %u particles"), A, B, C, NumParticles);
			Corner[0] = Particles[A];
			Corner[1] = Particles[B];
			Corner[2] = Particles[C];
			Corner += 3;
		}
	}

	void FTriangleMeshImplicitObject::BuildSingleLeaf()
	{
		// The box starts inside out, so the first vertex replaces both limits. Only vertices used
		// by a triangle count; stray particles do not widen it.
		FVector3f Min(MAX_flt);
		FVector3f Max(-MAX_flt);
		for (int32 Index = 0; Index < NumTriangles(); Index++)
		{
			const FIntVector Triangle = GetTriangle(Index);
			for (int32 Corner = 0; Corner < 3; Corner++)
			{
				Min = Min.ComponentMin(MParticles[Triangle[Corner]]);
				Max = Max.ComponentMax(MParticles[Triangle[Corner]]);
			}
		}
		// Only child 0 is filled in. Its defaults already make it a leaf starting at triangle 0,
		// and child 1 stays an empty leaf that queries pass over.
		FTriangleMeshBVHNode& Root = BVH.Nodes.Emplace_GetRef();
		Root.Children[0].Min = Min;
		Root.Children[0].Max = Max;
		Root.Children[0].NumTriangles = NumTriangles();
		Bounds = FBox(FVector(Min), FVector(Max));
	}

	// Appends to OutTriangles without clearing it. Triangles are not tested one by one: a touched
	// leaf adds its whole range, so the caller gets candidates, some of which may lie outside the
	// query.
	void FTriangleMeshImplicitObject::FindOverlappingTriangles(const FVector3f& QueryMin, const FVector3f& QueryMax, TArray<int32>& OutTriangles) const
	{
		if (BVH.Nodes.Num() == 0)
		{
			return;
		}
		const auto Overlaps = [&](const FTriangleMeshBVHChild& Child)
		{
			// Strict comparisons make touching boxes overlap: a query ending at X = 2 still meets
			// a child box starting at X = 2.
			return !(QueryMax.X < Child.Min.X || Child.Max.X < QueryMin.X
				|| QueryMax.Y < Child.Min.Y || Child.Max.Y < QueryMin.Y
				|| QueryMax.Z < Child.Min.Z || Child.Max.Z < QueryMin.Z);
		};
		TArray<int32> Stack = {0};
		while (Stack.Num() > 0)
		{
			// Keeping the stack's allocation on each pop avoids reallocating when children are
			// pushed again.
			const FTriangleMeshBVHNode& Node = BVH.Nodes[Stack.Pop(EAllowShrinking::No)];
			for (const FTriangleMeshBVHChild& Child : Node.Children)
			{
				// An empty leaf's box means nothing (all zero by default), so the child is dropped
				// before the box test.
				if (Child.bLeaf && Child.NumTriangles == 0)
				{
					continue;
				}
				if (!Overlaps(Child))
				{
					continue;
				}
				if (!Child.bLeaf)
				{
					Stack.Add(Child.NodeIndex);
					continue;
				}
				for (int32 Index = Child.FirstTriangle; Index < Child.FirstTriangle + Child.NumTriangles; Index++)
				{
					OutTriangles.Add(Index);
				}
			}
		}
	}
}
