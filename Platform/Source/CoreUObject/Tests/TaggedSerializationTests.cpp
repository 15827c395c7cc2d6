#include "ObjectTestTypes.h"
#include "TestHelpers.h"

#include "Serialization/ArchiveProxy.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "UObject/Class.h"
#include "UObject/CoreRedirects.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	TArray<uint8> FromVector(const std::vector<uint8>& Bytes)
	{
		TArray<uint8> Result;
		Result.Append(Bytes.data(), int32(Bytes.size()));
		return Result;
	}

	template<typename T>
	TArray<uint8> SaveStruct(T& Value, const T* Defaults = nullptr)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		T::StaticStruct()->SerializeItem(Writer, &Value, Defaults);
		EXPECT_FALSE(Writer.IsError());
		return Bytes;
	}

	template<typename T>
	bool LoadStruct(const TArray<uint8>& Bytes, T& Value)
	{
		FMemoryReader Reader(Bytes);
		T::StaticStruct()->SerializeItem(Reader, &Value, nullptr);
		return !Reader.IsError();
	}
}

TEST(TaggedSerialization, StructuresRoundTripWithAndWithoutDeltas)
{
	UPackage* Package = CreatePackage(TEXT("/Game/Tagged/Targets"));
	UTestObject* Target = NewObject<UTestObject>(Package, TEXT("Target"));
	FTestAllKinds Original;
	Original.bFlag = true;
	Original.Enum = ETestEnum::Three;
	Original.InnerArray.Add(FTestInner{4, TEXT("four")});
	Original.ByGuid.Add(FGuid(9, 8, 7, 6), {FTestInner{1, TEXT("x")}, FTestInner{2, TEXT("y")}});
	Original.SoftPath = FSoftObjectPath(TEXT("/Game/Some/Asset.Asset"));
	Original.Object = Target;
	Original.Name = FName(TEXT("Saved_3"));
	Original.NameSet.Add(FName(TEXT("Tag")));
	Original.TransientValue = 99;

	for (const bool bDelta : {false, true})
	{
		const FTestAllKinds Defaults;
		const TArray<uint8> Bytes = SaveStruct(Original, bDelta ? &Defaults : nullptr);
		FTestAllKinds Loaded;
		ASSERT_TRUE(LoadStruct(Bytes, Loaded));
		EXPECT_TRUE(FTestAllKinds::StaticStruct()->CompareScriptStruct(&Original, &Loaded, 0)) << (bDelta ? "delta" : "full");
		EXPECT_TRUE(Loaded.bFlag);
		EXPECT_EQ(Loaded.Object, Target);
		EXPECT_EQ(Loaded.ByGuid.Num(), 1);
		EXPECT_EQ(Loaded.SoftPath.ToString(), TEXT("/Game/Some/Asset.Asset"));
	}
	const FTestAllKinds Defaults;
	FTestAllKinds Same;
	EXPECT_LT(SaveStruct(Same, &Defaults).Num(), SaveStruct(Same).Num() / 4) << "a delta against equal defaults is almost empty";
}

// Loading makes every element at its structure's default before reading into it, so elements
// store only their differences, which must include a member set to zero against a default of
// one, and nothing at all for an element at its default.
TEST(TaggedSerialization, ContainerElementsStoreTheirDifferencesFromTheirDefault)
{
	FTestAllKinds Original;
	Original.InnerArray = {FTestInner{}, FTestInner{0, TEXT("")}, FTestInner{1, TEXT("one")}};
	Original.ByGuid.Add(FGuid(1, 2, 3, 4), {FTestInner{0, TEXT("zero")}, FTestInner{}});
	FTestAllKinds Loaded;
	ASSERT_TRUE(LoadStruct(SaveStruct(Original), Loaded));
	EXPECT_EQ(Loaded.InnerArray, Original.InnerArray);
	ASSERT_TRUE(Loaded.ByGuid.Contains(FGuid(1, 2, 3, 4)));
	EXPECT_EQ(Loaded.ByGuid[FGuid(1, 2, 3, 4)], Original.ByGuid[FGuid(1, 2, 3, 4)]);

	// An element at its default is its end tag alone: an int32 length and "None".
	FTestAllKinds Few;
	FTestAllKinds Many;
	Many.InnerArray.SetNum(100);
	EXPECT_EQ(SaveStruct(Many).Num() - SaveStruct(Few).Num(), 100 * 9);
}

TEST(TaggedSerialization, EnumsAreStoredByName)
{
	FTestAllKinds Value;
	Value.Enum = ETestEnum::Three;
	const TArray<uint8> Bytes = SaveStruct(Value);
	const FString Needle = TEXT("ETestEnum::Three");
	bool bFound = false;
	// Strings are stored as UTF-8/ANSI when they fit, so look for the bytes.
	for (int32 Index = 0; Index + Needle.Len() <= Bytes.Num() && !bFound; ++Index)
	{
		bFound = true;
		for (int32 Char = 0; Char < Needle.Len() && bFound; ++Char)
		{
			bFound = Bytes[Index + Char] == uint8(Needle[Char]);
		}
	}
	EXPECT_TRUE(bFound);
}

TEST(TaggedSerialization, ChangedLayoutsKeepWhatStillFits)
{
	FTestLayoutOld Old;
	Old.Kept = 11;
	Old.Removed = 22;
	Old.Retyped = 33;
	Old.Nested.Value = 44;
	Old.Nested.Label = TEXT("nested");
	TArray<uint8> Bytes;
	{
		FMemoryWriter Writer(Bytes);
		FTestLayoutOld::StaticStruct()->SerializeItem(Writer, &Old, nullptr);
	}
	FTestLayoutNew New;
	FMemoryReader Reader(Bytes);
	FTestLayoutNew::StaticStruct()->SerializeItem(Reader, &New, nullptr);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(New.Kept, 11);
	EXPECT_EQ(New.Retyped, TEXT("default")) << "a field of another type keeps its default";
	EXPECT_EQ(New.Added, 42) << "a new field takes its default";
	EXPECT_EQ(New.Nested.Value, 44);
	EXPECT_EQ(New.Nested.Label, TEXT("nested"));
	EXPECT_TRUE(Reader.AtEnd());
}

TEST(TaggedSerialization, RenamedStructuresFollowTheirRedirect)
{
	// Data saved when FTestInner was called "OldInner".
	FTestLayoutOld Old;
	Old.Nested.Value = 5;
	TArray<uint8> Bytes = SaveStruct(Old);
	const FString Current = FTestInner::StaticStruct()->GetPathName();
	// Rewrite the recorded type in place (same length keeps every size valid).
	const FString RenamedSameLength = TEXT("/Script/CoreUObjectTests.OldInner2");
	ASSERT_EQ(RenamedSameLength.Len(), Current.Len());
	for (int32 Index = 0; Index + Current.Len() <= Bytes.Num(); ++Index)
	{
		bool bMatch = true;
		for (int32 Char = 0; Char < Current.Len() && bMatch; ++Char)
		{
			bMatch = Bytes[Index + Char] == uint8(Current[Char]);
		}
		if (bMatch)
		{
			for (int32 Char = 0; Char < Current.Len(); ++Char)
			{
				Bytes[Index + Char] = uint8(RenamedSameLength[Char]);
			}
		}
	}
	FTestLayoutNew WithoutRedirect;
	ASSERT_TRUE(LoadStruct(Bytes, WithoutRedirect));
	EXPECT_EQ(WithoutRedirect.Nested.Value, 1) << "an unknown structure type is skipped";

	const FCoreRedirect Redirects[] = {FCoreRedirect(ECoreRedirectFlags::Type_Struct, *RenamedSameLength, *Current)};
	ASSERT_TRUE(FCoreRedirects::AddRedirectList(Redirects, TEXT("Test")));
	FTestLayoutNew WithRedirect;
	ASSERT_TRUE(LoadStruct(Bytes, WithRedirect));
	EXPECT_EQ(WithRedirect.Nested.Value, 5);
	FCoreRedirects::RemoveRedirectList(Redirects, TEXT("Test"));
}

// Tags are matched on their stored bytes when they are exactly what the next properties write;
// everything else must still load as text: tags out of property order, a known name stored with
// another type, texts stored wide, a name that fills the bytes a tag is matched in, an end tag
// spelled in other case.
TEST(TaggedSerialization, TagsThatAreNotTheNextPropertysOwnStillLoad)
{
	const FString IntType = FTestAllKinds::StaticStruct()->FindPropertyByName(TEXT("I32"))->GetTypeDescriptor();
	const FString FloatType = FTestAllKinds::StaticStruct()->FindPropertyByName(TEXT("Float"))->GetTypeDescriptor();
	struct FTag
	{
		FString Name;
		FString Type;
		int32 Value;
		bool bWide;
	};
	const auto Write = [](const TArray<FTag>& Tags, const TCHAR* End)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		for (const FTag& Tag : Tags)
		{
			Writer.SetForceUnicode(Tag.bWide);
			FString Name = Tag.Name;
			FString Type = Tag.Type;
			int32 ArrayIndex = 0;
			int64 Size = sizeof(int32);
			int32 Value = Tag.Value;
			Writer << Name << Type << ArrayIndex << Size << Value;
		}
		Writer.SetForceUnicode(false);
		FString EndTag = End;
		Writer << EndTag;
		return Bytes;
	};
	// Float comes after I32 in the structure, so I32 after it is behind the cursor.
	const TArray<uint8> Bytes = Write({
		{TEXT("U32"), IntType, 7, false},
		{FString::ChrN(507, TEXT('x')), IntType, 3, false},
		{TEXT("Float"), FloatType, 0x3f800000, false},
		{TEXT("I32"), IntType, 5, true},
		{TEXT("I16"), IntType, 9, false},
		{TEXT("U32"), FTestAllKinds::StaticStruct()->FindPropertyByName(TEXT("U32"))->GetTypeDescriptor(), 33, false},
	}, TEXT("NONE"));
	FTestAllKinds Loaded;
	ASSERT_TRUE(LoadStruct(Bytes, Loaded));
	EXPECT_EQ(Loaded.Float, 1.f);
	EXPECT_EQ(Loaded.I32, 5) << "out of order, wide";
	EXPECT_EQ(Loaded.I16, -16) << "stored with another type: keeps its default";
	EXPECT_EQ(Loaded.U32, 33u) << "after a tag of another type, and again after one of the right type";
	EXPECT_EQ(Loaded.I8, -8);
}

TEST(TaggedSerialization, StructureOperationsRunAroundTaggedData)
{
	FTestOpsStruct Value;
	Value.Payload = 6;
	const int32 SerializeBefore = FTestOpsStruct::NumSerializeCalls;
	const int32 PostBefore = FTestOpsStruct::NumPostSerializeCalls;
	const TArray<uint8> Bytes = SaveStruct(Value);
	FTestOpsStruct Loaded;
	ASSERT_TRUE(LoadStruct(Bytes, Loaded));
	EXPECT_EQ(Loaded.Payload, 6) << "the serializer declined, so tagged properties were used";
	EXPECT_EQ(Loaded.Native, 60) << "post-serialize ran after loading";
	EXPECT_EQ(FTestOpsStruct::NumSerializeCalls, SerializeBefore + 2);
	EXPECT_EQ(FTestOpsStruct::NumPostSerializeCalls, PostBefore + 2);
}

TEST(TaggedSerialization, TruncatedOrCorruptDataFailsCleanly)
{
	FTestAllKinds Original;
	Original.InnerArray.SetNum(3);
	Original.String = TEXT("a string that is long enough to be cut somewhere inside");
	const TArray<uint8> Bytes = SaveStruct(Original);
	// Every truncation fails (or, when cut right after a complete tag, at least never crashes).
	int32 NumFailures = 0;
	for (int32 Length = 0; Length < Bytes.Num(); ++Length)
	{
		TArray<uint8> Cut(Bytes.GetData(), Length);
		FTestAllKinds Loaded;
		NumFailures += LoadStruct(Cut, Loaded) ? 0 : 1;
	}
	EXPECT_EQ(NumFailures, Bytes.Num());

	// Flipped bytes: never a crash; most flips are detected.
	int32 NumDetected = 0;
	for (int32 Index = 0; Index < Bytes.Num(); ++Index)
	{
		TArray<uint8> Corrupt = Bytes;
		Corrupt[Index] ^= 0xFF;
		FTestAllKinds Loaded;
		NumDetected += LoadStruct(Corrupt, Loaded) ? 0 : 1;
	}
	EXPECT_GT(NumDetected, 0);
}

// Tags are matched where they lie when the archive shows its bytes, and read into a buffer when
// it does not: both readings must agree on every prefix and every flipped byte of a saved
// structure, in what loads, in the error and in where the archive ends.
TEST(TaggedSerialization, TagsReadAlikeInPlaceAndThroughACopyingArchive)
{
	FTestAllKinds Original;
	Original.bFlag = true;
	Original.Enum = ETestEnum::Three;
	Original.InnerArray.Add(FTestInner{4, TEXT("four")});
	Original.Name = FName(TEXT("Saved_3"));
	Original.String = TEXT("text");
	const TArray<uint8> Bytes = SaveStruct(Original);

	const auto Check = [](const TArray<uint8>& Data, const std::string& What)
	{
		FMemoryReader InPlace(Data);
		FTestAllKinds FromInPlace;
		FTestAllKinds::StaticStruct()->SerializeItem(InPlace, &FromInPlace, nullptr);

		// A plain proxy passes bytes through but does not show them.
		FMemoryReader Inner(Data);
		FArchiveProxy Copying(Inner);
		int64 NumShown = 0;
		ASSERT_EQ(Copying.GetRemainingBytesInPlace(NumShown), nullptr);
		FTestAllKinds FromCopies;
		FTestAllKinds::StaticStruct()->SerializeItem(Copying, &FromCopies, nullptr);

		EXPECT_EQ(InPlace.IsError(), Inner.IsError()) << What;
		EXPECT_EQ(InPlace.Tell(), Inner.Tell()) << What;
		EXPECT_TRUE(FTestAllKinds::StaticStruct()->CompareScriptStruct(&FromInPlace, &FromCopies, 0)) << What;
	};
	Check(Bytes, "whole");
	for (int32 Length = 0; Length < Bytes.Num(); ++Length)
	{
		Check(TArray<uint8>(Bytes.GetData(), Length), "prefix of " + std::to_string(Length));
	}
	for (int32 Index = 0; Index < Bytes.Num(); ++Index)
	{
		TArray<uint8> Corrupt = Bytes;
		Corrupt[Index] ^= 0xFF;
		Check(Corrupt, "flip at " + std::to_string(Index));
	}
}

TEST(TaggedSerialization, ObjectsSerializeAgainstTheirArchetype)
{
	UTestObject* Object = NewObject<UTestObject>();
	Object->Value = 8;
	Object->Data.I32 = 123;
	TArray<uint8> Bytes;
	{
		FMemoryWriter Writer(Bytes);
		Object->Serialize(Writer);
	}
	TArray<uint8> DefaultBytes;
	{
		FMemoryWriter Writer(DefaultBytes);
		NewObject<UTestObject>()->Serialize(Writer);
	}
	EXPECT_LT(DefaultBytes.Num(), Bytes.Num());
	UTestObject* Loaded = NewObject<UTestObject>();
	FMemoryReader Reader(Bytes);
	Loaded->Serialize(Reader);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(Loaded->Value, 8);
	EXPECT_EQ(Loaded->Data.I32, 123);
	EXPECT_EQ(Loaded->Data.I16, -16);
}

TEST(TaggedSerialization, ImpossibleSizesAndCountsFailWithAReason)
{
	UScriptStruct* Struct = FTestAllKinds::StaticStruct();
	const FString ArrayType = Struct->FindPropertyByName(TEXT("InnerArray"))->GetTypeDescriptor();
	const FString MapType = Struct->FindPropertyByName(TEXT("ByGuid"))->GetTypeDescriptor();
	const FString SetType = Struct->FindPropertyByName(TEXT("NameSet"))->GetTypeDescriptor();
	struct FCase
	{
		const TCHAR* Name;
		FString Type;
		int64 Size;
		int32 Count;
		int32 Padding;
		const TCHAR* Reason;
	};
	// A tag whose value would run past the end, a negative size, and containers claiming more
	// elements than there are bytes: none may allocate or read beyond the data. With padding,
	// a count fits the bytes left one byte per element but not the fewest bytes an element
	// takes (a tagged structure 9, a name 4, a map entry of a structure and an array 5).
	const FCase Cases[] = {
		{TEXT("I32"), TEXT("IntProperty"), int64(1) << 40, 0, 0, TEXT("corrupt tag")},
		{TEXT("I32"), TEXT("IntProperty"), -4, 0, 0, TEXT("corrupt tag")},
		{TEXT("Unknown"), TEXT("IntProperty"), MAX_int64, 0, 0, TEXT("corrupt tag")},
		{TEXT("InnerArray"), ArrayType, 4, MAX_int32, 0, TEXT("corrupt element count")},
		{TEXT("InnerArray"), ArrayType, 4, -1, 0, TEXT("corrupt element count")},
		{TEXT("ByGuid"), MapType, 4, 1 << 30, 0, TEXT("corrupt element count")},
		{TEXT("NameSet"), SetType, 4, 1 << 30, 0, TEXT("corrupt element count")},
		{TEXT("InnerArray"), ArrayType, 4 + 64, 64, 64, TEXT("corrupt element count")},
		{TEXT("NameSet"), SetType, 4 + 64, 64, 64, TEXT("corrupt element count")},
		{TEXT("ByGuid"), MapType, 4 + 64, 64, 64, TEXT("corrupt element count")},
	};
	for (const FCase& Case : Cases)
	{
		TArray<uint8> Bytes;
		{
			FMemoryWriter Writer(Bytes);
			FString Name = Case.Name;
			FString Type = Case.Type;
			int32 ArrayIndex = 0;
			int64 Size = Case.Size;
			int32 Count = Case.Count;
			FString End = TEXT("None");
			Writer << Name << Type << ArrayIndex << Size << Count;
			for (int32 Index = 0; Index < Case.Padding; ++Index)
			{
				uint8 Zero = 0;
				Writer << Zero;
			}
			Writer << End;
		}
		FTestAllKinds Loaded;
		Loaded.InnerArray.Add(FTestInner{5, TEXT("kept")});
		FScopedLogCapture Log;
		EXPECT_FALSE(LoadStruct(Bytes, Loaded)) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_TRUE(Log.Messages.Contains(Case.Reason)) << TCHAR_TO_UTF8(Case.Name) << ": " << TCHAR_TO_UTF8(*Log.Messages);
		EXPECT_LE(Loaded.InnerArray.Num(), 1) << "nothing was allocated for the claimed elements";
	}
}

TEST(TaggedSerialization, ContainerLoadsHonourTheArchiveSizeLimit)
{
	// A valid array whose elements would take more memory than the archive allows is refused
	// before anything is allocated for it; without the limit it loads.
	FTestAllKinds Original;
	Original.InnerArray.SetNum(100);
	const TArray<uint8> Bytes = SaveStruct(Original);
	const int64 ArrayMemory = int64(100) * int64(sizeof(FTestInner));
	for (const int64 Limit : {int64(0), ArrayMemory, ArrayMemory - 1})
	{
		FMemoryReader Reader(Bytes);
		Reader.SetMaxSerializeSize(Limit);
		FTestAllKinds Loaded;
		FScopedLogCapture Log;
		FTestAllKinds::StaticStruct()->SerializeItem(Reader, &Loaded, nullptr);
		const bool bFits = Limit == 0 || Limit >= ArrayMemory;
		EXPECT_EQ(Reader.IsError(), !bFits) << Limit;
		EXPECT_EQ(Loaded.InnerArray.Num(), bFits ? 100 : 0) << Limit;
		if (!bFits)
		{
			EXPECT_TRUE(Log.Messages.Contains(TEXT("corrupt element count"))) << TCHAR_TO_UTF8(*Log.Messages);
		}
	}
}

namespace
{
	// A reader that cannot tell its position or size, like a stream.
	class FStreamReader : public FArchiveProxy
	{
	public:
		using FArchiveProxy::FArchiveProxy;
		int64 Tell() override { return INDEX_NONE; }
		int64 TotalSize() override { return INDEX_NONE; }
	};
}

TEST(TaggedSerialization, ContainerLoadsFromAStreamGrowWithTheData)
{
	// A stream cannot bound a stored count by the bytes left: the loader must make elements only
	// in step with what it reads, not a million of them for one stored number.
	const FString ArrayType = FTestAllKinds::StaticStruct()->FindPropertyByName(TEXT("InnerArray"))->GetTypeDescriptor();
	TArray<uint8> Bytes;
	{
		FMemoryWriter Writer(Bytes);
		FString Name = TEXT("InnerArray");
		FString Type = ArrayType;
		int32 ArrayIndex = 0;
		int64 Size = 4;
		int32 Count = 1000000;
		FString End = TEXT("None");
		Writer << Name << Type << ArrayIndex << Size << Count << End;
	}
	FMemoryReader Inner(Bytes);
	FStreamReader Reader(Inner);
	FTestAllKinds Loaded;
	FTestAllKinds::StaticStruct()->SerializeItem(Reader, &Loaded, nullptr);
	EXPECT_TRUE(Reader.IsError());
	EXPECT_LE(Loaded.InnerArray.Num(), 64 * 1024 / int32(sizeof(FTestInner)));

	// Valid data from a stream still loads whole.
	FTestAllKinds Original;
	Original.InnerArray.SetNum(5000);
	Original.InnerArray[4999].Label = TEXT("last");
	const TArray<uint8> Good = SaveStruct(Original);
	FMemoryReader GoodInner(Good);
	FStreamReader GoodReader(GoodInner);
	FTestAllKinds Whole;
	FTestAllKinds::StaticStruct()->SerializeItem(GoodReader, &Whole, nullptr);
	EXPECT_FALSE(GoodReader.IsError());
	ASSERT_EQ(Whole.InnerArray.Num(), 5000);
	EXPECT_EQ(Whole.InnerArray[4999].Label, TEXT("last"));
}

// Tags are written from texts kept on the property; they must be exactly what writing the name
// and type strings gives, in both string forms, and read back the same way.
TEST(TaggedSerialization, TagsAreTheNameAndTypeStrings)
{
	for (TFieldIterator<FProperty> It(FTestAllKinds::StaticStruct()); It; ++It)
	{
		const FProperty::FTagText& Tag = It->GetTagText();
		EXPECT_EQ(&Tag, &It->GetTagText()) << "built once";
		EXPECT_TRUE(Tag.Name.Equals(It->GetName()));
		EXPECT_TRUE(Tag.Type.Equals(It->GetTypeDescriptor()));
		TArray<uint8> Expected;
		FMemoryWriter Writer(Expected);
		FString Name = It->GetName();
		FString Type = It->GetTypeDescriptor();
		Writer << Name << Type;
		EXPECT_EQ(Tag.Narrow, Expected) << TCHAR_TO_UTF8(*Name);
	}

	FTestAllKinds Original;
	Original.bFlag = true;
	Original.Name = FName(TEXT("Saved_3"));
	Original.InnerArray.Add(FTestInner{4, TEXT("four")});
	TArray<uint8> Wide;
	{
		FMemoryWriter Writer(Wide);
		Writer.SetForceUnicode(true);
		FTestAllKinds::StaticStruct()->SerializeItem(Writer, &Original, nullptr);
	}
	EXPECT_GT(Wide.Num(), SaveStruct(Original).Num());
	FTestAllKinds Loaded;
	ASSERT_TRUE(LoadStruct(Wide, Loaded));
	EXPECT_TRUE(FTestAllKinds::StaticStruct()->CompareScriptStruct(&Original, &Loaded, 0));
}

// Enumeration values are found by their stored bytes when those are an enumerator's name; every
// other stored text must still load exactly as reading it as text does.
TEST(TaggedSerialization, StoredEnumerationValuesLoadAsTheirTextReads)
{
	const FProperty* EnumProperty = FTestAllKinds::StaticStruct()->FindPropertyByName(FName(TEXT("Enum")));
	const FProperty* FlagsProperty = FTestAllKinds::StaticStruct()->FindPropertyByName(FName(TEXT("Flags")));
	ASSERT_NE(EnumProperty, nullptr);
	ASSERT_NE(FlagsProperty, nullptr);
	const struct
	{
		const FProperty* Property;
		UEnum* Enum;
		std::vector<uint8> Stored;
	} Cases[] = {
		{EnumProperty, StaticEnum<ETestEnum>(), {17, 0, 0, 0, 'E', 'T', 'e', 's', 't', 'E', 'n', 'u', 'm', ':', ':', 'T', 'h', 'r', 'e', 'e', 0}},
		{EnumProperty, StaticEnum<ETestEnum>(), {17, 0, 0, 0, 'e', 't', 'e', 's', 't', 'e', 'n', 'u', 'm', ':', ':', 'Z', 'E', 'R', 'O', 0}},
		{EnumProperty, StaticEnum<ETestEnum>(), {6, 0, 0, 0, 'T', 'h', 'r', 'e', 'e', 0}},
		{EnumProperty, StaticEnum<ETestEnum>(), {7, 0, 0, 0, ' ', 'Z', 'e', 'r', 'o', '\t', 0}},
		{EnumProperty, StaticEnum<ETestEnum>(), {2, 0, 0, 0, '7', 0}},
		{EnumProperty, StaticEnum<ETestEnum>(), {7, 0, 0, 0, 'P', 'u', 'r', 'p', 'l', 'e', 0}},
		{EnumProperty, StaticEnum<ETestEnum>(), {6, 0, 0, 0, 'Z', 'e', 'r', 'o', 0, 0}},
		{EnumProperty, StaticEnum<ETestEnum>(), {6, 0, 0, 0, 'Z', 'e', 0, 'o', 'x', 0}},
		{EnumProperty, StaticEnum<ETestEnum>(), {0, 0, 0, 0}},
		{EnumProperty, StaticEnum<ETestEnum>(), {0xFA, 0xFF, 0xFF, 0xFF, 'Z', 0, 'e', 0, 'r', 0, 'o', 0, 0, 0}},
		{EnumProperty, StaticEnum<ETestEnum>(), {6, 0, 0, 0, 'Z', 'e', 'r'}},
		{FlagsProperty, StaticEnum<ETestFlags>(), {11, 0, 0, 0, 'G', 'r', 'e', 'e', 'n', '|', 'B', 'l', 'u', 'e', 0}},
		{FlagsProperty, StaticEnum<ETestFlags>(), {16, 0, 0, 0, 'E', 'T', 'e', 's', 't', 'F', 'l', 'a', 'g', 's', ':', ':', 'R', 'e', 'd', 0}},
	};
	for (const auto& Case : Cases)
	{
		const TArray<uint8> Bytes = FromVector(Case.Stored);
		FTestAllKinds Value;
		Value.Enum = ETestEnum::One;
		Value.Flags = ETestFlags::Red;
		const int64 Before = Case.Property == EnumProperty ? int64(Value.Enum) : int64(Value.Flags);
		FMemoryReader Reader(Bytes);
		Case.Property->SerializeItem(Reader, Case.Property->ContainerPtrToValuePtr<void>(&Value), nullptr);
		const int64 Loaded = Case.Property == EnumProperty ? int64(Value.Enum) : int64(Value.Flags);

		FMemoryReader TextReader(Bytes);
		FString Text;
		TextReader << Text;
		int64 Expected = Before;
		if (!TextReader.IsError())
		{
			int64 Parsed = 0;
			Expected = Case.Enum->ImportValueText(Text, Parsed) ? Parsed : Before;
		}
		const std::string What = std::to_string(Case.Stored.size()) + " bytes: " + TCHAR_TO_UTF8(*Text);
		EXPECT_EQ(uint8(Loaded), uint8(Expected)) << What;
		EXPECT_EQ(Reader.IsError(), TextReader.IsError()) << What;
		EXPECT_EQ(Reader.Tell(), TextReader.Tell()) << What;
	}
}
