// Package files from outside bytes, loaded from memory: header, export table, asset tags and
// each export's tagged data. A load that succeeds is taken out of memory again, so every input
// starts from the same object world.

#include "KavriFuzz.h"

#include "FuzzTypes.h"
#include "Misc/FileHelper.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectHash.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
	void Unload(UPackage* Package)
	{
		TArray<UObject*> Objects;
		GetObjectsWithPackage(Package, Objects);
		for (UObject* Object : Objects)
		{
			Object->ClearFlags(RF_Standalone);
			Object->MarkAsGarbage();
		}
		Package->MarkAsGarbage();
		CollectGarbage();
	}
}

KAVRI_FUZZ_INIT()
{
	ProcessNewlyLoadedUObjects();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size > size_t(MAX_int32))
	{
		return;
	}
	if (UPackage* Package = LoadPackageFromBytes(TConstArrayView<uint8>(Data, int32(Size))))
	{
		Unload(Package);
	}
	// A mutated file almost never keeps a valid checksum: signed again, as a forger would, the
	// input reaches the header, the export table and the tagged data behind it.
	if (Size >= sizeof(uint32))
	{
		if (UPackage* Package = LoadPackageFromBytes(Kavri::Fuzz::WithPackageChecksum(Data, Size)))
		{
			Unload(Package);
		}
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// Packages are saved to files: each seed is written beside the process and read back.
	const std::filesystem::path Directory = std::filesystem::temp_directory_path() / ("KavriFuzzPackageSeeds_" + std::to_string(getpid()));
	std::filesystem::create_directories(Directory);
	// The last variant is a megabyte and more.
	for (int32 Variant = 0; Variant < 3; ++Variant)
	{
		const FString Name = FString::Printf(TEXT("/Game/Fuzz/Seed%d"), Variant);
		UPackage* Package = CreatePackage(*Name);
		UFuzzObject* Asset = NewObject<UFuzzObject>(Package, *FString::Printf(TEXT("Seed%d"), Variant), RF_Public | RF_Standalone);
		if (Variant == 1)
		{
			UFuzzObject* Inner = NewObject<UFuzzObject>(Asset, TEXT("Inner"));
			Asset->Held = Inner;
			Asset->HeldList = {Inner, Asset};
			Asset->Data.Object = Inner;
			Asset->Data.Weak = Asset;
			Asset->Data.String = TEXT("saved");
			Asset->Data.InnerArray = {FFuzzInner{1, TEXT("a")}};
			Asset->Data.ByName.Add(FName(TEXT("Key")), FFuzzInner{2, TEXT("b")});
			Asset->Data.Strings = {TEXT("s")};
			Asset->Data.Nested = {{1}, {2, 3}};
			Inner->Data.Fixed[1] = 7;
		}
		if (Variant == 2)
		{
			for (int32 Index = 0; Index < 30000; Index++)
			{
				Asset->Data.InnerArray.Add(FFuzzInner{Index, TEXT("entry")});
				Asset->HeldList.Add(Asset);
			}
		}
		const FString Filename = FString((Directory / ("Seed" + std::to_string(Variant) + ".uasset")).string().c_str());
		TArray<uint8> Bytes;
		if (UPackage::SavePackage(Package, Asset, *Filename) && FFileHelper::LoadFileToArray(Bytes, *Filename))
		{
			Seeds.Add(MoveTemp(Bytes));
		}
		Package->Rename(*(Name + TEXT("_Saved")), nullptr);
		Unload(Package);
	}
	std::error_code Error;
	std::filesystem::remove_all(Directory, Error);
}
