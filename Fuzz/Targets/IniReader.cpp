// Ini text from outside (UTF-8): sections, keys, quoted keys and values, commands, comments.
// Beyond not crashing, what the printer writes of what was read must read back the same.

#include "KavriFuzz.h"

#include "Misc/AssertionMacros.h"
#include "Misc/ConfigCacheIni.h"

#include <cstdio>
#include <cstdlib>

KAVRI_FUZZ_TARGET(Data, Size)
{
	FConfigFile Read;
	Read.ProcessInputFileContents(Kavri::Fuzz::BytesToText(Data, Size), TEXT("fuzz input"));
	const FString Printed = Read.ToString();
	FConfigFile ReadAgain;
	ReadAgain.ProcessInputFileContents(Printed, TEXT("printed fuzz input"));
	if (ReadAgain.ToString() != Printed)
	{
		std::fprintf(stderr, "ini text does not read back as printed:\n%s\n", TCHAR_TO_UTF8(*Printed));
		std::abort();
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	FConfigFile Config;
	FConfigSection& Plain = Config.FindOrAddSection(TEXT("/Script/Module.Settings"));
	Plain.Add(TEXT("Count"), TEXT("12"));
	Plain.Add(TEXT("Paths"), TEXT("a"));
	Plain.Add(TEXT("Paths"), TEXT("b"));
	Plain.Add(TEXT("Padded"), TEXT("  spaces ; and \"quotes\"  "));
	FConfigSection& Odd = Config.FindOrAddSection(TEXT("Odd]Name"));
	for (const TCHAR* Key : {TEXT("[Section"), TEXT(";Comment"), TEXT("+Add"), TEXT("-Remove"), TEXT("!Clear"), TEXT("A=B"), TEXT(" Edge ")})
	{
		Odd.Add(Key, TEXT("1"));
	}
	Seeds.Add(Kavri::Fuzz::TextToBytes(Config.ToString()));
	Seeds.Add(Kavri::Fuzz::TextToBytes(TEXT("; comment\n[A]\nKey=1\n+Key=2\n.Key=2\n-Key=1\n!Other\n[ ]\nLost=1\n")));

	// A megabyte and more: many sections and keys, as printed.
	FConfigFile Large;
	for (int32 Section = 0; Section < 200; Section++)
	{
		FConfigSection& Entries = Large.FindOrAddSection(FString::Printf(TEXT("/Script/Module.Settings%d"), Section));
		for (int32 Key = 0; Key < 220; Key++)
		{
			Entries.Add(FString::Printf(TEXT("Key_%d"), Key), TEXT("value ; \"quoted\""));
		}
	}
	Seeds.Add(Kavri::Fuzz::TextToBytes(Large.ToString()));
}
