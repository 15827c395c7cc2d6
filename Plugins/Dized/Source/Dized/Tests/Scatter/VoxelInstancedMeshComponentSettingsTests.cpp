/*
 * Checks that applying mesh component settings copies each property of the settings struct to an
 * instanced static mesh component, leaving out the material overrides. One helper fills the
 * settings with changed values and another finds the component property that belongs to a settings
 * property. The test walks the struct by reflection twice: before applying, each pair of values
 * has to differ, and afterwards each has to match. The first walk is what gives the second its
 * meaning, so the order cannot be swapped. A property added to the struct fails the test until it
 * has a component counterpart, a changed value here and a place in the expected count.
 */
#include "World/VoxelMeshComponentSettings.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Materials/Material.h"
#include "UObject/UnrealType.h"
#include <gtest/gtest.h>

namespace
{
	// Settings with every applied property away from both its own default and the component's.
	FVoxelMeshComponentSettings MakeChangedSettings(UMaterialInterface* Overlay)
	{
		// Each value has to differ from what a newly created component holds. One that happens to
		// equal it fails the check made before applying, because a forgotten copy could not be
		// noticed.
		FVoxelMeshComponentSettings Settings;
		Settings.InstanceLODDistanceScale = 2.5f;
		Settings.InstanceMinDrawDistance = 11;
		Settings.InstanceStartCullDistance = 12;
		Settings.InstanceEndCullDistance = 13;
		Settings.bUseGpuLodSelection = false;
		Settings.bCastShadow = false;
		Settings.bCastDistanceFieldIndirectShadow = true;
		Settings.DistanceFieldIndirectShadowMinVisibility = 0.7f;
		// An override flag and the value it governs are separate properties and are compared
		// separately, so both are changed.
		Settings.bOverrideDistanceFieldSelfShadowBias = true;
		Settings.DistanceFieldSelfShadowBias = 3.f;
		Settings.bSortTriangles = true;
		Settings.bReverseCulling = true;
		Settings.bOverrideLightMapRes = true;
		Settings.OverriddenLightMapRes = 128;
		Settings.IndirectLightingCacheQuality = ILCQ_Volume;
		Settings.LightmapType = ELightmapType::ForceVolumetric;
		Settings.bEmissiveLightSource = true;
		Settings.bAffectDynamicIndirectLighting = false;
		Settings.bAffectIndirectLightingWhileHidden = true;
		Settings.bAffectDistanceFieldLighting = false;
		Settings.bCastDynamicShadow = false;
		Settings.bCastStaticShadow = false;
		Settings.ShadowCacheInvalidationBehavior = EShadowCacheInvalidationBehavior::Rigid;
		Settings.bCastVolumetricTranslucentShadow = true;
		Settings.bCastContactShadow = false;
		Settings.bSelfShadowOnly = true;
		Settings.bCastFarShadow = true;
		Settings.bCastInsetShadow = true;
		Settings.bCastCinematicShadow = true;
		Settings.bCastHiddenShadow = true;
		Settings.bCastShadowAsTwoSided = true;
		Settings.bLightAttachmentsAsGroup = true;
		Settings.bExcludeFromLightAttachmentGroup = true;
		Settings.bSingleSampleShadowFromStationaryLights = true;
		// The channels are members of one struct property, so these two lines count as a single
		// setting and are compared together.
		Settings.LightingChannels.bChannel0 = false;
		Settings.LightingChannels.bChannel1 = true;
		Settings.bOverrideWireframeColor = true;
		Settings.WireframeColorOverride = FColor(1, 2, 3, 4);
		Settings.bForceNaniteForMasked = true;
		Settings.bDisallowNanite = true;
		Settings.bEvaluateWorldPositionOffset = false;
		Settings.bWorldPositionOffsetWritesVelocity = false;
		Settings.WorldPositionOffsetDisableDistance = 500;
		Settings.NanitePixelProgrammableDistance = 4.f;
		Settings.bEvaluateWorldPositionOffsetInRayTracing = true;
		Settings.OverlayMaterial = Overlay;
		Settings.OverlayMaterialMaxDrawDistance = 900.f;
		Settings.bVisibleInReflectionCaptures = false;
		Settings.bVisibleInRealTimeSkyCaptures = false;
		Settings.bVisibleInRayTracing = false;
		Settings.bRenderInMainPass = false;
		Settings.bRenderInDepthPass = false;
		Settings.bReceivesDecals = false;
		Settings.bOwnerNoSee = true;
		Settings.bOnlyOwnerSee = true;
		Settings.bTreatAsBackgroundForOcclusion = true;
		Settings.bUseAsOccluder = true;
		Settings.bRenderCustomDepth = true;
		Settings.CustomDepthStencilValue = 9;
		Settings.bVisibleInSceneCaptureOnly = true;
		Settings.bHiddenInSceneCapture = true;
		Settings.TranslucencySortPriority = -4;
		Settings.TranslucencySortDistanceOffset = 1.5f;
		Settings.BoundsScale = 2.f;
		Settings.CustomDepthStencilWriteMask = ERendererStencilMask::ERSM_8;
		Settings.bEnableVertexColorMeshPainting = true;
		Settings.bEnableTextureColorMeshPainting = true;
		Settings.bOverrideMeshPaintTextureCoordinateIndex = true;
		Settings.bOverrideMeshPaintTextureResolution = true;
		Settings.OverriddenMeshPaintTextureCoordinateIndex = 2;
		Settings.OverriddenMeshPaintTextureResolution = 256;
		Settings.bIgnoreInstanceForTextureStreaming = true;
		Settings.StreamingDistanceMultiplier = 3.f;
		Settings.VirtualTextureLodBias = -3;
		Settings.VirtualTextureCullMips = 2;
		Settings.VirtualTextureMinCoverage = 5;
		Settings.VirtualTextureRenderPassType = ERuntimeVirtualTextureMainPassType::Never;
		// One override is present so that the later check for a component without materials shows
		// that the list was left out, not that it was empty.
		Settings.MaterialOverrides.Add(Overlay);
		return Settings;
	}

	// The component property a settings property feeds: the one of the same name, except the
	// shadow flag, which the engine names without its b.
	FProperty* FindComponentProperty(const FProperty& SettingsProperty)
	{
		// The lookup also covers properties inherited from the component's base classes, and
		// returns null when no name matches.
		const FName Name = SettingsProperty.GetFName() == FName(TEXT("bCastShadow")) ? FName(TEXT("CastShadow")) : SettingsProperty.GetFName();
		return UInstancedStaticMeshComponent::StaticClass()->FindPropertyByName(Name);
	}
}

TEST(VoxelInstancedMeshComponentSettings, ApplyCopiesEverySettingButTheMaterialOverrides)
{
	UMaterialInterface* Overlay = NewObject<UMaterial>();
	const FVoxelMeshComponentSettings Settings = MakeChangedSettings(Overlay);
	UInstancedStaticMeshComponent* Component = NewObject<UInstancedStaticMeshComponent>();

	int32 NumApplied = 0;
	// Walking the struct by reflection, instead of listing names, brings a newly added property
	// into the test by itself.
	for (TFieldIterator<FProperty> It(FVoxelMeshComponentSettings::StaticStruct()); It; ++It)
	{
		if (It->GetFName() == FName(TEXT("MaterialOverrides")))
		{
			continue;
		}
		const FProperty* Target = FindComponentProperty(**It);
		// Stops the test here, since the lines below dereference Target.
		ASSERT_NE(Target, nullptr) << TCHAR_TO_UTF8(*It->GetName());
		// The values are compared through the settings property alone, which reads the component's
		// memory as its own type; the types therefore have to agree.
		EXPECT_TRUE(Target->SameType(*It)) << TCHAR_TO_UTF8(*It->GetName());
		// Before: the setting differs, so a missing assignment shows below.
		EXPECT_FALSE(It->Identical(It->ContainerPtrToValuePtr<void>(&Settings), Target->ContainerPtrToValuePtr<void>(Component))) << TCHAR_TO_UTF8(*It->GetName());
		++NumApplied;
	}
	// MakeChangedSettings assigns 77 values before the overrides, and the two lighting channels
	// share one property, which leaves 76.
	EXPECT_EQ(NumApplied, 76);

	// Taken as a baseline because only the increase matters. One application has to add exactly
	// one mark, however many properties it copies.
	const int32 MarksBefore = Component->GetNumRenderStateDirtyMarks();
	Settings.ApplyToComponent(*Component);
	EXPECT_EQ(Component->GetNumRenderStateDirtyMarks(), MarksBefore + 1);

	for (TFieldIterator<FProperty> It(FVoxelMeshComponentSettings::StaticStruct()); It; ++It)
	{
		// The first walk has already asserted that the other targets exist, so null here stands
		// for the material overrides alone.
		if (const FProperty* Target = It->GetFName() == FName(TEXT("MaterialOverrides")) ? nullptr : FindComponentProperty(**It))
		{
			EXPECT_TRUE(It->Identical(It->ContainerPtrToValuePtr<void>(&Settings), Target->ContainerPtrToValuePtr<void>(Component))) << TCHAR_TO_UTF8(*It->GetName());
		}
	}
	// Reads the value back through the accessor as well, beyond the comparison of the raw
	// property.
	EXPECT_EQ(Component->GetLightmapType(), ELightmapType::ForceVolumetric);
	// Settings carries one override, yet the component still reports no material.
	EXPECT_EQ(Component->GetNumMaterials(), 0);
	EXPECT_EQ(Component->GetMaterial(0), nullptr);

	// A second application changes nothing but asks for another rebuild.
	Settings.ApplyToComponent(*Component);
	EXPECT_EQ(Component->GetNumRenderStateDirtyMarks(), MarksBefore + 2);
	EXPECT_EQ(Component->OverlayMaterial, Overlay);
}
