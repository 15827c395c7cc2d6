/*
 * Saves packages to a temporary content directory, takes them out of memory and loads them back,
 * both intact and damaged in many ways. Most tests follow one path: build an asset, SaveAndUnload
 * it, change the bytes of the file, load, then check the result, the log text and which objects
 * exist. The last four bytes of a package file are a checksum over everything before them, so
 * damage meant to get past that check has to be followed by a new checksum. Mount points, the
 * object array and loaded packages are global to the process, so each test uses package names of
 * its own.
 */
#include "ObjectTestTypes.h"
#include "TestHelpers.h"

#include "AssetRegistry/IAssetRegistry.h"
#include "Templates/Casts.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Crc.h"
#include "Misc/PackageName.h"
#include "UObject/UObjectHash.h"
#include "UObject/Package.h"
#include "UObject/UObjectArray.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>
#include <unistd.h>

namespace
{
	// A content directory of its own, mounted at "/PackageTests/".
	class FPackageTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// The process id keeps test processes that run at the same time out of each other's
			// directories. An old directory of the same name is removed first, so no stale package
			// can be loaded.
			const std::filesystem::path Path = std::filesystem::temp_directory_path() / ("KavriPackageTests_" + std::to_string(getpid()));
			std::filesystem::remove_all(Path);
			std::filesystem::create_directories(Path);
			ContentDir = FString(Path.string().c_str()) + TEXT("/");
			FPackageName::RegisterMountPoint(TEXT("/PackageTests/"), ContentDir);
		}
		void TearDown() override
		{
			// Unmounted before the files go, so the mount point never refers to a deleted
			// directory.
			FPackageName::UnRegisterMountPoint(TEXT("/PackageTests/"), ContentDir);
			std::filesystem::remove_all(std::filesystem::path(TCHAR_TO_UTF8(*ContentDir)));
		}

		// Saves the package and takes everything in it out of memory.
		FString SaveAndUnload(UPackage* Package, UObject* Asset)
		{
			// Package and Asset are collected in here, so a caller must not touch either pointer
			// afterwards. The returned filename is what remains.
			const FString Filename = FPackageName::LongPackageNameToFilename(Package->GetName(), FPackageName::GetAssetPackageExtension());
			// EXPECT and not ASSERT: a fatal assertion returns without a value, which does not
			// compile in a function that returns a string.
			EXPECT_TRUE(UPackage::SavePackage(Package, Asset, *Filename));
			// Frees the original name, so that a later load has to read the file and cannot find
			// the old package. For example, /PackageTests/Broken becomes
			// /PackageTests/Broken_Unloaded.
			Package->Rename(*(Package->GetName() + TEXT("_Unloaded")), nullptr);
			Package->MarkAsGarbage();
			Asset->MarkAsGarbage();
			CollectGarbage();
			return Filename;
		}

		FString ContentDir;
	};

	// Every live object by path: what a failed load must leave as it found it.
	TArray<FString> ObjectPaths()
	{
		TArray<FString> Paths;
		// Walks every slot of the global array and skips the empty ones. An object that no lookup
		// would find by name is therefore still listed.
		for (int32 Index = 0; Index < GUObjectArray.GetObjectArrayNum(); ++Index)
		{
			const FUObjectItem* Item = GUObjectArray.IndexToObject(Index);
			if (Item && Item->Object)
			{
				Paths.Add(reinterpret_cast<const UObject*>(Item->Object)->GetPathName());
			}
		}
		// Slots are reused, so equal sets of objects can come in different orders. Sorting makes
		// two snapshots comparable with ==, and duplicates still count.
		Paths.Sort();
		return Paths;
	}

	// Recomputes the checksum in place. For 100 bytes it covers the first 96 and is written at
	// offset 96. The array must hold at least four bytes, or the offset becomes negative.
	void SignAgain(TArray<uint8>& Bytes)
	{
		const int32 ChecksumOffset = Bytes.Num() - int32(sizeof(uint32));
		const uint32 Checksum = FCrc::MemCrc32(Bytes.GetData(), ChecksumOffset);
		std::memcpy(Bytes.GetData() + ChecksumOffset, &Checksum, sizeof(Checksum));
	}
}

TEST_F(FPackageTest, AssetWithEveryKindSavesAndLoadsBackEqual)
{
	UPackage* Package = CreatePackage(TEXT("/PackageTests/Maps/First"));
	UTestObject* Asset = NewObject<UTestObject>(Package, TEXT("First"), RF_Public | RF_Standalone);
	UTestObject* Inner = NewObject<UTestObject>(Asset, TEXT("Inner"));
	Inner->Value = 77;
	Asset->Value = 12;
	Asset->Held = Inner;
	Asset->Data.bFlag = true;
	Asset->Data.Enum = ETestEnum::Three;
	Asset->Data.InnerArray.Add(FTestInner{3, TEXT("three")});
	Asset->Data.ByGuid.Add(FGuid(1, 1, 1, 1), {FTestInner{4, TEXT("four")}});
	Asset->Data.SoftPath = FSoftObjectPath(TEXT("/PackageTests/Maps/Other.Other"));
	Asset->Data.Object = Inner;
	Asset->Data.Class = UTestDerivedObject::StaticClass();
	// Copied before unloading, since Asset is gone afterwards. Object is cleared because Inner is
	// collected too, and it is set to the loaded counterpart before the comparison.
	FTestAllKinds Expected = Asset->Data;
	Expected.Object = nullptr;

	SaveAndUnload(Package, Asset);
	// Proves that the asset really left memory. Otherwise the load below could simply return the
	// old object.
	EXPECT_EQ(FindObject<UTestObject>(TEXT("/PackageTests/Maps/First.First")), nullptr);

	UTestObject* Loaded = LoadObject<UTestObject>(nullptr, TEXT("/PackageTests/Maps/First.First"));
	ASSERT_NE(Loaded, nullptr);
	EXPECT_EQ(Loaded->Value, 12);
	EXPECT_EQ(Loaded->NumPostLoad, 1);
	UTestObject* LoadedInner = Cast<UTestObject>(Loaded->Held);
	ASSERT_NE(LoadedInner, nullptr);
	EXPECT_EQ(LoadedInner->GetOuter(), Loaded);
	EXPECT_EQ(LoadedInner->Value, 77);
	// Held and Data.Object referred to the same inner object when saved, and must again refer to
	// one object, not to two copies.
	EXPECT_EQ(Loaded->Data.Object, LoadedInner);
	Expected.Object = LoadedInner;
	EXPECT_TRUE(FTestAllKinds::StaticStruct()->CompareScriptStruct(&Expected, &Loaded->Data, 0));
	EXPECT_TRUE(Loaded->HasAnyFlags(RF_WasLoaded));
	EXPECT_FALSE(Loaded->GetOutermost()->IsDirty());

	// A soft pointer to it loads it too.
	TSoftObjectPtr<UTestObject> Soft(FSoftObjectPath(TEXT("/PackageTests/Maps/First.First")));
	EXPECT_EQ(Soft.Get(), Loaded);
}

TEST_F(FPackageTest, MissingAssetsLoadAsNull)
{
	// Three ways in, by object path, by soft path and by package name, all of which must give null
	// for a file that is not there.
	EXPECT_EQ(LoadObject<UTestObject>(nullptr, TEXT("/PackageTests/Nothing/Here.Here"), nullptr, LOAD_Quiet), nullptr);
	EXPECT_EQ(FSoftObjectPath(TEXT("/PackageTests/Nothing/Here.Here")).TryLoad(), nullptr);
	EXPECT_EQ(LoadPackage(nullptr, TEXT("/PackageTests/Nothing/Here"), LOAD_Quiet), nullptr);
}

TEST_F(FPackageTest, TruncatedOrCorruptPackagesFailWithoutObjects)
{
	UPackage* Package = CreatePackage(TEXT("/PackageTests/Broken"));
	UTestObject* Asset = NewObject<UTestObject>(Package, TEXT("Broken"), RF_Public | RF_Standalone);
	Asset->Data.InnerArray.SetNum(4);
	const FString Filename = SaveAndUnload(Package, Asset);
	TArray<uint8> Good;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Good, *Filename));

	struct FCase
	{
		int32 Variant;
		const TCHAR* Reason;
	};
	const FCase Cases[] = {
		{0, TEXT("truncated or corrupt")},
		{1, TEXT("too short")},
		{2, TEXT("checksum mismatch")},
		{3, TEXT("checksum mismatch")},
		{4, TEXT("does not exist")},
		{5, TEXT("it holds package /PackageTests/Brokeh, not /PackageTests/Broken")},
	};
	for (const FCase& Case : Cases)
	{
		// Every case starts from the intact bytes, so the damage of one does not carry over into
		// the next.
		TArray<uint8> Bad = Good;
		switch (Case.Variant)
		{
		case 0: Bad.SetNum(Bad.Num() / 2); break;
		// Three bytes cannot even hold the four-byte checksum, hence a reason of its own.
		case 1: Bad.SetNum(3); break;
		// An XOR with a nonzero value always changes the byte, whatever it was. Writing a fixed
		// value could happen to match.
		case 2: Bad[Bad.Num() / 2] ^= 0x5A; break;
		case 3: Bad[0] = 'X'; break;
		case 4: break;
		case 5:
		{
			// Another package's name, signed again as a forger would.
			const FString Name = TEXT("/PackageTests/Broken");
			for (int32 Index = 0; Index + Name.Len() <= Bad.Num(); ++Index)
			{
				if (std::memcmp(Bad.GetData() + Index, TCHAR_TO_UTF8(*Name), Name.Len()) == 0)
				{
					// One letter is swapped for another, so the length of the name and all offsets
					// stay the same. Only the first occurrence is changed, and the checksum is
					// then renewed so that the name check is what refuses the file.
					Bad[Index + Name.Len() - 1] = 'h';
					break;
				}
			}
			const int32 ChecksumOffset = Bad.Num() - int32(sizeof(uint32));
			const uint32 Checksum = FCrc::MemCrc32(Bad.GetData(), ChecksumOffset);
			std::memcpy(Bad.GetData() + ChecksumOffset, &Checksum, sizeof(Checksum));
			break;
		}
		}
		// Variant 4 changes no bytes but removes the file. The next case writes it anew, so the
		// order of the cases does no harm.
		if (Case.Variant == 4)
		{
			ASSERT_TRUE(IFileManager::Get().Delete(*Filename));
		}
		else
		{
			ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bad, *Filename));
		}
		// Made anew in each round, so a reason logged for an earlier case cannot satisfy this one.
		FScopedLogCapture Log;
		EXPECT_EQ(LoadPackage(nullptr, TEXT("/PackageTests/Broken"), LOAD_None), nullptr) << Case.Variant;
		EXPECT_EQ(FindObject<UTestObject>(TEXT("/PackageTests/Broken.Broken")), nullptr) << Case.Variant;
		EXPECT_TRUE(Log.Messages.Contains(Case.Reason)) << Case.Variant << ": " << TCHAR_TO_UTF8(*Log.Messages);
	}
	// With the intact bytes back in place the same path must load, so none of the failures has
	// left anything behind that blocks it.
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Good, *Filename));
	EXPECT_NE(LoadObject<UTestObject>(nullptr, TEXT("/PackageTests/Broken.Broken")), nullptr);
}

TEST_F(FPackageTest, AssetRegistryListsAssetsByClassWithTags)
{
	// Each is saved before the next is made: unloading collects garbage.
	UPackage* BasePackage = CreatePackage(TEXT("/PackageTests/Registry/Base"));
	SaveAndUnload(BasePackage, NewObject<UTestObject>(BasePackage, TEXT("Base"), RF_Public | RF_Standalone));
	UPackage* DerivedPackage = CreatePackage(TEXT("/PackageTests/Registry/Derived"));
	SaveAndUnload(DerivedPackage, NewObject<UTestDerivedObject>(DerivedPackage, TEXT("Derived"), RF_Public | RF_Standalone));

	IAssetRegistry& Registry = IAssetRegistry::GetChecked();
	Registry.SearchAllAssets(true);
	// The search result is complete only after this wait, so the queries below must not move ahead
	// of it.
	Registry.WaitForCompletion();
	TArray<FAssetData> Exact;
	Registry.GetAssetsByClass(FTopLevelAssetPath(UTestObject::StaticClass()), Exact, false);
	TArray<FAssetData> WithSubclasses;
	Registry.GetAssetsByClass(FTopLevelAssetPath(UTestObject::StaticClass()), WithSubclasses, true);
	auto Names = [](const TArray<FAssetData>& Assets)
	{
		TArray<FString> Result;
		for (const FAssetData& Asset : Assets)
		{
			// The registry may list assets from other mount points as well, so only those made by
			// this test are compared.
			if (Asset.PackageName.ToString().StartsWith(TEXT("/PackageTests/Registry/")))
			{
				Result.Add(Asset.AssetName.ToString());
			}
		}
		return Result;
	};
	EXPECT_EQ(Names(Exact), TArray<FString>({TEXT("Base")}));
	const TArray<FString> All = Names(WithSubclasses);
	EXPECT_EQ(All.Num(), 2);
	EXPECT_TRUE(All.Contains(TEXT("Derived")));
	for (const FAssetData& Asset : WithSubclasses)
	{
		if (Asset.AssetName == FName(TEXT("Derived")))
		{
			EXPECT_EQ(Asset.AssetClassPath, FTopLevelAssetPath(UTestDerivedObject::StaticClass()));
			// The tag comes from Value, which is marked as searchable in UTestObject, inherited by
			// the derived class and left at its default of 5.
			EXPECT_EQ(Asset.GetTagValueRef(TEXT("Value")), TEXT("5"));
			EXPECT_EQ(FindObject<UTestDerivedObject>(TEXT("/PackageTests/Registry/Derived.Derived")), nullptr) << "listing does not load";
			// GetAsset does load, so it has to come after the check that listing alone has not.
			EXPECT_NE(Asset.GetAsset(), nullptr);
		}
	}
}

TEST_F(FPackageTest, ReferencesThatDoNotResolveLoadAsNull)
{
	UPackage* Package = CreatePackage(TEXT("/PackageTests/Dangling"));
	UTestObject* Asset = NewObject<UTestObject>(Package, TEXT("Dangling"), RF_Public | RF_Standalone);
	Asset->Held = NewObject<UTestObject>(Asset, TEXT("Inner"));
	// Transient objects are not saved, and neither are references to them.
	Asset->HeldList.Add(NewObject<UTestObject>(Asset, TEXT("NotSaved"), RF_Transient));
	Asset->Value = 3;
	const FString Filename = SaveAndUnload(Package, Asset);

	// Point the saved reference at an object the package does not hold: resolving it on load
	// must not load the package being loaded again.
	TArray<uint8> Bytes;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Filename));
	// Both texts are 23 characters long, so the replacement moves no other byte and no stored size
	// or offset becomes wrong.
	const FString From = TEXT("Dangling.Dangling:Inner");
	const FString To = TEXT("Dangling.Dangling:Other");
	int32 NumReplaced = 0;
	for (int32 Index = 0; Index + From.Len() <= Bytes.Num(); ++Index)
	{
		bool bMatch = true;
		for (int32 Char = 0; Char < From.Len() && bMatch; ++Char)
		{
			// Compares single bytes with characters, which works because the searched path is
			// plain ASCII.
			bMatch = Bytes[Index + Char] == uint8(From[Char]);
		}
		if (bMatch)
		{
			for (int32 Char = 0; Char < To.Len(); ++Char)
			{
				Bytes[Index + Char] = uint8(To[Char]);
			}
			++NumReplaced;
		}
	}
	// Without a replacement the file would still be intact, and the test would say nothing about
	// dangling references.
	ASSERT_GT(NumReplaced, 0);
	const int32 ChecksumOffset = Bytes.Num() - int32(sizeof(uint32));
	const uint32 Checksum = FCrc::MemCrc32(Bytes.GetData(), ChecksumOffset);
	std::memcpy(Bytes.GetData() + ChecksumOffset, &Checksum, sizeof(Checksum));
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *Filename));

	FScopedLogCapture Log;
	UTestObject* Loaded = LoadObject<UTestObject>(nullptr, TEXT("/PackageTests/Dangling.Dangling"));
	ASSERT_NE(Loaded, nullptr);
	EXPECT_EQ(Loaded->Value, 3);
	EXPECT_EQ(Loaded->Held, nullptr);
	// The entry for the unsaved object is kept as null, so the array still has its one element.
	ASSERT_EQ(Loaded->HeldList.Num(), 1);
	EXPECT_EQ(Loaded->HeldList[0], nullptr);
	// The dangling path names the package that is in the middle of loading. The message shows that
	// the lookup noticed this and stopped, instead of starting a second load.
	EXPECT_TRUE(Log.Messages.Contains(TEXT("already being loaded"))) << TCHAR_TO_UTF8(*Log.Messages);
}

TEST_F(FPackageTest, CorruptContentBehindAValidChecksumNeverCrashes)
{
	UPackage* Package = CreatePackage(TEXT("/PackageTests/Forged"));
	UTestObject* Asset = NewObject<UTestObject>(Package, TEXT("Forged"), RF_Public | RF_Standalone);
	Asset->Held = NewObject<UTestObject>(Asset, TEXT("Inner"));
	Asset->Data.InnerArray.SetNum(2);
	Asset->Data.ByGuid.Add(FGuid(1, 2, 3, 4), {FTestInner()});
	const FString Filename = SaveAndUnload(Package, Asset);
	TArray<uint8> Good;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Good, *Filename));
	const int32 ChecksumOffset = Good.Num() - int32(sizeof(uint32));

	// Every byte before the checksum, replaced and then signed again as if the file were forged:
	// each load either succeeds or fails saying why, and a failure leaves no asset behind.
	int32 NumFailed = 0;
	// Tries every third offset. An odd step makes the offsets alternate between even and odd, so
	// both masks in the loop get used: offset 0 is changed with 0x80, offset 3 with 0xFF.
	for (int32 Index = 0; Index < ChecksumOffset; Index += 3)
	{
		TArray<uint8> Bad = Good;
		Bad[Index] ^= (Index & 1) ? 0xFF : 0x80;
		// The length never changes here, so one ChecksumOffset serves for all rounds.
		const uint32 Checksum = FCrc::MemCrc32(Bad.GetData(), ChecksumOffset);
		std::memcpy(Bad.GetData() + ChecksumOffset, &Checksum, sizeof(Checksum));
		ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bad, *Filename));
		FScopedLogCapture Log;
		UPackage* Loaded = LoadPackage(nullptr, TEXT("/PackageTests/Forged"), LOAD_None);
		if (Loaded)
		{
			// Take it out of memory again for the next attempt.
			TArray<UObject*> Objects;
			// Some changes hit harmless data and the load succeeds. The objects are then gathered
			// and marked, and the package is renamed, because the next round would otherwise find
			// this one in memory. Index in the new name keeps the names of successive rounds
			// apart.
			GetObjectsWithPackage(Loaded, Objects);
			Loaded->Rename(*FString::Printf(TEXT("/PackageTests/Forged_Loaded%d"), Index), nullptr);
			for (UObject* Object : Objects)
			{
				// RF_Standalone marks an object to be kept without references, so it is cleared
				// along with marking the object as garbage.
				Object->ClearFlags(RF_Standalone);
				Object->MarkAsGarbage();
			}
			Loaded->MarkAsGarbage();
			CollectGarbage();
		}
		else
		{
			++NumFailed;
			EXPECT_TRUE(Log.Messages.Contains(TEXT("cannot load"))) << Index << ": " << TCHAR_TO_UTF8(*Log.Messages);
			EXPECT_EQ(FindObject<UTestObject>(TEXT("/PackageTests/Forged.Forged")), nullptr) << Index;
		}
	}
	// Guards the test itself: if no change were refused, the checks in the failing branch would
	// never have run.
	EXPECT_GT(NumFailed, 0);
}

TEST_F(FPackageTest, EveryPrefixFailsAndLeavesTheObjectsAsTheyWere)
{
	UPackage* Package = CreatePackage(TEXT("/PackageTests/Prefix"));
	UTestObject* Asset = NewObject<UTestObject>(Package, TEXT("Prefix"), RF_Public | RF_Standalone);
	Asset->Held = NewObject<UTestObject>(Asset, TEXT("Inner"));
	Asset->Data.InnerArray.SetNum(2);
	const FString Filename = SaveAndUnload(Package, Asset);
	TArray<uint8> Good;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Good, *Filename));

	// The transient package is made by whoever first asks for it, and kept: it is no part of
	// what a load leaves behind.
	GetTransientPackage();
	const TArray<FString> Before = ObjectPaths();
	// Covers the empty input up to one byte short of the whole file. The full length is left out
	// because it loads.
	for (int32 Length = 0; Length < Good.Num(); ++Length)
	{
		FScopedLogCapture Log;
		// The view refers to the bytes in Good without copying them, so each prefix is cheap and
		// Good stays unchanged.
		EXPECT_EQ(LoadPackageFromBytes(TConstArrayView<uint8>(Good.GetData(), Length)), nullptr) << Length;
		EXPECT_TRUE(Log.Messages.Contains(TEXT("cannot load"))) << Length << ": " << TCHAR_TO_UTF8(*Log.Messages);
		// Fatal on purpose: an object left behind would make every later comparison with Before
		// fail as well.
		ASSERT_EQ(ObjectPaths(), Before) << "after the prefix of " << Length << " bytes";
	}

	// The same prefixes signed again, as a copy cut short and then checksummed would be, the
	// checksum over its last four bytes or after them: past the checksum, the header's sizes
	// refuse each before any object is made.
	for (const bool bAppended : {false, true})
	{
		// Takes a 100-byte file as an example. Overwriting the last four bytes allows lengths 4 to
		// 99. With the checksum appended the limit is 95, because 96 bytes plus a new checksum
		// would be the intact file again. Starting at 4 gives SignAgain the room it needs.
		for (int32 Length = int32(sizeof(uint32)); Length < Good.Num() - (bAppended ? int32(sizeof(uint32)) : 0); ++Length)
		{
			TArray<uint8> Cut(Good.GetData(), Length);
			if (bAppended)
			{
				// Only makes room; SignAgain fills these four bytes.
				Cut.AddZeroed(sizeof(uint32));
			}
			SignAgain(Cut);
			FScopedLogCapture Log;
			EXPECT_EQ(LoadPackageFromBytes(Cut), nullptr) << Length << (bAppended ? " with a checksum after it" : "");
			EXPECT_TRUE(Log.Messages.Contains(TEXT("cannot load package from memory: "))) << Length << ": " << TCHAR_TO_UTF8(*Log.Messages);
			// Makes sure the new checksum was accepted and the refusal came from a later check.
			EXPECT_FALSE(Log.Messages.Contains(TEXT("checksum mismatch"))) << Length << ": " << TCHAR_TO_UTF8(*Log.Messages);
			ASSERT_EQ(ObjectPaths(), Before) << "after the signed prefix of " << Length << " bytes";
		}
	}

	// The damage may also sit behind a valid checksum, in the last export's data: the package
	// and the objects already made for the first exports go again.
	TArray<uint8> Forged = Good;
	// Counts back from the end: 4 bytes of checksum, then 9 for the closing tag, which are a
	// four-byte length and the text None with its terminator. In a 100-byte file the tag starts at
	// 87 and its text at 91. The comparison below stops the test if the layout is different.
	const int32 LastEndTag = Forged.Num() - int32(sizeof(uint32)) - 9;
	ASSERT_EQ(std::memcmp(Forged.GetData() + LastEndTag + 4, "None", 5), 0);
	// Changes the highest byte of the little-endian length, which turns 5 into 0x7F000005, far
	// more than the file has left.
	Forged[LastEndTag + 3] = 0x7F;
	SignAgain(Forged);
	{
		FScopedLogCapture Log;
		EXPECT_EQ(LoadPackageFromBytes(Forged), nullptr);
		EXPECT_TRUE(Log.Messages.Contains(TEXT("corrupt data of"))) << TCHAR_TO_UTF8(*Log.Messages);
	}
	EXPECT_EQ(ObjectPaths(), Before);
	// The package is made before its contents are read, so the failed load must also take it away
	// again.
	EXPECT_EQ(FindObject<UPackage>(nullptr, TEXT("/PackageTests/Prefix")), nullptr);

	// From memory, the whole file loads as it does from disk.
	UPackage* Loaded = LoadPackageFromBytes(Good);
	ASSERT_NE(Loaded, nullptr);
	UTestObject* LoadedAsset = FindObject<UTestObject>(TEXT("/PackageTests/Prefix.Prefix"));
	ASSERT_NE(LoadedAsset, nullptr);
	EXPECT_NE(LoadedAsset->Held, nullptr);
	EXPECT_EQ(LoadedAsset->Data.InnerArray.Num(), 2);
}

TEST_F(FPackageTest, AFailedLoadOverExistingObjectsLeavesThemUntouched)
{
	UPackage* Package = CreatePackage(TEXT("/PackageTests/Reloaded"));
	UTestObject* Asset = NewObject<UTestObject>(Package, TEXT("Reloaded"), RF_Public | RF_Standalone);
	UTestObject* Inner = NewObject<UTestObject>(Asset, TEXT("Inner"));
	Asset->Held = Inner;
	Asset->Value = 12;
	Inner->Value = 34;
	// SaveAndUnload is not used here, because the objects have to stay in memory while the file is
	// loaded over them.
	const FString Filename = FPackageName::LongPackageNameToFilename(Package->GetName(), FPackageName::GetAssetPackageExtension());
	ASSERT_TRUE(UPackage::SavePackage(Package, Asset, *Filename));
	TArray<uint8> Good;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Good, *Filename));

	// Changed in memory since the save; the file's last export (Inner) is damaged.
	Asset->Value = 99;
	Inner->Value = 98;
	TArray<uint8> Forged = Good;
	const int32 LastEndTag = Forged.Num() - int32(sizeof(uint32)) - 9;
	ASSERT_EQ(std::memcmp(Forged.GetData() + LastEndTag + 4, "None", 5), 0);
	Forged[LastEndTag + 3] = 0x7F;
	SignAgain(Forged);
	// Flags are recorded as well as values, since loading marks objects, as the RF_WasLoaded check
	// at the end shows.
	const EObjectFlags AssetFlags = Asset->GetFlags();
	const EObjectFlags InnerFlags = Inner->GetFlags();
	GetTransientPackage();
	const TArray<FString> Before = ObjectPaths();
	EXPECT_EQ(LoadPackageFromBytes(Forged), nullptr);
	EXPECT_EQ(ObjectPaths(), Before);
	EXPECT_EQ(FindObject<UPackage>(nullptr, TEXT("/PackageTests/Reloaded")), Package);
	// The file holds 12 for the asset, whose own data is intact, and only Inner's is damaged.
	// Still finding 99 means that no part of a failed load remains in objects that existed before.
	EXPECT_EQ(Asset->Value, 99);
	EXPECT_EQ(Inner->Value, 98);
	EXPECT_EQ(Asset->GetFlags(), AssetFlags);
	EXPECT_EQ(Inner->GetFlags(), InnerFlags);

	// The whole file does write into them, and nothing else is left over.
	EXPECT_EQ(LoadPackageFromBytes(Good), Package);
	EXPECT_EQ(ObjectPaths(), Before);
	EXPECT_EQ(Asset->Value, 12);
	EXPECT_EQ(Inner->Value, 34);
	EXPECT_EQ(Asset->Held.Get(), Inner);
	EXPECT_TRUE(Asset->HasAnyFlags(RF_WasLoaded));
}

TEST_F(FPackageTest, LoadsOfOnePackageFromSeveralThreadsAllSucceed)
{
	UPackage* Package = CreatePackage(TEXT("/PackageTests/Shared"));
	UTestObject* Asset = NewObject<UTestObject>(Package, TEXT("Shared"), RF_Public | RF_Standalone);
	Asset->Value = 21;
	// With the package out of memory, the first loads have to read the file and can overlap while
	// doing so.
	SaveAndUnload(Package, Asset);

	// Each thread's loads see only their own loads in progress: another thread loading the same
	// file at the same time is no reason to fail.
	constexpr int32 NumThreads = 4;
	constexpr int32 NumLoads = 10;
	std::atomic<int32> NumFailed{0};
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < NumThreads; ++Thread)
	{
		Threads.emplace_back([&]
		{
			for (int32 Load = 0; Load < NumLoads; ++Load)
			{
				// The asset's fields are not read here: another thread's load may be writing them.
				UPackage* Loaded = LoadPackage(nullptr, TEXT("/PackageTests/Shared"), LOAD_None);
				// A load must not return before the asset can be found in the package, even when
				// another thread is the one that made it.
				if (!Loaded || !FindObject<UTestObject>(Loaded, TEXT("Shared")))
				{
					++NumFailed;
				}
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(NumFailed.load(), 0);
	UTestObject* Loaded = FindObject<UTestObject>(TEXT("/PackageTests/Shared.Shared"));
	ASSERT_NE(Loaded, nullptr);
	// Reading the field is fine here, since all threads have been joined and no load can still be
	// writing it.
	EXPECT_EQ(Loaded->Value, 21);
}

TEST(PackageTests, PathIntoBuilderMatchesPathString)
{
	UPackage* Package = CreatePackage(TEXT("/PackageTests/Paths"));
	UTestObject* Asset = NewObject<UTestObject>(Package, TEXT("Asset"));
	// The number at the end is deliberate: the path has to show it again, although a name keeps
	// its number apart from its text.
	UTestObject* Sub = NewObject<UTestObject>(Asset, TEXT("Sub_3"));
	UTestObject* Deep = NewObject<UTestObject>(Sub, TEXT("Deep"));

	struct FCase
	{
		const UObject* Object;
		const UObject* StopOuter;
		const TCHAR* Expected;
	};
	// A stop outer cuts off everything up to and including itself, so Deep without its package
	// reads Asset:Sub_3.Deep. When the object is its own stop outer, no path is left and the
	// result is None.
	const FCase Cases[] = {
		{Package, nullptr, TEXT("/PackageTests/Paths")},
		{Asset, nullptr, TEXT("/PackageTests/Paths.Asset")},
		{Sub, nullptr, TEXT("/PackageTests/Paths.Asset:Sub_3")},
		{Deep, nullptr, TEXT("/PackageTests/Paths.Asset:Sub_3.Deep")},
		{Deep, Package, TEXT("Asset:Sub_3.Deep")},
		{Deep, Deep, TEXT("None")},
	};
	for (const FCase& Case : Cases)
	{
		// Eight characters are fewer than any full path here, so the builder has to grow. The x
		// put in first shows that GetPathName appends and does not overwrite.
		TStringBuilder<8> Path;
		Path.Append(TEXT("x"));
		Case.Object->GetPathName(Case.StopOuter, Path);
		// Case is a reference into Cases, so the pointer difference is the index of the failing
		// row.
		EXPECT_TRUE(FString(Path.ToView()) == FString(TEXT("x")) + Case.Expected) << int32(&Case - Cases);
		EXPECT_TRUE(Case.Object->GetPathName(Case.StopOuter) == Case.Expected) << int32(&Case - Cases);
	}
}
