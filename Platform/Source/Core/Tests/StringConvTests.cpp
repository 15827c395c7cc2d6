#include "Containers/StringConv.h"
#include "Containers/UnrealString.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringConvTests, RoundTripsNonAsciiAndSurrogatePairs)
{
	const char* Samples[] = {
		"",
		"plain ASCII",
		"Gr\xC3\xBC\xC3\x9F\x65",		  // two-byte sequences ("Grüße")
		"\xE2\x82\xAC 100",					  // euro sign, three bytes
		"\xF0\x9F\x98\x80 \xF0\x90\x80\x80", // U+1F600 and U+10000, four bytes each
		"\xF4\x8F\xBF\xBF",					  // U+10FFFF, the last code point
	};
	for (const char* Sample : Samples)
	{
		const FString Wide(UTF8_TO_TCHAR(Sample));
		EXPECT_EQ(std::string(TCHAR_TO_UTF8(*Wide)), Sample);
	}

	const FString Emoji(UTF8_TO_TCHAR("\xF0\x9F\x98\x80"));
	ASSERT_EQ(Emoji.Len(), 2);
	EXPECT_EQ(Emoji[0], TCHAR(0xD83D));
	EXPECT_EQ(Emoji[1], TCHAR(0xDE00));
	EXPECT_EQ(FTCHARToUTF8(*Emoji).Length(), 4);
}

TEST(StringConvTests, MalformedInputBecomesReplacementCharacters)
{
	struct FCase
	{
		std::string Utf8;
		std::u16string Expected;
	};
	const FCase Cases[] = {
		{"\x80", u"\uFFFD"},					  // stray continuation byte
		{"a\xC3", u"a\uFFFD"},					  // truncated at the end
		{"\xE2\x82x", u"\uFFFDx"},				  // truncated before an ASCII byte
		{"\xC0\xAF", u"\uFFFD"},				  // overlong '/'
		{"\xED\xA0\x80", u"\uFFFD"},			  // encoded surrogate
		{"\xF4\x90\x80\x80", u"\uFFFD"},		  // above U+10FFFF
		{"\xFF" "ok", u"\uFFFDok"},				  // invalid lead byte
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_TRUE(UE::String::ConvertUtf8ToUtf16(Case.Utf8) == Case.Expected) << Case.Utf8;
	}

	// Unpaired surrogates on the way out.
	const TCHAR LoneHigh[] = {0xD83D, u'x', 0};
	EXPECT_EQ(std::string(TCHAR_TO_UTF8(LoneHigh)), "\xEF\xBF\xBDx");
	const TCHAR LoneLow[] = {u'x', 0xDE00, 0};
	EXPECT_EQ(std::string(TCHAR_TO_UTF8(LoneLow)), "x\xEF\xBF\xBD");
	const TCHAR Reversed[] = {0xDE00, 0xD83D, 0};
	EXPECT_EQ(std::string(TCHAR_TO_UTF8(Reversed)), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(StringConvTests, LengthLimitedAndNullSources)
{
	EXPECT_EQ(std::string(FTCHARToUTF8(TEXT("abcdef"), 3).Get()), "abc");
	EXPECT_EQ(FUTF8ToTCHAR("abcdef", 2).Length(), 2);
	EXPECT_EQ(FTCHARToUTF8(static_cast<const TCHAR*>(nullptr)).Length(), 0);
	EXPECT_EQ(FUTF8ToTCHAR(static_cast<const ANSICHAR*>(nullptr)).Length(), 0);
	const auto Cast = StringCast<ANSICHAR>(TEXT("cast"));
	EXPECT_EQ(std::string(Cast.Get()), "cast");
	const auto Back = StringCast<TCHAR>("back");
	EXPECT_EQ(ToUtf8(Back.Get()), "back");
}
