/*
 * Pins down the helpers that work on single characters and raw TCHAR pointers: classification,
 * case mapping, comparison, searching, bounded copying and number parsing. Integer parsing skips
 * leading blanks, stops at the first character it cannot use and clamps values that are out of
 * range. The tests share no state.
 */
#include "Misc/CString.h"
#include "Misc/Char.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

TEST(StringCharTests, Classification)
{
	EXPECT_TRUE(FChar::IsDigit(TEXT('7')));
	EXPECT_FALSE(FChar::IsDigit(TEXT('a')));
	EXPECT_TRUE(FChar::IsAlpha(TEXT('q')));
	EXPECT_TRUE(FChar::IsAlpha(TCHAR(0xE9)));
	EXPECT_FALSE(FChar::IsAlpha(TEXT('_')));
	EXPECT_TRUE(FChar::IsAlnum(TEXT('Z')));
	EXPECT_TRUE(FChar::IsAlnum(TEXT('0')));
	EXPECT_FALSE(FChar::IsAlnum(TEXT('-')));
	// 0xA0 is the no-break space and 0x3000 the ideographic space, so whitespace reaches beyond
	// ASCII.
	for (const TCHAR Space : {TEXT(' '), TEXT('\t'), TEXT('\n'), TEXT('\r'), TCHAR(0xA0), TCHAR(0x3000)})
	{
		EXPECT_TRUE(FChar::IsWhitespace(Space)) << int(Space);
	}
	EXPECT_FALSE(FChar::IsWhitespace(TEXT('x')));
	EXPECT_EQ(FChar::ToUpper(TEXT('a')), TEXT('A'));
	EXPECT_EQ(FChar::ToLower(TEXT('A')), TEXT('a'));
	EXPECT_EQ(FChar::ToUpper(TEXT('1')), TEXT('1'));
	EXPECT_EQ(FChar::ToUpper(TCHAR(0xE4)), TCHAR(0xC4));
	EXPECT_EQ(FChar::ToLower(TCHAR(0x416)), TCHAR(0x436));
	// 0xF7 is the division sign; subtracting 0x20 as for the letters around it would turn it into
	// the multiplication sign, 0xD7.
	EXPECT_EQ(FChar::ToUpper(TCHAR(0xF7)), TCHAR(0xF7));
	EXPECT_EQ(FCharAnsi::ToUpper('b'), 'B');
	// Narrow case mapping leaves this byte alone, whereas the wide one above turns 0xE4 into 0xC4.
	EXPECT_EQ(FCharAnsi::ToUpper(char(0xE4)), char(0xE4));
}

TEST(StringCharTests, CStringComparisons)
{
	EXPECT_EQ(FCString::Strlen(TEXT("four")), 4);
	EXPECT_EQ(FCString::Strlen(nullptr), 0);
	EXPECT_EQ(FCString::Strcmp(TEXT("abc"), TEXT("abc")), 0);
	EXPECT_LT(FCString::Strcmp(TEXT("ABC"), TEXT("abc")), 0);
	EXPECT_LT(FCString::Strcmp(TEXT("ab"), TEXT("abc")), 0);
	EXPECT_EQ(FCString::Stricmp(TEXT("ABC"), TEXT("abc")), 0);
	EXPECT_GT(FCString::Stricmp(TEXT("abd"), TEXT("ABC")), 0);
	EXPECT_EQ(FCString::Strncmp(TEXT("abcX"), TEXT("abcY"), 3), 0);
	EXPECT_NE(FCString::Strncmp(TEXT("abcX"), TEXT("abcY"), 4), 0);
	EXPECT_EQ(FCString::Strnicmp(TEXT("ABcX"), TEXT("abCY"), 3), 0);

	const TCHAR* Haystack = TEXT("find the Needle");
	EXPECT_EQ(FCString::Strstr(Haystack, TEXT("Needle")), Haystack + 9);
	EXPECT_EQ(FCString::Strstr(Haystack, TEXT("needle")), nullptr);
	EXPECT_EQ(FCString::Stristr(Haystack, TEXT("NEEDLE")), Haystack + 9);
	EXPECT_EQ(FCString::Strchr(Haystack, TEXT('e')), Haystack + 7);
	EXPECT_EQ(FCString::Strrchr(Haystack, TEXT('e')), Haystack + 14);

	TCHAR Buffer[4];
	// The size includes the terminator, so four units hold three characters.
	FCString::Strcpy(Buffer, UE_ARRAY_COUNT(Buffer), TEXT("truncated"));
	EXPECT_EQ(ToUtf8(Buffer), "tru");
	FCString::Strncpy(Buffer, TEXT("ab"), 4);
	EXPECT_EQ(ToUtf8(Buffer), "ab");
	EXPECT_EQ(FCString::Strlen(FCString::Spc(3)), 3);
}

TEST(StringCharTests, NumberParsing)
{
	struct FIntCase
	{
		const TCHAR* Text;
		int64 Expected;
	};
	const FIntCase IntCases[] = {
		{TEXT("42"), 42},
		{TEXT("  -17xyz"), -17},
		{TEXT("+8"), 8},
		{TEXT("abc"), 0},
		{TEXT(""), 0},
		{TEXT("9223372036854775807"), INT64_MAX},
		{TEXT("99999999999999999999"), INT64_MAX},
		{TEXT("-99999999999999999999"), INT64_MIN},
	};
	for (const FIntCase& Case : IntCases)
	{
		EXPECT_EQ(FCString::Atoi64(Case.Text), Case.Expected) << ToUtf8(Case.Text);
	}
	EXPECT_EQ(FCString::Atoi(TEXT("123")), 123);
	// 3000000000 does not fit in 32 bits and is clamped, not wrapped to a negative number.
	EXPECT_EQ(FCString::Atoi(TEXT("3000000000")), INT32_MAX);

	TCHAR* End = nullptr;
	const TCHAR* Hex = TEXT("0x1Fz");
	EXPECT_EQ(FCString::Strtoi(Hex, &End, 16), 31);
	// End lands on the z: 0x is taken as the prefix and 1F gives 16 + 15 = 31.
	EXPECT_EQ(End, Hex + 4);
	// Base 0 takes the base from the prefix: 0x means 16 and a leading 0 means 8, so 017 is 8 + 7
	// = 15.
	EXPECT_EQ(FCString::Strtoi(TEXT("0x10"), nullptr, 0), 16);
	EXPECT_EQ(FCString::Strtoi(TEXT("017"), nullptr, 0), 15);
	EXPECT_EQ(FCString::Strtoi(TEXT("101"), nullptr, 2), 5);
	const TCHAR* NoDigits = TEXT("  zz");
	FCString::Strtoi(NoDigits, &End, 10);
	// Without digits End returns to the very start, before the blanks, which lets a caller tell a
	// failed parse from a real zero.
	EXPECT_EQ(End, NoDigits);

	EXPECT_FLOAT_EQ(FCString::Atof(TEXT("3.25")), 3.25f);
	EXPECT_DOUBLE_EQ(FCString::Atod(TEXT(" -1.5e2 tail")), -150.0);
	EXPECT_DOUBLE_EQ(FCString::Atod(TEXT("+0.5")), 0.5);
	EXPECT_DOUBLE_EQ(FCString::Atod(TEXT("junk")), 0.0);

	EXPECT_TRUE(FCString::ToBool(TEXT("True")));
	EXPECT_TRUE(FCString::ToBool(TEXT("on")));
	EXPECT_TRUE(FCString::ToBool(TEXT("2")));
	EXPECT_FALSE(FCString::ToBool(TEXT("no")));
	EXPECT_FALSE(FCString::ToBool(TEXT("0")));
	EXPECT_FALSE(FCString::ToBool(TEXT("")));
}
