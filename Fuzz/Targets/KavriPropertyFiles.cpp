// The game's binary property files: one value as the game function library saves it (a
// save-game structure as tagged properties, names and object references as text), read back
// into a variable that must stay unchanged unless the whole input loads.

#include "KavriFuzz.h"

#include "FuzzTypes.h"
#include "HAL/FileManager.h"
#include "FunctionLibrary/KavriFunctionLib.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	FProperty* RecordProperty()
	{
		return UFuzzObject::StaticClass()->FindPropertyByName(FName(TEXT("SaveRecord")));
	}

	// Serialises a value the way the library's save does, without touching the disk.
	TArray<uint8> SaveBytes(const FFuzzSaveGameRecord& Value)
	{
		const FString Path = FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("FuzzKavriPropertyFiles.bin"));
		TArray<uint8> Bytes;
		if (UKavriFunctionLib::SavePropertyToBinary(Path, RecordProperty(), &Value))
		{
			FFileHelper::LoadFileToArray(Bytes, *Path);
		}
		IFileManager::Get().Delete(*Path);
		return Bytes;
	}
}

KAVRI_FUZZ_INIT()
{
	ProcessNewlyLoadedUObjects();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size > size_t(UKavriFunctionLib::MaxPropertyFileSize))
	{
		return;
	}
	TArray<uint8> Bytes(Data, int32(Size));
	FFuzzSaveGameRecord Value;
	Value.Score = 17;
	Value.Name = TEXT("unchanged");
	Value.NotSaved = 5;
	if (!UKavriFunctionLib::LoadPropertyFromBytes(Bytes, RecordProperty(), &Value))
	{
		Kavri::Fuzz::Require(Value.Score == 17 && Value.Name == TEXT("unchanged") && Value.Items.Num() == 0, "a failed load leaves the variable unchanged");
	}
	Kavri::Fuzz::Require(Value.NotSaved == 5, "members outside the save game are never read");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	FFuzzSaveGameRecord Filled;
	Filled.Score = -42;
	Filled.Name = TEXT("record");
	Filled.Items = {FFuzzInner{1, TEXT("a")}, FFuzzInner{2, FString()}};
	Filled.Reference = UFuzzObject::StaticClass();
	Seeds.Add(SaveBytes(Filled));
	Seeds.Add(SaveBytes(FFuzzSaveGameRecord()));

	// A megabyte and more: a record with many items.
	FFuzzSaveGameRecord Large = Filled;
	for (int32 Index = 0; Index < 120000; Index++)
	{
		Large.Items.Add(FFuzzInner{Index, TEXT("item")});
	}
	Seeds.Add(SaveBytes(Large));
}
