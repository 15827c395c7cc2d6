#pragma once

#include "CoreMinimal.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

// Makes surface-type blends from weighted pairs in any weight scale: a pair of a type already
// added adds its weight, others are appended in order.
//
//     FVoxelSurfaceTypeBlendBuilder Builder;
//     Builder.Add(Grass, 3.f);
//     Builder.Add(Rock, 1.f);
//     Builder.Build(Blend);   // Grass 49151, Rock 16384, in ascending type order
//
// Build keeps the 15 heaviest pairs (dropping the last of equal lowest weights), quantises each
// to floor(w * 65535 / sum), drops those that become 0 and gives the remainder to the last layer
// kept, so the weights sum to exactly 65535; all-zero weights give an empty blend. Null types and
// weights that are not above 0 or not finite are never added. One thread at a time.
class FVoxelSurfaceTypeBlendBuilder
{
public:
	struct FPair
	{
		FVoxelSurfaceType Type;
		float Weight = 0.f;
	};

	void Add(FVoxelSurfaceType Type, float Weight);
	// Add for callers whose types are known distinct (merges of type-ordered lists): no search.
	void AddDistinct(const FVoxelSurfaceType Type, const float Weight)
	{
		if (!Type.IsNull() && Weight > 0.f && Weight <= TNumericLimits<float>::Max())
		{
			Pairs.Add({Type, Weight});
		}
	}
	void Reset()
	{
		Pairs.Reset();
	}
	int32 Num() const
	{
		return Pairs.Num();
	}
	// bSkipSort: the pairs were added in ascending type order already.
	void Build(FVoxelSurfaceTypeBlend& Out, bool bSkipSort = false);

private:
	TArray<FPair, TInlineAllocator<16>> Pairs;
};
