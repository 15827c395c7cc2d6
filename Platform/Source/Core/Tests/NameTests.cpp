/*
 * Pins down how FName splits, stores, compares and prints text. A text is divided into a plain
 * part, looked up without regard to case in a table shared by the whole process, and a number kept
 * in the name itself. Equality and hashing use both parts, and printing joins them again. Because
 * the table is shared, the tests that depend on first casing or on the table's size use texts of
 * their own.
 */
#include "UObject/NameTypes.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(NameTests, SuffixRule)
{
	// Number is the stored form, one above the printed suffix, so that 0 can mean no suffix:
	// "Name_2" stores 3 and "Name_0" stores 1.
	struct FCase
	{
		const TCHAR* Text;
		const char* Plain;
		int32 Number;
	};
	// Only a suffix that would print back unchanged is split off: "01" would return as "1", so
	// "Name_01" stays whole. Something must precede the underscore, and only the last underscore
	// counts. The largest suffix is 2147483646, because the stored value is one higher and must
	// fit an int32.
	const FCase Cases[] = {
		{TEXT("Name"), "Name", 0},
		{TEXT("Name_2"), "Name", 3},
		{TEXT("Name_0"), "Name", 1},
		{TEXT("Name_01"), "Name_01", 0},
		{TEXT("Name_"), "Name_", 0},
		{TEXT("Name2"), "Name2", 0},
		{TEXT("_2"), "_2", 0},
		{TEXT("A_B_10"), "A_B", 11},
		{TEXT("Name_2147483646"), "Name", 2147483647},
		{TEXT("Name_2147483647"), "Name_2147483647", 0},
		{TEXT("Name_99999999999"), "Name_99999999999", 0},
	};
	for (const FCase& Case : Cases)
	{
		const FName Name(Case.Text);
		EXPECT_EQ(ToUtf8(Name.GetPlainNameString()), Case.Plain) << ToUtf8(Case.Text);
		EXPECT_EQ(Name.GetNumber(), Case.Number) << ToUtf8(Case.Text);
		// The text prints back exactly as written.
		EXPECT_EQ(ToUtf8(Name.ToString()), ToUtf8(Case.Text));
	}
}

TEST(NameTests, CaseInsensitiveWithFirstSeenCasing)
{
	const FName First(TEXT("NameTestsCasingProbe"));
	const FName Second(TEXT("nametestscasingPROBE"));
	EXPECT_EQ(First, Second);
	EXPECT_EQ(First.GetComparisonIndex(), Second.GetComparisonIndex());
	// The display index is shared too, so the casing of the second spelling is not kept and it
	// prints as the first one did.
	EXPECT_EQ(First.GetDisplayIndex(), Second.GetDisplayIndex());
	EXPECT_EQ(ToUtf8(Second.ToString()), "NameTestsCasingProbe");

	EXPECT_EQ(FName(TEXT("name_2")), FName(TEXT("Name_2")));
	EXPECT_NE(FName(TEXT("Name_2")), FName(TEXT("Name_3")));
	EXPECT_NE(FName(TEXT("Name_2")), FName(TEXT("Name")));
	// Names that compare equal must hash equal, whatever their casing. The number enters the hash
	// as well, so a numbered series does not fall on one value.
	EXPECT_EQ(GetTypeHash(FName(TEXT("HashMe"))), GetTypeHash(FName(TEXT("HASHME"))));
	EXPECT_NE(GetTypeHash(FName(TEXT("HashMe_1"))), GetTypeHash(FName(TEXT("HashMe_2"))));
}

TEST(NameTests, NoneAndConstructors)
{
	EXPECT_TRUE(FName().IsNone());
	EXPECT_TRUE(FName(NAME_None).IsNone());
	EXPECT_TRUE(FName(TEXT("")).IsNone());
	EXPECT_TRUE(FName(TEXT("none")).IsNone());
	EXPECT_EQ(FName(), NAME_None);
	EXPECT_EQ(ToUtf8(FName().ToString()), "None");
	EXPECT_EQ(FName().GetComparisonIndex().ToUnstableInt(), 0u);
	// None with a number is not None.
	const FName NoneWithNumber(TEXT("None_4"));
	// IsNone looks at the number as well as the plain part; the suffix 4 is stored as 5.
	EXPECT_FALSE(NoneWithNumber.IsNone());
	EXPECT_EQ(NoneWithNumber.GetNumber(), 5);

	const FName FromAnsi("Ansi_1");
	EXPECT_EQ(FromAnsi, FName(TEXT("Ansi_1")));
	// The view ends after six characters, so the name must be read by length and not up to the
	// terminator: "tail" is left out and 7 is still a suffix.
	const FName FromView(FStringView(TEXT("View_7tail"), 6));
	EXPECT_EQ(ToUtf8(FromView), "View_7");
	EXPECT_EQ(FromView.GetNumber(), 8);
	EXPECT_EQ(FName(FString(TEXT("FromString"))), FName(TEXT("fromstring")));

	// The explicit number is taken as is; the text is not split again.
	const FName Numbered(TEXT("Base_5"), 3);
	EXPECT_EQ(ToUtf8(Numbered.GetPlainNameString()), "Base_5");
	// The stored number 3 prints as _2 behind the unsplit "Base_5".
	EXPECT_EQ(ToUtf8(Numbered), "Base_5_2");
	const FName Renumbered(FName(TEXT("Thing")), NAME_EXTERNAL_TO_INTERNAL(9));
	EXPECT_EQ(ToUtf8(Renumbered), "Thing_9");

	const FName TooLong(*FString::ChrN(NAME_SIZE, TEXT('x')));
	// A text of NAME_SIZE characters is too long and gives None, not a shortened name that might
	// match another.
	EXPECT_TRUE(TooLong.IsNone());
}

TEST(NameTests, FindDoesNotAdd)
{
	const int32 CountBefore = FName::GetNameTableCount();
	const FName Missing(TEXT("NameTestsNeverAddedBefore"), FNAME_Find);
	EXPECT_TRUE(Missing.IsNone());
	EXPECT_EQ(FName::GetNameTableCount(), CountBefore);

	const FName Added(TEXT("NameTestsAddedOnce"));
	// The search concerns the plain part only: this numbered name was never created, yet it is
	// found through the unnumbered entry and gets 12 + 1 as its number.
	const FName Found(TEXT("NAMETESTSADDEDONCE_12"), FNAME_Find);
	EXPECT_EQ(Found.GetComparisonIndex(), Added.GetComparisonIndex());
	EXPECT_EQ(Found.GetNumber(), 13);
	// None is also what a failed search returns, so the result alone does not tell the two apart.
	EXPECT_EQ(FName(TEXT("None"), FNAME_Find), NAME_None);
}

TEST(NameTests, ComparisonWithTextAndOrdering)
{
	const FName Name(TEXT("Actor_7"));
	EXPECT_TRUE(Name == TEXT("actor_7"));
	EXPECT_FALSE(Name == TEXT("Actor"));
	// "07" is not a valid suffix, so this text is a different plain name and not number 7 of
	// Actor.
	EXPECT_FALSE(Name == TEXT("Actor_07"));
	EXPECT_TRUE(FName() == TEXT("None"));
	EXPECT_TRUE(FName() == TEXT(""));
	EXPECT_TRUE(TEXT("ACTOR_7") == Name);

	const FName Apple(TEXT("Apple"));
	const FName Banana(TEXT("banana"));
	EXPECT_TRUE(Apple.LexicalLess(Banana));
	EXPECT_FALSE(Banana.LexicalLess(Apple));
	EXPECT_TRUE(FName(TEXT("Apple_1")).LexicalLess(FName(TEXT("Apple_2"))));
	EXPECT_FALSE(Apple.LexicalLess(FName(TEXT("APPLE"))));
	EXPECT_EQ(Apple.Compare(FName(TEXT("apple"))), 0);
	// FastLess promises a consistent order but not an alphabetical one, so the test only requires
	// that exactly one direction holds.
	EXPECT_NE(Apple.FastLess(Banana), Banana.FastLess(Apple));
	EXPECT_FALSE(Apple.FastLess(Apple));

	FString Appended(TEXT("prefix:"));
	Name.AppendString(Appended);
	EXPECT_EQ(ToUtf8(Appended), "prefix:Actor_7");

	// The builder form writes what the string form writes, number suffix included.
	const FName Names[] = {Name, Apple, FName(TEXT("Actor_0")), FName(Apple, 1234568), FName(Apple, 0), FName()};
	for (const FName Each : Names)
	{
		// Four characters of inline room are too few for these texts, so the builder has to grow
		// while the name is being appended.
		TStringBuilder<4> Built;
		Built.Append(TEXT("p:"));
		Each.AppendString(Built);
		EXPECT_EQ(ToUtf8(FString(Built.ToView())), "p:" + ToUtf8(Each.ToString()));
	}
	TStringBuilder<16> Numbered;
	FName(Apple, 1234568).AppendString(Numbered);
	EXPECT_EQ(ToUtf8(FString(Numbered.ToView())), "Apple_1234567");

	TCHAR Buffer[4];
	// A buffer of 4 holds three characters and the terminator; the return value is the count
	// written, not the full length of "Actor".
	EXPECT_EQ(Name.GetPlainNameString(Buffer, 4), 3);
	EXPECT_EQ(ToUtf8(Buffer), "Act");
}

TEST(NameTests, ConcurrentCreationAgreesOnIndices)
{
	constexpr int32 NumThreads = 8;
	constexpr int32 NumNames = 500;
	// The outer vector gets its full size before any thread starts, and each thread appends only
	// to its own element, so no lock is needed.
	std::vector<std::vector<uint32>> Indices(NumThreads);
	std::atomic<bool> bGo{false};
	std::vector<std::thread> Threads;
	for (int32 ThreadIndex = 0; ThreadIndex < NumThreads; ++ThreadIndex)
	{
		Threads.emplace_back(
			[&, ThreadIndex]
			{
				// Threads spin here until all have been created, so that their first insertions of
				// the same names overlap.
				while (!bGo.load())
				{
				}
				for (int32 Index = 0; Index < NumNames; ++Index)
				{
					// Every thread uses its own casing; all must land on one entry.
					const FString Text = FString::Printf(ThreadIndex % 2 ? TEXT("CONCURRENT%d") : TEXT("concurrent%d"), Index);
					Indices[ThreadIndex].push_back(FName(*Text).GetComparisonIndex().ToUnstableInt());
				}
			});
	}
	bGo = true;
	for (std::thread& Thread : Threads)
	{
		// All threads must be joined before Indices is read, since they write to it until they
		// end.
		Thread.join();
	}
	for (int32 ThreadIndex = 1; ThreadIndex < NumThreads; ++ThreadIndex)
	{
		EXPECT_EQ(Indices[ThreadIndex], Indices[0]);
	}
}

TEST(Name, NameToDisplayString)
{
	// The leading b is dropped only when the caller says the name is a bool. A run of capitals
	// stays together up to the one that starts the next word, and an underscore becomes a space
	// without capitalising what follows.
	const struct
	{
		const TCHAR* Name;
		bool bIsBool;
		const TCHAR* Display;
	} Cases[] = {
		{ TEXT("MyOldFunction"), false, TEXT("My Old Function") },
		{ TEXT("bEnabled"), true, TEXT("Enabled") },
		{ TEXT("bEnabled"), false, TEXT("B Enabled") },
		{ TEXT("HTTPServer"), false, TEXT("HTTP Server") },
		{ TEXT("Vector3"), false, TEXT("Vector 3") },
		{ TEXT("lower_case_name"), false, TEXT("Lower case name") },
		{ TEXT(""), false, TEXT("") },
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(FName::NameToDisplayString(Case.Name, Case.bIsBool), Case.Display) << TCHAR_TO_UTF8(Case.Name);
	}
}
