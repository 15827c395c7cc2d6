/*
 * Checks virtual structures and the holder that owns one value of any such type: deep copies,
 * comparison, binary saving, text and network transfer. A saved holder is a version, a structure
 * path, a reference, a size and the value. SaveHolder and LoadHolder add the field After behind
 * it, so a load that stops at the wrong place is noticed by the value that follows. Damaged input
 * is made by editing saved bytes, and the tests expect either a clean skip or an error.
 */
#include "VoxelStructTestTypes.h"
#include "Serialization/VoxelArchive.h"
#include "Serialization/ContainerArchiveOperators.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/CoreRedirects.h"

#include <gtest/gtest.h>

namespace
{
	// The proxy archive writes objects and names as strings, so the bytes hold readable structure
	// names that ReplaceText can find.
	TArray64<uint8> SaveHolder(FVoxelTestHolder& Holder)
	{
		FVoxelArchiveWriter Writer;
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		Holder.First.Serialize(Proxy);
		Proxy << Holder.After;
		EXPECT_FALSE(Writer.IsError());
		return Writer.Bytes;
	}

	bool LoadHolder(const TArray64<uint8>& Bytes, FVoxelTestHolder& Holder)
	{
		FVoxelArchiveReader Reader(Bytes);
		// With false the proxy only looks objects up in memory and does not try to load missing
		// ones.
		FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
		Holder.First.Serialize(Proxy);
		Proxy << Holder.After;
		// Being at the end is part of success, so bytes left unread fail the load just as an error
		// does.
		return Reader.IsAtCleanEnd();
	}

	// Renames a structure inside saved bytes, in both string encodings.
	void ReplaceText(TArray64<uint8>& Bytes, const char* From, const char* To)
	{
		const int64 Len = int64(strlen(From));
		// The replacement must have the same length, since string counts and all later offsets in
		// the bytes stay as they were.
		ASSERT_EQ(Len, int64(strlen(To)));
		int32 NumReplaced = 0;
		// Stride 1 finds text stored as one byte per character. Stride 2 finds two-byte text,
		// where the second byte of each character has to be zero; that byte is left alone when
		// writing.
		for (int32 Stride : {1, 2})
		{
			for (int64 Start = 0; Start + Len * Stride <= Bytes.Num(); Start++)
			{
				bool bMatch = true;
				for (int64 Char = 0; Char < Len && bMatch; Char++)
				{
					bMatch = Bytes[Start + Char * Stride] == uint8(From[Char]) && (Stride == 1 || Bytes[Start + Char * Stride + 1] == 0);
				}
				if (bMatch)
				{
					for (int64 Char = 0; Char < Len; Char++)
					{
						Bytes[Start + Char * Stride] = uint8(To[Char]);
					}
					NumReplaced++;
				}
			}
		}
		// Guards the callers: if nothing matched, they would go on to test unmodified bytes.
		EXPECT_GT(NumReplaced, 0);
	}
}

TEST(VoxelVirtualStruct, ReportsItsMostDerivedStructAndCopiesThroughReflection)
{
	FVoxelTestSphere Sphere;
	Sphere.Radius = 9;
	Sphere.Label = TEXT("big");
	Sphere.Smoothness = 0.25f;
	// The calls go through a base reference, so they must find the derived type at run time.
	const FVoxelVirtualStruct& AsBase = Sphere;
	EXPECT_EQ(AsBase.GetStruct(), FVoxelTestSphere::StaticStruct());
	EXPECT_EQ(AsBase.GetCachedStruct(), FVoxelTestSphere::StaticStruct());
	EXPECT_TRUE(AsBase.IsA<FVoxelTestShape>());
	EXPECT_EQ(AsBase.Internal_GetMacroName(), TEXT("GENERATED_VIRTUAL_STRUCT_BODY"));

	// The copy is made from the base reference, yet it must hold the fields of the sphere and not
	// just those of the base.
	const TSharedRef<FVoxelTestSphere> Copy = AsBase.MakeSharedCopy<FVoxelTestSphere>();
	EXPECT_EQ(Copy->GetStruct(), FVoxelTestSphere::StaticStruct());
	EXPECT_EQ(Copy->Radius, 9);
	EXPECT_EQ(Copy->Label, TEXT("big"));
	EXPECT_EQ(Copy->Smoothness, 0.25f);
	Copy->Radius = 1;
	EXPECT_EQ(Sphere.Radius, 9);
}

TEST(VoxelInstancedStruct, CopiesAreDeepAndIndependent)
{
	FVoxelInstancedStruct Source;
	Source.InitializeAs<FVoxelTestSphere>().Radius = 3;
	FVoxelInstancedStruct Copy = Source;
	ASSERT_TRUE(Copy.IsA<FVoxelTestSphere>());
	EXPECT_NE(Copy.GetStructMemory(), Source.GetStructMemory());
	Copy.Get<FVoxelTestSphere>().Radius = 42;
	EXPECT_EQ(Source.Get<FVoxelTestSphere>().Radius, 3);

	// The engine's copy of a reflected holder is the same deep copy.
	FVoxelTestHolder HolderA;
	HolderA.First = Source;
	FVoxelTestHolder HolderB;
	// The reflected copy must run the holder's own copy. A plain copy of its bytes would leave
	// both holders owning one value, and the change below would reach HolderA.
	FVoxelTestHolder::StaticStruct()->CopyScriptStruct(&HolderB, &HolderA);
	HolderB.First.Get<FVoxelTestSphere>().Radius = 5;
	EXPECT_EQ(HolderA.First.Get<FVoxelTestSphere>().Radius, 3);

	// Assigning a holder its own value keeps it (through an alias, as real self-assignment happens).
	const FVoxelInstancedStruct& Alias = Copy;
	// Releasing the old value before reading the source would destroy the very value being copied.
	Copy = Alias;
	EXPECT_EQ(Copy.Get<FVoxelTestSphere>().Radius, 42);
	Copy = FVoxelInstancedStruct();
	EXPECT_FALSE(Copy.IsValid());
}

TEST(VoxelInstancedStruct, IdenticalCases)
{
	FVoxelInstancedStruct EmptyA;
	FVoxelInstancedStruct EmptyB;
	FVoxelInstancedStruct ShapeA;
	ShapeA.InitializeAs<FVoxelTestShape>();
	FVoxelInstancedStruct ShapeB = ShapeA;
	FVoxelInstancedStruct Sphere;
	Sphere.InitializeAs<FVoxelTestSphere>();
	FVoxelInstancedStruct ShapeChanged = ShapeA;
	// Changed after the copy was made, so ShapeA and ShapeB keep their default values.
	ShapeChanged.Get<FVoxelTestShape>().Radius = 7;

	struct FCase
	{
		const char* Rule;
		const FVoxelInstancedStruct* A;
		const FVoxelInstancedStruct* B;
		bool bIdentical;
	};
	// Type is compared as well as content: a shape and a sphere differ even when both hold
	// defaults. An empty holder equals another empty one but not a null pointer.
	const FCase Cases[] = {
		{"empty and empty", &EmptyA, &EmptyB, true},
		{"empty and null", &EmptyA, nullptr, false},
		{"same structure, same value", &ShapeA, &ShapeB, true},
		{"same structure, other value", &ShapeA, &ShapeChanged, false},
		{"different structures with default values", &ShapeA, &Sphere, false},
		{"one empty", &ShapeA, &EmptyA, false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.A->Identical(Case.B, 0), Case.bIdentical) << Case.Rule;
	}
}

TEST(VoxelInstancedStruct, EmptyHolderSavesTheNullFormAndReloadsEmpty)
{
	FVoxelTestHolder Holder;
	Holder.After = 11;
	const TArray64<uint8> Bytes = SaveHolder(Holder);

	// version 1, "<null>", a null reference (an empty path), size 0, then the next field.
	FVoxelArchiveReader Reader(Bytes);
	uint8 Version = 0;
	FString Path;
	FString Reference;
	int32 Size = -1;
	int32 After = 0;
	// Reads the fields one by one without the holder's loader, so the stored layout itself is
	// checked and not just that saving and loading agree.
	Reader << Version << Path << Reference << Size << After;
	EXPECT_TRUE(Reader.IsAtCleanEnd());
	EXPECT_EQ(Version, 1);
	EXPECT_EQ(Path, TEXT("<null>"));
	EXPECT_TRUE(Reference.IsEmpty());
	EXPECT_EQ(Size, 0);
	EXPECT_EQ(After, 11);

	FVoxelTestHolder Loaded;
	// The target starts with a value, to show that loading an empty holder clears what was there.
	Loaded.First.InitializeAs<FVoxelTestShape>();
	ASSERT_TRUE(LoadHolder(Bytes, Loaded));
	EXPECT_FALSE(Loaded.First.IsValid());
	EXPECT_EQ(Loaded.After, 11);
}

TEST(VoxelInstancedStruct, ValuesRoundTripAndTheSizeMatchesTheValueBytes)
{
	FVoxelTestHolder Holder;
	FVoxelTestSphere& Sphere = Holder.First.InitializeAs<FVoxelTestSphere>();
	Sphere.Radius = 17;
	Sphere.Label = TEXT("round");
	Sphere.Smoothness = 2.f;
	Holder.After = 5;
	const TArray64<uint8> Bytes = SaveHolder(Holder);

	FVoxelTestHolder Loaded;
	ASSERT_TRUE(LoadHolder(Bytes, Loaded));
	ASSERT_TRUE(Loaded.First.IsA<FVoxelTestSphere>());
	// Identical compares the type and every field, and After equal to 5 shows that reading ended
	// where the value did.
	EXPECT_TRUE(Loaded.First.Identical(&Holder.First, 0));
	EXPECT_EQ(Loaded.After, 5);
}

TEST(VoxelInstancedStruct, MissingStructureIsSkippedAndRenamedOneFollowsItsRedirect)
{
	FVoxelTestHolder Holder;
	Holder.First.InitializeAs<FVoxelTestRenamedNew>().Value = 77;
	Holder.After = 99;
	const TArray64<uint8> Saved = SaveHolder(Holder);

	{
		TArray64<uint8> Gone = Saved;
		// No structure has this name, so the loader must pass over the value by its stored size.
		// Only then does After read as 99.
		ReplaceText(Gone, "VoxelTestRenamedNew", "VoxelTestRenamedXyz");
		FVoxelTestHolder Loaded;
		// The earlier value must not survive when the stored type cannot be found.
		Loaded.First.InitializeAs<FVoxelTestShape>();
		ASSERT_TRUE(LoadHolder(Gone, Loaded));
		EXPECT_FALSE(Loaded.First.IsValid());
		EXPECT_EQ(Loaded.After, 99);
	}
	{
		TArray64<uint8> Old = Saved;
		ReplaceText(Old, "VoxelTestRenamedNew", "VoxelTestRenamedOld");
		const FCoreRedirect Redirect(ECoreRedirectFlags::Type_Struct, TEXT("VoxelTestRenamedOld"), TEXT("VoxelTestRenamedNew"));
		FCoreRedirects::AddRedirectList(TArrayView<const FCoreRedirect>(&Redirect, 1), TEXT("VoxelInstancedStructTests"));
		FVoxelTestHolder Loaded;
		const bool bLoaded = LoadHolder(Old, Loaded);
		// Redirects are global to the process. The list is removed before the assertion, since a
		// failed ASSERT returns at once and would leave it in force for later tests.
		FCoreRedirects::RemoveRedirectList(TArrayView<const FCoreRedirect>(&Redirect, 1), TEXT("VoxelInstancedStructTests"));
		ASSERT_TRUE(bLoaded);
		ASSERT_TRUE(Loaded.First.IsA<FVoxelTestRenamedNew>());
		EXPECT_EQ(Loaded.First.Get<FVoxelTestRenamedNew>().Value, 77);
		EXPECT_EQ(Loaded.After, 99);
	}
}

// Memory readers hand the stored path over in place: it is passed over, and read only when the
// reference beside it does not resolve, with every bad form still failing the load.
TEST(VoxelInstancedStruct, InPlaceReadersFallBackOnTheStoredPathAndRejectBadOnes)
{
	FVoxelTestHolder Holder;
	Holder.First.InitializeAs<FVoxelTestRenamedNew>().Value = 41;
	Holder.After = 8;
	TArray<uint8> Saved;
	{
		FMemoryWriter Writer(Saved);
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		Holder.First.Serialize(Proxy);
		Proxy << Holder.After;
	}
	// Both writers must give the same bytes, so the offsets worked out below apply to either form.
	ASSERT_EQ(TArray64<uint8>(Saved.GetData(), Saved.Num()), SaveHolder(Holder));

	// version, then the path's count and text, then the reference's count and text.
	int32 PathNum = 0;
	// The count follows the version byte and is therefore unaligned, hence memcpy. A positive
	// count means one byte per character, terminator included; a negative one marks wide text.
	std::memcpy(&PathNum, Saved.GetData() + 1, sizeof(PathNum));
	ASSERT_GT(PathNum, 1);
	// For a PathNum of 43 the text begins at 5 and its terminator is at 47. The reference's count
	// takes 48 to 51 and its text begins at 52.
	const int64 PathText = 1 + 4;
	const int64 PathTerminator = PathText + PathNum - 1;
	const int64 ReferenceText = PathText + PathNum + 4;

	struct FCase
	{
		const char* Name;
		TArray<TPair<int64, uint8>> Edits;
		bool bLoads;
		bool bResolves;
	};
	// Each edit sets the byte at an offset. In "both gone" the last letter of each string changes,
	// as the reference has the same length as the path. Offset 1 + 3 is the high byte of the
	// little-endian count: 0x7f makes it huge, and 0x80 makes it negative, so it is read as a wide
	// count.
	const FCase Cases[] = {
		{"as saved", {}, true, true},
		{"reference gone, path resolves", {{ReferenceText + 1, uint8('Q')}}, true, true},
		{"both gone", {{PathTerminator - 1, uint8('Q')}, {ReferenceText + PathNum - 2, uint8('Q')}}, true, false},
		{"path without terminator", {{PathTerminator, uint8('x')}}, false, false},
		{"path count past the end", {{1 + 3, uint8(0x7f)}}, false, false},
		{"wide path count past the end", {{1 + 3, uint8(0x80)}}, false, false},
	};
	for (const FCase& Case : Cases)
	{
		TArray<uint8> Bytes = Saved;
		for (const TPair<int64, uint8>& Edit : Case.Edits)
		{
			Bytes[int32(Edit.Key)] = Edit.Value;
		}
		FVoxelTestHolder Loaded;
		FMemoryReader Reader(Bytes);
		FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
		Loaded.First.Serialize(Proxy);
		Proxy << Loaded.After;
		EXPECT_EQ(!Reader.IsError() && Reader.AtEnd(), Case.bLoads) << Case.Name;
		ASSERT_EQ(Loaded.First.IsA<FVoxelTestRenamedNew>(), Case.bResolves) << Case.Name;
		// After must be right even when the type was not resolved, because the value is then
		// skipped and the load still succeeds.
		if (Case.bLoads)
		{
			EXPECT_EQ(Loaded.After, 8) << Case.Name;
		}
		if (Case.bResolves)
		{
			EXPECT_EQ(Loaded.First.Get<FVoxelTestRenamedNew>().Value, 41) << Case.Name;
		}
	}
}

TEST(VoxelInstancedStruct, EveryPrefixOfASavedHolderFailsCleanly)
{
	FVoxelTestHolder Holder;
	Holder.First.InitializeAs<FVoxelTestSphere>().Label = TEXT("prefix");
	Holder.After = 3;
	const TArray64<uint8> Bytes = SaveHolder(Holder);
	// The loop runs from zero bytes to one short of the full length, so the cut falls once inside
	// or between all the fields, After included.
	for (int64 Num = 0; Num < Bytes.Num(); Num++)
	{
		TArray64<uint8> Prefix(Bytes.GetData(), Num);
		FVoxelTestHolder Loaded;
		EXPECT_FALSE(LoadHolder(Prefix, Loaded)) << Num;
	}
}

TEST(VoxelInstancedStruct, ForgedValueSizeSetsTheErrorInsteadOfSkippingPastTheEnd)
{
	FVoxelTestHolder Holder;
	Holder.First.InitializeAs<FVoxelTestRenamedNew>();
	TArray64<uint8> Bytes = SaveHolder(Holder);
	// The type has to be unknown, as it is then that the loader relies on the stored size to skip
	// the value.
	ReplaceText(Bytes, "VoxelTestRenamedNew", "VoxelTestRenamedXyz");
	// The size field sits just before the value: find it from the end (value, then the int32 After).
	FVoxelArchiveReader Probe(Bytes);
	uint8 Version;
	FString Path;
	FString Reference;
	Probe << Version << Path << Reference;
	// Having read the version, path and reference, the probe stands on the size field.
	const int64 SizeOffset = Probe.Tell();
	// A negative size would move backwards. The full length is too much because part of the data
	// has been read already, and MAX_int32 would overflow a 32-bit sum with the current position.
	for (const int32 Forged : {-1, int32(Bytes.Num()), MAX_int32})
	{
		std::memcpy(Bytes.GetData() + SizeOffset, &Forged, 4);
		FVoxelTestHolder Loaded;
		EXPECT_FALSE(LoadHolder(Bytes, Loaded)) << Forged;
		EXPECT_FALSE(Loaded.First.IsValid());
	}
}

TEST(VoxelInstancedStruct, TextExportImportRoundTripsAndUnknownPathsFail)
{
	FVoxelInstancedStruct Holder;
	Holder.InitializeAs<FVoxelTestSphere>().Radius = 23;
	FString Text;
	ASSERT_TRUE(Holder.ExportTextItem(Text, FVoxelInstancedStruct(), nullptr, 0, nullptr));
	EXPECT_TRUE(Text.StartsWith(FVoxelTestSphere::StaticStruct()->GetPathName()));

	FVoxelInstancedStruct Imported;
	// Import advances the pointer it is given, so it gets a variable of its own and Text stays
	// intact.
	const TCHAR* Buffer = *Text;
	ASSERT_TRUE(Imported.ImportTextItem(Buffer, 0, nullptr, nullptr));
	EXPECT_TRUE(Imported.Identical(&Holder, 0));

	FString EmptyText;
	FVoxelInstancedStruct().ExportTextItem(EmptyText, FVoxelInstancedStruct(), nullptr, 0, nullptr);
	EXPECT_EQ(EmptyText, TEXT("None"));
	const TCHAR* NoneBuffer = *EmptyText;
	// Importing "None" must clear the sphere left by the import above.
	ASSERT_TRUE(Imported.ImportTextItem(NoneBuffer, 0, nullptr, nullptr));
	EXPECT_FALSE(Imported.IsValid());

	FVoxelInstancedStruct Unchanged;
	Unchanged.InitializeAs<FVoxelTestShape>().Radius = 4;
	const TCHAR* Unknown = TEXT("/Script/VoxelCoreTests.NoSuchStruct(Radius=1)");
	// A failed import leaves the earlier value untouched, so the radius is still 4.
	EXPECT_FALSE(Unchanged.ImportTextItem(Unknown, 0, nullptr, nullptr));
	EXPECT_EQ(Unchanged.Get<FVoxelTestShape>().Radius, 4);
}

TEST(VoxelInstancedStruct, NetworkPathAcceptsOnlyStructuresDerivingFromTheBase)
{
	struct FCase
	{
		const char* Rule;
		UScriptStruct* Sent;
		const UScriptStruct* Base;
		bool bAccepted;
	};
	// A null base stands for the default, which accepts structures derived from the virtual base
	// and refuses plain ones.
	const FCase Cases[] = {
		{"a virtual structure, default base", FVoxelTestSphere::StaticStruct(), nullptr, true},
		{"a plain structure, default base", FVoxelTestPlain::StaticStruct(), nullptr, false},
		{"derived from the base", FVoxelTestSphere::StaticStruct(), FVoxelTestShape::StaticStruct(), true},
		{"unrelated to the base", FVoxelTestRenamedNew::StaticStruct(), FVoxelTestShape::StaticStruct(), false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Rule);
		FVoxelInstancedStruct Sent;
		Sent.InitializeAs(Case.Sent);
		FVoxelArchiveWriter Writer;
		Writer.SetIsNetArchive(true);
		FObjectAndNameAsStringProxyArchive WriteProxy(Writer, false);
		bool bSuccess = false;
		Sent.NetSerialize(WriteProxy, nullptr, bSuccess);
		// Sending succeeds in all the cases, even for a plain structure. The check is made by the
		// receiver, whose base is set below.
		ASSERT_TRUE(bSuccess);

		FVoxelInstancedStruct Received;
		Received.SetNetBaseStruct(Case.Base);
		FVoxelArchiveReader Reader(Writer.Bytes);
		Reader.SetIsNetArchive(true);
		FObjectAndNameAsStringProxyArchive ReadProxy(Reader, false);
		Received.NetSerialize(ReadProxy, nullptr, bSuccess);
		EXPECT_EQ(bSuccess, Case.bAccepted);
		// A refusal must also put the archive in error, so the caller does not go on reading from
		// the middle of a value.
		EXPECT_EQ(Reader.IsError(), !Case.bAccepted);
		// A refused structure is not created at all: the holder stays empty.
		EXPECT_EQ(Received.GetScriptStruct(), Case.bAccepted ? Case.Sent : nullptr);
	}
}
