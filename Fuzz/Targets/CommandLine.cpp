// The process command line: arguments (UTF-8, one a line of the input) checked against registered
// switches as the launcher checks them, then joined into one command line and read as the launcher
// reads it (its value and switch look-ups). The check's error line quotes at most the first 200
// characters of an argument; an argument without a double quote must read back from the joined
// line as the one token it was, and the value of a leading "-Key=Value" must be that value.

#include "KavriFuzz.h"

#include "Containers/StringConv.h"
#include "Misc/CommandLine.h"
#include "Misc/CommandLineSwitches.h"
#include "Misc/Parse.h"

#include <string>
#include <vector>

namespace
{
	// What the launcher looks up on its command line.
	const TCHAR* const ValueKeys[] = {TEXT("frames="), TEXT("fps="), TEXT("ProjectDir=")};
	const TCHAR* const Switches[] = {TEXT("NoVoxelAsync"), TEXT("VoxelTrackTasks"), TEXT("VoxelDevWorkflow"), TEXT("help")};

	// Switches of each kind the launcher's modules register: a flag, one with a checked value, one
	// that needs another.
	const FAutoCommandLineSwitch GFramesSwitch(TEXT("-frames=<N>"), TEXT("frames"), [](const FString& Value)
	{
		return Value.IsNumeric() ? FString() : FString::Printf(TEXT("-frames= needs a number, not %s"), *FCommandLineSwitches::Quote(Value));
	});
	const FAutoCommandLineSwitch GSceneSwitch(TEXT("-Scatter"), TEXT("a scene"));
	const FAutoCommandLineSwitch GOneWorkerSwitch(TEXT("-ScatterOneWorker"), TEXT("with -Scatter"), FCommandLineSwitchNeeds{TEXT("Scatter")});
	// The longest error line, quote aside.
	constexpr int32 MaxErrorText = 120;

	std::vector<std::string> SplitLines(const uint8* Data, size_t Size)
	{
		std::vector<std::string> Lines(1);
		for (size_t Index = 0; Index < Size; ++Index)
		{
			if (Data[Index] == '\n')
			{
				Lines.emplace_back();
			}
			else if (Data[Index] != 0)
			{
				Lines.back().push_back(char(Data[Index]));
			}
		}
		return Lines;
	}

	FString WithoutQuotes(const FString& Text)
	{
		return Text.Replace(TEXT("\""), TEXT(""));
	}

	void ReadAsTheLauncherDoes(const TCHAR* CommandLine)
	{
		for (const TCHAR* Key : ValueKeys)
		{
			FString Text;
			FParse::Value(CommandLine, Key, Text);
			int32 Whole = 0;
			FParse::Value(CommandLine, Key, Whole);
			double Number = 0.0;
			FParse::Value(CommandLine, Key, Number);
		}
		for (const TCHAR* Switch : Switches)
		{
			FParse::Param(CommandLine, Switch);
		}
	}
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	std::vector<std::string> Args = SplitLines(Data, Size);
	std::vector<char*> ArgV;
	static char Program[] = "Kavri";
	ArgV.push_back(Program);
	for (std::string& Arg : Args)
	{
		ArgV.push_back(Arg.data());
	}
	const FString Error = FCommandLineSwitches::CheckArguments(int32(ArgV.size()), ArgV.data());
	Kavri::Fuzz::Require(Error.Len() <= FCommandLineSwitches::MaxQuoted + MaxErrorText, "an error line quotes at most the first 200 characters of an argument");
	FCommandLine::BuildFromArgV(TEXT(""), int32(ArgV.size()), ArgV.data(), TEXT(""));
	const FString CommandLine = FCommandLine::Get();
	ReadAsTheLauncherDoes(*CommandLine);

	TArray<FString> Expected;
	bool bQuoted = false;
	for (const std::string& Arg : Args)
	{
		const FString Text = UTF8_TO_TCHAR(Arg.c_str());
		bQuoted |= Text.Contains(TEXT("\""));
		if (!Text.IsEmpty())
		{
			Expected.Add(Text);
		}
	}
	if (!bQuoted)
	{
		TArray<FString> Tokens;
		const TCHAR* Cursor = *CommandLine;
		FString Token;
		while (FParse::Token(Cursor, Token, false))
		{
			Tokens.Add(WithoutQuotes(Token));
		}
		Kavri::Fuzz::Require(FString::Join(Tokens, TEXT("\n")).Equals(FString::Join(Expected, TEXT("\n")), ESearchCase::CaseSensitive), "every argument reads back from the command line as the one token it was");

		for (const TCHAR* Key : ValueKeys)
		{
			const FString Prefix = FString(TEXT("-")) + Key;
			if (Expected.Num() > 0 && Expected[0].StartsWith(Prefix, ESearchCase::CaseSensitive))
			{
				const FString Stored = Expected[0].Mid(Prefix.Len());
				FString Read;
				// A bare value ends at a separator; a quoted one (any with a blank) does not.
				const bool bCut = !CommandLine.StartsWith(Prefix + TEXT("\"")) && (Stored.Contains(TEXT(",")) || Stored.Contains(TEXT(")")));
				Kavri::Fuzz::Require(FParse::Value(*CommandLine, Key, Read) && (bCut || Read.Equals(Stored, ESearchCase::CaseSensitive)), "a leading -Key=Value reads back as its value");
			}
		}
	}
	FCommandLine::Set(TEXT(""));
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What the launcher is started with, one argument a line.
	for (const char* Lines : {
		"-frames=60",
		"-frames=10\n-fps=59.94\n-NoVoxelAsync",
		"-ProjectDir=/tmp/a project\n-VoxelTrackTasks\n-VoxelDevWorkflow",
		"-fps=1e4\n-frames=0\ntwo words\n-Name=\xC3\xA9t\xC3\xA9",
		"-help",
		"-frames=1x\n-fps=\n--help\n-bogus",
		"-ScatterOneWorker\n-frames=+5",
		"-Scatter\n-ScatterOneWorker\n-frames=3\n-frames=4",
	})
	{
		Seeds.Add(TArray<uint8>(reinterpret_cast<const uint8*>(Lines), int32(std::char_traits<char>::length(Lines))));
	}

	// A megabyte and more of arguments.
	std::string Large;
	while (Large.size() < 1000000)
	{
		Large += "-frames=10\n-fps=59.94\n-NoVoxelAsync\n-Name=\xC3\xA9t\xC3\xA9\n";
	}
	Seeds.Add(TArray<uint8>(reinterpret_cast<const uint8*>(Large.data()), int32(Large.size())));
}
