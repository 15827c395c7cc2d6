// The mega-material asset's proxy: render indices, metadata channels and slots, target materials,
// the empty proxy of missing or inconsistent generated data, and the default mega-material.

#include "Render/VoxelRootedTestObjects.h"
#include "Render/VoxelMegaMaterial.h"
#include "Render/VoxelMegaMaterialGeneratedData.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceConstant.h"
#include "Metadata/VoxelMetadata.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Reaches the proxy's maps the way a corrupt asset could, which its own fill never does.
struct FVoxelMegaMaterialProxyTestAccess
{
	// The tests only get a const proxy from GetProxy, hence the const_cast. The entry goes
	// straight into the lookup map, so what GetRenderIndex answers for it depends on its own
	// checks and not on how the map was filled.
	static void MapSurfaceType(const FVoxelMegaMaterialProxy& Proxy, const FVoxelSurfaceType SurfaceType, const uint8 Index)
	{
		const_cast<FVoxelMegaMaterialProxy&>(Proxy).SurfaceTypeToIndex.Add(SurfaceType, FVoxelMaterialRenderIndex(Index));
	}
};

namespace
{
	class VoxelMegaMaterialTest : public ::testing::Test
	{
	protected:
		// New creates through this object, so the one Release in TearDown covers what SetUp, the
		// helpers and the test bodies made.
		FVoxelRootedTestObjects Objects;

		template <typename T>
		T* New()
		{
			return Objects.New<T>();
		}
		void TearDown() override
		{
			Objects.Release();
		}

		UVoxelSurfaceTypeAsset* Grass = nullptr;
		UVoxelSurfaceTypeAsset* Rock = nullptr;
		UVoxelSurfaceTypeAsset* Snow = nullptr;
		UVoxelFloatMetadata* Wetness = nullptr;
		UVoxelFloatMetadata* Age = nullptr;
		UMaterial* NonNaniteMaterial = nullptr;
		UMaterialInstanceConstant* GrassInstance = nullptr;
		UMaterialInstanceConstant* RockInstance = nullptr;

		void SetUp() override
		{
			// GoogleTest builds a new fixture for each test, so these objects start out untouched
			// and a test may change them freely.
			Grass = New<UVoxelSurfaceTypeAsset>();
			Rock = New<UVoxelSurfaceTypeAsset>();
			Snow = New<UVoxelSurfaceTypeAsset>();
			Wetness = New<UVoxelFloatMetadata>();
			Age = New<UVoxelFloatMetadata>();
			NonNaniteMaterial = New<UMaterial>();
			GrassInstance = New<UMaterialInstanceConstant>();
			RockInstance = New<UMaterialInstanceConstant>();
		}

		// Adds the same render index to both maps, which keeps them equal in size and keys. The
		// proxy is only filled from data in that state, so the inconsistent cases below start from
		// this and then edit one map by hand.
		void AddIndex(UVoxelMegaMaterialGeneratedData& Data, const uint8 Index, UVoxelSurfaceTypeAsset* SurfaceType, UMaterialInstanceConstant* Instance, const TArray<TObjectPtr<UVoxelMetadata>>& Metadatas = {})
		{
			FVoxelMegaMaterialSurfaceInfo Info;
			Info.SurfaceType = SurfaceType;
			Info.UsedMetadatas = Metadatas;
			Data.IndexToSurfaceInfo.Add(FVoxelMaterialRenderIndex(Index), Info);
			FVoxelMegaMaterialMaterialGeneratedMaterial Generated;
			Generated.Instance = Instance;
			Data.IndexToGeneratedMaterial.Add(FVoxelMaterialRenderIndex(Index), Generated);
		}

		// Grass at 2 reading (Wetness, none), Rock at 3, Grass again at 4; slots (Age, none, Wetness);
		// the non-Nanite target material.
		UVoxelMegaMaterialGeneratedData* MakeData()
		{
			UVoxelMegaMaterialGeneratedData* Data = New<UVoxelMegaMaterialGeneratedData>();
			AddIndex(*Data, 2, Grass, GrassInstance, {Wetness, nullptr});
			AddIndex(*Data, 3, Rock, RockInstance);
			// The second Grass entry differs from the first in both metadata and instance, so a
			// lookup that picked the wrong one of the two would show.
			AddIndex(*Data, 4, Grass, RockInstance, {Age});
			Data->MetadataIndexToMetadata = {Age, nullptr, Wetness};
			Data->TargetToMaterial.Add(EVoxelMegaMaterialTarget::NonNanite, NonNaniteMaterial);
			return Data;
		}

		// The data has to be set before the first GetProxy call, because the proxy is built then
		// and kept. Null is accepted and gives a material without generated data.
		UVoxelMegaMaterial* MakeMaterial(UVoxelMegaMaterialGeneratedData* Data)
		{
			UVoxelMegaMaterial* Material = New<UVoxelMegaMaterial>();
			Material->SetGeneratedData(Data);
			return Material;
		}

		// Checks that nothing at all was taken over: no type has a layer, no render index has
		// metadata and the four maps and lists are empty. Name is streamed into each failure so
		// that a table-driven test shows which case broke.
		static void ExpectEmpty(const FVoxelMegaMaterialProxy& Proxy, const TArray<FVoxelSurfaceType>& SurfaceTypes, const char* Name)
		{
			for (const FVoxelSurfaceType SurfaceType : SurfaceTypes)
			{
				EXPECT_EQ(Proxy.GetRenderIndex(SurfaceType), 0) << Name;
			}
			// The counter is an int32 because a uint8 would wrap from 255 to 0 and the loop would
			// not end. The range covers each value a uint8 render index can take.
			for (int32 Index = 0; Index < 256; Index++)
			{
				EXPECT_EQ(Proxy.GetUsedMetadatas(uint8(Index)).Num(), 0) << Name;
			}
			EXPECT_EQ(Proxy.GetIndexToMaterialInstance().Num(), 0) << Name;
			EXPECT_EQ(Proxy.GetSurfaceTypeToIndex().Num(), 0) << Name;
			EXPECT_EQ(Proxy.GetMetadataIndexToMetadata().Num(), 0) << Name;
			EXPECT_EQ(Proxy.GetTargetToMaterial().Num(), 0) << Name;
		}
	};
}

TEST_F(VoxelMegaMaterialTest, ProxyMapsSurfaceTypesMetadataSlotsAndTargets)
{
	UVoxelMegaMaterial* Material = MakeMaterial(MakeData());
	// False is the opposite of the class default, so the check below can tell a copied setting
	// from a default one. It is set before GetProxy because later changes do not reach a proxy
	// that exists.
	Material->bAutomaticallyDetectNewSurfaces = false;
	const TSharedRef<const FVoxelMegaMaterialProxy> Proxy = Material->GetProxy();

	EXPECT_EQ(Proxy->MegaMaterial.Resolve(), Material);
	EXPECT_FALSE(Proxy->bAutomaticallyDetectNewSurfaces);

	// The first render index wins for a surface type listed twice; unlisted types get no layer.
	EXPECT_EQ(Proxy->GetRenderIndex(FVoxelSurfaceType(Grass)), 2);
	EXPECT_EQ(Proxy->GetRenderIndex(FVoxelSurfaceType(Rock)), 3);
	EXPECT_EQ(Proxy->GetRenderIndex(FVoxelSurfaceType(Snow)), 0);

	const TConstArrayView<FVoxelMetadataRef> GrassMetadatas = Proxy->GetUsedMetadatas(2);
	// ASSERT stops the test here on a wrong count, since the next lines index into the view.
	ASSERT_EQ(GrassMetadatas.Num(), 2);
	EXPECT_EQ(GrassMetadatas[0], FVoxelMetadataRef(Wetness));
	// A null metadata entry becomes a reference with index -1 and keeps its place, so the channels
	// after it would not shift.
	EXPECT_EQ(GrassMetadatas[1].Index, -1);
	EXPECT_EQ(Proxy->GetUsedMetadatas(3).Num(), 0);
	// Metadata belongs to the render index and not to the surface type: index 4 keeps its own
	// (Age) although Grass itself resolves to index 2.
	ASSERT_EQ(Proxy->GetUsedMetadatas(4).Num(), 1);
	EXPECT_EQ(Proxy->GetUsedMetadatas(4)[0], FVoxelMetadataRef(Age));
	EXPECT_EQ(Proxy->GetUsedMetadatas(0).Num(), 0);
	// Index 9 is not in the data at all, and asking for it gives an empty view just like index 0.
	EXPECT_EQ(Proxy->GetUsedMetadatas(9).Num(), 0);

	// Slots keep their positions, a null entry included.
	const TConstArrayView<FVoxelMetadataRef> Slots = Proxy->GetMetadataIndexToMetadata();
	ASSERT_EQ(Slots.Num(), 3);
	EXPECT_EQ(Slots[0], FVoxelMetadataRef(Age));
	EXPECT_EQ(Slots[1].Index, -1);
	EXPECT_EQ(Slots[2], FVoxelMetadataRef(Wetness));

	// Three instances for two surface types: the duplicate Grass entry at 4 still has its
	// material, even though no lookup by type leads to it.
	EXPECT_EQ(Proxy->GetIndexToMaterialInstance().Num(), 3);
	EXPECT_EQ(Proxy->GetIndexToMaterialInstance().FindRef(FVoxelMaterialRenderIndex(2)).Resolve(), GrassInstance);
	EXPECT_EQ(Proxy->GetIndexToMaterialInstance().FindRef(FVoxelMaterialRenderIndex(4)).Resolve(), RockInstance);
	EXPECT_EQ(Proxy->GetTargetMaterial(EVoxelMegaMaterialTarget::NonNanite).Resolve(), NonNaniteMaterial);
	// MakeData fills in the NonNanite target alone, so another target has to resolve to null
	// instead of falling back to that one.
	EXPECT_EQ(Proxy->GetTargetMaterial(EVoxelMegaMaterialTarget::Lumen).Resolve(), nullptr);
}

TEST_F(VoxelMegaMaterialTest, NullSurfaceTypesHaveNoLayerEvenWhenMapped)
{
	const TSharedRef<const FVoxelMegaMaterialProxy> Proxy = MakeMaterial(MakeData())->GetProxy();
	// Raw values 0 and 1 both count as null types. Without these planted entries a plain map miss
	// would also answer 0 and the test would prove nothing; with them, an unguarded lookup would
	// return 5 and 6.
	FVoxelMegaMaterialProxyTestAccess::MapSurfaceType(*Proxy, FVoxelSurfaceType::FromRawValue(0), 5);
	FVoxelMegaMaterialProxyTestAccess::MapSurfaceType(*Proxy, FVoxelSurfaceType::FromRawValue(1), 6);

	EXPECT_EQ(Proxy->GetRenderIndex(FVoxelSurfaceType::FromRawValue(0)), 0);
	EXPECT_EQ(Proxy->GetRenderIndex(FVoxelSurfaceType::FromRawValue(1)), 0);
	EXPECT_EQ(Proxy->GetRenderIndex(FVoxelSurfaceType(Grass)), 2);
}

TEST_F(VoxelMegaMaterialTest, InconsistentOrMissingGeneratedDataLeavesTheProxyEmpty)
{
	// Holds a factory and not finished data, so each pass of the loop below works on its own
	// freshly made object.
	struct FCase
	{
		const char* Name;
		TFunction<UVoxelMegaMaterialGeneratedData*()> Make;
	};
	const FCase Cases[] = {
		{"no generated data", [] { return nullptr; }},
		{"index maps of unequal sizes", [&]
		{
			UVoxelMegaMaterialGeneratedData* Data = MakeData();
			// Four generated materials now stand against three surface infos.
			Data->IndexToGeneratedMaterial.Add(FVoxelMaterialRenderIndex(7), {});
			return Data;
		}},
		{"a surface info without surface type", [&]
		{
			UVoxelMegaMaterialGeneratedData* Data = MakeData();
			// The maps still have equal sizes and keys here, so only the check for a null surface
			// type can reject this data.
			Data->IndexToSurfaceInfo.Find(FVoxelMaterialRenderIndex(3))->SurfaceType = nullptr;
			return Data;
		}},
		{"a render index without generated material", [&]
		{
			UVoxelMegaMaterialGeneratedData* Data = MakeData();
			// One entry is removed and another added, which leaves three against three. The size
			// comparison passes, and only looking up index 3 reveals that it has no generated
			// material.
			Data->IndexToGeneratedMaterial.Remove(FVoxelMaterialRenderIndex(3));
			Data->IndexToGeneratedMaterial.Add(FVoxelMaterialRenderIndex(8), {});
			return Data;
		}},
	};
	for (const FCase& Case : Cases)
	{
		const TSharedRef<const FVoxelMegaMaterialProxy> Proxy = MakeMaterial(Case.Make())->GetProxy();
		// Grass at index 2 is intact in the three broken data sets, yet it must have no layer
		// either: one bad entry empties the whole proxy, not just its own part.
		ExpectEmpty(*Proxy, {FVoxelSurfaceType(Grass), FVoxelSurfaceType(Rock), FVoxelSurfaceType(Snow)}, Case.Name);
	}
}

TEST_F(VoxelMegaMaterialTest, TheProxyIsMadeOnceAndNeverRefreshed)
{
	// Without data the first GetProxy builds an empty proxy, which is the one the material then
	// keeps.
	UVoxelMegaMaterial* Material = MakeMaterial(nullptr);
	const TSharedRef<const FVoxelMegaMaterialProxy> First = Material->GetProxy();
	Material->SetGeneratedData(MakeData());
	const TSharedRef<const FVoxelMegaMaterialProxy> Second = Material->GetProxy();

	// Compares the addresses of the proxies behind the two references, so an equal but separate
	// proxy would fail.
	EXPECT_EQ(&*First, &*Second);
	EXPECT_EQ(Second->GetRenderIndex(FVoxelSurfaceType(Grass)), 0);
	// Shows that the new data did arrive on the material, so the lookup of 0 above comes from the
	// kept proxy and not from a failed set.
	EXPECT_EQ(Material->GetGeneratedData()->IndexToSurfaceInfo.Num(), 3);
}

TEST_F(VoxelMegaMaterialTest, LoadingUsesTheCookedGeneratedData)
{
	UVoxelMegaMaterial* Material = MakeMaterial(MakeData());
	UVoxelMegaMaterialGeneratedData* Cooked = Material->GetGeneratedData();
	// PostLoad runs before the proxy exists, so the proxy checked below is built from whatever
	// data PostLoad left in place.
	Material->PostLoad();
	EXPECT_EQ(Material->GetGeneratedData(), Cooked);
	EXPECT_EQ(Material->GetProxy()->GetRenderIndex(FVoxelSurfaceType(Rock)), 3);
}

TEST_F(VoxelMegaMaterialTest, WithoutDefaultContentTheClassDefaultsEmptyProxyStandsIn)
{
	const TSharedRef<const FVoxelMegaMaterialProxy> Proxy = FVoxelMegaMaterialProxy::GetDefault();
	EXPECT_EQ(&*Proxy, &*FVoxelMegaMaterialProxy::GetDefault());
	EXPECT_EQ(&*Proxy, &*FVoxelMegaMaterialProxy::Default());
	// The default proxy is the one the class default object hands out from its own GetProxy, not a
	// separate empty instance.
	EXPECT_EQ(&*Proxy, &*GetMutableDefault<UVoxelMegaMaterial>()->GetProxy());
	EXPECT_EQ(Proxy->MegaMaterial.Resolve(), GetMutableDefault<UVoxelMegaMaterial>());
	ExpectEmpty(*Proxy, {FVoxelSurfaceType(Grass)}, "default");
}

TEST_F(VoxelMegaMaterialTest, SettingsHaveTheirDefaults)
{
	const UVoxelMegaMaterial* Material = New<UVoxelMegaMaterial>();
	EXPECT_TRUE(Material->bAutomaticallyDetectNewSurfaces);
	EXPECT_EQ(Material->NonNaniteMaterialType, EVoxelMegaMaterialGenerationType::Custom);
	EXPECT_EQ(Material->NaniteDisplacementMaterialType, EVoxelMegaMaterialGenerationType::Generated);
	EXPECT_EQ(Material->LumenMaterialType, EVoxelMegaMaterialGenerationType::Generated);
	EXPECT_TRUE(Material->bEnableSmoothBlends);
	EXPECT_FALSE(Material->bGenerateMaskedMaterial);
	// Comparing the soft path as a string checks the setting without loading the engine texture.
	EXPECT_EQ(Material->DitherNoiseTexture.ToSoftObjectPath().ToString(), TEXT("/Engine/EngineMaterials/Good64x64TilingNoiseHighFreq.Good64x64TilingNoiseHighFreq"));
	EXPECT_EQ(Material->GetGeneratedData(), nullptr);
}
