#pragma once

#include "CoreMinimal.h"
#include "Surface/VoxelSurfaceType.h"
#include "VoxelSurfaceTypeBlend.generated.h"

struct FVoxelSurfaceTypeBlendLayer
{
	FVoxelSurfaceType Type;
	// 65535 is the whole weight. Blends the builder makes sum to exactly that; AddLayer takes
	// relative weights as they come.
	uint16 Weight = 0;

	bool operator==(const FVoxelSurfaceTypeBlendLayer& Other) const
	{
		return Type == Other.Type && Weight == Other.Weight;
	}
};

// The surface types blended at one position: up to MaxLayers weighted types. Stamps write them
// into a query's outputs; copies copy only the entries in use.
//
//     FVoxelSurfaceTypeBlend Blend;
//     Blend.AddLayer(Grass, 3);
//     Blend.AddLayer(Rock, 1);
//     const TOptional<FVoxelSurfaceType> Top = Blend.GetTopType();   // Grass
//
// A layer added to a full blend is dropped. Lerp and LerpWithSurfaceType expect their inputs in
// ascending type order, as FVoxelSurfaceTypeBlendBuilder makes them, and write through the
// builder; their output may not alias an input. Plain data, no thread rules of its own. Graph
// pins carry buffers of it ("SurfaceType" of the stamp output and previous-stamp nodes); its
// layers are not reflected, so a stored pin default holds no layer.
USTRUCT()
class FVoxelSurfaceTypeBlend
{
public:
	GENERATED_BODY()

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

	// Layer count and the layers in use compared.
	bool operator==(const FVoxelSurfaceTypeBlend& Other) const;

	// A at 0, B at 1, a bit-exact copy at either end, of two equal blends or when one is empty.
	static void Lerp(FVoxelSurfaceTypeBlend& Out, const FVoxelSurfaceTypeBlend& A, const FVoxelSurfaceTypeBlend& B, float Alpha);
	// A at 0, B alone at 1 (empty for a null B); a null B otherwise leaves A.
	static void LerpWithSurfaceType(FVoxelSurfaceTypeBlend& Out, const FVoxelSurfaceTypeBlend& A, FVoxelSurfaceType B, float Alpha);
	// Ascending raw type, weights kept on their types.
	void SortByType();

private:
	friend class FVoxelSurfaceTypeBlendBuilder;

	int32 NumLayers = 0;
	FVoxelSurfaceTypeBlendLayer Layers[MaxLayers];
};
