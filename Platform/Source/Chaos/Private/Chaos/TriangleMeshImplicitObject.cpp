#include "Chaos/TriangleMeshImplicitObject.h"

namespace Chaos
{
	FTriangleMeshImplicitObject::FTriangleMeshImplicitObject(TArray<FVector3f>&& InParticles, TArray<TTriangleIndices<uint16>>&& InTriangles, TArray<uint16>&& InMaterialIndices)
		: MParticles(MoveTemp(InParticles))
		, SmallTriangles(MoveTemp(InTriangles))
		, MaterialIndices(MoveTemp(InMaterialIndices))
	{
		BuildSingleLeaf();
	}

	FTriangleMeshImplicitObject::FTriangleMeshImplicitObject(TArray<FVector3f>&& InParticles, TArray<TTriangleIndices<int32>>&& InTriangles, TArray<uint16>&& InMaterialIndices)
		: MParticles(MoveTemp(InParticles))
		, LargeTriangles(MoveTemp(InTriangles))
		, MaterialIndices(MoveTemp(InMaterialIndices))
		, bLargeIndices(true)
	{
		BuildSingleLeaf();
	}

	FTriangleMeshImplicitObject::FTriangleMeshImplicitObject(TArray<FVector3f>&& InParticles, TArray<TTriangleIndices<uint16>>&& InTriangles, TArray<uint16>&& InMaterialIndices, FTriangleMeshBVH&& InBVH, const FBox& InBounds)
		: MParticles(MoveTemp(InParticles))
		, SmallTriangles(MoveTemp(InTriangles))
		, MaterialIndices(MoveTemp(InMaterialIndices))
		, BVH(MoveTemp(InBVH))
		, Bounds(InBounds)
	{
	}

	FTriangleMeshImplicitObject::FTriangleMeshImplicitObject(TArray<FVector3f>&& InParticles, TArray<TTriangleIndices<int32>>&& InTriangles, TArray<uint16>&& InMaterialIndices, FTriangleMeshBVH&& InBVH, const FBox& InBounds)
		: MParticles(MoveTemp(InParticles))
		, LargeTriangles(MoveTemp(InTriangles))
		, MaterialIndices(MoveTemp(InMaterialIndices))
		, BVH(MoveTemp(InBVH))
		, Bounds(InBounds)
		, bLargeIndices(true)
	{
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

	void FTriangleMeshImplicitObject::BuildSingleLeaf()
	{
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
		FTriangleMeshBVHNode& Root = BVH.Nodes.Emplace_GetRef();
		Root.Children[0].Min = Min;
		Root.Children[0].Max = Max;
		Root.Children[0].NumTriangles = NumTriangles();
		Bounds = FBox(FVector(Min), FVector(Max));
	}

	void FTriangleMeshImplicitObject::FindOverlappingTriangles(const FVector3f& QueryMin, const FVector3f& QueryMax, TArray<int32>& OutTriangles) const
	{
		if (BVH.Nodes.Num() == 0)
		{
			return;
		}
		const auto Overlaps = [&](const FTriangleMeshBVHChild& Child)
		{
			return !(QueryMax.X < Child.Min.X || Child.Max.X < QueryMin.X
				|| QueryMax.Y < Child.Min.Y || Child.Max.Y < QueryMin.Y
				|| QueryMax.Z < Child.Min.Z || Child.Max.Z < QueryMin.Z);
		};
		TArray<int32> Stack = {0};
		while (Stack.Num() > 0)
		{
			const FTriangleMeshBVHNode& Node = BVH.Nodes[Stack.Pop(EAllowShrinking::No)];
			for (const FTriangleMeshBVHChild& Child : Node.Children)
			{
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
