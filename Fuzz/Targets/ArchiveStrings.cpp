// Strings and names read from archives. The first byte picks the archive (one that knows its
// size, or a stream that cannot tell its position or size) and the order of the values; the
// rest is what a save wrote: strings, names and arrays of both, back to back. Whatever loads
// must save and load again to the same value.

#include "FuzzArchives.h"
#include "KavriFuzz.h"

#include "Containers/UnrealString.h"
#include "Serialization/Archive.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "UObject/NameTypes.h"

namespace
{
	enum class EValueKind : uint8
	{
		String,
		Name,
		StringArray,
		NameArray,
		Num
	};

	template <typename T>
	void CheckRoundTrip(const T& Loaded)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		T Saved = Loaded;
		Writer << Saved;
		FMemoryReader Reader(Bytes);
		T Reloaded;
		Reader << Reloaded;
		Kavri::Fuzz::Require(!Reader.IsError() && Reader.AtEnd(), "a loaded value saves to bytes that load again");
		Kavri::Fuzz::Require(Reloaded == Loaded, "a loaded value reloads to itself");
	}

	template <typename T>
	bool LoadOne(FArchive& Ar)
	{
		T Value;
		Ar << Value;
		if (Ar.IsError())
		{
			Kavri::Fuzz::Require(Value == T(), "a failed load leaves nothing behind");
			return false;
		}
		CheckRoundTrip(Value);
		return true;
	}

	bool LoadValue(FArchive& Ar, EValueKind Kind)
	{
		switch (Kind)
		{
		case EValueKind::String: return LoadOne<FString>(Ar);
		case EValueKind::Name: return LoadOne<FName>(Ar);
		case EValueKind::StringArray: return LoadOne<TArray<FString>>(Ar);
		case EValueKind::NameArray: return LoadOne<TArray<FName>>(Ar);
		default: return false;
		}
	}

	void LoadAll(FArchive& Ar, uint8 Order, int64 Size)
	{
		// Each value takes at least its four-byte count, so this ends even if a loader reads nothing.
		for (int64 Step = 0; Step <= Size / 4; Step++)
		{
			if (!LoadValue(Ar, EValueKind((Order + Step) % uint8(EValueKind::Num))) || Ar.AtEnd())
			{
				return;
			}
		}
	}

	template <typename T>
	void Write(FArchive& Ar, T Value)
	{
		Ar << Value;
	}
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size < 1)
	{
		return;
	}
	const uint8 Selector = Data[0];
	const uint8* Payload = Data + 1;
	const int64 PayloadSize = int64(Size - 1);
	if (Selector & 0x80)
	{
		Kavri::Fuzz::FStreamReader Reader(Payload, PayloadSize);
		LoadAll(Reader, Selector & 0x7f, PayloadSize);
	}
	else
	{
		FMemoryReaderView Reader(TArrayView<const uint8>(Payload, int32(PayloadSize)));
		LoadAll(Reader, Selector, PayloadSize);
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// One seed per starting kind and archive, each holding one value of every kind in turn.
	for (uint8 Start = 0; Start < uint8(EValueKind::Num); Start++)
	{
		for (const uint8 Stream : {uint8(0), uint8(0x80)})
		{
			TArray<uint8> Seed;
			Seed.Add(uint8(Start | Stream));
			FMemoryWriter Writer(Seed, false, true);
			for (uint8 Kind = 0; Kind < uint8(EValueKind::Num); Kind++)
			{
				switch (EValueKind((Start + Kind) % uint8(EValueKind::Num)))
				{
				case EValueKind::String: Write(Writer, FString(TEXT("Plain text"))); break;
				case EValueKind::Name: Write(Writer, FName(TEXT("Stamp_12"))); break;
				case EValueKind::StringArray:
					Write(Writer, TArray<FString>{FString(), FString(TEXT("ascii")), FString(u"\u00e9t\u00e9 \u6c34")});
					break;
				case EValueKind::NameArray:
					Write(Writer, TArray<FName>{FName(), FName(TEXT("Layer")), FName(TEXT("Layer_0")), FName(u"\u00c9tage_3")});
					break;
				default: break;
				}
			}
			Seeds.Add(MoveTemp(Seed));
		}
	}

	// A megabyte and more: long arrays of strings and names, as a save with many entries writes.
	for (const uint8 Stream : {uint8(0), uint8(0x80)})
	{
		TArray<uint8> Large;
		Large.Add(uint8(uint8(EValueKind::StringArray) | Stream));
		FMemoryWriter Writer(Large, false, true);
		TArray<FString> Strings;
		Strings.Init(FString(u"\u00e9t\u00e9 plain text"), 32000);
		Write(Writer, Strings);
		TArray<FName> Names;
		for (int32 Index = 0; Index < 32000; Index++)
		{
			Names.Add(FName(TEXT("Layer"), Index));
		}
		Write(Writer, Names);
		Seeds.Add(MoveTemp(Large));
	}
}
