#pragma once

// Checks a folder of default content, the packages a module loads by name: each is exactly what
// its writer here saves, and loads through the folder's mount point as an object of its class.
// KAVRI_WRITE_CONTENT=1 makes it write the files instead, after a change to what they hold or to
// the package format. Header-only: for the tests of modules that have the object system.
//
//	const FTestContentAsset Assets[] = {{TEXT("EngineResources/DefaultTexture"), TEXT("DefaultTexture"), [] { return UTexture2D::StaticClass(); }}};
//	CheckTestContent(TEXT("/Engine/"), TEXT(ENGINE_CONTENT_DIR), Assets);

#include "CoreMinimal.h"
#include "Misc/FileHelper.h"
#include "Misc/PackageName.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

struct FTestContentAsset
{
	// "EngineResources/DefaultTexture": the package under the mount point, the file under the folder.
	const TCHAR* Path;
	const TCHAR* ObjectName;
	UClass* (*Class)();
};

namespace TestContentPrivate
{
	// Saves the asset as a package of its own and returns the file's bytes; the package is gone
	// from memory afterwards, so that what loads next comes from the content folder.
	inline TArray<uint8> Write(const FString& MountRoot, const FTestContentAsset& Asset)
	{
		const std::filesystem::path Scratch = std::filesystem::temp_directory_path() / ("KavriTestContent_" + std::to_string(getpid()));
		std::filesystem::create_directories(Scratch);
		const FString File = FString(Scratch.string().c_str()) + TEXT("/Asset") + FPackageName::GetAssetPackageExtension();

		UPackage* Package = CreatePackage(*(MountRoot + Asset.Path));
		UObject* Object = NewObject<UObject>(Package, Asset.Class(), FName(Asset.ObjectName), RF_Public | RF_Standalone);
		TArray<uint8> Bytes;
		EXPECT_TRUE(UPackage::SavePackage(Package, Object, *File));
		EXPECT_TRUE(FFileHelper::LoadFileToArray(Bytes, *File));
		Package->Rename(*(Package->GetName() + TEXT("_Written")), nullptr);
		Object->ClearFlags(RF_Standalone);
		Object->MarkAsGarbage();
		Package->MarkAsGarbage();
		CollectGarbage();
		std::filesystem::remove_all(Scratch);
		return Bytes;
	}
}

// MountRoot is "/Engine/" or "/<Plugin>/"; ContentDir ends with '/'.
inline void CheckTestContent(const FString& MountRoot, const FString& ContentDir, TConstArrayView<FTestContentAsset> Assets)
{
	const bool bWrite = std::getenv("KAVRI_WRITE_CONTENT") != nullptr;
	for (const FTestContentAsset& Asset : Assets)
	{
		const TArray<uint8> Written = TestContentPrivate::Write(MountRoot, Asset);
		ASSERT_FALSE(Written.IsEmpty()) << TCHAR_TO_UTF8(Asset.Path);
		const FString File = ContentDir + Asset.Path + FPackageName::GetAssetPackageExtension();
		if (bWrite)
		{
			std::filesystem::create_directories(std::filesystem::path(TCHAR_TO_UTF8(*File)).parent_path());
			ASSERT_TRUE(FFileHelper::SaveArrayToFile(Written, *File)) << TCHAR_TO_UTF8(*File);
		}
		TArray<uint8> Committed;
		ASSERT_TRUE(FFileHelper::LoadFileToArray(Committed, *File)) << TCHAR_TO_UTF8(*File) << " is missing: KAVRI_WRITE_CONTENT=1 writes it";
		EXPECT_EQ(Committed, Written) << TCHAR_TO_UTF8(*File) << " is not what its writer writes now: KAVRI_WRITE_CONTENT=1 writes it again";
	}

	FPackageName::RegisterMountPoint(MountRoot, ContentDir);
	for (const FTestContentAsset& Asset : Assets)
	{
		const FString ObjectPath = MountRoot + Asset.Path + TEXT(".") + Asset.ObjectName;
		const UObject* Loaded = StaticLoadObject(Asset.Class(), nullptr, *ObjectPath);
		EXPECT_NE(Loaded, nullptr) << TCHAR_TO_UTF8(*ObjectPath);
		if (Loaded)
		{
			EXPECT_EQ(Loaded->GetClass(), Asset.Class());
			EXPECT_EQ(Loaded->GetPathName(), ObjectPath);
		}
	}
	FPackageName::UnRegisterMountPoint(MountRoot, ContentDir);
}
