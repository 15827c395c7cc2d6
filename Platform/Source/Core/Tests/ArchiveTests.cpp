/*
 * Fixes the rules that archives share: exact bytes for basic types, strings, names and packed
 * integers, and what a reader or writer does on bad input. An error stays set, and later reads
 * then yield zero or empty values without moving the position. Most tests save through a memory
 * writer, compare with literal bytes and load them back through a memory reader. Others send the
 * same data through proxies, views, large and 64-bit archives to show that they agree. Object
 * references and cooking depend on state set from outside: a hook shared by the archives, and a
 * target set on each one.
 */
#include "Interfaces/ITargetPlatform.h"
#include "Serialization/Archive.h"
#include "Serialization/ArchiveObjectHooks.h"
#include "Serialization/ArchiveProxy.h"
#include "Serialization/BufferArchive.h"
#include "Serialization/LargeMemoryReader.h"
#include "Serialization/LargeMemoryWriter.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	std::vector<uint8> ToVector(const TArray<uint8>& Bytes)
	{
		return std::vector<uint8>(Bytes.GetData(), Bytes.GetData() + Bytes.Num());
	}

	TArray<uint8> FromVector(const std::vector<uint8>& Bytes)
	{
		return TArray<uint8>(Bytes.data(), int32(Bytes.size()));
	}

	template <typename T>
	std::vector<uint8> Save(T Value)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		Writer << Value;
		// Checked here so that a failed save is reported as such and not just as differing bytes.
		EXPECT_FALSE(Writer.IsError());
		return ToVector(Bytes);
	}

	// Stored through its underlying type, so two bytes; 0xBEEF fills both and would expose a
	// narrower form.
	enum class ETestEnum : uint16
	{
		First = 1,
		Big = 0xBEEF,
	};
}

TEST(Archive, BasicTypesAreLittleEndianAndRoundTrip)
{
	uint8 U8 = 0x12;
	int8 I8 = -2;
	uint16 U16 = 0x3456;
	int16 I16 = -3;
	uint32 U32 = 0x789ABCDE;
	int32 I32 = -4;
	uint64 U64 = 0x0102030405060708ull;
	int64 I64 = -5;
	float F = 1.5f;
	double D = -2.25;
	bool bTrue = true;
	bool bFalse = false;
	ETestEnum Enum = ETestEnum::Big;
	TCHAR Char = u'\u00e9';

	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	Writer << U8 << I8 << U16 << I16 << U32 << I32 << U64 << I64 << F << D << bTrue << bFalse << Enum << Char;

	// One row per value, in the order written. A bool on its own takes four bytes, unlike in an
	// array, and the character takes two.
	const std::vector<uint8> Expected = {
		0x12,
		0xFE,
		0x56, 0x34,
		0xFD, 0xFF,
		0xDE, 0xBC, 0x9A, 0x78,
		0xFC, 0xFF, 0xFF, 0xFF,
		0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
		0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
		0x00, 0x00, 0xC0, 0x3F,
		0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xC0,
		0x01, 0x00, 0x00, 0x00,
		0x00, 0x00, 0x00, 0x00,
		0xEF, 0xBE,
		0xE9, 0x00,
	};
	EXPECT_EQ(ToVector(Bytes), Expected);

	// The start values differ from the expected ones, RTrue and RFalse included, so a read that
	// leaves its target alone is caught.
	uint8 RU8 = 0;
	int8 RI8 = 0;
	uint16 RU16 = 0;
	int16 RI16 = 0;
	uint32 RU32 = 0;
	int32 RI32 = 0;
	uint64 RU64 = 0;
	int64 RI64 = 0;
	float RF = 0;
	double RD = 0;
	bool RTrue = false;
	bool RFalse = true;
	ETestEnum REnum = ETestEnum::First;
	TCHAR RChar = 0;
	FMemoryReader Reader(Bytes);
	// No type information is stored, so the order must repeat that of the writer exactly.
	Reader << RU8 << RI8 << RU16 << RI16 << RU32 << RI32 << RU64 << RI64 << RF << RD << RTrue << RFalse << REnum << RChar;
	EXPECT_FALSE(Reader.IsError());
	EXPECT_TRUE(Reader.AtEnd());
	EXPECT_EQ(RU8, U8);
	EXPECT_EQ(RI8, I8);
	EXPECT_EQ(RU16, U16);
	EXPECT_EQ(RI16, I16);
	EXPECT_EQ(RU32, U32);
	EXPECT_EQ(RI32, I32);
	EXPECT_EQ(RU64, U64);
	EXPECT_EQ(RI64, I64);
	EXPECT_EQ(RF, F);
	EXPECT_EQ(RD, D);
	EXPECT_TRUE(RTrue);
	EXPECT_FALSE(RFalse);
	EXPECT_EQ(REnum, ETestEnum::Big);
	EXPECT_EQ(RChar, Char);
}

TEST(Archive, BoolAboveOneIsAnError)
{
	for (uint8 Stored : { uint8(2), uint8(0xFF) })
	{
		TArray<uint8> Bytes = FromVector({ Stored, 0, 0, 0 });
		FMemoryReader Reader(Bytes);
		bool bValue = true;
		Reader << bValue;
		EXPECT_TRUE(Reader.IsError());
		EXPECT_FALSE(bValue);
	}
	// The low byte is 0 but the whole reads as 0x01000000, so all four bytes must be checked and
	// not just the first.
	TArray<uint8> High = FromVector({ 0, 0, 0, 1 });
	FMemoryReader Reader(High);
	bool bValue = false;
	Reader << bValue;
	EXPECT_TRUE(Reader.IsError());
}

TEST(Archive, StringFormsAreByteExact)
{
	struct FCase
	{
		FString Text;
		std::vector<uint8> Bytes;
	};
	const TCHAR Accented[] = { u'A', 0x00E9, 0 };
	const TCHAR Emoji[] = { 0xD83D, 0xDE00, 0 };
	const TCHAR Cjk[] = { 0x65E5, 0x672C, u'x', 0 };
	// A positive count gives single-byte characters and a negative one UTF-16 units, both
	// including the terminator. For the accented text 0xFFFFFFFD is -3: two letters and the
	// terminator. The emoji is a surrogate pair, so it also counts as -3. The empty string is a
	// bare 0 with no terminator.
	const FCase Cases[] = {
		{ FString(), { 0, 0, 0, 0 } },
		{ FString(TEXT("Hi")), { 3, 0, 0, 0, 'H', 'i', 0 } },
		{ FString(TEXT("\x7f")), { 2, 0, 0, 0, 0x7F, 0 } },
		// One character at or above 128 makes the whole string UTF-16.
		{ FString(Accented), { 0xFD, 0xFF, 0xFF, 0xFF, 'A', 0, 0xE9, 0, 0, 0 } },
		{ FString(Emoji), { 0xFD, 0xFF, 0xFF, 0xFF, 0x3D, 0xD8, 0x00, 0xDE, 0, 0 } },
		{ FString(Cjk), { 0xFC, 0xFF, 0xFF, 0xFF, 0xE5, 0x65, 0x2C, 0x67, 'x', 0, 0, 0 } },
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Save(Case.Text), Case.Bytes) << Case.Text.Len();

		TArray<uint8> Bytes = FromVector(Case.Bytes);
		FMemoryReader Reader(Bytes);
		// Old text in the target shows that even the empty string replaces it.
		FString Loaded(TEXT("previous"));
		Reader << Loaded;
		EXPECT_FALSE(Reader.IsError());
		EXPECT_TRUE(Reader.AtEnd());
		EXPECT_EQ(Loaded, Case.Text);
		EXPECT_EQ(Loaded.Len(), Case.Text.Len());
	}
}

TEST(Archive, ForcedUnicodeWritesAsciiAsUtf16)
{
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	// Without this, "ok" would be stored as count 3 and three single bytes; now the count is -3
	// and six bytes follow.
	Writer.SetForceUnicode(true);
	FString Text(TEXT("ok"));
	Writer << Text;
	EXPECT_EQ(ToVector(Bytes), (std::vector<uint8>{ 0xFD, 0xFF, 0xFF, 0xFF, 'o', 0, 'k', 0, 0, 0 }));
}

TEST(Archive, MalformedStringsSetTheErrorAndLoadEmpty)
{
	// Some counts in numbers: 0xFFFFFFF0 is -16, so 32 bytes are wanted where four are left.
	// 0xFFFFFFFE is -2, which fits, but the second unit is 'b' and not zero.
	const std::vector<uint8> Cases[] = {
		{ 3, 0 },                                   // count cut short
		{ 5, 0, 0, 0, 'a', 'b', 0 },                // more characters than bytes
		{ 0xFF, 0xFF, 0xFF, 0x7F, 'a' },            // huge positive count
		{ 0x00, 0x00, 0x00, 0x80, 'a', 0 },         // the one count that cannot be negated
		{ 0xF0, 0xFF, 0xFF, 0xFF, 'a', 0, 0, 0 },   // UTF-16 count beyond the data
		{ 3, 0, 0, 0, 'a', 'b', 'c' },              // no terminator
		{ 0xFE, 0xFF, 0xFF, 0xFF, 'a', 0, 'b', 0 }, // no UTF-16 terminator
	};
	for (const std::vector<uint8>& Case : Cases)
	{
		TArray<uint8> Bytes = FromVector(Case);
		FMemoryReader Reader(Bytes);
		FString Loaded(TEXT("previous"));
		Reader << Loaded;
		EXPECT_TRUE(Reader.IsError()) << Case.size();
		EXPECT_TRUE(Loaded.IsEmpty()) << Case.size();
	}
}

TEST(Archive, ReadingPastTheEndSetsTheErrorAndCopiesNothing)
{
	TArray<uint8> Bytes = FromVector({ 1, 2, 3 });
	FMemoryReader Reader(Bytes);
	// All bits set, so the check can tell a zeroed target from an untouched or partly filled one.
	uint32 Value = 0xFFFFFFFF;
	Reader << Value;
	EXPECT_TRUE(Reader.IsError());
	EXPECT_EQ(Value, 0u);
	// The failed read does not move the position, not even over the three bytes that were there.
	EXPECT_EQ(Reader.Tell(), 0);

	// Once in error, even reads that would fit yield nothing.
	uint8 Byte = 0xFF;
	Reader << Byte;
	EXPECT_EQ(Byte, 0);
	EXPECT_EQ(Reader.Tell(), 0);

	TArray<uint8> Limited = FromVector({ 1, 2, 3, 4, 5 });
	FMemoryReader LimitedReader(Limited);
	// The limit acts as the end of the data: two bytes load, and the third is refused although
	// five are present.
	LimitedReader.SetLimitSize(2);
	uint16 Two = 0;
	LimitedReader << Two;
	EXPECT_EQ(Two, 0x0201);
	LimitedReader << Byte;
	EXPECT_TRUE(LimitedReader.IsError());
}

TEST(Archive, WriterSeeksOverwritesAndAppends)
{
	TArray<uint8> Bytes = FromVector({ 9, 9 });
	{
		// The second argument marks the archive persistent and the third starts it at the end, so
		// the first write lands after the two nines.
		FMemoryWriter Writer(Bytes, true, true);
		EXPECT_TRUE(Writer.IsSaving());
		EXPECT_FALSE(Writer.IsLoading());
		EXPECT_TRUE(Writer.IsPersistent());
		EXPECT_EQ(Writer.Tell(), 2);
		uint8 Value = 7;
		Writer << Value;
		// Writing inside the data replaces bytes and does not insert: 9 9 7 becomes 1 9 7.
		Writer.Seek(0);
		Value = 1;
		Writer << Value;
		// A gap left by seeking past the end reads as zeroes.
		Writer.Seek(6);
		Writer << Value;
		EXPECT_EQ(Writer.TotalSize(), 7);
		// A negative position is an error, but the seven bytes already written stay as they are.
		Writer.Seek(-1);
		EXPECT_TRUE(Writer.IsError());
	}
	EXPECT_EQ(ToVector(Bytes), (std::vector<uint8>{ 1, 9, 7, 0, 0, 0, 1 }));
}

TEST(Archive, NamesTravelAsTheirText)
{
	// The name splits off its numeric suffix internally, yet the whole text "Name_2" is stored:
	// six characters plus the terminator give the count 7.
	FName Name(TEXT("Name_2"));
	EXPECT_EQ(Save(Name), (std::vector<uint8>{ 7, 0, 0, 0, 'N', 'a', 'm', 'e', '_', '2', 0 }));

	TArray<uint8> Bytes = FromVector(Save(Name));
	FMemoryReader Reader(Bytes);
	FName Loaded;
	Reader << Loaded;
	EXPECT_EQ(Loaded, Name);
	EXPECT_EQ(Loaded.GetNumber(), Name.GetNumber());
	EXPECT_EQ(Loaded.ToString(), FString(TEXT("Name_2")));
}

// Names are stored as the string of their text; the name path reads and writes those bytes
// itself for speed, so it must agree with the string path on every input: same bytes saved,
// same name, error and position loaded, with or without a known position.
TEST(Archive, NamesAgreeWithTheirStringFormOnEveryInput)
{
	class FStreamReader : public FArchiveProxy
	{
	public:
		using FArchiveProxy::FArchiveProxy;
		// Hiding position and size keeps the name loader from checking a count against the bytes
		// left, so its path for streams is tested.
		int64 Tell() override { return INDEX_NONE; }
		int64 TotalSize() override { return INDEX_NONE; }
	};

	const FString Long = FString::ChrN(300, TEXT('x'));
	// The repeated entry saves a name that was saved just before, so a remembered form is compared
	// as well as a fresh one.
	const FString Texts[] = {TEXT("Node_12"), TEXT("Node_12"), TEXT("None"), TEXT("A"), TEXT("Name_0"), TEXT("Name_01"), TEXT("W\u00e4rme"), *Long};
	for (const bool bForceUnicode : {false, true})
	{
		for (const FString& Text : Texts)
		{
			FName Name(*Text);
			TArray<uint8> NameBytes;
			FMemoryWriter NameWriter(NameBytes);
			NameWriter.SetForceUnicode(bForceUnicode);
			NameWriter << Name;
			TArray<uint8> StringBytes;
			FMemoryWriter StringWriter(StringBytes);
			StringWriter.SetForceUnicode(bForceUnicode);
			// The string side gets the name's own text and not Text, so both sides start from the
			// same spelling.
			FString NameText = Name.ToString();
			StringWriter << NameText;
			EXPECT_EQ(ToVector(NameBytes), ToVector(StringBytes)) << TCHAR_TO_UTF8(*Text);
		}
	}

	// The order matters: the second and third entries repeat the first one's name, after it has
	// been loaded once.
	std::vector<std::vector<uint8>> Loads = {
		{ 7, 0, 0, 0, 'N', 'o', 'd', 'e', '_', '3', 0 },
		{ 7, 0, 0, 0, 'N', 'o', 'd', 'e', '_', '3', 0 },  // again, now known
		{ 7, 0, 0, 0, 'n', 'O', 'D', 'E', '_', '3', 0 },  // another spelling of the same name
		{ 4, 0, 0, 0, 'a', 0, 'b', 0 },                    // a terminator inside
		{ 0, 0, 0, 0 },                                    // empty
		{ 0xFD, 0xFF, 0xFF, 0xFF, 'a', 0, 'b', 0, 0, 0 },  // UTF-16
		{ 3, 0 },                                          // count cut short
		{ 5, 0, 0, 0, 'a', 'b', 0 },                       // more characters than bytes
		{ 0xFF, 0xFF, 0xFF, 0x7F, 'a' },                   // huge count
		{ 3, 0, 0, 0, 'a', 'b', 'c' },                     // no terminator
		{ 1, 0, 0, 0, 0, 9, 9 },                           // only the terminator, then more data
	};
	// 0x012D is 301, for 300 letters and the terminator.
	std::vector<uint8> LongName = { 0x2D, 0x01, 0, 0 };
	LongName.insert(LongName.end(), 300, uint8('y'));
	LongName.push_back(0);
	Loads.push_back(LongName);
	for (const bool bStream : {false, true})
	{
		for (const std::vector<uint8>& Case : Loads)
		{
			const TArray<uint8> Bytes = FromVector(Case);
			FMemoryReader NameInner(Bytes);
			FStreamReader NameStream(NameInner);
			// The stream wrapper reads through NameInner, so NameInner holds the true position in
			// both modes.
			FArchive& NameReader = bStream ? static_cast<FArchive&>(NameStream) : NameInner;
			FName Loaded(TEXT("previous"));
			NameReader << Loaded;

			// The string side always reads with a known size. Its error and position are the
			// standard for the stream as well.
			FMemoryReader StringReader(Bytes);
			FString Text;
			StringReader << Text;
			const std::string What = std::to_string(Case.size()) + (bStream ? " from a stream" : "");
			// Converting through *Text stops at the first zero, so the entry with a terminator
			// inside gives the name "a". When the string fails to load, Text is empty, and the
			// name must drop "previous" in the same way.
			EXPECT_EQ(Loaded.ToString(), FName(*Text).ToString()) << What;
			EXPECT_EQ(Loaded.GetNumber(), FName(*Text).GetNumber()) << What;
			EXPECT_EQ(NameReader.IsError(), StringReader.IsError()) << What;
			// A name must consume what the string does. In the entry with only a terminator both
			// stop after five bytes, leaving the two nines for the next read.
			EXPECT_EQ(NameInner.Tell(), StringReader.Tell()) << What;
		}
	}
}

// Names moved again and again are answered from what earlier moves kept: with more distinct
// names than is kept, interleaved with repeats, every name must still save as its string form
// and load as the name of that string.
TEST(Archive, ManyDistinctNamesStillTravelAsTheirText)
{
	TArray<FName> Names;
	for (int32 Index = 0; Index < 20000; ++Index)
	{
		// The second number differs on each pass, giving 20000 distinct names over 97 base texts:
		// passes 0 and 97 make Many0_0 and Many0_97. Names that differ only in their number must
		// not be confused.
		Names.Add(FName(*FString::Printf(TEXT("Many%d_%d"), Index % 97, Index)));
		// Five names recur throughout, so repeats arrive between a steady flow of new ones.
		Names.Add(FName(TEXT("Repeated"), Index % 5));
	}
	TArray<uint8> NameBytes;
	FMemoryWriter NameWriter(NameBytes);
	TArray<uint8> StringBytes;
	FMemoryWriter StringWriter(StringBytes);
	for (FName& Name : Names)
	{
		NameWriter << Name;
		FString Text = Name.ToString();
		StringWriter << Text;
	}
	// Stops the test on a mismatch, because the loads below read these same bytes.
	ASSERT_EQ(ToVector(NameBytes), ToVector(StringBytes));

	FMemoryReader Reader(NameBytes);
	for (const FName& Name : Names)
	{
		// The names lie back to back, so one wrong length would misplace all that follow.
		FName Loaded;
		Reader << Loaded;
		ASSERT_EQ(Loaded, Name);
		ASSERT_EQ(Loaded.GetNumber(), Name.GetNumber());
	}
	EXPECT_FALSE(Reader.IsError());
	EXPECT_TRUE(Reader.AtEnd());
}

TEST(Archive, ObjectReferencesNeedAnArchiveThatSupportsThem)
{
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	UObject* Object = nullptr;
	// Even a null reference is refused, and nothing is written.
	Writer << Object;
	EXPECT_TRUE(Writer.IsError());
	EXPECT_EQ(Bytes.Num(), 0);

	FMemoryReader Reader(Bytes);
	// Any non-null address will do: it is never followed, and serves to show that the failed load
	// resets the pointer.
	Object = reinterpret_cast<UObject*>(&Bytes);
	Reader << Object;
	EXPECT_TRUE(Reader.IsError());
	EXPECT_EQ(Object, nullptr);

	// Once the object model installs its hook, every archive without its own support uses it.
	FArchiveObjectHooks::Get().SerializeObject = [](FArchive& Ar, UObject*& Value)
	{
		// Widened to 64 bits so that the stored size does not depend on the pointer size; the test
		// below expects eight bytes.
		uint64 Stored = reinterpret_cast<UPTRINT>(Value);
		Ar << Stored;
		Value = reinterpret_cast<UObject*>(static_cast<UPTRINT>(Stored));
	};
	TArray<uint8> HookedBytes;
	FMemoryWriter HookedWriter(HookedBytes);
	Object = reinterpret_cast<UObject*>(UPTRINT(0x1234));
	HookedWriter << Object;
	// The hook is shared by all archives in the process, so it is removed before the checks; left
	// in place, it would change what later tests see.
	FArchiveObjectHooks::Get().SerializeObject = nullptr;
	EXPECT_FALSE(HookedWriter.IsError());
	EXPECT_EQ(HookedBytes.Num(), 8);
}

TEST(Archive, PackedIntsBitsAndBoundedInts)
{
	struct FCase
	{
		uint32 Value;
		std::vector<uint8> Bytes;
	};
	// Each byte carries seven bits of the value, lowest first, and its own lowest bit says whether
	// another follows. 127 becomes 127 * 2 = 0xFE. 128 has seven zero bits, so 0x01, then 1 * 2 =
	// 0x02. The largest value fills four bytes with 28 bits, and the last four give 15 * 2 = 0x1E.
	const FCase Cases[] = {
		{ 0, { 0x00 } },
		{ 127, { 0xFE } },
		{ 128, { 0x01, 0x02 } },
		{ 0xFFFFFFFFu, { 0xFF, 0xFF, 0xFF, 0xFF, 0x1E } },
	};
	for (const FCase& Case : Cases)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		uint32 Value = Case.Value;
		Writer.SerializeIntPacked(Value);
		EXPECT_EQ(ToVector(Bytes), Case.Bytes) << Case.Value;

		FMemoryReader Reader(Bytes);
		uint32 Loaded = 0;
		Reader.SerializeIntPacked(Loaded);
		EXPECT_EQ(Loaded, Case.Value);
		EXPECT_FALSE(Reader.IsError());
	}

	// Five bytes are enough for 32 bits, but here the fifth still announces another, so the value
	// is rejected.
	TArray<uint8> TooLong = FromVector({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 });
	FMemoryReader LongReader(TooLong);
	uint32 Packed = 0;
	LongReader.SerializeIntPacked(Packed);
	EXPECT_TRUE(LongReader.IsError());

	TArray<uint8> BitBytes = FromVector({ 0xFF, 0xFF });
	FMemoryReader BitReader(BitBytes);
	uint8 Bits[2] = {};
	// Eleven bits take two bytes. The upper five bits of the second are cleared although the
	// source has them set, so 0xFF becomes 0x07.
	BitReader.SerializeBits(Bits, 11);
	EXPECT_EQ(Bits[0], 0xFF);
	EXPECT_EQ(Bits[1], 0x07);

	TArray<uint8> IntBytes = FromVector({ 5, 0, 0, 0, 4, 0, 0, 0 });
	FMemoryReader IntReader(IntBytes);
	uint32 Bounded = 0;
	// The bound is exclusive: a stored 5 with bound 5 is out of range, so the archive goes into
	// error and the value becomes 0.
	IntReader.SerializeInt(Bounded, 5);
	EXPECT_TRUE(IntReader.IsError());
	EXPECT_EQ(Bounded, 0u);
}

TEST(Archive, ProxyForwardsBytesNameFlagsAndErrors)
{
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes, false, false, FName(TEXT("InnerWriter")));
	FArchiveProxy Proxy(Writer);
	EXPECT_EQ(Proxy.GetArchiveName(), FString(TEXT("InnerWriter")));
	EXPECT_TRUE(Proxy.IsSaving());

	uint32 Value = 0xAABBCCDD;
	FString Text(TEXT("x"));
	FName Name(TEXT("N"));
	Proxy << Value << Text << Name;
	EXPECT_EQ(Proxy.Tell(), Writer.Tell());
	// Four bytes for the integer; then "x" and "N" each take a four-byte count, one character and
	// a terminator.
	EXPECT_EQ(Proxy.TotalSize(), 4 + 6 + 6);

	// Flags set on the proxy must reach the inner archive, because code may hold either of the
	// two.
	Proxy.SetIsPersistent(true);
	EXPECT_TRUE(Writer.IsPersistent());
	Proxy.SetWantBinaryPropertySerialization(true);
	EXPECT_TRUE(Writer.WantBinaryPropertySerialization());
	// Errors travel both ways: here from the inner archive out to the proxy, and further down from
	// the proxy in to the reader.
	Writer.SetError();
	EXPECT_TRUE(Proxy.IsError());

	FMemoryReader Reader(Bytes);
	FArchiveProxy ReadProxy(Reader);
	EXPECT_TRUE(ReadProxy.IsLoading());
	uint32 LoadedValue = 0;
	FString LoadedText;
	FName LoadedName;
	ReadProxy << LoadedValue << LoadedText << LoadedName;
	EXPECT_EQ(LoadedValue, Value);
	EXPECT_EQ(LoadedText, Text);
	EXPECT_EQ(LoadedName, Name);
	EXPECT_TRUE(ReadProxy.AtEnd());
	ReadProxy.Seek(0);
	EXPECT_EQ(Reader.Tell(), 0);
	ReadProxy.SetError();
	EXPECT_TRUE(Reader.IsError());
}

TEST(Archive, OtherMemoryArchivesShareTheSameRules)
{
	const std::vector<uint8> Data = { 1, 0, 0, 0, 2, 0, 0, 0 };

	FMemoryReaderView View(TArrayView<const uint8>(Data.data(), int32(Data.size())));
	FLargeMemoryReader Large(Data.data(), int64(Data.size()));
	for (FArchive* Reader : { static_cast<FArchive*>(&View), static_cast<FArchive*>(&Large) })
	{
		EXPECT_TRUE(Reader->IsLoading());
		int32 A = 0;
		int32 B = 0;
		// The data holds two integers, so this third read fails; the 7 must turn into 0.
		int32 C = 7;
		*Reader << A << B << C;
		EXPECT_EQ(A, 1);
		EXPECT_EQ(B, 2);
		EXPECT_EQ(C, 0);
		EXPECT_TRUE(Reader->IsError());
	}

	FLargeMemoryWriter LargeWriter;
	FBufferArchive Buffer;
	TArray64<uint8> Bytes64;
	FMemoryWriter64 Writer64(Bytes64);
	for (FArchive* Writer : { static_cast<FArchive*>(&LargeWriter), static_cast<FArchive*>(&Buffer), static_cast<FArchive*>(&Writer64) })
	{
		int32 A = 1;
		int32 B = 2;
		*Writer << A << B;
		EXPECT_EQ(Writer->TotalSize(), 8);
	}
	EXPECT_EQ(std::vector<uint8>(LargeWriter.GetData(), LargeWriter.GetData() + LargeWriter.TotalSize()), Data);
	// The buffer archive is itself the byte array it writes to, so it can be passed wherever an
	// array is expected.
	EXPECT_EQ(ToVector(Buffer), Data);
	EXPECT_EQ(std::vector<uint8>(Bytes64.GetData(), Bytes64.GetData() + Bytes64.Num()), Data);
	EXPECT_EQ(Buffer.GetArchiveName(), FString(TEXT("FBufferArchive")));
	EXPECT_EQ(FMemoryReader(Buffer).GetArchiveName(), FString(TEXT("FMemoryReader")));
}

TEST(Archive, MemoryArchivesShowTheirBytesInPlaceOnlyWithinTheData)
{
	const std::vector<uint8> Data = { 1, 2, 3, 4, 5, 6, 7, 8 };
	const TArray<uint8> Bytes = FromVector(Data);
	FMemoryReader Reader(Bytes);
	FMemoryReaderView View(TArrayView<const uint8>(Data.data(), int32(Data.size())));
	for (FMemoryArchive* Archive : { static_cast<FMemoryArchive*>(&Reader), static_cast<FMemoryArchive*>(&View) })
	{
		struct FCase
		{
			int64 Position;
			int64 Limit;
			bool bError;
			int64 ExpectedNum;  // -1: no bytes shown
		};
		// The bytes shown run from the position to the data's end or the limit, whichever comes
		// first: position 2 with limit 5 gives three. Standing exactly at the end is valid and
		// gives a pointer with zero bytes, while one past it gives null.
		const FCase Cases[] = {
			{ 0, INT64_MAX, false, 8 },
			{ 2, INT64_MAX, false, 6 },
			{ 8, INT64_MAX, false, 0 },
			{ 9, INT64_MAX, false, -1 },
			{ 2, 5, false, 3 },
			{ 6, 5, false, -1 },
			{ 2, INT64_MAX, true, -1 },
		};
		for (const FCase& Case : Cases)
		{
			// Both archives are reused across the cases, so the error of the previous case must go
			// before the next is set up.
			Archive->ClearError();
			if (Archive == &Reader)
			{
				Reader.SetLimitSize(Case.Limit);
			}
			else
			{
				View.SetLimitSize(Case.Limit);
			}
			Archive->Seek(Case.Position);
			if (Case.bError)
			{
				Archive->SetError();
			}
			// An odd start value shows that the count is written even when no bytes are shown.
			int64 Num = -7;
			const uint8* InPlace = Archive->GetRemainingBytesInPlace(Num);
			const std::string What = std::to_string(Case.Position) + " limit " + std::to_string(Case.Limit);
			if (Case.ExpectedNum < 0)
			{
				EXPECT_EQ(InPlace, nullptr) << What;
				EXPECT_EQ(Num, 0) << What;
				continue;
			}
			ASSERT_NE(InPlace, nullptr) << What;
			EXPECT_EQ(Num, Case.ExpectedNum) << What;
			// The reader points into the array it was given and the view into Data, with no copy
			// made; that storage must stay in place while the pointer is used.
			const uint8* Base = Archive == &Reader ? Bytes.GetData() : Data.data();
			EXPECT_EQ(InPlace, Base + Case.Position) << What;
			// Looking at the bytes does not consume them; a caller that uses them has to move the
			// position itself.
			EXPECT_EQ(Archive->Tell(), Case.Position) << What;
		}
		Archive->ClearError();
		// A reader has no saved bytes to hand out, even for a range inside its data.
		EXPECT_EQ(Archive->GetSavedBytesInPlace(0, 1), nullptr);
	}

	// A plain proxy cannot tell whether what derives from it changes the bytes.
	FMemoryReader Inner(Bytes);
	FArchiveProxy Proxy(Inner);
	int64 Num = -7;
	EXPECT_EQ(Proxy.GetRemainingBytesInPlace(Num), nullptr);
	EXPECT_EQ(Num, 0);
}

TEST(Archive, WritersOverwriteOnlyBytesAlreadyWritten)
{
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	uint64 Value = 0x0807060504030201ull;
	Writer << Value;
	struct FCase
	{
		int64 Position;
		int64 Num;
		bool bShown;
	};
	// A range is shown if neither number is negative and it ends by byte 8: 4 + 4 fits, 5 + 4 does
	// not. An empty range at the end still gives a pointer. In the last case the plain sum would
	// overflow, so the check cannot rely on adding the two.
	const FCase Cases[] = {
		{ 0, 8, true },
		{ 4, 4, true },
		{ 8, 0, true },
		{ 5, 4, false },
		{ 8, 1, false },
		{ -1, 1, false },
		{ 0, -1, false },
		{ INT64_MAX, 2, false },
	};
	for (const FCase& Case : Cases)
	{
		uint8* InPlace = Writer.GetSavedBytesInPlace(Case.Position, Case.Num);
		EXPECT_EQ(InPlace != nullptr, Case.bShown) << Case.Position << " " << Case.Num;
		if (InPlace)
		{
			// The pointer leads into the array's own storage, which may move when a later write
			// makes it grow, so it should be fetched again after writing.
			EXPECT_EQ(InPlace, Bytes.GetData() + Case.Position);
		}
	}
	// A patch in place is what seeking back and writing would leave, and the position stays.
	uint8* Patch = Writer.GetSavedBytesInPlace(2, 2);
	ASSERT_NE(Patch, nullptr);
	Patch[0] = 0xAA;
	Patch[1] = 0xBB;
	EXPECT_EQ(ToVector(Bytes), (std::vector<uint8>{ 1, 2, 0xAA, 0xBB, 5, 6, 7, 8 }));
	EXPECT_EQ(Writer.Tell(), 8);
	int64 Num = -7;
	// The remaining bytes are offered for loading; a writer shows none.
	EXPECT_EQ(Writer.GetRemainingBytesInPlace(Num), nullptr);
	Writer.SetError();
	// The same range was shown a moment ago; the error alone now withholds it.
	EXPECT_EQ(Writer.GetSavedBytesInPlace(0, 1), nullptr);
}

namespace
{
	struct FArchiveTestCookTarget : ITargetPlatform
	{
		FString PlatformName() const override
		{
			return TEXT("ArchiveTestPlatform");
		}
	};
}

// Only a save with a target set cooks; the target travels to proxies with the other flags.
TEST(Archive, ACookingTargetMakesOnlySavesCook)
{
	// Declared before the archives because they keep its address, so it has to outlive them.
	const FArchiveTestCookTarget Target;
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	EXPECT_FALSE(Writer.IsCooking());
	EXPECT_EQ(Writer.CookingTarget(), nullptr);
	Writer.SetCookingTarget(&Target);
	EXPECT_TRUE(Writer.IsCooking());
	FArchiveProxy Proxy(Writer);
	EXPECT_TRUE(Proxy.IsCooking());
	EXPECT_EQ(Proxy.CookingTarget(), &Target);

	FMemoryReader Reader(Bytes);
	Reader.SetCookingTarget(&Target);
	EXPECT_FALSE(Reader.IsCooking()) << "loading never cooks";
	// The proxy was made while the target was set, so this shows that clearing it on the inner
	// archive reaches the proxy afterwards.
	Writer.SetCookingTarget(nullptr);
	EXPECT_FALSE(Proxy.IsCooking());
}
