/*
 * Registers switches, then checks how they are listed, looked up and matched against a program's
 * arguments. A switch stays registered while its FAutoCommandLineSwitch object lives, so each test
 * declares the ones it needs as locals, next to those the core registers itself, such as
 * -ProjectDir=. Arguments go through Check, which gives an empty string when they are accepted and
 * otherwise one error line. The tests compare most of these lines in full, so rewording a message
 * breaks them.
 */
#include "Misc/CommandLineSwitches.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// Puts a program name in front, because CheckArguments takes a count and an array in the form
	// main receives them; Check({}) thus passes a count of 1. The pointers are borrowed, so the
	// strings behind them must outlive the call.
	FString Check(std::vector<const char*> Arguments)
	{
		Arguments.insert(Arguments.begin(), "Program");
		return FCommandLineSwitches::CheckArguments(int32(Arguments.size()), Arguments.data());
	}

	// Gives the first match, so tests can compare positions with each other rather than with fixed
	// indices, which would shift with whatever else is registered.
	int32 IndexOf(const TArray<FCommandLineSwitch>& Switches, const TCHAR* Name)
	{
		for (int32 Index = 0; Index < Switches.Num(); ++Index)
		{
			if (Switches[Index].Name == Name)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
}

TEST(CommandLineSwitches, RegisteredSwitchesAreListedByModuleThenNameUntilTheyGo)
{
	{
		// The inner block ends these three registrations, which lets the checks after it see the
		// registry without them.
		const FAutoCommandLineSwitch Flag(TEXT("-TestFlag"), TEXT("a flag"), nullptr, TEXT("ZTestModule"));
		const FAutoCommandLineSwitch Valued(TEXT("-testCount=<N>"), TEXT("a count"), nullptr, TEXT("ZTestModule"));
		// An empty module name marks a switch of the program itself and is expected to sort ahead
		// of named modules.
		const FAutoCommandLineSwitch Own(TEXT("-testOwn"), TEXT("the program's own"), nullptr, TEXT(""));

		FCommandLineSwitch Found;
		// The lookup name has no dash, '=' or placeholder and ignores case, while Found keeps the
		// spelling that was registered.
		ASSERT_TRUE(FCommandLineSwitches::Find(TEXT("TESTCOUNT"), Found));
		EXPECT_EQ(Found.Name, TEXT("testCount"));
		EXPECT_EQ(Found.Usage, TEXT("-testCount=<N>"));
		EXPECT_EQ(Found.Help, TEXT("a count"));
		EXPECT_EQ(Found.Module, TEXT("ZTestModule"));
		// Whether a value is taken follows from the usage text: "-testCount=<N>" has a '=',
		// "-TestFlag" has none.
		EXPECT_TRUE(Found.bTakesValue);
		ASSERT_TRUE(FCommandLineSwitches::Find(TEXT("testflag"), Found));
		EXPECT_FALSE(Found.bTakesValue);

		const TArray<FCommandLineSwitch> All = FCommandLineSwitches::GetAll();
		const int32 OwnIndex = IndexOf(All, TEXT("testOwn"));
		const int32 CountIndex = IndexOf(All, TEXT("testCount"));
		const int32 FlagIndex = IndexOf(All, TEXT("TestFlag"));
		const int32 ProjectDirIndex = IndexOf(All, TEXT("ProjectDir"));
		ASSERT_NE(OwnIndex, INDEX_NONE);
		// Stops the test here, since INDEX_NONE must not be used as an index into All below.
		ASSERT_NE(ProjectDirIndex, INDEX_NONE) << "the core reads -ProjectDir=";
		EXPECT_EQ(All[ProjectDirIndex].Module, TEXT("Core"));
		// The program's own first, then module by module, each by name whatever the case.
		EXPECT_LT(OwnIndex, ProjectDirIndex);
		EXPECT_LT(ProjectDirIndex, CountIndex);
		// Ordering by character code would put "TestFlag" first, as 'T' comes before 't'. With
		// case ignored, 'C' precedes 'F', and nothing lies between them because ZTestModule has
		// just these two.
		EXPECT_EQ(FlagIndex, CountIndex + 1);
	}
	FCommandLineSwitch Found;
	EXPECT_FALSE(FCommandLineSwitches::Find(TEXT("TestFlag"), Found)) << "a switch goes with its registration";
	EXPECT_EQ(IndexOf(FCommandLineSwitches::GetAll(), TEXT("testCount")), INDEX_NONE);
}

TEST(CommandLineSwitches, ArgumentsMustBeRegisteredSwitchesGivenOnceWithTheValuesTheyTake)
{
	const FAutoCommandLineSwitch Flag(TEXT("-TestFlag"), TEXT("a flag"));
	// The check returns an empty string to accept a value, or the full error line, which Check
	// hands back unchanged.
	const FAutoCommandLineSwitch Count(TEXT("-TestCount=<N>"), TEXT("a count"), [](const FString& Value)
	{
		return Value == TEXT("3") || Value == TEXT("4") ? FString() : FString::Printf(TEXT("-TestCount= needs 3 or 4, not \"%s\""), *Value);
	});
	// Without a check of its own this switch accepts any value, even the empty one in
	// "-TestName=".
	const FAutoCommandLineSwitch Name(TEXT("-TestName=<text>"), TEXT("any text"));

	EXPECT_EQ(Check({}), TEXT(""));
	EXPECT_EQ(Check({"-TestFlag", "-TestCount=3", "-TestName=a b"}), TEXT(""));
	EXPECT_EQ(Check({"-testflag", "-TESTCOUNT=4", "-TestName="}), TEXT("")) << "names ignore case; a value may be empty unless checked";

	EXPECT_EQ(Check({"-TestFlag", "-Bogus"}), TEXT("unknown switch \"-Bogus\""));
	// A registered name must match whole; being a prefix of the argument is not enough.
	EXPECT_EQ(Check({"-TestFlagX"}), TEXT("unknown switch \"-TestFlagX\""));
	// One dash is taken as the switch mark and the second counts as part of the name, so this is
	// an unknown switch rather than a non-switch.
	EXPECT_EQ(Check({"--TestFlag"}), TEXT("unknown switch \"--TestFlag\""));
	EXPECT_EQ(Check({"-=3"}), TEXT("unknown switch \"-=3\""));
	EXPECT_EQ(Check({"TestFlag"}), TEXT("\"TestFlag\" is not a switch: switches start with one '-'"));
	// A dash with nothing after it is no switch, whereas "-=3" above counts as one with an unknown
	// name.
	EXPECT_EQ(Check({"-"}), TEXT("\"-\" is not a switch: switches start with one '-'"));
	EXPECT_EQ(Check({""}), TEXT("\"\" is not a switch: switches start with one '-'"));
	// Repeats are found by name, ignoring case. The line gives the registered spelling first and
	// then quotes the argument as typed.
	EXPECT_EQ(Check({"-TestCount=3", "-testcount=3"}), TEXT("-TestCount= is given more than once (\"-testcount=3\" again)"));
	EXPECT_EQ(Check({"-TestFlag", "-TestFlag"}), TEXT("-TestFlag is given more than once (\"-TestFlag\" again)"));
	EXPECT_EQ(Check({"-TestCount"}), TEXT("\"-TestCount\" needs a value: -TestCount=<N>"));
	EXPECT_EQ(Check({"-TestFlag=1"}), TEXT("\"-TestFlag=1\": -TestFlag takes no value"));
	EXPECT_EQ(Check({"-TestCount=5"}), TEXT("-TestCount= needs 3 or 4, not \"5\""));
	// The '=' makes this an empty value, which goes to the check; "-TestCount" without it fails
	// earlier for having no value.
	EXPECT_EQ(Check({"-TestCount="}), TEXT("-TestCount= needs 3 or 4, not \"\""));
	// The first argument that is wrong is the one named.
	EXPECT_EQ(Check({"-Bogus", "-TestCount=5"}), TEXT("unknown switch \"-Bogus\""));
}

TEST(CommandLineSwitches, ProjectDirectoryMustBeADirectory)
{
	EXPECT_EQ(Check({"-ProjectDir=/"}), TEXT(""));
	EXPECT_EQ(Check({"-projectdir=/"}), TEXT(""));
	EXPECT_EQ(Check({"-ProjectDir=/nonexistent/kavri"}), TEXT("-ProjectDir= needs an existing directory, not \"/nonexistent/kavri\""));
	// On Linux this path exists but is a file, so testing for existence alone would wrongly accept
	// it.
	EXPECT_EQ(Check({"-ProjectDir=/proc/self/status"}), TEXT("-ProjectDir= needs an existing directory, not \"/proc/self/status\""));
	EXPECT_EQ(Check({"-ProjectDir="}), TEXT("-ProjectDir= needs an existing directory, not \"\""));
}

TEST(CommandLineSwitches, ErrorLinesQuoteAtMostTheFirstCharactersOfAnArgument)
{
	const FAutoCommandLineSwitch Count(TEXT("-TestCount=<N>"), TEXT("a count"), [](const FString& Value)
	{
		// Quote shortens the value here; the check itself has to call it, since its line is passed
		// on as it is.
		return Value == TEXT("3") ? FString() : FString::Printf(TEXT("-TestCount= needs 3, not %s"), *FCommandLineSwitches::Quote(Value));
	});
	const std::string Long(5000, 'x');
	// A cut text shows its first MaxQuoted characters, then "..." and the full length.
	const FString Cut = FString::Printf(TEXT("\"%s...\" (5000 characters)"), *FString(std::string(FCommandLineSwitches::MaxQuoted, 'x').c_str()));
	const std::string Unknown = "-" + Long;
	const std::string Word = Long;
	const std::string Valued = "-TestCount=" + Long;
	// The dash counts towards both numbers: 5001 characters in all, and MaxQuoted - 1 of the x's
	// after it.
	EXPECT_EQ(Check({Unknown.c_str()}), TEXT("unknown switch ") + FString::Printf(TEXT("\"-%s...\" (5001 characters)"), *FString(std::string(FCommandLineSwitches::MaxQuoted - 1, 'x').c_str())));
	EXPECT_EQ(Check({Word.c_str()}), Cut + TEXT(" is not a switch: switches start with one '-'"));
	EXPECT_EQ(Check({Valued.c_str()}), TEXT("-TestCount= needs 3, not ") + Cut);
	const std::string ProjectDir = "-ProjectDir=/" + Long;
	// The 80 leaves room for the fixed words, the quotes and the length note around the cut path.
	EXPECT_LE(Check({ProjectDir.c_str()}).Len(), FCommandLineSwitches::MaxQuoted + 80);
	// Up to the limit the whole argument is quoted.
	const std::string Exact(FCommandLineSwitches::MaxQuoted, 'y');
	EXPECT_EQ(FCommandLineSwitches::Quote(FString(Exact.c_str())), TEXT("\"") + FString(Exact.c_str()) + TEXT("\""));
}

TEST(CommandLineSwitches, ASwitchThatNeedsAnotherIsRefusedWithoutIt)
{
	const FAutoCommandLineSwitch Scene(TEXT("-TestScene"), TEXT("a scene"));
	// The needed switch is named without its dash, and this argument stands where other
	// registrations pass a value check.
	const FAutoCommandLineSwitch OneWorker(TEXT("-TestSceneOneWorker"), TEXT("with -TestScene, one worker"), FCommandLineSwitchNeeds{TEXT("TestScene")});

	EXPECT_EQ(Check({"-TestScene", "-TestSceneOneWorker"}), TEXT(""));
	// The needed switch comes second here, so the need can be judged only once the later arguments
	// have been seen.
	EXPECT_EQ(Check({"-testsceneoneworker", "-TESTSCENE"}), TEXT("")) << "in any order and any case";
	EXPECT_EQ(Check({"-TestScene"}), TEXT(""));
	EXPECT_EQ(Check({"-TestSceneOneWorker"}), TEXT("-TestSceneOneWorker works only with -TestScene, which is not given"));
	// What is wrong with an argument comes first.
	EXPECT_EQ(Check({"-TestSceneOneWorker", "-Bogus"}), TEXT("unknown switch \"-Bogus\""));
}
