/*
 * Checks the helpers that work on reflected structures: hashing, text conversion, the search for
 * derived structures, function parameter flags and bulk data. The hash tests rebuild the expected
 * value from the parts, with Murmur3Rounds mixing 32-bit words and FoldHashes combining element
 * hashes, and compare it with HashStruct or HashProperty. Names and strings must hash as their
 * text, also when a name's hash has been kept from an earlier call. The bulk data test writes
 * through one archive and reads the same bytes back through another.
 */
#include "VoxelStructTestTypes.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Serialization/VoxelArchive.h"
#include "Serialization/BulkData.h"
#include "Serialization/ContainerArchiveOperators.h"
#include "Templates/Function.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
	uint64 Hash(const FVoxelTestHashed& Value)
	{
		return FVoxelUtilities::HashStruct(*FVoxelTestHashed::StaticStruct(), &Value);
	}

	// Runs only the mixing rounds, starting from 0. The word count and any finaliser are left to
	// the caller, because the structures and lists checked below finish differently.
	uint32 Murmur3Rounds(const uint32* Words, const int32 NumWords)
	{
		uint32 Hash = 0;
		for (int32 Index = 0; Index < NumWords; Index++)
		{
			uint32 Word = Words[Index] * 0xcc9e2d51u;
			Word = (Word << 15) | (Word >> 17);
			Hash ^= Word * 0x1b873593u;
			Hash = (Hash << 13) | (Hash >> 19);
			Hash = Hash * 5 + 0xe6546b64u;
		}
		return Hash;
	}

	// The fold of a list of element hashes, written out from its description.
	uint64 FoldHashes(const TArray<uint64>& Hashes)
	{
		// Each 64-bit hash is taken as two 32-bit words, so three elements count as 6.
		const int32 NumWords = Hashes.Num() * 2;
		const uint32 Hash = Murmur3Rounds(reinterpret_cast<const uint32*>(Hashes.GetData()), NumWords) ^ uint32(NumWords);
		// An empty list runs no rounds and has a word count of 0, so its fold is MurmurHash64(0),
		// which is 0.
		return FVoxelUtilities::MurmurHash64(uint64(Hash) * 0xff51afd7ed558ccdull);
	}
}

TEST(VoxelObjectUtilities, StructHashFollowsEveryFieldAndOnlyTheValue)
{
	FVoxelTestHashed Base;
	// Two names and one map entry are needed here: the cases below swap the names and change the
	// value stored under K.
	Base.Names = {TEXT("A"), TEXT("B")};
	Base.Counts.Add(TEXT("K"), 1);
	const uint64 BaseHash = Hash(Base);

	// Equal values, built separately, hash equally.
	FVoxelTestHashed Same;
	Same.Names = {FName(TEXT("A")), FName(TEXT("B"))};
	Same.Counts.Add(TEXT("K"), 1);
	EXPECT_EQ(Hash(Same), BaseHash);

	struct FCase
	{
		const char* Field;
		TFunction<void(FVoxelTestHashed&)> Change;
	};
	const FCase Cases[] = {
		{"bool", [](FVoxelTestHashed& V) { V.bFlag = true; }},
		{"int", [](FVoxelTestHashed& V) { V.Number = 1; }},
		{"double", [](FVoxelTestHashed& V) { V.Real = 0.5; }},
		{"name", [](FVoxelTestHashed& V) { V.Name = TEXT("N"); }},
		{"string", [](FVoxelTestHashed& V) { V.Text = TEXT("t"); }},
		{"array order", [](FVoxelTestHashed& V) { V.Names = {TEXT("B"), TEXT("A")}; }},
		{"array length", [](FVoxelTestHashed& V) { V.Names.Add(TEXT("C")); }},
		{"map value", [](FVoxelTestHashed& V) { V.Counts[TEXT("K")] = 2; }},
		{"vector", [](FVoxelTestHashed& V) { V.Position.Y = 1.0; }},
		{"instanced value", [](FVoxelTestHashed& V) { V.Instanced.InitializeAs<FVoxelTestShape>(); }},
	};
	for (const FCase& Case : Cases)
	{
		// Each case starts from a fresh copy of Base, so exactly one field differs and a failure
		// names the field that the hash missed.
		FVoxelTestHashed Changed = Base;
		Case.Change(Changed);
		EXPECT_NE(Hash(Changed), BaseHash) << Case.Field;
	}

	FVoxelInstancedStruct Empty;
	// An instanced structure that holds nothing hashes to 0, without a type to mix in.
	EXPECT_EQ(FVoxelUtilities::HashStruct(*FVoxelInstancedStruct::StaticStruct(), &Empty), 0u);
	FVoxelInstancedStruct A;
	A.InitializeAs<FVoxelTestShape>().Radius = 3;
	FVoxelInstancedStruct B = A;
	EXPECT_EQ(GetTypeHash(A), GetTypeHash(B));
	// The copy must own its value: if A and B shared it, this change would reach both and their
	// hashes would still match.
	B.Get<FVoxelTestShape>().Radius = 4;
	EXPECT_NE(GetTypeHash(A), GetTypeHash(B));
}

TEST(VoxelObjectUtilities, HashesFoldTheirPartsAsDescribed)
{
	FVoxelTestHashed Value;
	Value.Number = 7;
	Value.Name = TEXT("Folded");
	// The repeated A must count again, and B_2 brings in a name with a number suffix.
	Value.Names = {TEXT("A"), TEXT("B_2"), TEXT("A")};
	Value.Counts.Add(TEXT("K"), 3);
	Value.Position = FVector(1.0, -2.0, 0.5);

	// A structure folds the hashes of its fields, a container those of its elements.
	TArray<uint64> Fields;
	// The fold depends on order, so the fields have to be visited in the order HashStruct uses,
	// including those still at their default.
	for (TFieldIterator<FProperty> It(FVoxelTestHashed::StaticStruct()); It; ++It)
	{
		Fields.Add(FVoxelUtilities::HashProperty(**It, It->ContainerPtrToValuePtr<void>(&Value)));
	}
	EXPECT_EQ(Hash(Value), FoldHashes(Fields));

	const FProperty* NamesProperty = FVoxelTestHashed::StaticStruct()->FindPropertyByName(TEXT("Names"));
	ASSERT_TRUE(NamesProperty);
	TArray<uint64> Names;
	for (const FName Name : Value.Names)
	{
		// A name inside an array hashes as its printed text, just as a name field does.
		Names.Add(FVoxelUtilities::HashString(Name.ToString()));
	}
	EXPECT_EQ(FVoxelUtilities::HashProperty(*NamesProperty, NamesProperty->ContainerPtrToValuePtr<void>(&Value)), FoldHashes(Names));
	FVoxelTestHashed NoNames;
	// An empty array still goes through the fold, so it hashes to 0 like an empty list.
	EXPECT_EQ(FVoxelUtilities::HashProperty(*NamesProperty, NamesProperty->ContainerPtrToValuePtr<void>(&NoNames)), FoldHashes({}));

	// Engine value structures hash their raw memory: words, or one number.
	const UScriptStruct* VectorStruct = FVoxelUtilities::FindCoreUObjectStruct(TEXT("Vector"));
	ASSERT_TRUE(VectorStruct);
	const uint32* VectorWords = reinterpret_cast<const uint32*>(&Value.Position);
	// Three doubles make 6 words. The result is only XORed with that count, with no 64-bit
	// finaliser, so the upper half of the hash is 0.
	EXPECT_EQ(FVoxelUtilities::HashStruct(*VectorStruct, &Value.Position), uint64(Murmur3Rounds(VectorWords, 6) ^ 6u));
	const UScriptStruct* IntPointStruct = FVoxelUtilities::FindCoreUObjectStruct(TEXT("IntPoint"));
	ASSERT_TRUE(IntPointStruct);
	// Eight bytes are hashed as one number with X in the low half and Y in the high half: 3 and -4
	// make 0xFFFFFFFC00000003.
	const FIntPoint Point(3, -4);
	EXPECT_EQ(FVoxelUtilities::HashStruct(*IntPointStruct, &Point),
		FVoxelUtilities::MurmurHash64((uint64(uint32(3)) | (uint64(uint32(-4)) << 32)) ^ 0xecaa0261ull));
}

TEST(VoxelObjectUtilities, BoolHashesAreTheTwoConstants)
{
	const FProperty* Flag = FVoxelTestHashed::StaticStruct()->FindPropertyByName(TEXT("bFlag"));
	ASSERT_TRUE(Flag);
	FVoxelTestHashed Value;
	// The flag has not been touched yet, so this is the hash of false; the second constant belongs
	// to true.
	EXPECT_EQ(FVoxelUtilities::HashProperty(*Flag, Flag->ContainerPtrToValuePtr<void>(&Value)), 0xc24f2b3acef690f9ull);
	Value.bFlag = true;
	EXPECT_EQ(FVoxelUtilities::HashProperty(*Flag, Flag->ContainerPtrToValuePtr<void>(&Value)), 0x9fcec117d87d04c9ull);
}

TEST(VoxelObjectUtilities, NameAndStringHashesAreTheHashOfTheirText)
{
	const FProperty* NameProperty = FVoxelTestHashed::StaticStruct()->FindPropertyByName(TEXT("Name"));
	const FProperty* TextProperty = FVoxelTestHashed::StaticStruct()->FindPropertyByName(TEXT("Text"));
	ASSERT_TRUE(NameProperty && TextProperty);

	// A name hashes as the text it prints: first-seen casing, number suffix included.
	[[maybe_unused]] const FName FirstSpelling(TEXT("HashCasingProbe"));
	const TCHAR* Texts[] = {TEXT("None"), TEXT("A"), TEXT("Pin_0"), TEXT("Pin_12"), TEXT("hashcasingprobe_3"),
		TEXT("A name long enough to pass the inline storage of a small string builder, twice over: 0123456789abcdef0123456789abcdef")};
	for (const TCHAR* Text : Texts)
	{
		FVoxelTestHashed Value;
		Value.Name = FName(Text);
		Value.Text = Text;
		const FString Printed = Value.Name.ToString();
		// For hashcasingprobe_3 the two fields hash different text: the name prints as
		// HashCasingProbe_3, while the string keeps the lower case it was given.
		EXPECT_EQ(FVoxelUtilities::HashProperty(*NameProperty, NameProperty->ContainerPtrToValuePtr<void>(&Value)),
			FVoxelUtilities::HashString(Printed)) << TCHAR_TO_UTF8(*Printed);
		EXPECT_EQ(FVoxelUtilities::HashProperty(*TextProperty, TextProperty->ContainerPtrToValuePtr<void>(&Value)),
			FVoxelUtilities::HashString(Text)) << TCHAR_TO_UTF8(*Printed);
	}
	EXPECT_TRUE(FName(TEXT("hashcasingprobe_3")).ToString() == TEXT("HashCasingProbe_3"));
}

TEST(VoxelObjectUtilities, RepeatedNameHashesStayTheHashOfTheirText)
{
	const FProperty* NameProperty = FVoxelTestHashed::StaticStruct()->FindPropertyByName(TEXT("Name"));
	ASSERT_TRUE(NameProperty);

	// Hashes of names seen before are kept per thread: more names than it keeps, some sharing
	// their text and differing in number only, hashed forwards and then backwards, so that
	// kept hashes are both found again and replaced.
	const FName Base(TEXT("RepeatedHashProbe"));
	TArray<FName> Probes;
	for (int32 Index = 0; Index < 300; Index++)
	{
		// The number is stored one above the suffix it prints: 0 prints no suffix, 1 prints _0 and
		// 299 prints _298. These 300 names share one text entry, so a kept hash found by text
		// alone would be wrong for most of them.
		Probes.Add(FName(Base, Index));
		// Here the digits are part of the text, with no underscore, so each name has a text entry
		// of its own.
		Probes.Add(FName(*FString::Printf(TEXT("RepeatedHashProbe%d"), Index)));
	}
	for (const bool bBackwards : {false, true})
	{
		for (int32 Step = 0; Step < Probes.Num(); Step++)
		{
			FVoxelTestHashed Value;
			// The backward pass starts with the names hashed last, which are the likeliest to be
			// kept still, and ends with the oldest.
			Value.Name = Probes[bBackwards ? Probes.Num() - 1 - Step : Step];
			const FString Printed = Value.Name.ToString();
			ASSERT_EQ(FVoxelUtilities::HashProperty(*NameProperty, NameProperty->ContainerPtrToValuePtr<void>(&Value)),
				FVoxelUtilities::HashString(Printed)) << TCHAR_TO_UTF8(*Printed);
		}
	}
}

TEST(VoxelObjectUtilities, FunctionInputsByParameterFlags)
{
	struct FCase
	{
		const char* Rule;
		EPropertyFlags Flags;
		bool bInput;
	};
	// A return value also carries the out flag. An out parameter is an input only when passed by
	// reference, since the function can then read what the caller put there.
	const FCase Cases[] = {
		{"by value", CPF_Parm, true},
		{"return value", CPF_Parm | CPF_OutParm | CPF_ReturnParm, false},
		{"out by value", CPF_Parm | CPF_OutParm, false},
		{"out by reference", CPF_Parm | CPF_OutParm | CPF_ReferenceParm, true},
	};
	for (const FCase& Case : Cases)
	{
		// The property has no owner and is built by hand, so the flags alone decide the answer.
		FIntProperty Property(FFieldVariant(), TEXT("Param"), RF_Transient);
		Property.SetPropertyFlags(Case.Flags);
		EXPECT_EQ(FVoxelUtilities::IsFunctionInput(Property), Case.bInput) << Case.Rule;
	}
}

TEST(VoxelObjectUtilities, DerivedStructsAndTextRoundTrip)
{
	const TArray<UScriptStruct*> Without = FVoxelUtilities::GetDerivedStructs(FVoxelTestShape::StaticStruct(), false);
	const TArray<UScriptStruct*> With = FVoxelUtilities::GetDerivedStructs(FVoxelTestShape::StaticStruct(), true);
	EXPECT_FALSE(Without.Contains(FVoxelTestShape::StaticStruct()));
	EXPECT_TRUE(Without.Contains(FVoxelTestSphere::StaticStruct()));
	EXPECT_TRUE(With.Contains(FVoxelTestShape::StaticStruct()));
	// Asking for the base as well adds exactly one entry, the base itself.
	EXPECT_EQ(With.Num(), Without.Num() + 1);
	EXPECT_EQ(FVoxelUtilities::FindCoreUObjectStruct(TEXT("Vector"))->GetName(), TEXT("Vector"));
	EXPECT_EQ(FVoxelUtilities::FindCoreUObjectStruct(TEXT("NoSuchStruct")), nullptr);

	FVoxelTestSphere Sphere;
	Sphere.Radius = 12;
	Sphere.Label = TEXT("text");
	// The caller owns the property, which has to live until the text has been made from it.
	const TUniquePtr<FStructProperty> Property = FVoxelUtilities::MakeStructProperty(FVoxelTestSphere::StaticStruct());
	const FString Text = FVoxelUtilities::PropertyToText(*Property, &Sphere);
	FVoxelTestSphere Read;
	// The text is read into a second object, so both values below must have travelled through the
	// text.
	ASSERT_TRUE(FVoxelUtilities::StructFromText(FVoxelTestSphere::StaticStruct(), Text, &Read));
	EXPECT_EQ(Read.Radius, 12);
	EXPECT_EQ(Read.Label, TEXT("text"));
	EXPECT_FALSE(FVoxelUtilities::StructFromText(FVoxelTestSphere::StaticStruct(), FString(), &Read));
}

TEST(VoxelObjectUtilities, BulkDataCarriesTheSerializerBytesThroughPersistentArchivesOnly)
{
	FByteBulkData BulkData;
	TArray<int32> Saved = {1, 2, 3, 4};
	FVoxelArchiveWriter Writer;
	FVoxelUtilities::SerializeBulkData(nullptr, BulkData, Writer, [&](FArchive& Ar) { Ar << Saved; });
	ASSERT_FALSE(Writer.IsError());
	// The array is stored as a 4-byte count and four 4-byte integers, 20 bytes in all.
	EXPECT_EQ(BulkData.GetBulkDataSize(), 4 + 4 * 4);

	FByteBulkData Loaded;
	TArray<int32> Read;
	FVoxelArchiveReader Reader(Writer.Bytes);
	FVoxelUtilities::SerializeBulkData(nullptr, Loaded, Reader, [&](FArchive& Ar) { Ar << Read; });
	// The reader must have used up the bytes without an error, so writing and reading agree on the
	// layout.
	EXPECT_TRUE(Reader.IsAtCleanEnd());
	EXPECT_EQ(Read, Saved);
	// The bytes have been handed to the serializer: the bulk data keeps none.
	EXPECT_EQ(Loaded.GetBulkDataSize(), 0);

	// A serializer reading more than was stored fails the load.
	FVoxelArchiveReader Short(Writer.Bytes);
	// The first array takes all 20 stored bytes and leaves nothing for the second. That overrun
	// has to reach the outer archive as an error.
	FVoxelUtilities::SerializeBulkData(nullptr, Loaded, Short, [&](FArchive& Ar) { Ar << Read << Read; });
	EXPECT_TRUE(Short.IsError());

	FVoxelArchiveWriter Transient;
	// With persistence off the serializer must not run at all, and the archive must stay empty.
	Transient.SetIsPersistent(false);
	bool bCalled = false;
	FVoxelUtilities::SerializeBulkData(nullptr, BulkData, Transient, [&](FArchive&) { bCalled = true; });
	EXPECT_FALSE(bCalled);
	EXPECT_EQ(Transient.Bytes.Num(), 0);
}
