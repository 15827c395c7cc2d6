// The tagged form of a reflected structure from outside bytes: tags, nested structures,
// arrays, sets, maps, fixed arrays, names, texts and object references.

#include "KavriFuzz.h"

#include "FuzzTypes.h"
#include "UObject/Class.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "UObject/UObjectGlobals.h"

// Reads a whole FFuzzAllKinds from the input and drops it, so what is tested is the read itself,
// with no result compared. The seeds come from the same SerializeItem call made on a writer, which
// keeps their layout in step with what the target reads. The readers and writers here are all
// opened as persistent, and that flag has to stay the same on both sides.
KAVRI_FUZZ_INIT()
{
	ProcessNewlyLoadedUObjects();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	// The view below counts in int32, so a larger Size would not survive the cast.
	if (Size > size_t(MAX_int32))
	{
		return;
	}
	FMemoryReaderView Reader(TConstArrayView<uint8>(Data, int32(Size)), true);
	FFuzzAllKinds Value;
	FFuzzAllKinds::StaticStruct()->SerializeItem(Reader, &Value, nullptr);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	FFuzzAllKinds Filled;
	Filled.bFlag = true;
	Filled.I8 = -3;
	// Needs more than 32 bits, as 65000 below needs the full unsigned 16.
	Filled.I64 = 1LL << 40;
	Filled.U16 = 65000;
	Filled.Float = 0.25f;
	Filled.Double = -1e-7;
	Filled.Enum = EFuzzEnum::Two;
	Filled.Name = FName(TEXT("Name_7"));
	Filled.String = TEXT("text with \"quotes\"");
	Filled.Text = FText::FromString(TEXT("shown"));
	Filled.Soft = FSoftObjectPath(TEXT("/Game/Fuzz/Asset.Asset"));
	Filled.Inner = FFuzzInner{4, TEXT("inner")};
	Filled.InnerArray = {FFuzzInner{1, TEXT("a")}, FFuzzInner{2, FString()}};
	Filled.Nested = {{1, 2, 3}, {}, {4}};
	Filled.Strings = {TEXT("one"), TEXT("two")};
	Filled.ByName.Add(FName(TEXT("Key")), FFuzzInner{9, TEXT("value")});
	Filled.Fixed[2] = 5;
	Filled.Vector = FVector(1.0, 2.0, 3.0);
	for (FFuzzAllKinds Copy : {Filled, FFuzzAllKinds()})
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes, true);
		FFuzzAllKinds::StaticStruct()->SerializeItem(Writer, &Copy, nullptr);
		Seeds.Add(MoveTemp(Bytes));
	}

	// A megabyte and more: long containers, as saved.
	FFuzzAllKinds Large = Filled;
	for (int32 Index = 0; Index < 12000; Index++)
	{
		Large.InnerArray.Add(FFuzzInner{Index, TEXT("inner")});
		Large.Strings.Add(FString::Printf(TEXT("string %d"), Index));
		// Number 0 means no suffix, so index 0 replaces the "Key" entry copied from Filled: 12000
		// entries result, not 12001.
		Large.ByName.Add(FName(TEXT("Key"), Index), FFuzzInner{Index, TEXT("value")});
		Large.Nested.Add({Index, Index + 1});
	}
	TArray<uint8> LargeBytes;
	FMemoryWriter LargeWriter(LargeBytes, true);
	FFuzzAllKinds::StaticStruct()->SerializeItem(LargeWriter, &Large, nullptr);
	Seeds.Add(MoveTemp(LargeBytes));
}
