// Layer assets, their default content, the kit's custom versions and the volume stamp's upgrades.

#include "Layers/VoxelLayerStack.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Startup/DizedCustomVersions.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "Misc/PackageName.h"
#include "Serialization/CustomVersion.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Misc/FileHelper.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
	// The plug-in's content, mounted as the engine mounts it, before anything asks for a default
	// asset (the getters keep what their first call found).
	const struct FMountDizedContent
	{
		// Runs during static initialisation, which comes before any test body.
		FMountDizedContent()
		{
			FPackageName::RegisterMountPoint(TEXT("/Dized/"), TEXT(DIZED_CONTENT_DIR));
		}
	} GMountDizedContent;
}

// Each default asset is loaded, saved to a scratch file, and the bytes compared with the content
// file. A change to a class default or to the package writer therefore fails here until the
// content is written again.
TEST(VoxelLayerContent, DefaultLayerAssetsAreWhatTheirWriterWritesAndLoadByName)
{
	// The packages are checked as loaded: the defaults keep them for the whole process, so a second
	// package of the same name cannot be made to compare with. With KAVRI_WRITE_CONTENT=1 a missing
	// one is made in memory first, the layers before the stack whose constructor lists them.
	const bool bWrite = std::getenv("KAVRI_WRITE_CONTENT") != nullptr;
	struct FAsset
	{
		const TCHAR* Path;
		const TCHAR* Name;
		UClass* Class;
	};
	const FAsset Assets[] = {
		{TEXT("Default/DefaultHeightLayer"), TEXT("DefaultHeightLayer"), UVoxelHeightLayer::StaticClass()},
		{TEXT("Default/DefaultVolumeLayer"), TEXT("DefaultVolumeLayer"), UVoxelVolumeLayer::StaticClass()},
		{TEXT("Default/DefaultStack"), TEXT("DefaultStack"), UVoxelLayerStack::StaticClass()},
	};
	// The process id keeps test processes running side by side out of each other's files.
	const std::filesystem::path Scratch = std::filesystem::temp_directory_path() / ("DizedLayerContent_" + std::to_string(getpid()));
	std::filesystem::create_directories(Scratch);
	for (const FAsset& Asset : Assets)
	{
		const FString PackageName = FString(TEXT("/Dized/")) + Asset.Path;
		const FString ObjectPath = PackageName + TEXT(".") + Asset.Name;
		// Loading comes first in write mode too, so an asset that exists is saved again as it is
		// and only a missing one is created.
		UObject* Object = StaticLoadObject(Asset.Class, nullptr, *ObjectPath);
		if (!Object && bWrite)
		{
			// RF_Public lets other packages refer to the asset, and RF_Standalone keeps it when
			// nothing refers to it.
			Object = NewObject<UObject>(CreatePackage(*PackageName), Asset.Class, FName(Asset.Name), RF_Public | RF_Standalone);
		}
		ASSERT_TRUE(Object) << TCHAR_TO_UTF8(*ObjectPath) << " is missing: KAVRI_WRITE_CONTENT=1 writes it";
		EXPECT_EQ(Object->GetClass(), Asset.Class);

		// Saving goes to the scratch folder, so a run without write mode leaves the content
		// untouched. The three assets share one file name, which works because each is read back
		// before the next is saved.
		const FString File = FString(Scratch.string().c_str()) + TEXT("/Asset") + FPackageName::GetAssetPackageExtension();
		TArray<uint8> Written;
		ASSERT_TRUE(UPackage::SavePackage(Object->GetOutermost(), Object, *File));
		ASSERT_TRUE(FFileHelper::LoadFileToArray(Written, *File));
		const FString ContentFile = FString(TEXT(DIZED_CONTENT_DIR)) + Asset.Path + FPackageName::GetAssetPackageExtension();
		if (bWrite)
		{
			ASSERT_TRUE(FFileHelper::SaveArrayToFile(Written, *ContentFile));
		}
		// Read from disk even when it was written a moment ago, so in write mode the comparison
		// checks what reached the file.
		TArray<uint8> Committed;
		ASSERT_TRUE(FFileHelper::LoadFileToArray(Committed, *ContentFile));
		EXPECT_EQ(Committed, Written) << TCHAR_TO_UTF8(*ContentFile) << " is not what its writer writes now: KAVRI_WRITE_CONTENT=1 writes it again";
	}
	std::filesystem::remove_all(Scratch);
}

TEST(VoxelLayerContent, DefaultsLoadByPathAndNewStacksUseThem)
{
	UVoxelHeightLayer* Height = UVoxelHeightLayer::GetDefaultLayer();
	UVoxelVolumeLayer* Volume = UVoxelVolumeLayer::GetDefaultLayer();
	UVoxelLayerStack* Stack = UVoxelLayerStack::GetDefaultStack();
	ASSERT_TRUE(Height && Volume && Stack);
	EXPECT_EQ(Height->GetPathName(), TEXT("/Dized/Default/DefaultHeightLayer.DefaultHeightLayer"));
	EXPECT_EQ(Volume->GetPathName(), TEXT("/Dized/Default/DefaultVolumeLayer.DefaultVolumeLayer"));
	EXPECT_EQ(Stack->GetPathName(), TEXT("/Dized/Default/DefaultStack.DefaultStack"));
	// A second call must give the same object, since layers are compared by pointer here and in
	// the stacks below.
	EXPECT_EQ(UVoxelHeightLayer::GetDefaultLayer(), Height);

	// The stack loaded from its asset and one fresh from the constructor must agree, or new stacks
	// would behave differently from the default one.
	const UVoxelLayerStack* Stacks[] = {Stack, NewObject<UVoxelLayerStack>()};
	for (const UVoxelLayerStack* Each : Stacks)
	{
		ASSERT_EQ(Each->HeightLayers.Num(), 1);
		ASSERT_EQ(Each->VolumeLayers.Num(), 1);
		EXPECT_EQ(Each->HeightLayers[0], Height);
		EXPECT_EQ(Each->VolumeLayers[0], Volume);
		EXPECT_EQ(Each->MaxDistance, 100000.f);
	}
}

TEST(VoxelCustomVersions, BothAreRegisteredAndTheHookDeclaresTheKitsVersion)
{
	// The GUIDs are spelled out instead of taken from their constants. Saved data finds its
	// version by GUID, so a changed constant would orphan existing files, and this lookup would
	// then fail.
	const TOptional<FCustomVersion> Dized = FCurrentCustomVersions::Get(FGuid(0x89761230, 0x3D0244CC, 0xBA7E5839, 0xDB2E7231));
	const TOptional<FCustomVersion> StampRef = FCurrentCustomVersions::Get(FGuid(0x14111C4A, 0xF59049D9, 0xA4B5C305, 0x3D03FBED));
	ASSERT_TRUE(Dized.IsSet() && StampRef.IsSet());
	EXPECT_EQ(Dized->Version, 9);
	EXPECT_EQ(Dized->GetFriendlyName(), FName(TEXT("RedizEziderVer")));
	EXPECT_EQ(StampRef->Version, 1);
	EXPECT_EQ(StampRef->GetFriendlyName(), FName(TEXT("VoxelStampRefVer")));

	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	FVoxelUtilities::UsingVoxelCustomVersion(Writer);
	EXPECT_EQ(Writer.CustomVer(FDizedCustomVersion::GUID), 9);
	// One entry means that the hook declares the kit's version alone and leaves the stamp
	// reference version out of the archive.
	EXPECT_EQ(Writer.GetCustomVersions().GetAllVersions().Num(), 1);
}

// Up to version 6 a loaded stamp takes its multiplier from the saved BoundsExtension, and its
// maximum becomes 1e9. From version 7 on, the saved multiplier and maximum stand.
TEST(VoxelVolumeStampUpgrade, BoundsExtensionMovesIntoTheMultiplierUpToVersionSix)
{
	struct FCase
	{
		int32 Version;
		float ExpectedMultiplier;
		float ExpectedMaximum;
	};
	// The cases sit on both sides of the change. With 2, 3 and 500 saved, version 6 loads a
	// multiplier of 2 and a maximum of 1e9, while version 7 loads 3 and 500.
	const FCase Cases[] = {{5, 2.f, 1e9f}, {6, 2.f, 1e9f}, {7, 3.f, 500.f}, {9, 3.f, 500.f}};
	for (const FCase& Case : Cases)
	{
		FVoxelVolumeStamp Saved;
		// Three different values, so that the result shows which field the multiplier came from.
		Saved.BoundsExtension = 2.f;
		Saved.BoundsExtensionMultiplier = 3.f;
		Saved.MaximumBoundsExtension = 500.f;

		TArray<uint8> Bytes;
		{
			// The bytes have the same layout in every case; only the version announced to the
			// reader below differs. The inner scope ends both writers before the bytes are read.
			FMemoryWriter Memory(Bytes);
			FObjectAndNameAsStringProxyArchive Writer(Memory, false);
			FVoxelVolumeStamp::StaticStruct()->SerializeItem(Writer, &Saved, nullptr);
		}
		FVoxelVolumeStamp Loaded;
		FMemoryReader Memory(Bytes);
		FObjectAndNameAsStringProxyArchive Reader(Memory, true);
		// Set on the memory archive and on the proxy around it, so that loading code sees the
		// case's version whichever of the two it asks. It has to happen before SerializeItem,
		// which is where the upgrade takes effect.
		Memory.SetCustomVersion(FDizedCustomVersion::GUID, Case.Version, TEXT("RedizEziderVer"));
		Reader.SetCustomVersion(FDizedCustomVersion::GUID, Case.Version, TEXT("RedizEziderVer"));
		FVoxelVolumeStamp::StaticStruct()->SerializeItem(Reader, &Loaded, nullptr);

		EXPECT_EQ(Loaded.BoundsExtension, 2.f) << Case.Version;
		EXPECT_EQ(Loaded.BoundsExtensionMultiplier, Case.ExpectedMultiplier) << Case.Version;
		EXPECT_EQ(Loaded.MaximumBoundsExtension, Case.ExpectedMaximum) << Case.Version;
	}
}

// The legacy array moves only if Layer is still the default and AdditionalLayers is empty: its
// first entry becomes Layer, the rest become AdditionalLayers, and the array is emptied. Otherwise
// nothing is touched, so a choice already made in the new properties wins.
TEST(VoxelVolumeStampUpgrade, LegacyLayerArrayMovesIntoLayerAndAdditionalLayers)
{
	UVoxelVolumeLayer* A = NewObject<UVoxelVolumeLayer>();
	UVoxelVolumeLayer* B = NewObject<UVoxelVolumeLayer>();
	UVoxelVolumeLayer* C = NewObject<UVoxelVolumeLayer>();
	UVoxelVolumeLayer* Default = UVoxelVolumeLayer::GetDefaultLayer();
	ASSERT_TRUE(Default);

	struct FCase
	{
		const char* Name;
		TArray<UVoxelVolumeLayer*> Legacy;
		UVoxelVolumeLayer* Layer;
		TArray<UVoxelVolumeLayer*> Additional;
		UVoxelVolumeLayer* ExpectedLayer;
		TArray<UVoxelVolumeLayer*> ExpectedAdditional;
		int32 ExpectedLegacy;
	};
	// In "three", A replaces the default, B and C become additional and no legacy entry remains.
	// In "layer chosen", C is not the default, so C stays and both legacy entries are kept.
	const FCase Cases[] = {
		{"three", {A, B, C}, Default, {}, A, {B, C}, 0},
		{"one", {A}, Default, {}, A, {}, 0},
		{"layer chosen", {A, B}, C, {}, C, {}, 2},
		{"additional set", {A, B}, Default, {C}, Default, {C}, 2},
		{"nothing legacy", {}, Default, {}, Default, {}, 0},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelVolumeStamp Stamp;
		// A new stamp must start on the default layer, because that is the state the upgrade takes
		// to mean that no layer was chosen.
		EXPECT_EQ(Stamp.Layer, Default);
		Stamp.Layer = Case.Layer;
		for (UVoxelVolumeLayer* Layer : Case.Legacy)
		{
			Stamp.VoxelLayers.Add(Layer);
		}
		for (UVoxelVolumeLayer* Layer : Case.Additional)
		{
			Stamp.AdditionalLayers.Add(Layer);
		}
		Stamp.FixupProperties();

		EXPECT_EQ(Stamp.Layer, Case.ExpectedLayer) << Case.Name;
		EXPECT_EQ(Stamp.VoxelLayers.Num(), Case.ExpectedLegacy) << Case.Name;
		// Fatal on a mismatch, since the loop below indexes the stamp's array by the expected
		// count.
		ASSERT_EQ(Stamp.AdditionalLayers.Num(), Case.ExpectedAdditional.Num()) << Case.Name;
		for (int32 Index = 0; Index < Case.ExpectedAdditional.Num(); Index++)
		{
			EXPECT_EQ(Stamp.AdditionalLayers[Index], Case.ExpectedAdditional[Index]) << Case.Name;
		}
	}
	for (UObject* Object : {static_cast<UObject*>(A), static_cast<UObject*>(B), static_cast<UObject*>(C)})
	{
		Object->MarkAsGarbage();
	}
}
