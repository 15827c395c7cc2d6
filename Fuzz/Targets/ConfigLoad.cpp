// An ini file from outside (UTF-8) loaded into a settings object, one config member of each
// kind. What the object then saves must load into a fresh object as the same values.

#include "KavriFuzz.h"

#include "FuzzSettings.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

namespace
{
	const TCHAR* const ReadIni = TEXT("FuzzSettingsRead.ini");
	const TCHAR* const SavedIni = TEXT("FuzzSettingsSaved.ini");

	// Made once: every input resets them to the class defaults.
	UFuzzSettings* Read = nullptr;
	UFuzzSettings* Reloaded = nullptr;

	void ResetToDefaults(UFuzzSettings* Settings)
	{
		const UFuzzSettings* Defaults = GetDefault<UFuzzSettings>();
		for (TFieldIterator<FProperty> It(UFuzzSettings::StaticClass()); It; ++It)
		{
			It->CopyCompleteValue_InContainer(Settings, Defaults);
		}
	}

	FString ConfigText(const TCHAR* Filename)
	{
		FString Text;
		GConfig->VisitFile(Filename, [&Text](const FConfigFile& File) { Text = File.ToString(); });
		return Text;
	}

	// Every member as text: NaN never equals itself, but prints the same.
	FString ExportAll(const UFuzzSettings* Settings)
	{
		FString Text;
		for (TFieldIterator<FProperty> It(UFuzzSettings::StaticClass()); It; ++It)
		{
			for (int32 Index = 0; Index < It->ArrayDim; ++Index)
			{
				Text += It->GetName() + TEXT("=");
				It->ExportText_InContainer(Index, Text, Settings, nullptr, nullptr, PPF_None);
				Text += TEXT("\n");
			}
		}
		return Text;
	}
}

KAVRI_FUZZ_INIT()
{
	ProcessNewlyLoadedUObjects();
	Read = NewObject<UFuzzSettings>();
	Reloaded = NewObject<UFuzzSettings>();
	Read->AddToRoot();
	Reloaded->AddToRoot();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	ResetToDefaults(Read);
	ResetToDefaults(Reloaded);
	GConfig->LoadFromString(ReadIni, Kavri::Fuzz::BytesToText(Data, Size));
	Read->LoadConfig(nullptr, ReadIni);

	GConfig->LoadFromString(SavedIni, FString());
	Read->SaveConfig(SavedIni);
	Reloaded->LoadConfig(nullptr, SavedIni);
	Kavri::Fuzz::Require(ExportAll(Reloaded).Equals(ExportAll(Read), ESearchCase::CaseSensitive), "what a settings object saves loads back as the same values");

	GConfig->UnloadFile(ReadIni);
	GConfig->UnloadFile(SavedIni);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What the settings object saves: at its defaults and with every member changed.
	UFuzzSettings* Settings = NewObject<UFuzzSettings>();
	ResetToDefaults(Settings);
	for (const bool bFilled : {false, true})
	{
		if (bFilled)
		{
			Settings->bEnabled = false;
			Settings->Count = -2147483647 - 1;
			Settings->Scale = 1e-30f;
			Settings->Precise = 1.0 / 3.0;
			Settings->Mode = EFuzzEnum::Two;
			Settings->Tag = NAME_None;
			Settings->Label = TEXT("\"quoted\"; not a comment\\");
			Settings->Title = FText::FromString(TEXT("shown"));
			Settings->Asset = FSoftObjectPath(TEXT("/Game/Map.Map:PersistentLevel.Actor"));
			Settings->Id = FGuid(1, 2, 3, 4);
			Settings->Inner = FFuzzInner{5, TEXT("inner")};
			Settings->Paths.Add(TEXT(""));
			Settings->Entries = {FFuzzInner{1, TEXT("a")}, FFuzzInner{}};
			Settings->Names = {FName(TEXT("One")), FName(TEXT("Two_2"))};
			Settings->Limits.Add(TEXT("key"), 3);
		}
		GConfig->LoadFromString(SavedIni, FString());
		Settings->SaveConfig(SavedIni);
		Seeds.Add(Kavri::Fuzz::TextToBytes(ConfigText(SavedIni)));
		GConfig->UnloadFile(SavedIni);
	}
	// A megabyte and more: the settings with long lists, as saved.
	for (int32 Index = 0; Index < 20000; Index++)
	{
		Settings->Paths.Add(FString::Printf(TEXT("/Game/Folder/Asset_%d"), Index));
		Settings->Names.Add(FName(TEXT("Name"), Index));
		Settings->Entries.Add(FFuzzInner{Index, TEXT("entry")});
	}
	GConfig->LoadFromString(SavedIni, FString());
	Settings->SaveConfig(SavedIni);
	Seeds.Add(Kavri::Fuzz::TextToBytes(ConfigText(SavedIni)));
	GConfig->UnloadFile(SavedIni);
	Seeds.Add(Kavri::Fuzz::TextToBytes(TEXT("[/Script/FuzzTypes.FuzzSettings]\nCount=1x\nSmall=300\nScale=nan\nMode=Three\nFixed[5]=1\nPaths=(\"unclosed\nLimits=((\"k\",1),(\"k\",2))\n")));
}
