/*
 * Checks that a GUID survives conversion to each listed text form and back, that malformed text is
 * refused, and that comparison, hashing and generation behave as keys need. The fixed value Sample
 * is the common reference for the text tests. ParseExact is told which form to expect, while Parse
 * has to recognise it from the text.
 */
#include "Containers/Set.h"
#include "Misc/Guid.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

namespace
{
	// The digits rise through the first two words and fall through the last two, so swapped words
	// or bytes would show in the text.
	const FGuid Sample(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210);
}

TEST(Guid, TextForms)
{
	struct FCase
	{
		EGuidFormats Format;
		const char* Text;
	};
	// The hyphenated forms split the second and third words, 89ABCDEF becoming 89AB-CDEF, whereas
	// UniqueObjectGuid keeps all four words whole.
	const FCase Cases[] = {
		{EGuidFormats::Digits, "0123456789ABCDEFFEDCBA9876543210"},
		{EGuidFormats::DigitsLower, "0123456789abcdeffedcba9876543210"},
		{EGuidFormats::DigitsWithHyphens, "01234567-89AB-CDEF-FEDC-BA9876543210"},
		{EGuidFormats::DigitsWithHyphensLower, "01234567-89ab-cdef-fedc-ba9876543210"},
		{EGuidFormats::DigitsWithHyphensInBraces, "{01234567-89AB-CDEF-FEDC-BA9876543210}"},
		{EGuidFormats::DigitsWithHyphensInParentheses, "(01234567-89AB-CDEF-FEDC-BA9876543210)"},
		{EGuidFormats::HexValuesInBraces, "{0x01234567,0x89AB,0xCDEF,{0xFE,0xDC,0xBA,0x98,0x76,0x54,0x32,0x10}}"},
		{EGuidFormats::UniqueObjectGuid, "01234567-89ABCDEF-FEDCBA98-76543210"},
	};
	for (const FCase& Case : Cases)
	{
		const FString Text = Sample.ToString(Case.Format);
		EXPECT_EQ(ToUtf8(Text), Case.Text);

		FGuid Exact;
		EXPECT_TRUE(FGuid::ParseExact(Text, Case.Format, Exact)) << Case.Text;
		EXPECT_EQ(Exact, Sample) << Case.Text;

		FGuid Detected;
		EXPECT_TRUE(FGuid::Parse(Text, Detected)) << Case.Text;
		EXPECT_EQ(Detected, Sample) << Case.Text;
	}
	EXPECT_EQ(ToUtf8(Sample.ToString()), "0123456789ABCDEFFEDCBA9876543210");
	EXPECT_EQ(ToUtf8(LexToString(FGuid())), "00000000000000000000000000000000");
	EXPECT_EQ(FGuid(FString(TEXT("01234567-89ab-cdef-fedc-ba9876543210"))), Sample);
}

TEST(Guid, MalformedTextIsRejected)
{
	// Each entry spoils a valid form in one way, such as 31 or 33 digits, a letter beyond F, a
	// misplaced hyphen, mismatched brackets or a leading sign.
	const TCHAR* Malformed[] = {
		TEXT(""),
		TEXT("0123456789ABCDEFFEDCBA987654321"),
		TEXT("0123456789ABCDEFFEDCBA98765432100"),
		TEXT("0123456789ABCDEFFEDCBA987654321G"),
		TEXT("01234567-89AB-CDEF-FEDC-BA98765432 0"),
		TEXT("0123456789AB-CDEF-FEDC-BA9876543210"),
		TEXT("01234567-89AB-CDEF-FEDCBA-9876543210"),
		TEXT("{01234567-89AB-CDEF-FEDC-BA9876543210)"),
		TEXT("[01234567-89AB-CDEF-FEDC-BA9876543210]"),
		TEXT("{0x01234567,0x89AB,0xCDEF,{0xFE,0xDC,0xBA,0x98,0x76,0x54,0x32,0x10})"),
		TEXT("01234567-89ABCDEF-FEDCBA98_76543210"),
		TEXT("+1234567-89AB-CDEF-FEDC-BA9876543210"),
	};
	for (const TCHAR* Text : Malformed)
	{
		// Starts from a known value to show that a failed parse leaves its output alone, whereas
		// constructing from the same text gives an invalid GUID.
		FGuid Untouched(1, 2, 3, 4);
		EXPECT_FALSE(FGuid::Parse(FString(Text), Untouched)) << ToUtf8(Text);
		EXPECT_EQ(Untouched, FGuid(1, 2, 3, 4)) << ToUtf8(Text);
		EXPECT_FALSE(FGuid(FString(Text)).IsValid()) << ToUtf8(Text);
	}

	// Each exact form accepts only its own punctuation.
	FGuid Out;
	EXPECT_FALSE(FGuid::ParseExact(Sample.ToString(EGuidFormats::DigitsWithHyphens), EGuidFormats::Digits, Out));
	EXPECT_FALSE(FGuid::ParseExact(Sample.ToString(EGuidFormats::DigitsWithHyphensInBraces), EGuidFormats::DigitsWithHyphensInParentheses, Out));
	EXPECT_FALSE(FGuid::ParseExact(Sample.ToString(EGuidFormats::Digits), EGuidFormats::UniqueObjectGuid, Out));
}

TEST(Guid, IdentityAndOrdering)
{
	FGuid Guid = FGuid::NewGuid();
	EXPECT_TRUE(Guid.IsValid());
	EXPECT_NE(Guid, FGuid::NewGuid());
	Guid.Invalidate();
	EXPECT_FALSE(Guid.IsValid());
	EXPECT_EQ(Guid, FGuid());

	// Words are compared from the first to the last, so a smaller first word wins even when the
	// other three are larger.
	EXPECT_TRUE(FGuid(1, 0, 0, 0) < FGuid(1, 0, 0, 1));
	EXPECT_TRUE(FGuid(0, 9, 9, 9) < FGuid(1, 0, 0, 0));
	EXPECT_FALSE(FGuid(1, 2, 3, 4) < FGuid(1, 2, 3, 4));
	EXPECT_EQ(Sample[1], 0x89ABCDEFu);

	EXPECT_EQ(GetTypeHash(FGuid(1, 2, 3, 4)), GetTypeHash(FGuid(1, 2, 3, 4)));
	// The same four words in reverse order must hash differently, so the hash has to depend on
	// position.
	EXPECT_NE(GetTypeHash(FGuid(1, 2, 3, 4)), GetTypeHash(FGuid(4, 3, 2, 1)));

	TSet<FGuid> Seen;
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		Seen.Add(FGuid::NewGuid());
	}
	// A set drops duplicates, so the full count means that no two generated values were equal.
	EXPECT_EQ(Seen.Num(), 1000);
}
