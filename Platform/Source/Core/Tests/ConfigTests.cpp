/*
 * Checks reading, layering, flushing and raw writing of ini text, through GConfig and through
 * separate FConfigFile objects. The fixture points the project at a scratch directory by replacing
 * the command line; command line and config names are process-wide state, so both are put back
 * after each test. Three tests load text or files under a name and query them through GConfig. The
 * last works on local FConfigFile objects and compares what Write stored with what Combine reads
 * back.
 */
#include "FileTestDirectory.h"

#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

namespace
{
	// The Paths lines apply in order: two plain lines give a, b; + adds only a value not yet
	// there, so b is skipped and c added; . appends regardless, giving a, b, c, a; - removes b,
	// which leaves a, c, a. Line ends mix \n and \r\n, and the value in [Other] must come back
	// without its \r.
	const TCHAR* const SampleIni = TEXT(
		"; a comment\n"
		"# another comment\n"
		"[/Script/VoxelCore.VoxelSettings]\n"
		"Count = 12\n"
		"Scale=0.5\n"
		"bEnabled=True\n"
		"Name=\"  padded ; not a comment \\\"quoted\\\"  \"\n"
		"Paths=a\n"
		"Paths=b\n"
		"+Paths=b\n"
		"+Paths=c\n"
		".Paths=a\n"
		"-Paths=b\n"
		"Gone=1\n"
		"!Gone\n"
		"NotANumber=12x\n"
		"broken line without equals\n"
		"\r\n"
		"[Other]\r\n"
		"Key=Value\r\n");

	class FConfigTest : public FFileTestDirectory
	{
	protected:
		virtual void SetUp() override
		{
			FFileTestDirectory::SetUp();
			// Copied into an FString, so the text survives the later Set calls that replace the
			// command line.
			SavedCommandLine = FCommandLine::Get();
		}

		virtual void TearDown() override
		{
			// The command line goes back first, because InitializeConfigSystem derives the config
			// names from it; in the other order GEngineIni would still point into the test
			// directory.
			FCommandLine::Set(*SavedCommandLine);
			FConfigCacheIni::InitializeConfigSystem();
			FFileTestDirectory::TearDown();
		}

		// Points the project at the test directory and rebuilds the config names from it.
		void UseTestProject()
		{
			// The directory is quoted so that a path with spaces stays one value of the switch.
			FCommandLine::Set(*(FString(TEXT("-ProjectDir=\"")) + Path("") + TEXT("\"")));
			FConfigCacheIni::InitializeConfigSystem();
		}

		FString SavedCommandLine;
	};
}

// Lookups ignore case in both section and key: the test asks for count where the text has Count,
// and once for the section in lower case.
TEST_F(FConfigTest, ReadsSectionsKeysArraysAndQuotes)
{
	const FString File = TEXT("ConfigTest.ini");
	ASSERT_NE(GConfig, nullptr);
	GConfig->LoadFromString(File, SampleIni);
	const TCHAR* Section = TEXT("/Script/VoxelCore.VoxelSettings");

	int32 Count = 0;
	float Scale = 0.f;
	double ScaleD = 0.0;
	bool bEnabled = false;
	FString Name;
	EXPECT_TRUE(GConfig->GetInt(Section, TEXT("count"), Count, File));
	EXPECT_TRUE(GConfig->GetFloat(Section, TEXT("Scale"), Scale, File));
	EXPECT_TRUE(GConfig->GetDouble(Section, TEXT("Scale"), ScaleD, File));
	EXPECT_TRUE(GConfig->GetBool(Section, TEXT("bEnabled"), bEnabled, File));
	EXPECT_TRUE(GConfig->GetString(TEXT("/script/voxelcore.voxelsettings"), TEXT("Name"), Name, File));
	EXPECT_EQ(Count, 12);
	EXPECT_FLOAT_EQ(Scale, 0.5f);
	EXPECT_DOUBLE_EQ(ScaleD, 0.5);
	EXPECT_TRUE(bEnabled);
	EXPECT_EQ(Name, FString(TEXT("  padded ; not a comment \"quoted\"  ")));

	TArray<FString> Paths;
	EXPECT_EQ(GConfig->GetArray(Section, TEXT("Paths"), Paths, File), 3);
	ASSERT_EQ(Paths.Num(), 3);
	EXPECT_EQ(Paths[0], FString(TEXT("a")));
	EXPECT_EQ(Paths[1], FString(TEXT("c")));
	EXPECT_EQ(Paths[2], FString(TEXT("a")));

	// A failed lookup must leave the output argument as it was, so one variable goes through four
	// failing calls: a cleared key, a line without an equals sign, a missing section and a missing
	// file.
	FString Unchanged = TEXT("kept");
	EXPECT_FALSE(GConfig->GetString(Section, TEXT("Gone"), Unchanged, File));
	EXPECT_FALSE(GConfig->GetString(Section, TEXT("broken line without equals"), Unchanged, File));
	EXPECT_FALSE(GConfig->GetString(TEXT("Missing"), TEXT("Key"), Unchanged, File));
	EXPECT_FALSE(GConfig->GetString(Section, TEXT("Key"), Unchanged, TEXT("NoSuchFile.ini")));
	EXPECT_EQ(Unchanged, FString(TEXT("kept")));
	// 12x begins with digits but is not a whole number, so it is refused outright rather than read
	// as 12, and the preset 5 stays.
	int32 NotANumber = 5;
	EXPECT_FALSE(GConfig->GetInt(Section, TEXT("NotANumber"), NotANumber, File));
	EXPECT_EQ(NotANumber, 5);

	TArray<FString> Lines;
	ASSERT_TRUE(GConfig->GetSection(TEXT("Other"), Lines, File));
	ASSERT_EQ(Lines.Num(), 1);
	EXPECT_EQ(Lines[0], FString(TEXT("Key=Value")));
	EXPECT_FALSE(GConfig->GetSection(TEXT("Nope"), Lines, File));

	TArray<FString> Sections;
	GConfig->GetSectionNames(File, Sections);
	EXPECT_EQ(Sections.Num(), 2);
	GConfig->UnloadFile(File);
}

// The default layer supplies A=1, B=2 and List x, y. The saved layer then replaces B with 3 and
// adds z, so A falls through as 1 and List has three entries.
TEST_F(FConfigTest, SavedLayerOverridesDefaultsAndFlushRoundTrips)
{
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("[Core]\nA=1\nB=2\nList=x\nList=y\n"), *Path("Config/DefaultEngine.ini")));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("[Core]\nB=3\n+List=z\n"), *Path("Saved/Config/Engine.ini")));
	UseTestProject();
	EXPECT_EQ(GEngineIni, Path("Saved/Config/Engine.ini"));

	int32 A = 0;
	int32 B = 0;
	EXPECT_TRUE(GConfig->GetInt(TEXT("Core"), TEXT("A"), A, GEngineIni));
	// The bare name Engine reaches the same file as the full path in GEngineIni.
	EXPECT_TRUE(GConfig->GetInt(TEXT("Core"), TEXT("B"), B, TEXT("Engine")));
	EXPECT_EQ(A, 1);
	EXPECT_EQ(B, 3);
	TArray<FString> List;
	EXPECT_EQ(GConfig->GetArray(TEXT("Core"), TEXT("List"), List, GEngineIni), 3);

	GConfig->SetInt(TEXT("Core"), TEXT("A"), 10, GEngineIni);
	GConfig->SetString(TEXT("Core"), TEXT("Text"), TEXT(" spaced \"value\""), GEngineIni);
	GConfig->SetBool(TEXT("New"), TEXT("bFlag"), true, GEngineIni);
	GConfig->SetFloat(TEXT("New"), TEXT("Ratio"), 0.1f, GEngineIni);
	GConfig->Flush(true, GEngineIni);

	// Read everything back from disk through both layers.
	int32 Reloaded = 0;
	FString Text;
	bool bFlag = false;
	float Ratio = 0.f;
	EXPECT_TRUE(GConfig->GetInt(TEXT("Core"), TEXT("A"), Reloaded, GEngineIni));
	EXPECT_TRUE(GConfig->GetString(TEXT("Core"), TEXT("Text"), Text, GEngineIni));
	EXPECT_TRUE(GConfig->GetBool(TEXT("New"), TEXT("bFlag"), bFlag, GEngineIni));
	EXPECT_TRUE(GConfig->GetFloat(TEXT("New"), TEXT("Ratio"), Ratio, GEngineIni));
	EXPECT_EQ(Reloaded, 10);
	EXPECT_EQ(Text, FString(TEXT(" spaced \"value\"")));
	EXPECT_TRUE(bFlag);
	// An exact comparison: the text written for 0.1f must parse back to the same float, not merely
	// to a near one.
	EXPECT_EQ(Ratio, 0.1f);
	// Still three: saving and reloading must not add the default entries x and y a second time.
	EXPECT_EQ(GConfig->GetArray(TEXT("Core"), TEXT("List"), List, GEngineIni), 3);
	EXPECT_EQ(List[2], FString(TEXT("z")));

	// The known files exist even with no layer on disk.
	EXPECT_TRUE(GConfig->VisitFile(GGameIni, [](FConfigFile&) {}));
	EXPECT_FALSE(GConfig->VisitFile(Path("absent.ini"), [](FConfigFile&) {}));
}

TEST_F(FConfigTest, AppliesConsoleVariablesFromASection)
{
	IConsoleVariable* Variable = IConsoleManager::Get().RegisterConsoleVariable(TEXT("test.FromIni"), 1, TEXT(""));
	IConsoleVariable* Cheat = IConsoleManager::Get().RegisterConsoleVariable(TEXT("test.CheatFromIni"), 1, TEXT(""), ECVF_Cheat);
	GConfig->LoadFromString(TEXT("CVars.ini"), TEXT("[/Script/VoxelCore.VoxelDeveloperSettings]\ntest.FromIni=4\ntest.CheatFromIni=4\ntest.UnknownFromIni=1\n"));

	ApplyCVarSettingsFromIni(TEXT("/Script/VoxelCore.VoxelDeveloperSettings"), TEXT("CVars.ini"), ECVF_SetBySystemSettingsIni);
	EXPECT_EQ(Variable->GetInt(), 4);
	// The priority passed in is recorded in the variable's flags, which is what the command line
	// is later weighed against.
	EXPECT_EQ(Variable->GetFlags() & ECVF_SetByMask, ECVF_SetBySystemSettingsIni);
	EXPECT_EQ(Cheat->GetInt(), 1);

	// A value set from the command line outranks the ini file.
	Variable->Set(TEXT("7"), ECVF_SetByCommandline);
	ApplyCVarSettingsFromIni(TEXT("/Script/VoxelCore.VoxelDeveloperSettings"), TEXT("CVars.ini"), ECVF_SetBySystemSettingsIni);
	EXPECT_EQ(Variable->GetInt(), 7);

	IConsoleManager::Get().UnregisterConsoleObject(Variable, false);
	IConsoleManager::Get().UnregisterConsoleObject(Cheat, false);
	GConfig->UnloadFile(TEXT("CVars.ini"));
}

TEST_F(FConfigTest, WhatWriteSavesReadGivesBack)
{
	// One entry and whether Write should accept it. Refused are empty or padded section names,
	// empty keys and a \n in any of the three texts, since reading goes line by line and could not
	// give those back.
	struct FCase
	{
		const TCHAR* Section;
		const TCHAR* Key;
		const TCHAR* Value;
		bool bWritable;
	};
	const FCase Cases[] = {
		{TEXT("Plain"), TEXT("Key"), TEXT("Value"), true},
		{TEXT("Plain"), TEXT("[Section"), TEXT("1"), true},   // would start a section
		{TEXT("Plain"), TEXT(";Comment"), TEXT("2"), true},   // would be a comment
		{TEXT("Plain"), TEXT("#Comment"), TEXT("3"), true},
		{TEXT("Plain"), TEXT("+Add"), TEXT("4"), true},       // would be a command
		{TEXT("Plain"), TEXT("-Remove"), TEXT("5"), true},
		{TEXT("Plain"), TEXT(".Append"), TEXT("6"), true},
		{TEXT("Plain"), TEXT("!Clear"), TEXT("7"), true},
		{TEXT("Plain"), TEXT("\"Quoted\""), TEXT("8"), true},
		{TEXT("Plain"), TEXT("A=B"), TEXT("9"), true},        // would split at its '='
		{TEXT("Plain"), TEXT(" Padded "), TEXT(" padded "), true},
		{TEXT("Plain"), TEXT("Back\\slash\""), TEXT("\"quoted\""), true},
		{TEXT("Plain"), TEXT("Empty"), TEXT(""), true},
		{TEXT("Name]With]Brackets"), TEXT("Key"), TEXT("v"), true},
		{TEXT(""), TEXT("Key"), TEXT("v"), false},             // read back as no section at all
		{TEXT(" "), TEXT("Key"), TEXT("v"), false},
		{TEXT(" Padded"), TEXT("Key"), TEXT("v"), false},
		{TEXT("Plain"), TEXT(""), TEXT("v"), false},
		{TEXT("Plain"), TEXT("Two\nLines"), TEXT("v"), false},
		{TEXT("Plain"), TEXT("Carriage\rReturn\r"), TEXT("\rin\rvalue\r"), true}, // only \n ends a line
		{TEXT("Plain"), TEXT("Key"), TEXT("two\nlines"), false},
		{TEXT("Two\nLines"), TEXT("Key"), TEXT("v"), false},
	};
	for (const FCase& Case : Cases)
	{
		const FString What = FString::Printf(TEXT("[%s] %s=%s"), Case.Section, Case.Key, Case.Value);
		FConfigFile Saved;
		Saved.FindOrAddSection(Case.Section).Add(Case.Key, Case.Value);
		// A second section behind the tricky one shows whether a badly written entry spills into
		// what follows it.
		Saved.FindOrAddSection(TEXT("After")).Add(TEXT("Kept"), TEXT("yes"));
		const FString File = Path("RoundTrip.ini");
		// All cases share one file name, so the file of the case before has to go first; otherwise
		// the check that a refused write leaves no file would find the old one.
		IFileManager::Get().Delete(*File, false, true, true);
		ASSERT_EQ(Saved.Write(File), Case.bWritable) << TCHAR_TO_UTF8(*What);
		if (!Case.bWritable)
		{
			EXPECT_FALSE(FPaths::FileExists(File)) << "nothing is written half: " << TCHAR_TO_UTF8(*What);
			continue;
		}
		FConfigFile Read;
		ASSERT_TRUE(Read.Combine(File));
		TArray<FString> Sections;
		Read.GetSectionNames(Sections);
		// The inner parentheses keep the macro from splitting its arguments at the comma inside
		// the braces.
		ASSERT_EQ(Sections, (TArray<FString>{Case.Section, TEXT("After")})) << TCHAR_TO_UTF8(*What);
		const FConfigSection* Section = Read.FindSection(Case.Section);
		ASSERT_NE(Section, nullptr);
		ASSERT_EQ(Section->Num(), 1) << TCHAR_TO_UTF8(*What) << "\n" << TCHAR_TO_UTF8(*Saved.ToString());
		const FString* Value = Section->Find(Case.Key);
		ASSERT_NE(Value, nullptr) << TCHAR_TO_UTF8(*What) << "\n" << TCHAR_TO_UTF8(*Saved.ToString());
		EXPECT_EQ(*Value, FString(Case.Value)) << TCHAR_TO_UTF8(*What);
		const FString* Kept = Read.FindSection(TEXT("After")) ? Read.FindSection(TEXT("After"))->Find(TEXT("Kept")) : nullptr;
		EXPECT_TRUE(Kept && *Kept == TEXT("yes")) << TCHAR_TO_UTF8(*What);
	}

	// A header of white space only names no section: its keys are skipped, not filed under "".
	FConfigFile Read;
	Read.ProcessInputFileContents(TEXT("[ ]\nKey=1\n[Real]\nKey=2\n"));
	TArray<FString> Sections;
	Read.GetSectionNames(Sections);
	EXPECT_EQ(Sections, TArray<FString>{TEXT("Real")});
}
