// The plug-in's content, Plugins/Dized/Content/ (DIZED_CONTENT_DIR): the packages its modules load
// by name, each exactly what the writer here saves, and found through the "/Dized/" mount point the
// engine gives a plug-in with content. KAVRI_WRITE_CONTENT=1 makes the test write the files
// instead of comparing them, after a change to what they hold or to the package format.

#include "Engine/Texture2D.h"
#include "Misc/FileHelper.h"
#include "Misc/PackageName.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
	struct FDefaultAsset
	{
		// "Default/DefaultTextureArray": the package under "/Dized/", the file under the content folder.
		const TCHAR* Path;
		const TCHAR* ObjectName;
		UClass* (*Class)();
	};

	// The texture array the texture utilities fall back on.
	const FDefaultAsset DefaultAssets[] = {
		{TEXT("Default/DefaultTextureArray"), TEXT("DefaultTextureArray"), [] { return UTexture2DArray::StaticClass(); }},
	};

	FString ContentFile(const FString& ContentDir, const FDefaultAsset& Asset)
	{
		return ContentDir + Asset.Path + FPackageName::GetAssetPackageExtension();
	}

	// Saves the asset as a package of its own under a scratch "/Dized/" and returns the file's bytes.
	TArray<uint8> WriteDefaultAsset(const FDefaultAsset& Asset)
	{
		const std::filesystem::path Scratch = std::filesystem::temp_directory_path() / ("KavriDizedContent_" + std::to_string(getpid()));
		std::filesystem::create_directories(Scratch);
		const FString File = FString(Scratch.string().c_str()) + TEXT("/Asset") + FPackageName::GetAssetPackageExtension();

		UPackage* Package = CreatePackage(*(FString(TEXT("/Dized/")) + Asset.Path));
		UObject* Object = NewObject<UObject>(Package, Asset.Class(), FName(Asset.ObjectName), RF_Public | RF_Standalone);
		TArray<uint8> Bytes;
		EXPECT_TRUE(UPackage::SavePackage(Package, Object, *File));
		EXPECT_TRUE(FFileHelper::LoadFileToArray(Bytes, *File));
		// Out of memory again, so that what is loaded next comes from the content folder.
		Package->Rename(*(Package->GetName() + TEXT("_Written")), nullptr);
		Object->ClearFlags(RF_Standalone);
		Object->MarkAsGarbage();
		Package->MarkAsGarbage();
		CollectGarbage();
		std::filesystem::remove_all(Scratch);
		return Bytes;
	}
}

TEST(VoxelContent, DefaultAssetsAreWhatTheirWriterWritesAndLoadByName)
{
	const FString ContentDir = TEXT(DIZED_CONTENT_DIR);
	const bool bWrite = std::getenv("KAVRI_WRITE_CONTENT") != nullptr;
	for (const FDefaultAsset& Asset : DefaultAssets)
	{
		const TArray<uint8> Written = WriteDefaultAsset(Asset);
		ASSERT_FALSE(Written.IsEmpty()) << TCHAR_TO_UTF8(Asset.Path);
		const FString File = ContentFile(ContentDir, Asset);
		if (bWrite)
		{
			std::filesystem::create_directories(std::filesystem::path(TCHAR_TO_UTF8(*File)).parent_path());
			ASSERT_TRUE(FFileHelper::SaveArrayToFile(Written, *File)) << TCHAR_TO_UTF8(*File);
		}
		TArray<uint8> Committed;
		ASSERT_TRUE(FFileHelper::LoadFileToArray(Committed, *File)) << TCHAR_TO_UTF8(*File) << " is missing: KAVRI_WRITE_CONTENT=1 writes it";
		EXPECT_EQ(Committed, Written) << TCHAR_TO_UTF8(*File) << " is not what its writer writes now: KAVRI_WRITE_CONTENT=1 writes it again";
	}

	// Found by name through the mount point the engine module registers for the plug-in.
	FPackageName::RegisterMountPoint(TEXT("/Dized/"), ContentDir);
	for (const FDefaultAsset& Asset : DefaultAssets)
	{
		const FString ObjectPath = FString::Printf(TEXT("/Dized/%s.%s"), Asset.Path, Asset.ObjectName);
		const UObject* Loaded = StaticLoadObject(Asset.Class(), nullptr, *ObjectPath);
		ASSERT_NE(Loaded, nullptr) << TCHAR_TO_UTF8(*ObjectPath);
		EXPECT_EQ(Loaded->GetClass(), Asset.Class());
		EXPECT_EQ(Loaded->GetPathName(), ObjectPath);
	}
	FPackageName::UnRegisterMountPoint(TEXT("/Dized/"), ContentDir);
}
