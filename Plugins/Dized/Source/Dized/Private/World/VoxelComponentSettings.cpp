/*
 * Carries one set of rendering settings from a voxel settings struct to a primitive component, and
 * tells whether two such sets are equal. Both functions go through the same fields in the same
 * order. A setting added to one must be added to the other: left out of the comparison, a change
 * to it goes unnoticed by code that compares before applying; left out of the copy, it never
 * reaches the component.
 */
#include "World/VoxelComponentSettings.h"

#include "Components/SceneComponent.h"

// Overwrites the component's values for the whole set, whatever was there before, so a value set
// by hand on the component does not survive a call. The fields are assigned directly instead of
// through the component's setters, which leaves telling the renderer to the single call at the
// end.
void FVoxelComponentSettings::ApplyToComponent(UPrimitiveComponent& Component) const
{
	Component.CastShadow = bCastShadow;
	Component.IndirectLightingCacheQuality = IndirectLightingCacheQuality;
	Component.bEmissiveLightSource = bEmissiveLightSource;
	Component.bCastDynamicShadow = bCastDynamicShadow;
	Component.bCastStaticShadow = bCastStaticShadow;
	Component.ShadowCacheInvalidationBehavior = ShadowCacheInvalidationBehavior;
	Component.bCastVolumetricTranslucentShadow = bCastVolumetricTranslucentShadow;
	Component.bCastContactShadow = bCastContactShadow;
	Component.bSelfShadowOnly = bSelfShadowOnly;
	Component.bCastFarShadow = bCastFarShadow;
	Component.bCastInsetShadow = bCastInsetShadow;
	Component.bCastCinematicShadow = bCastCinematicShadow;
	Component.bCastHiddenShadow = bCastHiddenShadow;
	Component.bCastShadowAsTwoSided = bCastShadowAsTwoSided;
	Component.bLightAttachmentsAsGroup = bLightAttachmentsAsGroup;
	Component.bExcludeFromLightAttachmentGroup = bExcludeFromLightAttachmentGroup;
	Component.bSingleSampleShadowFromStationaryLights = bSingleSampleShadowFromStationaryLights;
	// A struct of channel flags, copied whole: changing one channel on the component later does
	// not reach back into these settings.
	Component.LightingChannels = LightingChannels;
	Component.bVisibleInReflectionCaptures = bVisibleInReflectionCaptures;
	Component.bVisibleInRealTimeSkyCaptures = bVisibleInRealTimeSkyCaptures;
	Component.bRenderInMainPass = bRenderInMainPass;
	Component.bRenderInDepthPass = bRenderInDepthPass;
	Component.bReceivesDecals = bReceivesDecals;
	Component.bOwnerNoSee = bOwnerNoSee;
	Component.bOnlyOwnerSee = bOnlyOwnerSee;
	Component.bTreatAsBackgroundForOcclusion = bTreatAsBackgroundForOcclusion;
	Component.bUseAsOccluder = bUseAsOccluder;
	Component.bRenderCustomDepth = bRenderCustomDepth;
	Component.CustomDepthStencilValue = CustomDepthStencilValue;
	Component.bVisibleInSceneCaptureOnly = bVisibleInSceneCaptureOnly;
	Component.bHiddenInSceneCapture = bHiddenInSceneCapture;
	Component.TranslucencySortPriority = TranslucencySortPriority;
	Component.TranslucencySortDistanceOffset = TranslucencySortDistanceOffset;
	Component.CustomDepthStencilWriteMask = CustomDepthStencilWriteMask;
	Component.VirtualTextureLodBias = VirtualTextureLodBias;
	Component.VirtualTextureCullMips = VirtualTextureCullMips;
	Component.VirtualTextureMinCoverage = VirtualTextureMinCoverage;
	Component.VirtualTextureRenderPassType = VirtualTextureRenderPassType;
	// The scene proxy takes its values when it is created, so plain field writes do not show by
	// themselves. Marking the render state dirty has the proxy rebuilt later in the frame, once
	// for all the fields; it must therefore stay after the last assignment.
	Component.MarkRenderStateDirty();
}

// Compares field by field and stops at the first difference. Fractional values are compared
// exactly, without tolerance: a TranslucencySortDistanceOffset of 0.5 and one of 0.5001 make the
// settings differ. A memory compare would not do instead, since padding bytes between the fields
// could differ in equal settings.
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
