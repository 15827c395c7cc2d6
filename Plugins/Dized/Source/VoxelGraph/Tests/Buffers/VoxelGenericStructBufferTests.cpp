/*
 * Exercises a buffer whose element structure is chosen at run time, using a test element that
 * pairs an integer with a text derived from it. MakeElements writes elements through generic pin
 * values, and Values reads them back through raw element pointers while checking that the text
 * still matches the number. The tests cover element operations, comparison, and the saved form
 * with truncated or damaged input. A buffer of one element acts as a constant throughout, which
 * explains several of the expected counts.
 */
#include "Buffers/VoxelGenericStructBuffer.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "VoxelBufferTestTypes.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
	using FElement = FVoxelBufferTestElement;

	// Value 2 gets the text "e2". Do not pass 0 if the result goes to Values: it would be stored
	// with "e0", while Values expects a zero element to have empty text.
	FVoxelGenericStructBuffer MakeElements(const std::vector<int32>& Values)
	{
		FVoxelGenericStructBuffer Buffer(FElement::StaticStruct());
		Buffer.Allocate(int32(Values.size()));
		for (int32 Index = 0; Index < int32(Values.size()); Index++)
		{
			Buffer.SetGeneric(Index, FVoxelRuntimePinValue::Make(FElement(Values[Index], FString::Printf(TEXT("e%d"), Values[Index]))));
		}
		return Buffer;
	}

	// The casts are unchecked, so the buffer must be a generic one holding FElement. A constant
	// yields a single value, since the loop runs to Num().
	std::vector<int32> Values(const FVoxelBuffer& Buffer)
	{
		const FVoxelGenericStructBuffer& Typed = static_cast<const FVoxelGenericStructBuffer&>(Buffer);
		std::vector<int32> Result;
		for (int32 Index = 0; Index < Typed.Num(); Index++)
		{
			const FElement& Element = *static_cast<const FElement*>(Typed.GetElement(Index));
			// The text travels with the value: a zero element has none.
			EXPECT_EQ(Element.Text, Element.Value == 0 ? FString() : FString::Printf(TEXT("e%d"), Element.Value));
			Result.push_back(Element.Value);
		}
		return Result;
	}
}

TEST(VoxelGenericStructBuffer, ElementOperations)
{
	const FVoxelGenericStructBuffer Two = MakeElements({ 1, 2 });
	// Index 1 picks the value 2, and index -1 produces a default element with value 0 and no text.
	EXPECT_EQ(Values(*Two.Gather({ 1, -1 })), (std::vector<int32>{ 2, 0 }));
	// Gathering from a constant gives a constant: one element for two indices, even though one of
	// them is -1.
	EXPECT_EQ(Values(*MakeElements({ 1 }).Gather({ 1, -1 })), (std::vector<int32>{ 1 }));
	// Element 0 has count -1 and is skipped, element 1 is written twice, and the total passed in
	// is 2.
	EXPECT_EQ(Values(*Two.Replicate({ -1, 2 }, 2)), (std::vector<int32>{ 2, 2 })) << "negative counts write nothing";
	EXPECT_EQ(Two.Replicate({}, 0)->Num(), 0);

	// Copies own their elements.
	FVoxelGenericStructBuffer Copy = MakeElements({ 1, 2, 3, 4 });
	const FVoxelGenericStructBuffer Source = Copy;
	Copy.SetGeneric(0, FVoxelRuntimePinValue::Make(FElement(9, TEXT("e9"))));
	EXPECT_EQ(Values(Source), (std::vector<int32>{ 1, 2, 3, 4 }));
	EXPECT_EQ(Copy.GetGeneric(0).Get<FElement>().Value, 9);
	EXPECT_EQ(Copy.GetInnerType(), FVoxelPinType::MakeStruct(FElement::StaticStruct()));

	FVoxelGenericStructBuffer Shrunk = MakeElements({ 1, 2, 3 });
	// Lowering the count to 1 turns the buffer into a constant, so the read at index 5 below
	// returns element 0.
	Shrunk.SetNumUnsafe(1);
	EXPECT_EQ(Values(Shrunk), (std::vector<int32>{ 1 }));
	EXPECT_EQ(Shrunk.GetGeneric(5).Get<FElement>().Value, 1) << "a constant answers for any index";

	FVoxelGenericStructBuffer Target = MakeElements({ 5, 5, 5 });
	// The arguments are source start 2, target start 0 and count 2. The source has one element, so
	// as a constant it supplies 7 for both reads, and target index 2 keeps its 5.
	Target.CopyFrom(MakeElements({ 7 }), 2, 0, 2);
	EXPECT_EQ(Values(Target), (std::vector<int32>{ 7, 7, 5 }));
	// Source element 0 (3) goes to target index 2 and source element 1 (4) to index 1; index 0 is
	// untouched.
	Target.ScatterFrom(MakeElements({ 3, 4 }), { 2, 1 });
	EXPECT_EQ(Values(Target), (std::vector<int32>{ 7, 4, 3 }));

	FVoxelBoolBuffer Condition;
	Condition.Allocate(3);
	Condition.Edit(0) = true;
	Condition.Edit(1) = false;
	Condition.Edit(2) = true;
	const FVoxelBufferSplitter Splitter(Condition);
	FVoxelGenericStructBuffer False(FElement::StaticStruct());
	FVoxelGenericStructBuffer True(FElement::StaticStruct());
	// Outputs are listed false first, then true. Position 1 goes to False, positions 0 and 2 to
	// True, and Merge below takes the parts in the same order.
	MakeElements({ 1, 2, 3 }).Split(Splitter, { &False, &True });
	EXPECT_EQ(Values(False), (std::vector<int32>{ 2 }));
	EXPECT_EQ(Values(True), (std::vector<int32>{ 1, 3 }));
	FVoxelGenericStructBuffer Merged(FElement::StaticStruct());
	Merged.Merge(Splitter, { &False, &True });
	EXPECT_EQ(Values(Merged), (std::vector<int32>{ 1, 2, 3 }));

	bool Result[2] = {};
	Two.Equal(MakeElements({ 1, 3 }), Result, false);
	EXPECT_TRUE(Result[0]);
	EXPECT_FALSE(Result[1]);

	TArray<uint64> Hashes = { 0, 0 };
	TArray<uint64> Same = { 0, 0 };
	// Hashes are mixed into what the array already holds, so both arrays start from the same zeros
	// to be comparable.
	Two.AppendHash(Hashes);
	MakeElements({ 1, 2 }).AppendHash(Same);
	EXPECT_EQ(Hashes, Same);
	EXPECT_NE(Hashes[0], Hashes[1]);
}

TEST(VoxelGenericStructBuffer, IdenticalRequiresTheSameStructure)
{
	EXPECT_TRUE(MakeElements({ 1, 2 }).Identical(MakeElements({ 1, 2 })));
	EXPECT_FALSE(MakeElements({ 1, 2 }).Identical(MakeElements({ 1, 3 })));
	// A constant and its expanded equivalent are not identical: the counts 1 and 2 differ although
	// each index would read as 1.
	EXPECT_FALSE(MakeElements({ 1 }).Identical(MakeElements({ 1, 1 })));

	FVoxelInt32Buffer Terminal;
	Terminal.Allocate(2);
	EXPECT_FALSE(MakeElements({ 1, 2 }).Identical(Terminal));

	FVoxelGenericStructBuffer Other(FVoxelBufferTestOtherElement::StaticStruct());
	Other.Allocate(2);
	FVoxelGenericStructBuffer Zero(FElement::StaticStruct());
	Zero.Allocate(2);
	EXPECT_FALSE(Zero.Identical(Other)) << "same count, another element structure";
}

TEST(VoxelGenericStructBuffer, SerializedForm)
{
	FVoxelGenericStructBuffer Source = MakeElements({ 1, 2, 3 });
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	Source.Serialize(Writer);
	ASSERT_FALSE(Writer.IsError());

	int32 BlockSize = 0;
	// The block size sits after four leading bytes and counts its own four bytes.
	std::memcpy(&BlockSize, Bytes.GetData() + 4, 4);
	EXPECT_EQ(BlockSize, Bytes.Num() - 4) << "the block runs from its size field to the end";

	FVoxelGenericStructBuffer Loaded(FElement::StaticStruct());
	FMemoryReader Reader(Bytes);
	Loaded.Serialize(Reader);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_TRUE(Loaded.Identical(Source));

	// Without an element structure the block is skipped whole and the archive fails.
	TArray<uint8> Followed = Bytes;
	// The trailing marker lets the Tell check below show that the reader stops at the end of the
	// block instead of running to the end of the archive.
	const int32 Marker = 0x5eed;
	Followed.Append(reinterpret_cast<const uint8*>(&Marker), 4);
	FVoxelGenericStructBuffer Unknown;
	FMemoryReader UnknownReader(Followed);
	Unknown.Serialize(UnknownReader);
	EXPECT_TRUE(UnknownReader.IsError());
	EXPECT_EQ(Unknown.Num(), 0);
	EXPECT_EQ(UnknownReader.Tell(), Bytes.Num());

	// Tries each proper prefix, from no bytes to one byte short. Partial starts with an element,
	// so a count of 0 afterwards shows that a failed load clears earlier contents.
	for (int32 Size = 0; Size < Bytes.Num(); Size++)
	{
		TArray<uint8> Prefix(Bytes.GetData(), Size);
		FVoxelGenericStructBuffer Partial = MakeElements({ 8 });
		FMemoryReader PrefixReader(Prefix);
		Partial.Serialize(PrefixReader);
		EXPECT_TRUE(PrefixReader.IsError()) << Size;
		EXPECT_EQ(Partial.Num(), 0) << Size;
	}
	// A negative count, one larger than the block can hold, and the int32 maximum, which overflows
	// int32 when multiplied by an element size above 1.
	for (const int32 Count : { -1, 1000, 2147483647 })
	{
		TArray<uint8> Damaged = Bytes;
		// The element count is at offset 8, right after the four leading bytes and the block size.
		std::memcpy(Damaged.GetData() + 8, &Count, 4);
		FVoxelGenericStructBuffer Bad(FElement::StaticStruct());
		FMemoryReader DamagedReader(Damaged);
		Bad.Serialize(DamagedReader);
		EXPECT_TRUE(DamagedReader.IsError()) << Count;
		EXPECT_EQ(Bad.Num(), 0) << Count;
	}
}
