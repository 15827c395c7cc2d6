/*
 * Checks the process-wide command line in FCommandLine and the FParse functions that read
 * switches, values, tokens, commands and lines from text. The two meet in BuildFromArgV, which
 * joins separate arguments into one string and must quote them so that FParse can take them apart
 * again. Tests that change the command line use a fixture that saves and restores it, while the
 * Parse tests read their own literals and leave no state behind.
 */
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"

#include <gtest/gtest.h>

namespace
{
	// Restores the process command line after a test that replaces it.
	class FCommandLineTest : public testing::Test
	{
	protected:
		virtual void SetUp() override
		{
			// Takes a copy of the text, so it survives whatever the test sets afterwards.
			Saved = FCommandLine::Get();
		}
		virtual void TearDown() override
		{
			// Runs even after a failed ASSERT in the test body, so later tests in the same process
			// still find the line they started with.
			FCommandLine::Set(*Saved);
		}

		FString Saved;
	};
}

TEST_F(FCommandLineTest, SetGetAppendAndBuildFromArgV)
{
	EXPECT_FALSE(FCommandLine::Set(nullptr));
	ASSERT_TRUE(FCommandLine::Set(TEXT("-frames=3")));
	EXPECT_TRUE(FCommandLine::IsInitialized());
	// Append adds the text exactly as given, so the caller supplies the separating blank.
	FCommandLine::Append(TEXT(" -NoVoxelAsync"));
	EXPECT_EQ(FString(FCommandLine::Get()), FString(TEXT("-frames=3 -NoVoxelAsync")));
	// The original stays what Set received; appended text does not reach it.
	EXPECT_EQ(FString(FCommandLine::GetOriginal()), FString(TEXT("-frames=3")));

	char Program[] = "Kavri";
	char Frames[] = "-frames=10";
	char Spaced[] = "-ProjectDir=/tmp/a b";
	char Plain[] = "two words";
	char Utf8[] = "-Name=\xC3\xA9t\xC3\xA9";
	char* ArgV[] = {Program, Frames, Spaced, Plain, Utf8};
	// The count of 5 includes the program name, which is left out of the result.
	FCommandLine::BuildFromArgV(nullptr, 5, ArgV, TEXT("-Suffix"));
	// Where the quotes go depends on the argument: after the '=' in -ProjectDir="/tmp/a b", so the
	// key stays readable, but around the whole of "two words". The UTF-8 bytes C3 A9 arrive as the
	// single character U+00E9.
	EXPECT_EQ(FString(FCommandLine::Get()), FString(TEXT("-frames=10 -ProjectDir=\"/tmp/a b\" \"two words\" -Name=\u00E9t\u00E9 -Suffix")));

	FString Dir;
	EXPECT_TRUE(FParse::Value(FCommandLine::Get(), TEXT("ProjectDir="), Dir));
	EXPECT_EQ(Dir, FString(TEXT("/tmp/a b")));
}

// Every character the parser takes for a blank splits an unquoted argument, so each must make
// the argument quoted: a tab or a no-break space must not turn one argument into two.
TEST_F(FCommandLineTest, ArgumentsWithAnyBlankReadBackWhole)
{
	char Program[] = "Kavri";
	char Tab[] = "a\tb";
	// The literal is split because a hex escape takes in every hex digit that follows, and 'b' is
	// one.
	char NoBreak[] = "-ProjectDir=/tmp/a\xC2\xA0" "b";
	char LineBreak[] = "\r";
	char* ArgV[] = {Program, Tab, NoBreak, LineBreak};
	FCommandLine::BuildFromArgV(nullptr, 4, ArgV, nullptr);

	TArray<FString> Tokens;
	const TCHAR* Cursor = FCommandLine::Get();
	FString Token;
	while (FParse::Token(Cursor, Token, false))
	{
		// Token keeps quotes that start inside a token, as in -ProjectDir="...", so they are
		// removed before comparing.
		Tokens.Add(Token.Replace(TEXT("\""), TEXT("")));
	}
	// Three arguments must give exactly three tokens; an unquoted blank would add or lose one.
	const TArray<FString> Expected = {TEXT("a\tb"), TEXT("-ProjectDir=/tmp/a\u00A0b"), TEXT("\r")};
	EXPECT_EQ(Tokens, Expected) << TCHAR_TO_UTF8(FCommandLine::Get());

	FString Dir;
	EXPECT_TRUE(FParse::Value(FCommandLine::Get(), TEXT("ProjectDir="), Dir));
	EXPECT_EQ(Dir, FString(TEXT("/tmp/a\u00A0b")));
}

TEST(Parse, ParamMatchesWholeSwitchesIgnoringCase)
{
	struct FCase
	{
		const TCHAR* Stream;
		bool bExpected;
	};
	// A match needs a dash at the start or after a blank, then the whole name up to a blank or the
	// end. A '=' after the name makes it a value, and text inside quotes is not searched.
	const FCase Cases[] = {
		{TEXT("-NoVoxelAsync"), true},
		{TEXT("-novoxelasync"), true},
		{TEXT("-frames=3 -NoVoxelAsync -Other"), true},
		{TEXT("-frames=3\t-NOVOXELASYNC"), true},
		{TEXT("NoVoxelAsync"), false},
		{TEXT("-NoVoxelAsyncX"), false},
		{TEXT("-XNoVoxelAsync"), false},
		{TEXT("x-NoVoxelAsync"), false},
		{TEXT("-NoVoxelAsync=1"), false},
		{TEXT("-Path=\"a -NoVoxelAsync b\""), false},
		{TEXT(""), false},
	};
	for (const FCase& Case : Cases)
	{
		// The stream's length is printed to tell which case failed.
		EXPECT_EQ(FParse::Param(Case.Stream, TEXT("NoVoxelAsync")), Case.bExpected) << FString(Case.Stream).Len();
	}
	EXPECT_FALSE(FParse::Param(nullptr, TEXT("A")));
	EXPECT_FALSE(FParse::Param(TEXT("-A"), TEXT("")));
}

TEST(Parse, ValuesOfEveryTypeAndTheirFailures)
{
	const TCHAR* Stream = TEXT("-frames=12 -Neg=-5 -Big=5000000000 -Scale=0.25 -Name=\"Quoted Text\" -List=a,b -Bad=12x -On=yes -Off=0 -Label=Foo_2");

	int32 Frames = 0;
	EXPECT_TRUE(FParse::Value(Stream, TEXT("FRAMES="), Frames));
	EXPECT_EQ(Frames, 12);

	uint32 Unsigned = 7;
	EXPECT_FALSE(FParse::Value(Stream, TEXT("Neg="), Unsigned));
	// A failed read leaves the output untouched, so callers can preset a default; the 7 here and
	// the 1 and 3 below check this.
	EXPECT_EQ(Unsigned, 7u);

	int32 TooBig = 1;
	// 5000000000 is above the int32 maximum of 2147483647, so the read fails rather than wraps;
	// int64 holds it.
	EXPECT_FALSE(FParse::Value(Stream, TEXT("Big="), TooBig));
	EXPECT_EQ(TooBig, 1);
	int64 Big = 0;
	EXPECT_TRUE(FParse::Value(Stream, TEXT("Big="), Big));
	EXPECT_EQ(Big, 5000000000ll);

	float Scale = 0.f;
	double ScaleD = 0.0;
	EXPECT_TRUE(FParse::Value(Stream, TEXT("Scale="), Scale));
	EXPECT_TRUE(FParse::Value(Stream, TEXT("Scale="), ScaleD));
	EXPECT_FLOAT_EQ(Scale, 0.25f);
	EXPECT_DOUBLE_EQ(ScaleD, 0.25);

	FString Text;
	EXPECT_TRUE(FParse::Value(Stream, TEXT("Name="), Text));
	EXPECT_EQ(Text, FString(TEXT("Quoted Text")));
	EXPECT_TRUE(FParse::Value(Stream, TEXT("List="), Text));
	EXPECT_EQ(Text, FString(TEXT("a")));
	// By default a comma ends an unquoted value, giving "a"; false turns that off and gives "a,b".
	EXPECT_TRUE(FParse::Value(Stream, TEXT("List="), Text, false));
	EXPECT_EQ(Text, FString(TEXT("a,b")));

	int32 Bad = 3;
	// The whole value must be a number, so "12x" is not read as 12.
	EXPECT_FALSE(FParse::Value(Stream, TEXT("Bad="), Bad));
	EXPECT_EQ(Bad, 3);
	EXPECT_FALSE(FParse::Value(Stream, TEXT("Missing="), Bad));
	// "ames=" must not match inside "frames=".
	EXPECT_FALSE(FParse::Value(Stream, TEXT("ames="), Bad));

	bool bOn = false;
	bool bOff = true;
	EXPECT_TRUE(FParse::Bool(Stream, TEXT("On="), bOn));
	EXPECT_TRUE(FParse::Value(Stream, TEXT("Off="), bOff));
	EXPECT_TRUE(bOn);
	EXPECT_FALSE(bOff);
	// "Quoted Text" is no boolean word, so finding the key alone does not make the call succeed.
	EXPECT_FALSE(FParse::Bool(Stream, TEXT("Name="), bOn));

	FName Label;
	EXPECT_TRUE(FParse::Value(Stream, TEXT("Label="), Label));
	EXPECT_EQ(Label, FName(TEXT("Foo_2")));
}

TEST(Parse, TokensCommandsAndLines)
{
	// Each Token call moves Cursor past what it read, so the calls below depend on their order.
	const TCHAR* Cursor = TEXT("  first \"second part\" \"esc \\\" quote\" -k=\"a b\" ");
	FString Token;
	ASSERT_TRUE(FParse::Token(Cursor, Token, false));
	EXPECT_EQ(Token, FString(TEXT("first")));
	ASSERT_TRUE(FParse::Token(Cursor, Token, false));
	EXPECT_EQ(Token, FString(TEXT("second part")));
	// With escapes on, \" stands for a quote character instead of closing the string.
	ASSERT_TRUE(FParse::Token(Cursor, Token, true));
	EXPECT_EQ(Token, FString(TEXT("esc \" quote")));
	ASSERT_TRUE(FParse::Token(Cursor, Token, false));
	// Quotes opening in mid-token still protect the blank but stay in the result, unlike those
	// around a whole token.
	EXPECT_EQ(Token, FString(TEXT("-k=\"a b\"")));
	EXPECT_FALSE(FParse::Token(Cursor, Token, false));

	const TCHAR* Command = TEXT("  stat  unit");
	// A prefix of the word is no match, and the failed call leaves Command in place for the next
	// one.
	EXPECT_FALSE(FParse::Command(&Command, TEXT("sta")));
	EXPECT_TRUE(FParse::Command(&Command, TEXT("STAT")));
	// A match also skips the blanks after the word, so Command points at its first argument.
	EXPECT_EQ(FString(Command), FString(TEXT("unit")));

	const TCHAR* Lines = TEXT("one\r\ntwo // comment\nthree|four\n\nlast");
	FString Line;
	std::vector<FString> Read;
	while (FParse::Line(&Lines, Line))
	{
		Read.push_back(Line);
	}
	// "\r\n" counts as one line end and '|' ends a line too. The // comment is dropped but the
	// blank before it stays, giving "two ", and the doubled newline yields an empty line rather
	// than ending the loop.
	const std::vector<FString> Expected = {TEXT("one"), TEXT("two "), TEXT("three"), TEXT("four"), TEXT(""), TEXT("last")};
	ASSERT_EQ(Read.size(), Expected.size());
	for (size_t Index = 0; Index < Expected.size(); ++Index)
	{
		EXPECT_EQ(Read[Index], Expected[Index]) << Index;
	}
}
