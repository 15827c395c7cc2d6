#pragma once

#include "CoreMinimal.h"

// A surface type of the current table, by index; the default one is index 0.
struct FVoxelSurfaceType
{
	uint16 Index = 0;

	bool operator==(const FVoxelSurfaceType& Other) const
	{
		return Index == Other.Index;
	}
};

struct FVoxelSurfaceTypeBlendLayer
{
	FVoxelSurfaceType Type;
	// Relative: a blend's weights need not add up to anything.
	uint16 Weight = 0;
};

// The surface types blended at one position: up to MaxLayers weighted types. Stamps write them
// into a query's outputs; copies copy only the entries in use.
//
//     FVoxelSurfaceTypeBlend Blend;
//     Blend.AddLayer(Grass, 3);
//     Blend.AddLayer(Rock, 1);
//     const TOptional<FVoxelSurfaceType> Top = Blend.GetTopType();   // Grass
//
// A layer added to a full blend is dropped. Plain data, no thread rules of its own.
class FVoxelSurfaceTypeBlend
{
public:
	static constexpr int32 MaxLayers = 15;

	FVoxelSurfaceTypeBlend() = default;
	FVoxelSurfaceTypeBlend(const FVoxelSurfaceTypeBlend& Other)
	{
		*this = Other;
	}
	FVoxelSurfaceTypeBlend& operator=(const FVoxelSurfaceTypeBlend& Other)
	{
		NumLayers = Other.NumLayers;
		for (int32 Index = 0; Index < NumLayers; Index++)
		{
			Layers[Index] = Other.Layers[Index];
		}
		return *this;
	}

	int32 Num() const
	{
		return NumLayers;
	}
	bool IsEmpty() const
	{
		return NumLayers == 0;
	}
	TConstArrayView<FVoxelSurfaceTypeBlendLayer> GetLayers() const
	{
		return TConstArrayView<FVoxelSurfaceTypeBlendLayer>(Layers, NumLayers);
	}

	// False when the blend is full.
	bool AddLayer(FVoxelSurfaceType Type, uint16 Weight);
	void Reset()
	{
		NumLayers = 0;
	}
	// The type of largest weight, the first of them on ties; unset when empty.
	TOptional<FVoxelSurfaceType> GetTopType() const;

private:
	int32 NumLayers = 0;
	FVoxelSurfaceTypeBlendLayer Layers[MaxLayers];
};
