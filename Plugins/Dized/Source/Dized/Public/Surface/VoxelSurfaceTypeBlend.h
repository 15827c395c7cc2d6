#pragma once

#include "CoreMinimal.h"
#include "Surface/VoxelSurfaceType.h"
#include "VoxelSurfaceTypeBlend.generated.h"

// One weighted surface type of a blend: one 32-bit word, the type's raw value in the low half and
// the weight in the high half. 65535 is the whole weight.
struct FVoxelSurfaceTypeBlendLayer
{
	FVoxelSurfaceType Type;
	uint16 Weight = 0;

	uint32 GetWord() const
	{
		return uint32(Type.GetRawValue()) | (uint32(Weight) << 16);
	}
	bool operator==(const FVoxelSurfaceTypeBlendLayer& Other) const
	{
		return GetWord() == Other.GetWord();
	}

	// The weight as a percentage: "100%", "10.0%", "1.00%" (two significant digits below 10%).
	FString GetWeightText() const;
};
static_assert(sizeof(FVoxelSurfaceTypeBlendLayer) == 4, "a layer is one 32-bit word");

// The surface types blended at one position: up to MaxLayers weighted types in a value of fixed
// size (64 bytes, no heap), stored per voxel, per vertex and per buffer element.
//
//     FVoxelSurfaceTypeBlendBuilder Builder;
//     Builder.Add(Grass, 3.f);
//     Builder.Add(Rock, 1.f);
//     FVoxelSurfaceTypeBlend Blend;
//     Builder.Build(Blend);                                   // ascending types, weights sum to 65535
//     FVoxelSurfaceTypeBlend::Lerp(Out, Blend, Other, 0.25f); // Out may not alias an input
//     const FVoxelSurfaceTypeBlendLayer Top = Out.GetTopLayer();
//
// Blends the builder makes (and so every interpolation here) hold types in ascending order, each
// once, none null, weights at least 1 summing to exactly 65535. AddLayer appends as given, for
// callers that build such a list themselves. Alphas are not clamped here: callers clamp them.
// Every 16-bit type is accepted, the raw value 65535 included. Plain data, no thread rules.
// Graph pins carry buffers of it; its layers are not reflected, so a stored pin default holds no
// layer.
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
	// Copies the layer count and the layers in use only.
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
	// The single layer (Type, 65535), or empty for a null type.
	static FVoxelSurfaceTypeBlend FromType(FVoxelSurfaceType Type);

	// The layer of highest weight, the first of equals in layer order; type 0 and weight 0 when
	// empty.
	FVoxelSurfaceTypeBlendLayer GetTopLayer() const;
	// The type of the top layer; unset when empty.
	TOptional<FVoxelSurfaceType> GetTopType() const;
	// A copy of the layers, heaviest first.
	TArray<FVoxelSurfaceTypeBlendLayer, TInlineAllocator<MaxLayers>> GetLayersSortedByWeight() const;

	// Layer count and the layers in use compared.
	bool operator==(const FVoxelSurfaceTypeBlend& Other) const;

	// Ascending raw type, weights kept on their types.
	void SortByType();
	// Descending weight; not stable among equal weights (all-equal weights keep their order).
	void SortByWeight();
	// Drops the lightest layers (the last of equals first) down to 8, without renormalising.
	void TrimToEightLayers();

	// A at 0, B at 1, a bit-exact copy at either end, of two equal blends or when one is empty.
	static void Lerp(FVoxelSurfaceTypeBlend& Out, const FVoxelSurfaceTypeBlend& A, const FVoxelSurfaceTypeBlend& B, float Alpha);
	// A at 0, B alone at 1 (empty for a null B); a null B otherwise leaves A.
	static void LerpWithSurfaceType(FVoxelSurfaceTypeBlend& Out, const FVoxelSurfaceTypeBlend& A, FVoxelSurfaceType B, float Alpha);
	// Corners B0 (x0, y0), B1 (x1, y0), B2 (x0, y1), B3 (x1, y1).
	static void BilinearInterpolate(
		FVoxelSurfaceTypeBlend& Out,
		const FVoxelSurfaceTypeBlend& B0,
		const FVoxelSurfaceTypeBlend& B1,
		const FVoxelSurfaceTypeBlend& B2,
		const FVoxelSurfaceTypeBlend& B3,
		float AlphaX,
		float AlphaY);
	// Corner index bit 0 is x, bit 1 y, bit 2 z.
	static void TrilinearInterpolate(
		FVoxelSurfaceTypeBlend& Out,
		const FVoxelSurfaceTypeBlend& B0,
		const FVoxelSurfaceTypeBlend& B1,
		const FVoxelSurfaceTypeBlend& B2,
		const FVoxelSurfaceTypeBlend& B3,
		const FVoxelSurfaceTypeBlend& B4,
		const FVoxelSurfaceTypeBlend& B5,
		const FVoxelSurfaceTypeBlend& B6,
		const FVoxelSurfaceTypeBlend& B7,
		float AlphaX,
		float AlphaY,
		float AlphaZ);

private:
	friend class FVoxelSurfaceTypeBlendBuilder;

	FVoxelSurfaceTypeBlendLayer Layers[MaxLayers];
	int32 NumLayers = 0;
};
