// The "[CoreRedirects]" section of an ini from outside (UTF-8): lists of renames of classes,
// structures, enumerations, functions, properties and packages, each
// (OldName="...",NewName="..."). Every name a list holds must print as text that reads back as
// the same name, and the redirects read from the ini's printed form must rename as those read
// from the ini itself.

#include "KavriFuzz.h"

#include "Misc/ConfigCacheIni.h"
#include "UObject/CoreRedirects.h"

namespace
{
	const TCHAR* const IniName = TEXT("FuzzCoreRedirects.ini");
	const TCHAR* const PrintedIniName = TEXT("FuzzCoreRedirectsPrinted.ini");

	// The quoted texts of an entry: its names, and whatever else stands in quotes.
	TArray<FString> QuotedTexts(const FString& Entry)
	{
		TArray<FString> Texts;
		int32 Open = Entry.Find(TEXT("\""));
		while (Open != INDEX_NONE)
		{
			const int32 Close = Entry.Find(TEXT("\""), ESearchCase::CaseSensitive, ESearchDir::FromStart, Open + 1);
			if (Close == INDEX_NONE)
			{
				break;
			}
			Texts.Add(Entry.Mid(Open + 1, Close - Open - 1));
			Open = Entry.Find(TEXT("\""), ESearchCase::CaseSensitive, ESearchDir::FromStart, Close + 1);
		}
		return Texts;
	}

	// What each name of the ini is renamed to by a redirect of any kind, a line each.
	FString Renames(const TArray<FCoreRedirectObjectName>& Names)
	{
		FString Result;
		for (const FCoreRedirectObjectName& Name : Names)
		{
			Result += FCoreRedirects::GetRedirectedName(ECoreRedirectFlags::Type_AllMask, Name).ToString() + TEXT("\n");
		}
		return Result;
	}
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	FCoreRedirects::ClearAllRedirects();
	GConfig->LoadFromString(IniName, Kavri::Fuzz::BytesToText(Data, Size));

	// Every entry of the section, whatever list it is on ("Key=Value" lines).
	TArray<FString> Lines;
	GConfig->GetSection(TEXT("CoreRedirects"), Lines, IniName);
	TArray<FCoreRedirectObjectName> Names;
	for (const FString& Line : Lines)
	{
		for (const FString& Text : QuotedTexts(Line))
		{
			const FCoreRedirectObjectName Name(Text);
			Kavri::Fuzz::Require(FCoreRedirectObjectName(Name.ToString()) == Name, "a redirect name prints as text that reads back as the same name");
			Names.Add(Name);
		}
	}

	FCoreRedirects::ReadRedirectsFromIni(IniName);
	const FString Read = Renames(Names);
	FCoreRedirects::ClearAllRedirects();

	FString Printed;
	GConfig->VisitFile(IniName, [&Printed](const FConfigFile& File) { Printed = File.ToString(); });
	GConfig->LoadFromString(PrintedIniName, Printed);
	FCoreRedirects::ReadRedirectsFromIni(PrintedIniName);
	Kavri::Fuzz::Require(Renames(Names).Equals(Read, ESearchCase::CaseSensitive), "the redirects of an ini's printed form rename as the ini's own");

	FCoreRedirects::ClearAllRedirects();
	GConfig->UnloadFile(IniName);
	GConfig->UnloadFile(PrintedIniName);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// The section as the ini printer writes it, one list of each kind.
	FConfigFile Ini;
	FConfigSection& Section = Ini.FindOrAddSection(TEXT("CoreRedirects"));
	Section.Add(TEXT("ClassRedirects"), TEXT("(OldName=\"/Script/Kavri.OldCharacter\",NewName=\"/Script/Kavri.KavriCharacter\")"));
	Section.Add(TEXT("ClassRedirects"), TEXT("(OldName=\"OldActor\",NewName=\"/Script/Engine.Actor\")"));
	Section.Add(TEXT("StructRedirects"), TEXT("(OldName=\"/Script/Dized.VoxelOldStamp\",NewName=\"/Script/Dized.VoxelStamp\")"));
	Section.Add(TEXT("EnumRedirects"), TEXT("(OldName=\"/Script/Dized.EOld\",NewName=\"/Script/Dized.ENew\")"));
	Section.Add(TEXT("FunctionRedirects"), TEXT("(OldName=\"/Script/Kavri.Library.OldFunction\",NewName=\"NewFunction\")"));
	Section.Add(TEXT("PropertyRedirects"), TEXT("(OldName=\"/Script/Kavri.Settings:OldValue\",NewName=\"Value\")"));
	Section.Add(TEXT("PackageRedirects"), TEXT("(OldName=\"/Old/Package\",NewName=\"/Game/Package\")"));
	Seeds.Add(Kavri::Fuzz::TextToBytes(Ini.ToString()));
	Seeds.Add(Kavri::Fuzz::TextToBytes(TEXT("[CoreRedirects]\n+ClassRedirects=(OldName=\"A\")\n+ClassRedirects=(NewName=\"B\",OldName=\"/P.a.\")\n+EnumRedirects=(OldName=\"\"\n")));

	// A megabyte and more: many redirects of each kind, as printed.
	FConfigFile LargeIni;
	FConfigSection& LargeSection = LargeIni.FindOrAddSection(TEXT("CoreRedirects"));
	for (int32 Index = 0; Index < 6000; Index++)
	{
		LargeSection.Add(TEXT("ClassRedirects"), FString::Printf(TEXT("(OldName=\"/Script/Kavri.OldCharacter%d\",NewName=\"/Script/Kavri.KavriCharacter\")"), Index));
		LargeSection.Add(TEXT("StructRedirects"), FString::Printf(TEXT("(OldName=\"/Script/Dized.VoxelOldStamp%d\",NewName=\"/Script/Dized.VoxelStamp\")"), Index));
		LargeSection.Add(TEXT("PropertyRedirects"), FString::Printf(TEXT("(OldName=\"/Script/Kavri.Settings:OldValue%d\",NewName=\"Value\")"), Index));
	}
	Seeds.Add(Kavri::Fuzz::TextToBytes(LargeIni.ToString()));
}
