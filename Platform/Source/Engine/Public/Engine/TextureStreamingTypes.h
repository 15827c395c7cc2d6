#pragma once

#include "CoreMinimal.h"
#include "Math/BoxSphereBounds.h"

class UTexture;

// What a primitive tells the texture streamer about one texture it draws.
struct FStreamingRenderAssetPrimitiveInfo
{
	const UTexture* RenderAsset = nullptr;
	FBoxSphereBounds Bounds;
	float TexelFactor = 0.f;
	// The part of Bounds the texture covers, packed; 0xFFFF0000 is the whole bounds.
	uint32 PackedRelativeBox = 0;
};

// The level being built for streaming; data cached for one context is stale once its keys differ.
struct FStreamingTextureLevelContext
{
	int32 QualityLevel = 0;
	int32 FeatureLevel = 0;

	bool operator==(const FStreamingTextureLevelContext& Other) const = default;
};
