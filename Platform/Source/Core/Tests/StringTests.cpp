/*
 * Fixes the behaviour of FString as a growable buffer of TCHAR units, from building and slicing to
 * searching, comparing and hashing. Non-empty text is stored with a terminator that Len does not
 * count, while an empty string stores nothing; the GetCharArray checks watch that rule. Find,
 * operator== and the hash ignore case by default, but Equals and Compare do not. Contents are
 * therefore checked through ToUtf8, since operator== would let a wrong letter case pass. Each test
 * builds its own strings.
 */
#include "Containers/UnrealString.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

TEST(StringTests, LengthCountsCodeUnitsAndCharArrayHoldsTerminator)
{
	const FString Empty;
	EXPECT_EQ(Empty.Len(), 0);
	EXPECT_TRUE(Empty.IsEmpty());
	EXPECT_EQ(Empty.GetCharArray().Num(), 0);
	// Dereferencing must give a readable terminator even though the array holds none.
	EXPECT_EQ((*Empty)[0], TCHAR(0));
	EXPECT_EQ(FCString::Strlen(*Empty), 0);

	const FString Abc(TEXT("abc"));
	EXPECT_EQ(Abc.Len(), 3);
	// ASSERT, because the next line reads element 3.
	ASSERT_EQ(Abc.GetCharArray().Num(), 4);
	EXPECT_EQ(Abc.GetCharArray()[3], TCHAR(0));

	// U+1F600 is a surrogate pair: two code units.
	const FString Emoji(TEXT("a\U0001F600"));
	EXPECT_EQ(Emoji.Len(), 3);

	FString Cleared(TEXT("x"));
	Cleared.Empty();
	EXPECT_EQ(Cleared.GetCharArray().Num(), 0);
	Cleared = TEXT("");
	EXPECT_TRUE(Cleared.IsEmpty());
	// Assigning an empty literal must not store a lone terminator.
	EXPECT_EQ(Cleared.GetCharArray().Num(), 0);
}

TEST(StringTests, AppendingKeepsTerminatorAndHandlesSelfAppend)
{
	FString Text;
	Text += TEXT("ab");
	Text.AppendChar(TEXT('c'));
	// Only the first two units, "de", are taken.
	Text.Append(TEXT("defgh"), 2);
	Text += FString(TEXT("!"));
	EXPECT_EQ(ToUtf8(Text), "abcde!");
	EXPECT_EQ(Text.GetCharArray().Num(), Text.Len() + 1);

	Text.Append(Text);
	EXPECT_EQ(ToUtf8(Text), "abcde!abcde!");
	// The source pointer leads into the string's own buffer, which the append may have to move.
	// Units 6 to 8 are "abc".
	Text.Append(*Text + 6, 3);
	EXPECT_EQ(ToUtf8(Text), "abcde!abcde!abc");

	EXPECT_EQ(ToUtf8(FString(TEXT("a")) + TEXT("b") + FString(TEXT("c")) + TEXT('d')), "abcd");
	EXPECT_EQ(ToUtf8(TEXT("x") + FString(TEXT("y"))), "xy");
	// Exactly one slash ends up between the parts, whether none or two were there.
	EXPECT_EQ(ToUtf8(FString(TEXT("Dir")) / TEXT("File")), "Dir/File");
	EXPECT_EQ(ToUtf8(FString(TEXT("Dir/")) / TEXT("/File")), "Dir/File");

	// Appends grow the buffer geometrically: a text built piece by piece is not copied anew at
	// every piece. A self-append that moves the buffer still copies the old characters.
	FString Grown;
	int32 NumGrowths = 0;
	SIZE_T LastSize = Grown.GetAllocatedSize();
	for (int32 Index = 0; Index < 10000; ++Index)
	{
		Grown.AppendChar(TCHAR('a' + Index % 26));
		NumGrowths += Grown.GetAllocatedSize() != LastSize ? 1 : 0;
		LastSize = Grown.GetAllocatedSize();
	}
	EXPECT_EQ(Grown.Len(), 10000);
	EXPECT_EQ(Grown[9999], TCHAR('a' + 9999 % 26));
	// Growing by half each time passes 10000 units in fewer than 30 steps; growing by one unit
	// would take thousands.
	EXPECT_LT(NumGrowths, 40);
	FString Doubled = TEXT("xyz");
	for (int32 Index = 0; Index < 12; ++Index)
	{
		Doubled.Append(Doubled);
	}
	// Twelve doublings of three characters: 3 * 4096 = 12288.
	EXPECT_EQ(Doubled.Len(), 3 << 12);
	EXPECT_EQ(ToUtf8(Doubled.Right(4)), "zxyz");

	FString Reserved;
	Reserved.Reserve(100);
	EXPECT_TRUE(Reserved.IsEmpty());
	Reserved.Reset();
	EXPECT_EQ(Reserved.Len(), 0);
}

TEST(StringTests, SlicingClampsToTheString)
{
	const FString Text(TEXT("Hello"));
	struct FCase
	{
		FString Result;
		const char* Expected;
	};
	// Positions and counts out of range are clamped. Mid(-2, 4) covers positions -2 to 1, of which
	// only 0 and 1 exist, so it gives "He" and not "Hell".
	const FCase Cases[] = {
		{Text.Left(2), "He"},
		{Text.Left(99), "Hello"},
		{Text.Left(-1), ""},
		{Text.Right(3), "llo"},
		{Text.Right(99), "Hello"},
		{Text.Mid(1, 3), "ell"},
		{Text.Mid(3), "lo"},
		{Text.Mid(-2, 4), "He"},
		{Text.Mid(9, 2), ""},
		{Text.LeftChop(2), "Hel"},
		{Text.LeftChop(9), ""},
		{Text.RightChop(2), "llo"},
		{Text.RightChop(9), ""},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ToUtf8(Case.Result), Case.Expected);
	}
}

TEST(StringTests, FindHonoursCaseDirectionAndStart)
{
	const FString Text(TEXT("abcABCabc"));
	EXPECT_EQ(Text.Find(TEXT("ABC")), 0);
	EXPECT_EQ(Text.Find(TEXT("ABC"), ESearchCase::CaseSensitive), 3);
	EXPECT_EQ(Text.Find(TEXT("abc"), ESearchCase::IgnoreCase, ESearchDir::FromEnd), 6);
	EXPECT_EQ(Text.Find(TEXT("abc"), ESearchCase::CaseSensitive, ESearchDir::FromEnd), 6);
	// Going backwards from 6 passes over the match that starts there; the ABC at 3 differs in
	// case, which leaves 0.
	EXPECT_EQ(Text.Find(TEXT("abc"), ESearchCase::CaseSensitive, ESearchDir::FromEnd, 6), 0);
	EXPECT_EQ(Text.Find(TEXT("abc"), ESearchCase::IgnoreCase, ESearchDir::FromStart, 1), 3);
	EXPECT_EQ(Text.Find(TEXT("zzz")), INDEX_NONE);
	// An empty pattern counts as not found, and StartsWith agrees below.
	EXPECT_EQ(Text.Find(TEXT("")), INDEX_NONE);
	EXPECT_EQ(FString().Find(TEXT("a")), INDEX_NONE);

	EXPECT_TRUE(Text.Contains(TEXT("CAB")));
	EXPECT_FALSE(Text.Contains(TEXT("CAB"), ESearchCase::CaseSensitive));
	EXPECT_TRUE(Text.StartsWith(TEXT("ABCa")));
	EXPECT_FALSE(Text.StartsWith(TEXT("ABC"), ESearchCase::CaseSensitive));
	EXPECT_TRUE(Text.EndsWith(TEXT("BC")));
	EXPECT_FALSE(Text.StartsWith(TEXT("")));
	EXPECT_FALSE(FString(TEXT("ab")).EndsWith(TEXT("xab")));

	int32 Index = 0;
	// Unlike Find, FindChar respects case here: the b at 1 is passed over for the B at 4.
	EXPECT_TRUE(Text.FindChar(TEXT('B'), Index));
	EXPECT_EQ(Index, 4);
	EXPECT_TRUE(Text.FindLastChar(TEXT('a'), Index));
	EXPECT_EQ(Index, 6);
	EXPECT_FALSE(Text.FindChar(TEXT('z'), Index));
	// A miss overwrites the index, so the 6 from the last hit is gone.
	EXPECT_EQ(Index, INDEX_NONE);
}

TEST(StringTests, ReplaceAndSplit)
{
	FString Text(TEXT("one.Two.one"));
	// Replace returns a new string and leaves Text alone, so each of these calls starts from the
	// same text; ReplaceInline below changes Text itself and returns the number of replacements.
	EXPECT_EQ(ToUtf8(Text.Replace(TEXT("ONE"), TEXT("1"))), "1.Two.1");
	EXPECT_EQ(ToUtf8(Text.Replace(TEXT("ONE"), TEXT("1"), ESearchCase::CaseSensitive)), "one.Two.one");
	EXPECT_EQ(ToUtf8(Text.Replace(TEXT("."), TEXT(""))), "oneTwoone");
	// A replacement that contains the pattern is not searched again.
	EXPECT_EQ(ToUtf8(FString(TEXT("aa")).Replace(TEXT("a"), TEXT("aa"))), "aaaa");
	EXPECT_EQ(Text.ReplaceInline(TEXT("one"), TEXT("three")), 2);
	EXPECT_EQ(ToUtf8(Text), "three.Two.three");
	EXPECT_EQ(Text.ReplaceInline(TEXT(""), TEXT("x")), 0);

	FString Left;
	FString Right;
	const FString Path(TEXT("a/b/c"));
	EXPECT_TRUE(Path.Split(TEXT("/"), &Left, &Right));
	EXPECT_EQ(ToUtf8(Left), "a");
	EXPECT_EQ(ToUtf8(Right), "b/c");
	EXPECT_TRUE(Path.Split(TEXT("/"), &Left, &Right, ESearchCase::IgnoreCase, ESearchDir::FromEnd));
	EXPECT_EQ(ToUtf8(Left), "a/b");
	EXPECT_EQ(ToUtf8(Right), "c");
	EXPECT_FALSE(Path.Split(TEXT("|"), &Left, &Right));
	// A failed split leaves the earlier value in place.
	EXPECT_EQ(ToUtf8(Left), "a/b");

	// Splitting into the string itself works.
	FString Self(TEXT("key=value"));
	// Source and output are the same object, so the piece must be taken before the string is
	// overwritten. A null pointer means that half is not wanted.
	EXPECT_TRUE(Self.Split(TEXT("="), &Self, nullptr));
	EXPECT_EQ(ToUtf8(Self), "key");
}

TEST(StringTests, ParseIntoArray)
{
	TArray<FString> Parts;
	// Empty pieces are dropped by default; passing false keeps them, so the same text then gives
	// "a", "", "b" and "".
	EXPECT_EQ(FString(TEXT("a,,b,")).ParseIntoArray(Parts, TEXT(",")), 2);
	ASSERT_EQ(Parts.Num(), 2);
	EXPECT_EQ(ToUtf8(Parts[0]), "a");
	EXPECT_EQ(ToUtf8(Parts[1]), "b");

	EXPECT_EQ(FString(TEXT("a,,b,")).ParseIntoArray(Parts, TEXT(","), false), 4);
	// Parts held "a" and "b" before; an empty second element shows that the call replaced them
	// instead of adding to them.
	EXPECT_EQ(ToUtf8(Parts[1]), "");
	EXPECT_EQ(ToUtf8(Parts[3]), "");

	EXPECT_EQ(FString(TEXT("x::y::z")).ParseIntoArray(Parts, TEXT("::")), 3);
	EXPECT_EQ(ToUtf8(Parts[2]), "z");
	EXPECT_EQ(FString().ParseIntoArray(Parts, TEXT(",")), 0);

	EXPECT_EQ(FString(TEXT(" a\tb \n c ")).ParseIntoArrayWS(Parts), 3);
	EXPECT_EQ(ToUtf8(Parts[2]), "c");
	// The \r\n pair yields no piece of its own, so three lines come out.
	EXPECT_EQ(FString(TEXT("l1\r\nl2\nl3")).ParseIntoArrayLines(Parts), 3);
	EXPECT_EQ(ToUtf8(Parts[1]), "l2");
}

TEST(StringTests, TrimCaseAndReverse)
{
	EXPECT_EQ(ToUtf8(FString(TEXT(" \t x y \r\n")).TrimStartAndEnd()), "x y");
	EXPECT_EQ(ToUtf8(FString(TEXT("  x ")).TrimStart()), "x ");
	EXPECT_EQ(ToUtf8(FString(TEXT("  x ")).TrimEnd()), "  x");
	EXPECT_EQ(ToUtf8(FString(TEXT("   ")).TrimStartAndEnd()), "");
	EXPECT_EQ(FString(TEXT("   ")).TrimStartAndEnd().GetCharArray().Num(), 0);

	EXPECT_EQ(ToUtf8(FString(TEXT("Hello, Wörld ÄÉ")).ToUpper()), "HELLO, WÖRLD ÄÉ");
	EXPECT_EQ(ToUtf8(FString(TEXT("Hello, Wörld ÄÉ")).ToLower()), "hello, wörld äé");
	EXPECT_EQ(ToUtf8(FString(TEXT("abc")).Reverse()), "cba");
	EXPECT_EQ(ToUtf8(FString(TEXT("\"q\"")).TrimQuotes()), "q");
}

TEST(StringTests, ComparisonOperatorsIgnoreCaseButEqualsDoesNot)
{
	const FString Lower(TEXT("abc"));
	const FString Upper(TEXT("ABC"));
	EXPECT_TRUE(Lower == Upper);
	EXPECT_TRUE(Lower == TEXT("AbC"));
	EXPECT_FALSE(Lower != Upper);
	EXPECT_FALSE(Lower.Equals(Upper));
	EXPECT_TRUE(Lower.Equals(Upper, ESearchCase::IgnoreCase));
	// 'a' is 97 and 'A' is 65, so Compare puts the lower-case text later, while operator< below
	// treats the two as equal.
	EXPECT_GT(Lower.Compare(Upper), 0);
	EXPECT_EQ(Lower.Compare(Upper, ESearchCase::IgnoreCase), 0);
	EXPECT_FALSE(Lower < Upper);
	EXPECT_FALSE(Upper < Lower);
	// By code value 'B' (66) would come before 'a' (97); ignoring case gives the alphabetical
	// order.
	EXPECT_TRUE(FString(TEXT("apple")) < FString(TEXT("Banana")));
	EXPECT_TRUE(FString(TEXT("ab")) < FString(TEXT("abc")));
	EXPECT_FALSE(FString(TEXT("abc")) == FString(TEXT("abcd")));
	EXPECT_TRUE(FString() == TEXT(""));
}

TEST(StringTests, HashIgnoresCase)
{
	// Equal keys must have equal hashes or a hashed container would miss them, so the hash has to
	// ignore case just as operator== does.
	EXPECT_EQ(GetTypeHash(FString(TEXT("Hello"))), GetTypeHash(FString(TEXT("hELLO"))));
	EXPECT_NE(GetTypeHash(FString(TEXT("Hello"))), GetTypeHash(FString(TEXT("Hellp"))));
	EXPECT_EQ(GetTypeHash(FString(TEXT("Hello"))), GetTypeHash(FStringView(TEXT("HELLO"))));
	EXPECT_EQ(GetTypeHash(FString()), GetTypeHash(FString(TEXT(""))));
}

TEST(StringTests, InsertRemoveAndConstructionHelpers)
{
	FString Text(TEXT("ace"));
	Text.InsertAt(1, TEXT('b'));
	// The index refers to the text after the first insertion: "abce" has its e at 3, and d goes
	// before it.
	Text.InsertAt(3, FString(TEXT("d")));
	EXPECT_EQ(ToUtf8(Text), "abcde");
	Text.RemoveAt(1, 3);
	EXPECT_EQ(ToUtf8(Text), "ae");
	Text.RemoveAt(0, 2);
	// Removing the last characters must drop the terminator too.
	EXPECT_EQ(Text.GetCharArray().Num(), 0);

	FString Prefixed(TEXT("PrefixName"));
	EXPECT_TRUE(Prefixed.RemoveFromStart(TEXT("prefix")));
	EXPECT_FALSE(Prefixed.RemoveFromEnd(TEXT("x")));
	EXPECT_EQ(ToUtf8(Prefixed), "Name");

	EXPECT_EQ(ToUtf8(FString::Chr(TEXT('x'))), "x");
	EXPECT_EQ(ToUtf8(FString::ChrN(3, TEXT('-'))), "---");
	EXPECT_EQ(ToUtf8(FString::ChrN(0, TEXT('-'))), "");
	EXPECT_EQ(ToUtf8(FString::FromInt(-42)), "-42");

	const TArray<FString> Parts = {FString(TEXT("a")), FString(TEXT("b")), FString(TEXT("c"))};
	EXPECT_EQ(ToUtf8(FString::Join(Parts, TEXT(", "))), "a, b, c");
	EXPECT_EQ(ToUtf8(FString::Join(TArray<FString>(), TEXT(", "))), "");
	// The argument is the total width, not the number of blanks to add.
	EXPECT_EQ(ToUtf8(FString(TEXT("ab")).LeftPad(4)), "  ab");
}

TEST(StringTests, IsNumeric)
{
	struct FCase
	{
		const TCHAR* Text;
		bool bNumeric;
	};
	// Accepts an optional sign and digits with at most one point, and needs at least one digit.
	// Exponents and leading blanks are refused, although FCString::Atod reads both.
	const FCase Cases[] = {
		{TEXT("0"), true},
		{TEXT("-12"), true},
		{TEXT("+3.5"), true},
		{TEXT(".5"), true},
		{TEXT("1."), true},
		{TEXT(""), false},
		{TEXT("-"), false},
		{TEXT("."), false},
		{TEXT("1.2.3"), false},
		{TEXT("1e5"), false},
		{TEXT(" 1"), false},
		{TEXT("12a"), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FString(Case.Text).IsNumeric(), Case.bNumeric) << ToUtf8(Case.Text);
	}
}

TEST(StringTests, NarrowConstructionReadsUtf8)
{
	EXPECT_EQ(FString("plain").Len(), 5);
	const FString Umlaut("\xC3\xA4");
	ASSERT_EQ(Umlaut.Len(), 1);
	// The two UTF-8 bytes C3 A4 decode to one unit; widening them byte by byte would give two.
	EXPECT_EQ(Umlaut[0], TCHAR(0xE4));
	EXPECT_EQ(FString(FStringView(TEXT("view"), 2)).Len(), 2);
}

TEST(StringTests, RangedForVisitsCharacters)
{
	FString Text(TEXT("abc"));
	for (TCHAR& Char : Text)
	{
		// Char is a reference, so the write goes straight into the string's buffer.
		Char = FChar::ToUpper(Char);
	}
	EXPECT_EQ(ToUtf8(Text), "ABC");
	int32 Count = 0;
	// Nothing is stored for an empty string, so the loop must end before its first pass.
	for (TCHAR Char : FString())
	{
		(void)Char;
		++Count;
	}
	EXPECT_EQ(Count, 0);
}

TEST(StringDeathTests, IndexOutOfRangeFails)
{
	const FString Text(TEXT("ab"));
	// Index 2 is where the terminator sits: it is in the buffer but outside the valid range 0 to
	// 1, so the check must abort.
	EXPECT_DEATH((void)Text[2], "String index out of bounds");
}
