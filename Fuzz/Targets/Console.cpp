// Console input and console variables from outside text (UTF-8). The first byte picks the way
// in: lines typed at the console, a value set on one variable (the second byte picks which), or
// an ini section of variable settings. Whatever was set, a variable's printed value must set it
// to the same printed value again.

#include "KavriFuzz.h"

#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDevice.h"

namespace
{
	const TCHAR* const IniName = TEXT("FuzzConsoleVariables.ini");
	const TCHAR* const IniSection = TEXT("ConsoleVariables");

	int32 RefInt = 0;
	float RefFloat = 0.0f;

	// The kinds of variable a module registers, made afresh for every input.
	struct FVariables
	{
		TArray<IConsoleObject*> Objects;
		TArray<IConsoleVariable*> Variables;
		// In the order of Variables.
		TArray<FString> Names = {TEXT("fuzz.Bool"), TEXT("fuzz.Int"), TEXT("fuzz.Float"), TEXT("fuzz.String"), TEXT("fuzz.ReadOnly"),
			TEXT("fuzz.Cheat"), TEXT("fuzz.RefInt"), TEXT("fuzz.RefFloat")};

		FVariables()
		{
			IConsoleManager& Manager = IConsoleManager::Get();
			RefInt = 3;
			RefFloat = 0.5f;
			Variables = {
				Manager.RegisterConsoleVariable(*Names[0], true, TEXT("a bool"), ECVF_Default),
				Manager.RegisterConsoleVariable(*Names[1], 7, TEXT("an integer"), ECVF_Default),
				Manager.RegisterConsoleVariable(*Names[2], 1.25f, TEXT("a number"), ECVF_Default),
				Manager.RegisterConsoleVariable(*Names[3], TEXT("text"), TEXT("a string"), ECVF_Default),
				Manager.RegisterConsoleVariable(*Names[4], 1, TEXT("read only"), ECVF_ReadOnly),
				Manager.RegisterConsoleVariable(*Names[5], 0, TEXT("a cheat"), ECVF_Cheat),
				Manager.RegisterConsoleVariableRef(*Names[6], RefInt, TEXT("an integer held by its owner"), ECVF_Default),
				Manager.RegisterConsoleVariableRef(*Names[7], RefFloat, TEXT("a number held by its owner"), ECVF_Default),
			};
			for (IConsoleVariable* Variable : Variables)
			{
				Objects.Add(Variable);
			}
			Objects.Add(Manager.RegisterConsoleCommand(TEXT("fuzz.Command"), TEXT("a command"),
				FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>& Args) {}), ECVF_Default));
		}

		~FVariables()
		{
			for (IConsoleObject* Object : Objects)
			{
				IConsoleManager::Get().UnregisterConsoleObject(Object, false);
			}
		}
	};

	void CheckPrintedValuesReadBack(const FVariables& Variables)
	{
		for (IConsoleVariable* Variable : Variables.Variables)
		{
			const FString Printed = Variable->GetString();
			// A refused value leaves the old one in place, so the change itself is counted.
			int32 NumChanges = 0;
			const FDelegateHandle Handle = Variable->OnChangedDelegate().AddLambda([&NumChanges](IConsoleVariable*) { ++NumChanges; });
			// Set as it was last set: neither of lower priority nor refused as read only.
			Variable->Set(*Printed, EConsoleVariableFlags(Variable->GetFlags() & ECVF_SetByMask));
			Variable->OnChangedDelegate().Remove(Handle);
			Kavri::Fuzz::Require(NumChanges == 1 && Variable->GetString().Equals(Printed, ESearchCase::CaseSensitive), "a console variable's printed value sets it to the same value");
		}
	}
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size < 2)
	{
		return;
	}
	const FString Text = Kavri::Fuzz::BytesToText(Data + 2, Size - 2);
	FVariables Variables;
	FOutputDeviceNull Output;
	switch (Data[0] % 3)
	{
	case 0:
	{
		TArray<FString> Lines;
		Text.ParseIntoArrayLines(Lines, false);
		for (const FString& Line : Lines)
		{
			// Checked first, as a command line's -ExecCmds= is, then run.
			IConsoleManager::Get().CheckUserConsoleInput(*Line);
			IConsoleManager::Get().ProcessUserConsoleInput(*Line, Output, nullptr);
		}
		break;
	}
	case 1:
		Variables.Variables[Data[1] % Variables.Variables.Num()]->Set(*Text, ECVF_SetByConsole);
		break;
	default:
		GConfig->LoadFromString(IniName, Text);
		ApplyCVarSettingsFromIni(IniSection, IniName, ECVF_SetBySystemSettingsIni, (Data[1] & 1) != 0);
		GConfig->UnloadFile(IniName);
		break;
	}
	CheckPrintedValuesReadBack(Variables);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	auto AddSeed = [&Seeds](const uint8 Mode, const uint8 Variable, const FString& Text)
	{
		TArray<uint8> Seed = {Mode, Variable};
		Seed.Append(Kavri::Fuzz::TextToBytes(Text));
		Seeds.Add(MoveTemp(Seed));
	};

	// What the console prints of each variable, typed back and set back, and what a settings
	// file of variables holds as the config writer prints it.
	FVariables Variables;
	FString Typed;
	FConfigFile Ini;
	FConfigSection& Section = Ini.FindOrAddSection(IniSection);
	for (int32 Index = 0; Index < Variables.Variables.Num(); ++Index)
	{
		IConsoleVariable* Variable = Variables.Variables[Index];
		const FString& Name = Variables.Names[Index];
		Typed += FString::Printf(TEXT("%s %s\n%s\n%s ?\n"), *Name, *Variable->GetString(), *Name, *Name);
		AddSeed(1, uint8(Index), Variable->GetString());
		Section.Add(Name, Variable->GetString());
	}
	Typed += TEXT("fuzz.Command one \"two words\"\nfuzz.String \"quoted\"\nfuzz.Int 2.7\nfuzz.Float nan\nnot.AVariable 1\n");
	AddSeed(0, 0, Typed);
	AddSeed(2, 1, Ini.ToString());
	// A megabyte and more of console input: every variable typed back, again and again.
	FString LongTyped;
	while (LongTyped.Len() < 1000000)
	{
		LongTyped += Typed;
	}
	AddSeed(0, 0, LongTyped);
	AddSeed(2, 0, TEXT("[ConsoleVariables]\nfuzz.Int=1e3\nfuzz.Bool=yes\nfuzz.Cheat=1\nNoEquals\n=5\n"));
}
