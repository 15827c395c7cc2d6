/*
 * Carries the settings for components that draw many instances of one mesh, from cull distances
 * through shadows and Nanite to virtual texturing. A generator fills the struct, calls
 * ApplyToComponent on the new component, sets the material slots itself and only then adds
 * instances. Several values work in pairs, where a bOverride flag decides whether the number or
 * colour next to it counts at all. The struct keeps no link to the components it was applied to,
 * so later edits do not reach them without another apply.
 */
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "Engine/PrimitiveRenderSettings.h"
#include "Materials/MaterialInterface.h"
#include "VoxelMeshComponentSettings.generated.h"

class UInstancedStaticMeshComponent;

// The mesh-component settings of generated mesh instances (scatter output): the first six are the
// instances' own, the rest feed the engine mesh-component properties of the same names (bCastShadow
// feeds CastShadow). The code that makes the instances applies them; the defaults are those of
// engine mesh components.
//
//     Settings.ApplyToComponent(*Component);      // game thread, before the instances are added
USTRUCT(BlueprintType)
struct DIZED_API FVoxelMeshComponentSettings
{
	GENERATED_BODY()

	// Every property but MaterialOverrides (the caller's to apply, per slot), then a render-state
	// rebuild request: a component without a render state takes the values at registration.
	void ApplyToComponent(UInstancedStaticMeshComponent& Component) const;

	// These references, like OverlayMaterial below, protect the materials from garbage collection
	// only while the struct sits in something the collector can reach, such as a UPROPERTY of a
	// live object. A copy held in ordinary C++ memory does not keep them loaded.
	UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Voxel")
	TArray<TObjectPtr<UMaterialInterface>> MaterialOverrides;
	UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Voxel")
	float InstanceLODDistanceScale = 1.0f;
	// A near limit, unlike the two cull distances below: with 1000, instances closer than 1000
	// units are not drawn. Zero removes the limit.
	UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Voxel")
	int32 InstanceMinDrawDistance = 0;
	UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Voxel")
	int32 InstanceStartCullDistance = 0;
	// Works with InstanceStartCullDistance: with start 5000 and end 8000, the per-instance fade
	// begins at 5000 units and instances are gone beyond 8000. The fade shows only if the material
	// reads the per-instance fade amount; otherwise instances pop out. The default of zero turns
	// distance culling off.
	UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Voxel")
	int32 InstanceEndCullDistance = 0;
	UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Voxel")
	bool bUseGpuLodSelection = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bCastShadow = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bCastDistanceFieldIndirectShadow = false;
	// Lower bound on visibility under the indirect shadow, used only with
	// bCastDistanceFieldIndirectShadow: 0.1 keeps at least a tenth of the indirect light even
	// where the shadow is fullest.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float DistanceFieldIndirectShadowMinVisibility = 0.1f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bOverrideDistanceFieldSelfShadowBias = false;
	// Ignored unless bOverrideDistanceFieldSelfShadowBias is set; the mesh asset's own bias
	// applies otherwise.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float DistanceFieldSelfShadowBias = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bSortTriangles = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bReverseCulling = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bOverrideLightMapRes = false;
	// The 64 takes effect only with bOverrideLightMapRes; without it the resolution stored in the
	// mesh asset is used.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	int32 OverriddenLightMapRes = 64;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	TEnumAsByte<EIndirectLightingCacheQuality> IndirectLightingCacheQuality = ILCQ_Point;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	ELightmapType LightmapType = ELightmapType::Default;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bEmissiveLightSource = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bAffectDynamicIndirectLighting = true;
	// Consulted only when bAffectDynamicIndirectLighting is also true, so turning that one off
	// silences this one too.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bAffectIndirectLightingWhileHidden = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bAffectDistanceFieldLighting = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bCastDynamicShadow = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bCastStaticShadow = true;
	// Auto takes material animation into account, whereas FVoxelComponentSettings defaults to
	// Rigid, which ignores it. The two structs therefore do not share all their defaults, and
	// copying one's values into the other changes shadow caching.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	EShadowCacheInvalidationBehavior ShadowCacheInvalidationBehavior = EShadowCacheInvalidationBehavior::Auto;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bCastVolumetricTranslucentShadow = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bCastContactShadow = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bSelfShadowOnly = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bCastFarShadow = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bCastInsetShadow = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bCastCinematicShadow = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bCastHiddenShadow = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bCastShadowAsTwoSided = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bLightAttachmentsAsGroup = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bExcludeFromLightAttachmentGroup = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bSingleSampleShadowFromStationaryLights = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FLightingChannels LightingChannels;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bOverrideWireframeColor = false;
	// White by default, but seen only in wireframe views and only with bOverrideWireframeColor
	// set.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FColor WireframeColorOverride = FColor(255, 255, 255, 255);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bForceNaniteForMasked = false;
	// Takes precedence over bForceNaniteForMasked: with both set, the component is drawn without
	// Nanite.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bDisallowNanite = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bEvaluateWorldPositionOffset = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bWorldPositionOffsetWritesVelocity = true;
	// In world units, and only relevant while bEvaluateWorldPositionOffset is on. Zero means no
	// distance limit; 3000 stops the vertex animation for instances farther than 3000 units, which
	// saves work where the motion is hardly visible.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	int32 WorldPositionOffsetDisableDistance = 0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float NanitePixelProgrammableDistance = 0.0f;
	// Separate from bEvaluateWorldPositionOffset: with the defaults, the rasterized mesh moves
	// with its material while its ray-traced copy stays undisplaced, so reflections or traced
	// shadows can disagree with it.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bEvaluateWorldPositionOffsetInRayTracing = false;
	// Null means no overlay pass. A material set here is drawn over the mesh in addition to the
	// slot materials, so it adds to the cost of each instance drawn.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	TObjectPtr<UMaterialInterface> OverlayMaterial;
	// Zero does not hide the overlay; it leaves the overlay to the component's ordinary draw
	// distance.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float OverlayMaterialMaxDrawDistance = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bVisibleInReflectionCaptures = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bVisibleInRealTimeSkyCaptures = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bVisibleInRayTracing = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bRenderInMainPass = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bRenderInDepthPass = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bReceivesDecals = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bOwnerNoSee = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bOnlyOwnerSee = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bTreatAsBackgroundForOcclusion = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bUseAsOccluder = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bRenderCustomDepth = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	int32 CustomDepthStencilValue = 0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bVisibleInSceneCaptureOnly = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bHiddenInSceneCapture = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	int32 TranslucencySortPriority = 0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float TranslucencySortDistanceOffset = 0.0f;
	// Multiplies the bounds used for culling: a radius of 100 becomes 150 at 1.5. Raise it when a
	// material pushes vertices outside the mesh's bounds, or instances vanish while still partly
	// on screen; large values cost culling efficiency. The engine applies it when bounds are next
	// computed, another reason to set it before adding instances.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float BoundsScale = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	ERendererStencilMask CustomDepthStencilWriteMask = ERendererStencilMask::ERSM_Default;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bEnableVertexColorMeshPainting = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bEnableTextureColorMeshPainting = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bOverrideMeshPaintTextureCoordinateIndex = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bOverrideMeshPaintTextureResolution = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	int32 OverriddenMeshPaintTextureCoordinateIndex = 0;
	// Like the coordinate index above, it has no effect until its own bOverride flag is set, so
	// the zero default is not a request for a zero-sized texture.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	int32 OverriddenMeshPaintTextureResolution = 0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bIgnoreInstanceForTextureStreaming = false;
	// Values above 1 ask the streamer for finer texture mips, values below 1 for coarser ones,
	// trading memory for sharpness.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	float StreamingDistanceMultiplier = 1.0f;
	UPROPERTY(EditAnywhere, Category = "Voxel", AdvancedDisplay)
	int8 VirtualTextureLodBias = 0;
	UPROPERTY(EditAnywhere, Category = "Voxel", AdvancedDisplay)
	int8 VirtualTextureCullMips = 0;
	UPROPERTY(EditAnywhere, Category = "Voxel", AdvancedDisplay)
	int8 VirtualTextureMinCoverage = 0;
	// Exclusive leaves the mesh in the main pass unless it renders into a runtime virtual texture.
	// None of these settings names such a texture, so assigning one to the component is what takes
	// the mesh out of the main pass.
	UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Voxel")
	ERuntimeVirtualTextureMainPassType VirtualTextureRenderPassType = ERuntimeVirtualTextureMainPassType::Exclusive;
};
