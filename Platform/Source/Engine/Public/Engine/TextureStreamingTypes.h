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

// What a level's streaming build stored for one texture of one component.
struct FStreamingTextureBuildInfo
{
	uint32 PackedRelativeBox = 0;
	int32 TextureLevelIndex = 0;
	float TexelFactor = 0.f;
};

// The level being built for streaming; data cached for one context is stale once its keys
// (quality and feature level) differ. The build data of the component being asked is bound
// per component, none for components made at run time, and is no key.
struct FStreamingTextureLevelContext
{
	int32 QualityLevel = 0;
	int32 FeatureLevel = 0;

	FStreamingTextureLevelContext(const int32 InQualityLevel = 0, const int32 InFeatureLevel = 0)
		: QualityLevel(InQualityLevel)
		, FeatureLevel(InFeatureLevel)
	{
	}

	void BindBuildData(const TArray<FStreamingTextureBuildInfo>* InBuildData)
	{
		BuildData = InBuildData;
	}
	// Null when nothing or no build data is bound.
	const TArray<FStreamingTextureBuildInfo>* GetBuildData() const
	{
		return BuildData;
	}
	bool operator==(const FStreamingTextureLevelContext& Other) const
	{
		return QualityLevel == Other.QualityLevel && FeatureLevel == Other.FeatureLevel;
	}

private:
	const TArray<FStreamingTextureBuildInfo>* BuildData = nullptr;
};
