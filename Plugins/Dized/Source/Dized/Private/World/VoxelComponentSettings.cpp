#include "World/VoxelComponentSettings.h"

bool FVoxelComponentSettings::operator==(const FVoxelComponentSettings& Other) const
{
	return bCastShadow == Other.bCastShadow &&
		IndirectLightingCacheQuality == Other.IndirectLightingCacheQuality &&
		bEmissiveLightSource == Other.bEmissiveLightSource &&
		bCastDynamicShadow == Other.bCastDynamicShadow &&
		bCastStaticShadow == Other.bCastStaticShadow &&
		ShadowCacheInvalidationBehavior == Other.ShadowCacheInvalidationBehavior &&
		bCastVolumetricTranslucentShadow == Other.bCastVolumetricTranslucentShadow &&
		bCastContactShadow == Other.bCastContactShadow &&
		bSelfShadowOnly == Other.bSelfShadowOnly &&
		bCastFarShadow == Other.bCastFarShadow &&
		bCastInsetShadow == Other.bCastInsetShadow &&
		bCastCinematicShadow == Other.bCastCinematicShadow &&
		bCastHiddenShadow == Other.bCastHiddenShadow &&
		bCastShadowAsTwoSided == Other.bCastShadowAsTwoSided &&
		bLightAttachmentsAsGroup == Other.bLightAttachmentsAsGroup &&
		bExcludeFromLightAttachmentGroup == Other.bExcludeFromLightAttachmentGroup &&
		bSingleSampleShadowFromStationaryLights == Other.bSingleSampleShadowFromStationaryLights &&
		LightingChannels == Other.LightingChannels &&
		bVisibleInReflectionCaptures == Other.bVisibleInReflectionCaptures &&
		bVisibleInRealTimeSkyCaptures == Other.bVisibleInRealTimeSkyCaptures &&
		bRenderInMainPass == Other.bRenderInMainPass &&
		bRenderInDepthPass == Other.bRenderInDepthPass &&
		bReceivesDecals == Other.bReceivesDecals &&
		bOwnerNoSee == Other.bOwnerNoSee &&
		bOnlyOwnerSee == Other.bOnlyOwnerSee &&
		bTreatAsBackgroundForOcclusion == Other.bTreatAsBackgroundForOcclusion &&
		bUseAsOccluder == Other.bUseAsOccluder &&
		bRenderCustomDepth == Other.bRenderCustomDepth &&
		CustomDepthStencilValue == Other.CustomDepthStencilValue &&
		bVisibleInSceneCaptureOnly == Other.bVisibleInSceneCaptureOnly &&
		bHiddenInSceneCapture == Other.bHiddenInSceneCapture &&
		TranslucencySortPriority == Other.TranslucencySortPriority &&
		TranslucencySortDistanceOffset == Other.TranslucencySortDistanceOffset &&
		CustomDepthStencilWriteMask == Other.CustomDepthStencilWriteMask &&
		VirtualTextureLodBias == Other.VirtualTextureLodBias &&
		VirtualTextureCullMips == Other.VirtualTextureCullMips &&
		VirtualTextureMinCoverage == Other.VirtualTextureMinCoverage &&
		VirtualTextureRenderPassType == Other.VirtualTextureRenderPassType;
}
