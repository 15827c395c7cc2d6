/*
 * Checks the borrowed string view and the string builder by comparing their text, converted
 * through ToUtf8, with plain literals. The view test slices one owned string and probes searches
 * and null input. The builder test keeps appending to one builder across its steps, so each
 * expected text depends on the appends and resets before it.
 */
#include "Containers/StringView.h"
#include "Containers/UnrealString.h"
#include "Misc/StringBuilder.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

TEST(StringViewTests, ViewsOfStringsAndLiterals)
{
	const FString Owner(TEXT("Hello World"));
	const FStringView View = Owner;
	EXPECT_EQ(View.Len(), 11);
	EXPECT_EQ(View.GetData(), *Owner);
	EXPECT_EQ(ToUtf8(View.Left(5)), "Hello");
	EXPECT_EQ(ToUtf8(View.RightChop(6)), "World");
	EXPECT_EQ(ToUtf8(View.Mid(3, 100)), "lo World");
	// The range covers positions -5 to 1, so the part before the start uses up five of the seven
	// characters and leaves "He".
	EXPECT_EQ(ToUtf8(View.Mid(-5, 7)), "He");
	EXPECT_EQ(ToUtf8(View.LeftChop(50)), "");
	EXPECT_EQ(View.Find(TEXT("WORLD")), 6);
	EXPECT_EQ(View.Find(TEXT("WORLD"), 0, ESearchCase::CaseSensitive), INDEX_NONE);
	EXPECT_TRUE(View.StartsWith(TEXT("hello")));
	EXPECT_TRUE(View.EndsWith(TEXT('d')));
	EXPECT_TRUE(View == TEXT("hello world"));
	EXPECT_FALSE(View.Equals(TEXT("hello world")));
	EXPECT_TRUE(FString(TEXT("HELLO WORLD")) == View);

	EXPECT_EQ(TEXTVIEW("abc").Len(), 3);
	EXPECT_EQ(ToUtf8(FStringView(TEXT("  pad \t")).TrimStartAndEnd()), "pad");
	EXPECT_TRUE(FStringView().IsEmpty());
	EXPECT_EQ(FStringView(static_cast<const TCHAR*>(nullptr)).Len(), 0);

	const FAnsiStringView Ansi("narrow");
	EXPECT_EQ(Ansi.Len(), 6);
	EXPECT_TRUE(Ansi.StartsWith("NAR"));
	EXPECT_EQ(FString(Ansi).Len(), 6);
}

TEST(StringViewTests, BuilderGrowsPastInlineBuffer)
{
	TStringBuilder<4> Builder;
	EXPECT_TRUE(Builder.IsEmpty());
	EXPECT_EQ(ToUtf8(Builder.ToString()), "");
	Builder << TEXT("ab");
	Builder << TEXT('c') << FString(TEXT("def")) << FStringView(TEXT("ghij"), 2);
	// The uint8 must print as the number 200, not as a character.
	Builder << 42 << TEXT("|") << -7ll << TEXT("|") << uint8(200);
	// 2.25 is an exact tie in binary, so one decimal rounds to the even 2.2, and zero padding to
	// width five gives 002.2.
	Builder.Appendf(TEXT("[%05.1f]"), 2.25);
	EXPECT_EQ(ToUtf8(Builder.ToView()), "abcdefgh42|-7|200[002.2]");
	// 8 letters, 9 characters of "42|-7|200" and 7 of "[002.2]" make 24, six times the inline
	// capacity.
	EXPECT_EQ(Builder.Len(), 24);
	EXPECT_EQ(FCString::Strlen(*Builder), 24);

	Builder.RemoveSuffix(7);
	EXPECT_EQ(ToUtf8(Builder.ToString()), "abcdefgh42|-7|200");
	Builder.Reset();
	EXPECT_EQ(Builder.Len(), 0);
	EXPECT_EQ(ToUtf8(*Builder), "");

	const FName Name(TEXT("Item_3"));
	FStringBuilderBase& Base = Builder;
	Base << Name;
	EXPECT_EQ(ToUtf8(Builder.ToString()), "Item_3");

	const TArray<FString> Parts = {FString(TEXT("x")), FString(TEXT("y"))};
	TStringBuilder<64> Joined;
	Joined.Join(Parts, TEXT(", "));
	EXPECT_EQ(ToUtf8(Joined.ToString()), "x, y");

	EXPECT_EQ(ToUtf8(WriteToString<16>(TEXT("a"), 1, TEXT("b")).ToView()), "a1b");
	EXPECT_EQ(ToUtf8(FString(WriteToString<8>(TEXT("to string")).ToView())), "to string");
}
