/*
 * Tests how material references are shared, keep their material alive and report its textures for
 * streaming. A reference comes from Make and is counted by the manager until its last shared
 * pointer goes; the material itself then waits for the next garbage collection.
 */
#include "Objects/VoxelMaterialRef.h"
#include "Engine/Texture2D.h"
#include "Materials/Material.h"
#include "UObject/GCObject.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(VoxelMaterialRef, NullGivesTheSharedDefaultReference)
{
	const TSharedRef<FVoxelMaterialRef> A = FVoxelMaterialRef::Make(nullptr);
	const TSharedRef<FVoxelMaterialRef> B = FVoxelMaterialRef::Make(nullptr);
	EXPECT_EQ(&A.Get(), &B.Get());
	EXPECT_EQ(A->GetMaterial(), UMaterial::GetDefaultMaterial(MD_Surface));
}

TEST(VoxelMaterialRef, AReferenceKeepsItsMaterialThroughGarbageCollection)
{
	// Compared as a difference, since references made elsewhere may already be live.
	const int32 LiveBefore = FVoxelMaterialRefManager::Get().NumLiveRefs();
	UMaterial* Material = NewObject<UMaterial>();
	// A weak pointer does not keep the material alive, so surviving the collection below is due to
	// Ref alone.
	const FVoxelObjectPtr Weak(Material);
	{
		const TSharedRef<FVoxelMaterialRef> Ref = FVoxelMaterialRef::Make(Material);
		EXPECT_EQ(FVoxelMaterialRefManager::Get().NumLiveRefs(), LiveBefore + 1);
		CollectGarbage();
		EXPECT_EQ(Weak.Resolve(), Material);
		EXPECT_EQ(Ref->GetObjectPtr(), Weak);
	}
	// The count drops as soon as Ref leaves its scope, before any collection.
	EXPECT_EQ(FVoxelMaterialRefManager::Get().NumLiveRefs(), LiveBefore);
	CollectGarbage();
	EXPECT_EQ(Weak.Resolve(), nullptr);
}

TEST(VoxelMaterialRef, StreamingInfoListsEveryTextureOncePerLevelContext)
{
	UMaterial* Material = NewObject<UMaterial>();
	UTexture2D* First = NewObject<UTexture2D>();
	UTexture2D* Second = NewObject<UTexture2D>();
	// First is listed twice but must give one entry, so 2 are expected.
	Material->UsedTextures = {First, Second, First};
	const TSharedRef<FVoxelMaterialRef> Ref = FVoxelMaterialRef::Make(Material);

	const FBoxSphereBounds Bounds(FVector(1.0, 2.0, 3.0), FVector(4.0, 4.0, 4.0), 8.0);
	TArray<FStreamingRenderAssetPrimitiveInfo> Infos;
	Ref->GetStreamingRenderAssetInfo(FStreamingTextureLevelContext{}, Bounds, Infos, 2.f);
	ASSERT_EQ(Infos.Num(), 2);
	EXPECT_EQ(Infos[0].RenderAsset, First);
	EXPECT_EQ(Infos[1].RenderAsset, Second);
	EXPECT_EQ(Infos[0].TexelFactor, 2.f);
	EXPECT_EQ(Infos[1].PackedRelativeBox, 0xFFFF0000u);
	EXPECT_EQ(Infos[1].Bounds.Origin, Bounds.Origin);

	// The list is cached for the context, and computed again for another one.
	Material->UsedTextures = {Second};
	Infos.Reset();
	Ref->GetStreamingRenderAssetInfo(FStreamingTextureLevelContext{}, Bounds, Infos, 1.f);
	// Still 2 although the material now has one texture: the same context gets the cached list.
	EXPECT_EQ(Infos.Num(), 2);
	Infos.Reset();
	Ref->GetStreamingRenderAssetInfo(FStreamingTextureLevelContext{1, 0}, Bounds, Infos, 1.f);
	ASSERT_EQ(Infos.Num(), 1);
	EXPECT_EQ(Infos[0].RenderAsset, Second);
}
