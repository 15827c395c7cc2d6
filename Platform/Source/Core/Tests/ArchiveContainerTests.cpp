/*
 * Checks the byte layout and failure behaviour of containers streamed through archives: arrays,
 * maps, sets, optionals and the strings inside them. SaveBytes and LoadBytes carry a value through
 * memory in one direction each, and ToVector and FromVector turn the bytes into std::vector so
 * they can be compared with literal byte lists. Two proxy readers wrap a memory reader and hide
 * its size; one of them also measures how greedily a loader asks for data. Broken input must leave
 * the container empty and the archive in error, whatever the container held before.
 */
#include "Serialization/ArchiveProxy.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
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

	// Value is taken by copy because the stream operator needs a modifiable reference even when
	// saving, and callers pass temporaries and values they compare later.
	template <typename T>
	TArray<uint8> SaveBytes(T Value)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		Writer << Value;
		return Bytes;
	}

	template <typename T>
	T LoadBytes(const TArray<uint8>& Bytes, bool& bOutError)
	{
		FMemoryReader Reader(Bytes);
		T Value{};
		Reader << Value;
		// Leftover bytes count as an error too, so a load that stops short of the stored data
		// fails the test as surely as one that runs past it.
		bOutError = Reader.IsError() || !Reader.AtEnd();
		return Value;
	}

	// A reader that cannot tell its position or size, like a stream: loaders must not trust a
	// stored count to size their allocation.
	class FUnsizedReader : public FArchiveProxy
	{
	public:
		using FArchiveProxy::FArchiveProxy;

		virtual int64 Tell() override
		{
			return INDEX_NONE;
		}

		virtual int64 TotalSize() override
		{
			return INDEX_NONE;
		}
	};

	// An unsized reader that notes, for every read, how much it asked for and how much had
	// arrived before it.
	class FRecordingUnsizedReader : public FUnsizedReader
	{
	public:
		using FUnsizedReader::FUnsizedReader;

		virtual void Serialize(void* V, int64 Length) override
		{
			// The count itself passes through here: 4 bytes minus 64 KiB is negative, so the
			// maximum stays 0. With 65540 bytes delivered, a request for 65540 still gives 0,
			// while one for 65541 gives 1 and fails the test.
			LargestRequestOverDelivered = std::max(LargestRequestOverDelivered, Length - std::max<int64>(Delivered, 64 * 1024));
			FUnsizedReader::Serialize(V, Length);
			// A failed read brought nothing, so counting it would raise the allowance for the next
			// request.
			if (!IsError())
			{
				Delivered += Length;
			}
		}

		int64 Delivered = 0;
		// Positive when a read asked for more than the larger of 64 KiB and what had arrived.
		int64 LargestRequestOverDelivered = 0;
	};

	struct FElement
	{
		int32 A = 0;
		FString B;

		friend FArchive& operator<<(FArchive& Ar, FElement& Element)
		{
			// One operator serves both directions, so the order here is the stored form: A first,
			// then B.
			return Ar << Element.A << Element.B;
		}

		bool operator==(const FElement& Other) const
		{
			return A == Other.A && B == Other.B;
		}
	};
}

TEST(ArchiveContainers, ArraysStoreCountThenElements)
{
	TArray<int32> Ints = { 1, -1 };
	// The count is a 32-bit 2, followed by 1 and -1 in four bytes each.
	EXPECT_EQ(ToVector(SaveBytes(Ints)), (std::vector<uint8>{ 2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF }));

	TArray<bool> Bools = { true, false, true };
	// Inside an array a bool takes one byte, so three of them follow the count in three bytes.
	EXPECT_EQ(ToVector(SaveBytes(Bools)), (std::vector<uint8>{ 3, 0, 0, 0, 1, 0, 1 }));

	TArray<FElement> Elements;
	Elements.Add(FElement{ 5, FString(TEXT("e")) });
	// One element: A as 5, then the string with count 2, which includes its terminator.
	EXPECT_EQ(ToVector(SaveBytes(Elements)), (std::vector<uint8>{ 1, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 'e', 0 }));

	TArray64<uint8> Wide;
	Wide.Add(9);
	// The 64-bit array stores an eight-byte count, so its form cannot be exchanged with that of a
	// plain array.
	EXPECT_EQ(ToVector(SaveBytes(Wide)), (std::vector<uint8>{ 1, 0, 0, 0, 0, 0, 0, 0, 9 }));

	bool bError = false;
	EXPECT_EQ(LoadBytes<TArray<int32>>(SaveBytes(Ints), bError), Ints);
	EXPECT_FALSE(bError);
	EXPECT_EQ(LoadBytes<TArray<bool>>(SaveBytes(Bools), bError), Bools);
	EXPECT_FALSE(bError);
	EXPECT_EQ(LoadBytes<TArray<FElement>>(SaveBytes(Elements), bError), Elements);
	EXPECT_FALSE(bError);
	EXPECT_EQ(LoadBytes<TArray64<uint8>>(SaveBytes(Wide), bError), Wide);
	EXPECT_FALSE(bError);
}

TEST(ArchiveContainers, ImpossibleCountsSetTheErrorAndLeaveTheArrayEmpty)
{
	const std::vector<uint8> Cases[] = {
		{ 3, 0, 0, 0, 1, 0, 0, 0 },       // three ints announced, one present
		{ 0xFF, 0xFF, 0xFF, 0x7F, 1 },    // two billion elements
		{ 0xFF, 0xFF, 0xFF, 0xFF },       // negative count
	};
	for (const std::vector<uint8>& Case : Cases)
	{
		// Every case runs against two element types: int32 of fixed size, and FElement, whose
		// stored size varies with its string. Both arrays start filled, so an empty result shows
		// that the loader cleared them.
		TArray<uint8> Bytes = FromVector(Case);
		{
			FMemoryReader Reader(Bytes);
			TArray<int32> Ints = { 42 };
			Reader << Ints;
			EXPECT_TRUE(Reader.IsError());
			EXPECT_EQ(Ints.Num(), 0);
		}
		{
			FMemoryReader Reader(Bytes);
			TArray<FElement> Elements;
			Elements.AddDefaulted(2);
			Reader << Elements;
			EXPECT_TRUE(Reader.IsError());
			EXPECT_EQ(Elements.Num(), 0);
		}
	}

	// Without a known size the loader can only find out by reading; it must still fail cleanly
	// rather than allocate for the stored count.
	for (const std::vector<uint8>& Case : { Cases[1], Cases[2] })
	{
		// The first case is left out because it is valid as bytes: three are announced and four
		// are present.
		TArray<uint8> Bytes = FromVector(Case);
		FMemoryReader Inner(Bytes);
		FUnsizedReader Reader(Inner);
		TArray<uint8> Loaded;
		Reader << Loaded;
		EXPECT_TRUE(Reader.IsError());
		EXPECT_EQ(Loaded.Num(), 0);
	}

	// The first bool is good and the second is 2; the good one must not survive the failure.
	TArray<uint8> BadBool = FromVector({ 2, 0, 0, 0, 1, 2 });
	FMemoryReader Reader(BadBool);
	TArray<bool> Bools;
	Reader << Bools;
	EXPECT_TRUE(Reader.IsError());
	EXPECT_EQ(Bools.Num(), 0);
}

TEST(ArchiveContainers, UnsizedArchivesStillLoadValidData)
{
	TArray<uint8> Payload;
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		Payload.Add(uint8(Index));
	}
	TArray<uint8> Bytes = SaveBytes(Payload);
	FString Text(TEXT("unsized"));
	{
		// The last argument starts the writer at the end of Bytes, so the string follows the array
		// instead of overwriting it.
		FMemoryWriter Writer(Bytes, false, true);
		Writer << Text;
	}
	FMemoryReader Inner(Bytes);
	FUnsizedReader Reader(Inner);
	TArray<uint8> Loaded;
	FString LoadedText;
	// The string loads correctly only if the array before it consumed exactly its own 1004 bytes.
	Reader << Loaded << LoadedText;
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(Loaded, Payload);
	EXPECT_EQ(LoadedText, Text);
}

TEST(ArchiveContainers, MapsSetsAndOptionalsRoundTrip)
{
	TMap<FString, int32> Map;
	Map.Add(FString(TEXT("one")), 1);
	Map.Add(FString(TEXT("two")), 2);
	TSet<int32> Set = { 3, 5, 8 };
	TOptional<int32> Some(7);
	TOptional<int32> None;

	// An optional is a four-byte flag followed by the value; when unset, the flag stands alone.
	EXPECT_EQ(ToVector(SaveBytes(Some)), (std::vector<uint8>{ 1, 0, 0, 0, 7, 0, 0, 0 }));
	EXPECT_EQ(ToVector(SaveBytes(None)), (std::vector<uint8>{ 0, 0, 0, 0 }));

	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	Writer << Map << Set << Some << None;

	FMemoryReader Reader(Bytes);
	TMap<FString, int32> LoadedMap;
	// The targets start with other contents, since loading must replace what is there and not
	// merge into it.
	LoadedMap.Add(FString(TEXT("stale")), 0);
	TSet<int32> LoadedSet = { 99 };
	TOptional<int32> LoadedSome;
	TOptional<int32> LoadedNone(4);
	Reader << LoadedMap << LoadedSet << LoadedSome << LoadedNone;
	EXPECT_FALSE(Reader.IsError());
	EXPECT_TRUE(Reader.AtEnd());
	EXPECT_EQ(LoadedMap.Num(), 2);
	EXPECT_EQ(LoadedMap.FindRef(FString(TEXT("one"))), 1);
	EXPECT_EQ(LoadedMap.FindRef(FString(TEXT("two"))), 2);
	EXPECT_EQ(LoadedSet.Num(), 3);
	EXPECT_TRUE(LoadedSet.Contains(3) && LoadedSet.Contains(5) && LoadedSet.Contains(8));
	ASSERT_TRUE(LoadedSome.IsSet());
	EXPECT_EQ(*LoadedSome, 7);
	EXPECT_FALSE(LoadedNone.IsSet());

	// Five ints need 20 bytes, but only four follow the count.
	TArray<uint8> Short = FromVector({ 5, 0, 0, 0, 1, 0, 0, 0 });
	FMemoryReader ShortReader(Short);
	TSet<int32> Broken = { 1 };
	ShortReader << Broken;
	EXPECT_TRUE(ShortReader.IsError());
	EXPECT_EQ(Broken.Num(), 0);
}

TEST(ArchiveContainers, UnsizedArchivesCommitMemoryOnlyAsDataArrives)
{
	// Each stream announces far more than it holds; the loader may ask for no more than what
	// has already arrived (after a small first step) and must end empty and in error.
	constexpr int32 Present = 200 * 1024;
	TArray<uint8> Data;
	Data.SetNumZeroed(Present);
	for (int32 Index = 0; Index < Present; ++Index)
	{
		// The letters contain no zero byte, so the strings meet no terminator by chance.
		Data[Index] = uint8('a' + Index % 26);
	}
	struct FCase
	{
		const char* What;
		int32 StoredCount;
	};
	// A negative count means UTF-16, so the wide case announces 50 Mi units, or 100 MiB, against
	// the 200 KiB present.
	const FCase Cases[] = {
		{"byte array", 100 * 1024 * 1024},
		{"narrow string", 50 * 1024 * 1024},
		{"wide string", -50 * 1024 * 1024},
	};
	for (const FCase& Case : Cases)
	{
		TArray<uint8> Bytes;
		{
			FMemoryWriter Writer(Bytes);
			int32 Count = Case.StoredCount;
			Writer << Count;
			// Raw bytes are written without a count of their own, so the false count above is the
			// one the loader sees.
			Writer.Serialize(Data.GetData(), Data.Num());
		}
		FMemoryReader Inner(Bytes);
		FRecordingUnsizedReader Reader(Inner);
		if (std::string(Case.What) == "byte array")
		{
			TArray<uint8> Loaded;
			Reader << Loaded;
			EXPECT_EQ(Loaded.Num(), 0) << Case.What;
		}
		else
		{
			FString Loaded;
			Reader << Loaded;
			EXPECT_TRUE(Loaded.IsEmpty()) << Case.What;
		}
		EXPECT_TRUE(Reader.IsError()) << Case.What;
		EXPECT_LE(Reader.LargestRequestOverDelivered, 0) << Case.What;
	}

	// Valid data larger than the first step still loads whole.
	TArray<uint8> Bytes = SaveBytes(Data);
	// The 204800 bytes exceed the 65536 allowed at first, so the load must grow in steps: at most
	// 65536, then 65540, then the remaining 73724.
	FMemoryReader Inner(Bytes);
	FRecordingUnsizedReader Reader(Inner);
	TArray<uint8> Loaded;
	Reader << Loaded;
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(Loaded, Data);
	EXPECT_LE(Reader.LargestRequestOverDelivered, 0);
}
