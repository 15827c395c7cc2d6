/*
 * Checks how a voxel world actor's settings turn into an FVoxelWorldConfig, covering clamping,
 * resolved defaults, equality, messages and the ids given to actors. Most tests edit an actor and
 * then construct the configuration from it, so an assertion sees the actor as it stood at that
 * moment. The equality test keeps one configuration from before its edits and compares later
 * builds with it. The id test depends on the order in which actors are spawned, queried and
 * destroyed. The last test needs no world: it copies component settings onto a component and reads
 * them back.
 */
#include "World/VoxelWorldConfig.h"

#include "Engine/World.h"
#include "Messages/VoxelMessage.h"
#include "Navigation/VoxelNavigationComponent.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "World/VoxelComponentSettings.h"
#include "World/VoxelWorld.h"
#include "Components/SceneComponent.h"
#include "World/VoxelWorldActorTest.h"

#include <gtest/gtest.h>

namespace
{
	class VoxelWorldConfigTest : public FVoxelWorldActorTest
	{
	protected:
		// Reads the fixture's actor afresh on each call and caches nothing, so a test can edit the
		// actor and compare the result with a configuration built earlier.
		FVoxelWorldConfig Build() const
		{
			return FVoxelWorldConfig(*World, *Actor);
		}
	};
}

TEST_F(VoxelWorldConfigTest, SizesAreClampedAndOverridesResolved)
{
	struct FCase
	{
		// Printed when the row fails, as the shared assertion in the loop would not tell which row
		// it was.
		const char* Name;
		// Runs on a newly spawned actor before the configuration is built; whatever it leaves
		// alone keeps the actor's default.
		TFunction<void(AVoxelWorld&)> Edit;
		// Picks the single resolved value that the row is about.
		TFunction<int32(const FVoxelWorldConfig&)> Read;
		int32 Expected;
	};
	// An override value counts only with its flag: CollisionVoxelSize 7 without it yields the
	// VoxelSize of 50, while 0 with it is raised to 1. MaxLOD works alike, 3 without its flag
	// becoming the largest int32. The clamps are hit from both sides, as voxel sizes 0 and -7 both
	// give 1 and a collision chunk size of 100 gives 64. Tessellation that is off shows up as a
	// LOD of -1.
	const FCase Cases[] = {
		{"VoxelSize 0", [](AVoxelWorld& A) { A.VoxelSize = 0; }, [](const FVoxelWorldConfig& C) { return C.VoxelSize; }, 1},
		{"VoxelSize -7", [](AVoxelWorld& A) { A.VoxelSize = -7; }, [](const FVoxelWorldConfig& C) { return C.VoxelSize; }, 1},
		{"CollisionChunkSize 100", [](AVoxelWorld& A) { A.CollisionChunkSize = 100; }, [](const FVoxelWorldConfig& C) { return C.CollisionChunkSize; }, 64},
		{"NavigationChunkSize 0", [](AVoxelWorld& A) { A.NavigationChunkSize = 0; }, [](const FVoxelWorldConfig& C) { return C.NavigationChunkSize; }, 1},
		{"RenderChunkSize 9", [](AVoxelWorld& A) { A.RenderChunkSize = EVoxelRenderChunkSize(9); }, [](const FVoxelWorldConfig& C) { return C.RenderChunkSize; }, 32},
		{"RenderChunkSize Size128", [](AVoxelWorld& A) { A.RenderChunkSize = EVoxelRenderChunkSize::Size128; }, [](const FVoxelWorldConfig& C) { return C.RenderChunkSize; }, 128},
		{"collision voxel size without override", [](AVoxelWorld& A) { A.VoxelSize = 50; A.CollisionVoxelSize = 7; }, [](const FVoxelWorldConfig& C) { return C.CollisionVoxelSize; }, 50},
		{"collision voxel size override 0", [](AVoxelWorld& A) { A.bOverrideCollisionVoxelSize = true; A.CollisionVoxelSize = 0; }, [](const FVoxelWorldConfig& C) { return C.CollisionVoxelSize; }, 1},
		{"navigation voxel size override", [](AVoxelWorld& A) { A.bOverrideNavigationVoxelSize = true; A.NavigationVoxelSize = 25; }, [](const FVoxelWorldConfig& C) { return C.NavigationVoxelSize; }, 25},
		{"unlimited MaxLOD", [](AVoxelWorld& A) { A.MaxLOD = 3; }, [](const FVoxelWorldConfig& C) { return C.MaxLOD; }, 2147483647},
		{"limited MaxLOD", [](AVoxelWorld& A) { A.bLimitMaxLOD = true; A.MaxLOD = 3; }, [](const FVoxelWorldConfig& C) { return C.MaxLOD; }, 3},
		{"tessellation off", [](AVoxelWorld& A) { A.bEnableTessellation = false; }, [](const FVoxelWorldConfig& C) { return C.NaniteMaxTessellationLOD; }, -1},
	};
	for (const FCase& Case : Cases)
	{
		// A new actor for each row keeps one row's edit, such as an override flag, from leaking
		// into the next.
		AVoxelWorld* Fresh = World->SpawnActor<AVoxelWorld>();
		Case.Edit(*Fresh);
		EXPECT_EQ(Case.Read(FVoxelWorldConfig(*World, *Fresh)), Case.Expected) << Case.Name;
	}
}

// The actor asks for Nanite, Lumen and ray tracing, yet the configuration has them off: the
// actor's flags are requests, not the final word. The remaining checks read what untouched
// settings resolve to.
TEST_F(VoxelWorldConfigTest, HeadlessFeaturesAreOffAndDefaultsAreResolved)
{
	Actor->bEnableNanite = true;
	Actor->bEnableLumen = true;
	Actor->bEnableRaytracing = true;
	const FVoxelWorldConfig Config = Build();
	EXPECT_FALSE(Config.bEnableNanite);
	EXPECT_FALSE(Config.bEnableLumen);
	EXPECT_FALSE(Config.bEnableRaytracing);
	EXPECT_FALSE(Config.bGenerateMeshDistanceFields);

	EXPECT_EQ(Config.MegaMaterialProxy, FVoxelMegaMaterialProxy::Default());
	EXPECT_EQ(Config.NavigationMeshComponent.Resolve(), UVoxelNavigationComponent::StaticClass());
	// No navigation system: nothing limits navigation to invokers.
	EXPECT_TRUE(Config.bGenerateNavigationInsideNavMeshBounds);
	EXPECT_EQ(Config.DisplacementFade.StartSizePixels, 0.0f);
	// Only the upper 24 bits are compared. The mask drops the low byte, so a difference there
	// cannot fail the test.
	EXPECT_EQ(Config.WorldId & 0xFFFFFF00u, 0x2F66ED00u);
	EXPECT_EQ(Config.VisibilityCollision.GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);
	EXPECT_EQ(Config.VisibilityCollision.GetCollisionProfileName(), FName(TEXT("BlockAll")));
	EXPECT_TRUE(Config.ComponentSettings.bCastFarShadow);

	Actor->bEnableDisplacementFade = true;
	// The fade sizes follow the flag: the start size was 0 with it off and is 4, fading to 1, with
	// it on. Config was built before the edit and does not follow it, hence the new builds.
	EXPECT_EQ(Build().DisplacementFade.StartSizePixels, 4.0f);
	EXPECT_EQ(Build().DisplacementFade.EndSizePixels, 1.0f);
}

// Edits that break equality are undone before the next one, so a mismatch with Base can be put
// down to a single change.
TEST_F(VoxelWorldConfigTest, EqualityFollowsWhatStartsANewState)
{
	const FVoxelWorldConfig Base = Build();
	EXPECT_TRUE(Base == Build());

	USceneComponent* Root = Actor->GetRootComponent();
	// Half of the 1e-4 tolerance, so the transform counts as unchanged. The 0.001 used next is ten
	// times the tolerance and counts as a move.
	Root->SetWorldLocation(FVector(0.00005, 0.0, 0.0));
	EXPECT_TRUE(Base == Build()) << "a move under 1e-4 starts no state";
	Root->SetWorldLocation(FVector(0.001, 0.0, 0.0));
	EXPECT_FALSE(Base == Build());
	Root->SetWorldLocation(FVector::ZeroVector);

	// Never set back: with bOverrideCollisionVoxelSize off the value does not reach the
	// configuration, so the later comparisons with Base are not disturbed.
	Actor->CollisionVoxelSize = 7;
	EXPECT_TRUE(Base == Build()) << "not overridden: not part of the configuration";
	Actor->VoxelSize = 64;
	EXPECT_FALSE(Base == Build());
	// Back to the value Base was built with; without this the equality expected after the profile
	// reload would fail.
	Actor->VoxelSize = 100;

	FCollisionResponseContainer Responses;
	Responses.SetResponse(ECC_Pawn, ECR_Overlap);
	Actor->InvokerCollision.SetResponseToChannels(Responses);
	EXPECT_FALSE(Base == Build());
	// Reloading the profile data undoes the custom responses, after which the configuration equals
	// Base again.
	Actor->InvokerCollision.LoadProfileData(false);
	EXPECT_TRUE(Base == Build());

	// The comparison reaches into the nested component settings, where one changed float is enough
	// to make two configurations differ.
	Actor->ComponentSettings.TranslucencySortDistanceOffset = 1.0f;
	EXPECT_FALSE(Base == Build());
}

// A wrong scale is reported, not corrected: the message is raised once for the build, and
// LocalToWorld still carries the scale of 2.
TEST_F(VoxelWorldConfigTest, NonUnitScaleIsReportedAndTheConfigurationKept)
{
	TArray<FString> Messages;
	// Receives messages while it is in scope. The lambda refers to Messages, so the array has to
	// be declared first in order to outlive it.
	const FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });

	// The default scale must raise nothing, which ties the one message counted below to the
	// changed scale.
	Build();
	EXPECT_EQ(Messages.Num(), 0);

	Actor->GetRootComponent()->SetWorldScale3D(FVector(2.0, 2.0, 2.0));
	const FVoxelWorldConfig Config = Build();
	// Stops the test on a wrong count, as the lines after it index Messages[0].
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].Contains(TEXT(": VoxelWorld should have a uniform scale of 1"))) << TCHAR_TO_UTF8(*Messages[0]);
	EXPECT_TRUE(Messages[0].Contains(Actor->GetName())) << TCHAR_TO_UTF8(*Messages[0]);
	EXPECT_EQ(Config.LocalToWorld.GetScale3D(), FVector(2.0, 2.0, 2.0));
}

// In an editor world the actor's own visibility collision gives way in part. Collision is switched
// off and all channels are ignored here, yet the configuration has query and physics collision and
// blocks WorldStatic and channel 13. The pawn response stays at ignore, so the actor's responses
// are not replaced wholesale.
TEST_F(VoxelWorldConfigTest, EditorWorldsTraceTheVisibilityBody)
{
	// The fixture's world is a game world, so this test makes an editor world and has to destroy
	// it itself at the end.
	UWorld* EditorWorld = UWorld::CreateWorld(EWorldType::Editor, false);
	AVoxelWorld* EditorActor = EditorWorld->SpawnActor<AVoxelWorld>();
	EditorActor->VisibilityCollision.SetCollisionEnabled(ECollisionEnabled::NoCollision);
	FCollisionResponseContainer Ignore;
	Ignore.SetAllChannels(ECR_Ignore);
	EditorActor->VisibilityCollision.SetResponseToChannels(Ignore);

	const FVoxelWorldConfig Config(*EditorWorld, *EditorActor);
	EXPECT_TRUE(Config.bIsEditorWorld);
	EXPECT_EQ(Config.VisibilityCollision.GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);
	EXPECT_EQ(Config.VisibilityCollision.GetObjectType(), ECollisionChannel(13));
	EXPECT_EQ(Config.VisibilityCollision.GetResponseToChannels().GetResponse(ECC_WorldStatic), ECR_Block);
	EXPECT_EQ(Config.VisibilityCollision.GetResponseToChannels().GetResponse(ECollisionChannel(13)), ECR_Block);
	EXPECT_EQ(Config.VisibilityCollision.GetResponseToChannels().GetResponse(ECC_Pawn), ECR_Ignore);
	EditorWorld->DestroyWorld(false);
}

// Asks for 300 ids where only values below 256 are handed out, so the table is sure to fill up and
// the overflow is reached.
TEST_F(VoxelWorldConfigTest, WorldIdsAreSmallestFreeAndTheOverflowSharesZero)
{
	// Other tests' actors may still hold ids: count from what this world's actors get.
	TArray<AVoxelWorld*> Actors;
	// Runs parallel to Actors and holds the id from each actor's first query, to be compared with
	// later queries and with ids that are freed and handed out again.
	TArray<uint32> FirstIds;
	TSet<uint32> Ids;
	for (int32 Index = 0; Index < 300; ++Index)
	{
		AVoxelWorld* Spawned = World->SpawnActor<AVoxelWorld>();
		Actors.Add(Spawned);
		// Queried right after its spawn, so ids are taken in index order, which the ascending
		// check below relies on.
		FirstIds.Add(FVoxelWorldConfig::GetWorldIndex(*Spawned));
		Ids.Add(FirstIds.Last());
	}
	for (const uint32 Id : Ids)
	{
		EXPECT_LT(Id, 256u);
	}
	EXPECT_EQ(FVoxelWorldConfig::GetWorldIndex(*Actors[299]), 0u);

	// Nothing is freed while they spawn, so each takes a larger id than the one before until the
	// table is full; every later one gets 0.
	// The overflow's 0 is among the ids seen, as an own id only when the first actor got it.
	const int32 NumWithOwnId = Ids.Num() - (FirstIds[0] == 0 ? 0 : 1);
	// If ids 0 to 9 were held elsewhere, the actors would get 10 to 255 and then 0: Ids has 247
	// entries, and leaving out the shared 0 gives 246 own ids. If the first actor gets 0, that
	// entry is an own id and nothing is left out. More than 8 own ids keeps indices 3 and 7 among
	// them.
	ASSERT_GT(NumWithOwnId, 8);
	// Below 300 means that at least one actor overflowed, so Actors[NumWithOwnId] exists and is
	// the first that did.
	ASSERT_LT(NumWithOwnId, 300);
	for (int32 Index = 1; Index < 300; ++Index)
	{
		if (Index < NumWithOwnId)
		{
			EXPECT_GT(FirstIds[Index], FirstIds[Index - 1]) << Index;
		}
		else
		{
			EXPECT_EQ(FirstIds[Index], 0u) << Index;
		}
	}
	// A recorded actor keeps the id it was given.
	for (int32 Index = 0; Index < NumWithOwnId; ++Index)
	{
		EXPECT_EQ(FVoxelWorldConfig::GetWorldIndex(*Actors[Index]), FirstIds[Index]) << Index;
	}

	// Freed ids go out smallest first. The first actor that overflowed was not recorded under 0,
	// so it now takes a freed id as well.
	ASSERT_TRUE(Actors[7]->Destroy());
	// Destroyed after actor 7 although its id is smaller, so handing out the smallest id first can
	// be told apart from handing out the one freed first.
	ASSERT_TRUE(Actors[3]->Destroy());
	// The overflowed actor asks before the new ones and gets the smaller of the two freed ids. The
	// next actor takes the other, and the one after that finds the table full again and gets 0.
	EXPECT_EQ(FVoxelWorldConfig::GetWorldIndex(*Actors[NumWithOwnId]), FirstIds[3]);
	EXPECT_EQ(FVoxelWorldConfig::GetWorldIndex(*World->SpawnActor<AVoxelWorld>()), FirstIds[7]);
	EXPECT_EQ(FVoxelWorldConfig::GetWorldIndex(*World->SpawnActor<AVoxelWorld>()), 0u);
	// The actor is recorded by now, so it keeps its id although the table is full.
	EXPECT_EQ(FVoxelWorldConfig::GetWorldIndex(*Actors[NumWithOwnId]), FirstIds[3]);
}

// Compares whole structs after a round trip, so a field that is not copied keeps the component's
// value and breaks the equality. A new field needs a line in both lists: left out of both, it
// would hold its default on either side and pass untested.
TEST(VoxelComponentSettings, ApplyCopiesEveryFieldAndMarksTheRenderStateDirty)
{
	// Every field away from both its own default and the component's.
	FVoxelComponentSettings Settings;
	Settings.bCastShadow = false;
	Settings.IndirectLightingCacheQuality = ILCQ_Volume;
	Settings.bEmissiveLightSource = true;
	Settings.bCastDynamicShadow = false;
	Settings.bCastStaticShadow = false;
	Settings.ShadowCacheInvalidationBehavior = EShadowCacheInvalidationBehavior::Static;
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
	// One channel goes off and another on, so the nested struct is tested in both directions.
	Settings.LightingChannels.bChannel0 = false;
	Settings.LightingChannels.bChannel2 = true;
	Settings.bVisibleInReflectionCaptures = false;
	Settings.bVisibleInRealTimeSkyCaptures = false;
	Settings.bRenderInMainPass = false;
	Settings.bRenderInDepthPass = false;
	Settings.bReceivesDecals = false;
	Settings.bOwnerNoSee = true;
	Settings.bOnlyOwnerSee = true;
	Settings.bTreatAsBackgroundForOcclusion = true;
	Settings.bUseAsOccluder = true;
	Settings.bRenderCustomDepth = true;
	Settings.CustomDepthStencilValue = 7;
	Settings.bVisibleInSceneCaptureOnly = true;
	Settings.bHiddenInSceneCapture = true;
	Settings.TranslucencySortPriority = -3;
	Settings.TranslucencySortDistanceOffset = 2.5f;
	Settings.CustomDepthStencilWriteMask = ERendererStencilMask::ERSM_16;
	Settings.VirtualTextureLodBias = -2;
	Settings.VirtualTextureCullMips = 3;
	Settings.VirtualTextureMinCoverage = 4;
	Settings.VirtualTextureRenderPassType = ERuntimeVirtualTextureMainPassType::Always;

	UPrimitiveComponent* Component = NewObject<UPrimitiveComponent>();
	Settings.ApplyToComponent(*Component);
	// The whole batch of fields costs one render state mark, not one for each field.
	EXPECT_EQ(Component->GetNumRenderStateDirtyMarks(), 1);

	// Read back into settings, the comparison covers every field.
	FVoxelComponentSettings Read;
	Read.bCastShadow = Component->CastShadow;
	Read.IndirectLightingCacheQuality = Component->IndirectLightingCacheQuality;
	Read.bEmissiveLightSource = Component->bEmissiveLightSource;
	Read.bCastDynamicShadow = Component->bCastDynamicShadow;
	Read.bCastStaticShadow = Component->bCastStaticShadow;
	Read.ShadowCacheInvalidationBehavior = Component->ShadowCacheInvalidationBehavior;
	Read.bCastVolumetricTranslucentShadow = Component->bCastVolumetricTranslucentShadow;
	Read.bCastContactShadow = Component->bCastContactShadow;
	Read.bSelfShadowOnly = Component->bSelfShadowOnly;
	Read.bCastFarShadow = Component->bCastFarShadow;
	Read.bCastInsetShadow = Component->bCastInsetShadow;
	Read.bCastCinematicShadow = Component->bCastCinematicShadow;
	Read.bCastHiddenShadow = Component->bCastHiddenShadow;
	Read.bCastShadowAsTwoSided = Component->bCastShadowAsTwoSided;
	Read.bLightAttachmentsAsGroup = Component->bLightAttachmentsAsGroup;
	Read.bExcludeFromLightAttachmentGroup = Component->bExcludeFromLightAttachmentGroup;
	Read.bSingleSampleShadowFromStationaryLights = Component->bSingleSampleShadowFromStationaryLights;
	Read.LightingChannels = Component->LightingChannels;
	Read.bVisibleInReflectionCaptures = Component->bVisibleInReflectionCaptures;
	Read.bVisibleInRealTimeSkyCaptures = Component->bVisibleInRealTimeSkyCaptures;
	Read.bRenderInMainPass = Component->bRenderInMainPass;
	Read.bRenderInDepthPass = Component->bRenderInDepthPass;
	Read.bReceivesDecals = Component->bReceivesDecals;
	Read.bOwnerNoSee = Component->bOwnerNoSee;
	Read.bOnlyOwnerSee = Component->bOnlyOwnerSee;
	Read.bTreatAsBackgroundForOcclusion = Component->bTreatAsBackgroundForOcclusion;
	Read.bUseAsOccluder = Component->bUseAsOccluder;
	Read.bRenderCustomDepth = Component->bRenderCustomDepth;
	Read.CustomDepthStencilValue = Component->CustomDepthStencilValue;
	Read.bVisibleInSceneCaptureOnly = Component->bVisibleInSceneCaptureOnly;
	Read.bHiddenInSceneCapture = Component->bHiddenInSceneCapture;
	Read.TranslucencySortPriority = Component->TranslucencySortPriority;
	Read.TranslucencySortDistanceOffset = Component->TranslucencySortDistanceOffset;
	Read.CustomDepthStencilWriteMask = Component->CustomDepthStencilWriteMask;
	Read.VirtualTextureLodBias = Component->VirtualTextureLodBias;
	Read.VirtualTextureCullMips = Component->VirtualTextureCullMips;
	Read.VirtualTextureMinCoverage = Component->VirtualTextureMinCoverage;
	Read.VirtualTextureRenderPassType = Component->VirtualTextureRenderPassType;
	EXPECT_TRUE(Read == Settings);
	// Guards the line above: a comparison that held for any two settings would pass there but fail
	// here.
	EXPECT_FALSE(Read == FVoxelComponentSettings());
}
