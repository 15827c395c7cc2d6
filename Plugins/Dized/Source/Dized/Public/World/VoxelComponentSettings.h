/*
 * Bundles the lighting, rendering and virtual-texture flags of a render component into one
 * editable value, so that many components can be configured alike. Values travel one way: the
 * struct is edited or copied as plain data, then ApplyToComponent writes it into a component.
 * Nothing here reacts to an edit, so a changed field reaches an existing component only through
 * another apply. The equality operator lets a holder of two bundles tell whether they differ.
 */
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "Engine/PrimitiveRenderSettings.h"
#include "VoxelComponentSettings.generated.h"

class UPrimitiveComponent;

// The primitive-component flags every generated render component of a voxel world takes, named
// after the engine properties they feed (bCastShadow feeds CastShadow). Compared field by field:
// floats exactly, the lighting channels by their three bits.
USTRUCT(BlueprintType)
struct FVoxelComponentSettings
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bCastShadow = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	TEnumAsByte<EIndirectLightingCacheQuality> IndirectLightingCacheQuality = ILCQ_Point;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bEmissiveLightSource = false;
	// Refines bCastShadow rather than replacing it: with bCastShadow false the component casts no
	// shadow, even though this flag and bCastStaticShadow default to true.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bCastDynamicShadow = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bCastStaticShadow = true;
	// Rigid lets movement of the component invalidate cached virtual shadow map pages but ignores
	// material animation, so shadows of vertices moved by World Position Offset can stay stale.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	EShadowCacheInvalidationBehavior ShadowCacheInvalidationBehavior = EShadowCacheInvalidationBehavior::Rigid;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bCastVolumetricTranslucentShadow = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bCastContactShadow = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bSelfShadowOnly = false;
	// The world actor turns it on.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bCastFarShadow = false;
	// The engine treats this as on when bSelfShadowOnly is set, so false here does not rule out a
	// per-object shadow.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bCastInsetShadow = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bCastCinematicShadow = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bCastHiddenShadow = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bCastShadowAsTwoSided = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bLightAttachmentsAsGroup = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bExcludeFromLightAttachmentGroup = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	bool bSingleSampleShadowFromStationaryLights = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lighting")
	FLightingChannels LightingChannels;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bVisibleInReflectionCaptures = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bVisibleInRealTimeSkyCaptures = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bRenderInMainPass = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bRenderInDepthPass = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bReceivesDecals = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bOwnerNoSee = false;
	// Not the inverse of bOwnerNoSee: with both set, the owner's view is excluded by one and every
	// other view by the other, so nobody sees the component.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bOnlyOwnerSee = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bTreatAsBackgroundForOcclusion = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bUseAsOccluder = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bRenderCustomDepth = false;
	// Matters only while bRenderCustomDepth is on. The stencil holds 8 bits, so useful values are
	// 0 to 255, although the field's type accepts more.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	int32 CustomDepthStencilValue = 0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bVisibleInSceneCaptureOnly = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	bool bHiddenInSceneCapture = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	int32 TranslucencySortPriority = 0;
	// Added to the view distance used for sorting translucency: at distance 1000 with an offset of
	// 200 the component sorts as 1200, so it draws before, and therefore behind, one at 1100.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	float TranslucencySortDistanceOffset = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Rendering")
	ERendererStencilMask CustomDepthStencilWriteMask = ERendererStencilMask::ERSM_Default;

	// The three int8 fields carry no Blueprint specifier because Blueprints have no signed 8-bit
	// type; adding one makes the header tool reject the property.
	UPROPERTY(EditAnywhere, Category = "Virtual Texture", AdvancedDisplay)
	int8 VirtualTextureLodBias = 0;
	UPROPERTY(EditAnywhere, Category = "Virtual Texture", AdvancedDisplay)
	int8 VirtualTextureCullMips = 0;
	UPROPERTY(EditAnywhere, Category = "Virtual Texture", AdvancedDisplay)
	int8 VirtualTextureMinCoverage = 0;
	UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Virtual Texture")
	ERuntimeVirtualTextureMainPassType VirtualTextureRenderPassType = ERuntimeVirtualTextureMainPassType::Exclusive;

	// Copies every field into the component's property of the same name, then marks its render
	// state dirty. Game thread.
	void ApplyToComponent(UPrimitiveComponent& Component) const;

	// A new property needs a matching comparison here, or two bundles that differ only in it count
	// as equal.
	bool operator==(const FVoxelComponentSettings& Other) const;
};
