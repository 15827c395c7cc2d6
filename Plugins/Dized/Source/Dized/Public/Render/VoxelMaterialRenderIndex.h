#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "VoxelMaterialRenderIndex.generated.h"

// The slot of one surface type's material inside a mega-material: what chunk vertices carry and
// the GPU selects the material by. Index 0 stands for no layer: the null surface types and every
// surface type the mega-material does not list render with it.
USTRUCT(BlueprintType)
struct FVoxelMaterialRenderIndex
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	uint8 Index = 0;

	FVoxelMaterialRenderIndex() = default;
	explicit FVoxelMaterialRenderIndex(const uint8 InIndex)
		: Index(InIndex)
	{
	}

	bool operator==(const FVoxelMaterialRenderIndex& Other) const
	{
		return Index == Other.Index;
	}
	friend uint32 GetTypeHash(const FVoxelMaterialRenderIndex& RenderIndex)
	{
		return RenderIndex.Index;
	}
};
