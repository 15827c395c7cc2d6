/*
 * Checks how buffers are made from a pin type, filled, and carried through an archive as a shared
 * pointer. SavePointer and LoadPointer do the round trip through a proxy archive that writes
 * objects as strings, while ForgePointer builds the same form around a structure of the test's
 * choice. The load tests start from good bytes and then damage them, or name a structure that must
 * be refused. Besides the failure itself they check what is left in the caller's pointer, which is
 * reset in some cases and kept in another.
 */
#include "Buffers/VoxelBuffer.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelGenericStructBuffer.h"
#include "VoxelBufferTestTypes.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "VoxelPinTypeTestTypes.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	// Structure references need an archive that writes objects by path.
	TArray<uint8> SavePointer(TSharedPtr<FVoxelBuffer> Buffer)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		Archive << Buffer;
		EXPECT_FALSE(Archive.IsError());
		return Bytes;
	}

	// Loads Buffer from Bytes; true when the archive did not fail. OutEnd is where it stopped.
	bool LoadPointer(const TArray<uint8>& Bytes, TSharedPtr<FVoxelBuffer>& Buffer, int64* OutEnd = nullptr)
	{
		// Reader is kept apart from the proxy around it because its position tells how far the
		// load went.
		FMemoryReader Reader(Bytes);
		FObjectAndNameAsStringProxyArchive Archive(Reader, false);
		Archive << Buffer;
		// Stored before success is decided, so a failed load reports its end position as well.
		if (OutEnd)
		{
			*OutEnd = Reader.Tell();
		}
		// Both archives are asked, so an error flagged on just one of them still counts as a
		// failure.
		return !Archive.IsError() && !Reader.IsError();
	}

	// What a writer produces for a buffer pointer naming Struct, with Body after it.
	TArray<uint8> ForgePointer(UScriptStruct* Struct, const TArray<uint8>& Body)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		// A bool takes four bytes in the archive: a pointer that is set starts with 0, 0, 0, 0 and
		// a null one is 1, 0, 0, 0.
		bool bIsNull = false;
		Archive << bIsNull;
		FVoxelUtilities::SerializeObjectWithPath(Archive, Struct);
		// Body goes straight into the array and does not move Writer's offset. Writing through
		// Archive after this would overwrite Body, so this has to stay the last step.
		Bytes.Append(Body);
		return Bytes;
	}
}

TEST(VoxelBufferCreation, MakeEmptyAndMakeDefaultByInnerType)
{
	// Types without a buffer of their own fall into groups: enums use the byte buffer; an unset
	// type, a wildcard and an object use the bool buffer; a plain structure uses the generic one.
	// A buffer type gives the same buffer as its inner type.
	const struct
	{
		FVoxelPinType Type;
		UScriptStruct* Buffer;
	} Cases[] = {
		{ FVoxelPinType::Make<float>(), FVoxelFloatBuffer::StaticStruct() },
		{ FVoxelPinType::Make<double>(), FVoxelDoubleBuffer::StaticStruct() },
		{ FVoxelPinType::Make<uint16>(), FVoxelUInt16Buffer::StaticStruct() },
		{ FVoxelPinType::Make<int32>(), FVoxelInt32Buffer::StaticStruct() },
		{ FVoxelPinType::Make<int64>(), FVoxelInt64Buffer::StaticStruct() },
		{ FVoxelPinType::Make<FName>(), FVoxelNameBuffer::StaticStruct() },
		{ FVoxelPinType::MakeEnum(StaticEnum<EVoxelPinTypeTestEnumA>()), FVoxelByteBuffer::StaticStruct() },
		{ FVoxelPinType::MakeClass(AActor::StaticClass()), FVoxelClassBuffer::StaticStruct() },
		{ FVoxelPinType::Make<bool>(), FVoxelBoolBuffer::StaticStruct() },
		{ FVoxelPinType(), FVoxelBoolBuffer::StaticStruct() },
		{ FVoxelPinType::MakeWildcard(), FVoxelBoolBuffer::StaticStruct() },
		{ FVoxelPinType::MakeObject(AActor::StaticClass()), FVoxelBoolBuffer::StaticStruct() },
		{ FVoxelPinType::Make<FColor>(), FVoxelColorBuffer::StaticStruct() },
		{ FVoxelPinType::Make<FVector>(), FVoxelVectorBuffer::StaticStruct() },
		{ FVoxelPinType::Make<FVoxelDoubleVector>(), FVoxelDoubleVectorBuffer::StaticStruct() },
		{ FVoxelPinType::Make<FVector>().GetBufferType(), FVoxelVectorBuffer::StaticStruct() },
		{ FVoxelPinType::MakeStruct(FVoxelBufferTestElement::StaticStruct()), FVoxelGenericStructBuffer::StaticStruct() },
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Type.ToString()));
		const TSharedRef<FVoxelBuffer> Empty = FVoxelBuffer::MakeEmpty(Case.Type);
		EXPECT_EQ(Empty->GetStruct(), Case.Buffer);
		EXPECT_EQ(Empty->Num(), 0);
		const TSharedRef<FVoxelBuffer> Default = FVoxelBuffer::MakeDefault(Case.Type);
		EXPECT_EQ(Default->GetStruct(), Case.Buffer);
		EXPECT_EQ(Default->Num(), 1);
	}

	// The generic buffer has one buffer structure whatever its elements are, so the table above
	// cannot tell whether the element type was kept. That is checked here, along with the default
	// values.
	const TSharedRef<FVoxelBuffer> Generic = FVoxelBuffer::MakeDefault(FVoxelPinType::MakeStruct(FVoxelBufferTestElement::StaticStruct()));
	EXPECT_EQ(Generic->GetInnerType(), FVoxelPinType::MakeStruct(FVoxelBufferTestElement::StaticStruct()));
	EXPECT_EQ(Generic->GetGeneric(0).Get<FVoxelBufferTestElement>().Value, 0);
	EXPECT_EQ(FVoxelBuffer::MakeDefault(FVoxelPinType::Make<FName>())->GetGeneric(0).Get<FName>(), FName());
}

TEST(VoxelBufferCreation, SetAllAndOptionalIndices)
{
	// Filling an empty buffer must not add an element: the count stays 0.
	const TSharedRef<FVoxelBuffer> Empty = FVoxelBuffer::MakeEmpty(FVoxelPinType::Make<int32>());
	Empty->SetAll(FVoxelRuntimePinValue::Make(3));
	EXPECT_EQ(Empty->Num(), 0);

	const TSharedRef<FVoxelBuffer> Five = FVoxelBuffer::MakeEmpty(FVoxelPinType::Make<int32>());
	Five->Allocate(5);
	Five->SetAll(FVoxelRuntimePinValue::Make(3));
	for (int32 Index = 0; Index < 5; Index++)
	{
		EXPECT_EQ(Five->GetGeneric(Index).Get<int32>(), 3);
	}

	// A vector buffer stores X, Y and Z apart, so one value has to be spread over three members
	// and put together again on reading.
	const TSharedRef<FVoxelBuffer> Vectors = FVoxelBuffer::MakeEmpty(FVoxelPinType::Make<FVector>());
	Vectors->Allocate(2);
	Vectors->SetAll(FVoxelRuntimePinValue::Make(FVector(1, 2, 3)));
	EXPECT_EQ(Vectors->GetGeneric(1).Get<FVector>(), FVector(1, 2, 3));

	FVoxelInt32Buffer Source;
	Source.Allocate(2);
	Source.Edit(0) = 10;
	Source.Edit(1) = 20;
	// Each entry is the destination of the source element at the same place: Source[0] = 10 goes
	// to element 4 and Source[1] = 20 to element 0. Elements not listed keep the 3 set before.
	const int32 Indices[] = { 4, 0 };
	Five->CopyFromOptionalIndices(Source, TConstArrayView<int32>(Indices));
	EXPECT_EQ(Five->GetGeneric(4).Get<int32>(), 10);
	EXPECT_EQ(Five->GetGeneric(0).Get<int32>(), 20);
	EXPECT_EQ(Five->GetGeneric(1).Get<int32>(), 3);
}

TEST(VoxelBufferCreation, PointerArchiveForm)
{
	// A null pointer is the flag alone, with no structure path or body after it.
	EXPECT_EQ(SavePointer(nullptr), (TArray<uint8>{ 1, 0, 0, 0 }));

	FVoxelVectorBuffer Vectors;
	Vectors.Allocate(2);
	Vectors.SetGeneric(0, FVoxelRuntimePinValue::Make(FVector(1, 2, 3)));
	Vectors.SetGeneric(1, FVoxelRuntimePinValue::Make(FVector(4, 5, 6)));
	const TArray<uint8> Bytes = SavePointer(MakeShared<FVoxelVectorBuffer>(Vectors));

	TSharedPtr<FVoxelBuffer> Loaded;
	ASSERT_TRUE(LoadPointer(Bytes, Loaded));
	ASSERT_TRUE(Loaded.IsValid());
	EXPECT_TRUE(Loaded->Identical(Vectors));

	// A null flag resets; a flag above 1 fails.
	TSharedPtr<FVoxelBuffer> Reset = Loaded;
	EXPECT_TRUE(LoadPointer({ 1, 0, 0, 0 }, Reset));
	EXPECT_FALSE(Reset.IsValid());
	TSharedPtr<FVoxelBuffer> Flagged = Loaded;
	EXPECT_FALSE(LoadPointer({ 2, 0, 0, 0 }, Flagged));
	EXPECT_FALSE(Flagged.IsValid());

	// Every truncation fails and leaves nothing half loaded.
	for (int32 Size = 0; Size < Bytes.Num(); Size++)
	{
		// Sizes run from 0 to one byte short of the whole, which is known to load from the check
		// above.
		TSharedPtr<FVoxelBuffer> Partial;
		EXPECT_FALSE(LoadPointer(TArray<uint8>(Bytes.GetData(), Size), Partial)) << Size;
		EXPECT_FALSE(Partial.IsValid()) << Size;
	}

	// Members whose counts disagree are damage, not a buffer.
	FVoxelVectorBuffer Bad;
	// Counts of 3, 2 and 3 cannot be paired, whereas a member of one element would be a constant.
	// SavePointer expects no error, so the damage is to be found on loading.
	Bad.X.Allocate(3);
	Bad.Y.Allocate(2);
	Bad.Z.Allocate(3);
	const TArray<uint8> BadBytes = SavePointer(MakeShared<FVoxelVectorBuffer>(Bad));
	TSharedPtr<FVoxelBuffer> BadLoaded;
	EXPECT_FALSE(LoadPointer(BadBytes, BadLoaded));
	EXPECT_FALSE(BadLoaded.IsValid());
}

TEST(VoxelBufferCreation, PointerArchiveTrustsOnlyConcreteBufferStructures)
{
	// A well-formed body, so that the refusals below come from the structure named and not from
	// damaged contents.
	TArray<uint8> EmptyTerminal;
	{
		FMemoryWriter Writer(EmptyTerminal);
		FVoxelFloatBuffer Empty;
		Empty.Serialize(Writer);
	}

	// The abstract bases, and structures that are no buffer at all.
	for (UScriptStruct* Struct : {
		FVoxelBuffer::StaticStruct(),
		FVoxelTerminalBuffer::StaticStruct(),
		FVoxelBufferStruct::StaticStruct(),
		FVoxelBufferTestElement::StaticStruct(),
		FVoxelPinType::StaticStruct() })
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Struct->GetName()));
		// Starts out set, so the null check afterwards proves that the failed load cleared it.
		TSharedPtr<FVoxelBuffer> Buffer = MakeShared<FVoxelFloatBuffer>();
		EXPECT_FALSE(LoadPointer(ForgePointer(Struct, EmptyTerminal), Buffer));
		EXPECT_FALSE(Buffer.IsValid());
	}

	// A structure the reader cannot find: the body is unreadable, the pointer stays as it was.
	{
		// ForgePointer needs a structure that exists. Here the flag, a null object and a path that
		// resolves to nothing are written one at a time.
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		FObjectAndNameAsStringProxyArchive Archive(Writer, false);
		bool bIsNull = false;
		Archive << bIsNull;
		UObject* NoObject = nullptr;
		Archive << NoObject;
		FString Path = TEXT("/Script/VoxelGraph.NoSuchBuffer");
		Archive << Path;
		Bytes.Append(EmptyTerminal);

		const TSharedPtr<FVoxelBuffer> Previous = MakeShared<FVoxelFloatBuffer>();
		TSharedPtr<FVoxelBuffer> Buffer = Previous;
		EXPECT_FALSE(LoadPointer(Bytes, Buffer));
		// Unlike a refused structure, an unresolved one must leave the very same buffer in place.
		EXPECT_EQ(Buffer, Previous);
	}

	// A generic buffer names no element structure: its block is skipped and the load fails.
	{
		const TSharedRef<FVoxelBuffer> Generic = FVoxelBuffer::MakeDefault(FVoxelPinType::MakeStruct(FVoxelBufferTestElement::StaticStruct()));
		TArray<uint8> Bytes = SavePointer(Generic);
		const int32 SavedSize = Bytes.Num();
		// Four extra bytes behind the saved block. If the load ran on into them, End would be
		// larger than SavedSize; the value itself is not checked.
		const int32 Marker = 0x5eed;
		Bytes.Append(reinterpret_cast<const uint8*>(&Marker), 4);
		TSharedPtr<FVoxelBuffer> Buffer;
		int64 End = 0;
		EXPECT_FALSE(LoadPointer(Bytes, Buffer, &End));
		EXPECT_FALSE(Buffer.IsValid());
		EXPECT_EQ(End, SavedSize);
	}
}
