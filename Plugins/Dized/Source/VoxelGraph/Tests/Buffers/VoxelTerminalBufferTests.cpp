/*
 * Exercises typed value buffers: how they share and grow storage, copy and move elements, compare,
 * hash, serialize, split by a selector, and pass values through generic pin values. Most tests
 * build a buffer from a literal list, run one operation and turn the result back into a
 * std::vector, so a failure prints the elements. The split tests hand the same buffers to Split as
 * outputs and then to Merge as inputs, which shows where each element goes and which positions are
 * lost. One-element buffers recur because they act as constants that answer for every index.
 */
#include "Buffers/VoxelTerminalBuffer.h"
#include "Buffers/VoxelBufferStorage.h"
#include "Buffers/VoxelBufferSplitter.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Graph/VoxelTestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
	FVoxelInt32Buffer MakeInt32(const std::vector<int32>& Values)
	{
		return VoxelTestBuffers::MakeBuffer<FVoxelInt32Buffer>(Values);
	}

	std::vector<int32> Values(const FVoxelBuffer& Buffer)
	{
		// The cast is unchecked, so the caller must pass a buffer that really holds int32. A
		// constant comes back as one element, because the loop stops at Num() and does not
		// broadcast.
		const FVoxelInt32Buffer& Typed = static_cast<const FVoxelInt32Buffer&>(Buffer);
		std::vector<int32> Result;
		for (int32 Index = 0; Index < Typed.Num(); Index++)
		{
			Result.push_back(Typed[Index]);
		}
		return Result;
	}
}

TEST(VoxelTerminalBuffer, ConstantsBroadcastAndStorageIsShared)
{
	FVoxelInt32Buffer Constant = MakeInt32({ 42 });
	// ANDing an index with 0 gives 0, and ANDing it with -1 leaves it unchanged. With these masks
	// index 1000 lands on element 0 of a constant, while larger buffers are indexed normally.
	EXPECT_EQ(Constant.GetIndexMask(), 0);
	for (const int32 Index : { 0, 5, 1000 })
	{
		EXPECT_EQ(Constant[Index], 42) << Index;
	}
	EXPECT_EQ(MakeInt32({ 1, 2 }).GetIndexMask(), -1);

	// Sharing is the design: a copy written without growing writes the source.
	FVoxelInt32Buffer Source = MakeInt32({ 1, 2, 3 });
	FVoxelInt32Buffer Copy = Source;
	EXPECT_EQ(FVoxelBufferStorage::GetRefCount(Source.GetRawData()), 2);
	Copy.Edit(0) = 10;
	EXPECT_EQ(Source[0], 10);

	// Growing gives the copy its own block and leaves the source alone.
	Copy.Allocate(5);
	// This write lands in the block that Allocate(5) made, so Source keeps the 10 that was written
	// while both still shared one block.
	Copy.Edit(0) = 99;
	EXPECT_EQ(Values(Source), (std::vector<int32>{ 10, 2, 3 }));
	EXPECT_EQ(FVoxelBufferStorage::GetRefCount(Source.GetRawData()), 1);

	// Shrinking keeps the block; Allocate(0) drops it.
	FVoxelInt32Buffer Shrunk = MakeInt32({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
	Shrunk.Allocate(3);
	// 40 bytes is ten int32 of 4 bytes each, the size before the shrink to three elements.
	EXPECT_EQ(Shrunk.GetAllocatedSize(), 40);
	Shrunk.Allocate(0);
	EXPECT_EQ(Shrunk.Num(), 0);
	EXPECT_EQ(Shrunk.GetAllocatedSize(), 0);
	EXPECT_EQ(Shrunk.GetRawData(), nullptr);

	// Self-assignment and assignment from a sharer keep the block alive.
	FVoxelInt32Buffer Sharer = Source;
	Source = Sharer;
	Source = static_cast<const FVoxelInt32Buffer&>(Source);
	EXPECT_EQ(Values(Source), (std::vector<int32>{ 10, 2, 3 }));
	// Source and Sharer are the two holders. Neither assignment may leave an extra reference
	// behind or drop one.
	EXPECT_EQ(FVoxelBufferStorage::GetRefCount(Source.GetRawData()), 2);

	FVoxelInt32Buffer Moved;
	Moved.MoveFrom(Sharer);
	EXPECT_EQ(Sharer.Num(), 0);
	EXPECT_EQ(Values(Moved), (std::vector<int32>{ 10, 2, 3 }));
	// MoveFrom takes over the reference held by Sharer instead of adding one, so Source and Moved
	// make 2, not 3.
	EXPECT_EQ(FVoxelBufferStorage::GetRefCount(Moved.GetRawData()), 2);
}

TEST(VoxelTerminalBuffer, ElementOperations)
{
	const FVoxelInt32Buffer Source = MakeInt32({ 7, 8, 9 });
	// Index -1 stands for no element and yields 0: indices 2, -1, 0 on { 7, 8, 9 } read 9,
	// nothing, 7.
	EXPECT_EQ(Values(*Source.Gather({ 2, -1, 0 })), (std::vector<int32>{ 9, 0, 7 }));
	// A constant stays a constant whatever the indices are. Even -1 does not force a 0 into the
	// result, which keeps one element instead of three.
	EXPECT_EQ(Values(*MakeInt32({ 7 }).Gather({ 2, -1, 0 })), (std::vector<int32>{ 7 }));
	EXPECT_EQ(Source.Gather({})->GetStruct(), FVoxelInt32Buffer::StaticStruct());

	// Each element is repeated by its own count: 7 twice, 8 not at all, 9 once. The last argument
	// is the sum of the counts, 2 + 0 + 1 = 3.
	EXPECT_EQ(Values(*Source.Replicate({ 2, 0, 1 }, 3)), (std::vector<int32>{ 7, 7, 9 }));
	EXPECT_EQ(Source.Replicate({ 0, 0, 0 }, 0)->Num(), 0);

	FVoxelInt32Buffer Target = MakeInt32({ 0, 0, 0, 0, 0, 0 });
	// The arguments after the source are source start, target start and count. Start 3 lies past
	// the single source element, which works because a constant broadcasts; positions 1 to 5
	// receive the 5.
	Target.CopyFrom(MakeInt32({ 5 }), 3, 1, 5);
	EXPECT_EQ(Values(Target), (std::vector<int32>{ 0, 5, 5, 5, 5, 5 }));
	Target.CopyFrom(Source, 1, 0, 2);
	EXPECT_EQ(Values(Target), (std::vector<int32>{ 8, 9, 5, 5, 5, 5 }));
	// The indices name target positions, the reverse of Gather: positions 5 and 3 both receive the
	// constant 1.
	Target.ScatterFrom(MakeInt32({ 1 }), { 5, 3 });
	EXPECT_EQ(Values(Target), (std::vector<int32>{ 8, 9, 5, 1, 5, 1 }));

	FVoxelInt32Buffer Expanded = MakeInt32({ 4 });
	Expanded.ExpandConstantIfNeeded(1);
	EXPECT_EQ(Expanded.Num(), 1);
	Expanded.ExpandConstantIfNeeded(4);
	EXPECT_EQ(Values(Expanded), (std::vector<int32>{ 4, 4, 4, 4 }));
	// With four elements the buffer is no longer a constant, so asking for 2 neither expands nor
	// shrinks it.
	Expanded.ExpandConstantIfNeeded(2);
	EXPECT_EQ(Expanded.Num(), 4);
}

TEST(VoxelTerminalBuffer, EqualityIsBitwise)
{
	FVoxelFloatBuffer A;
	A.Allocate(3);
	A.Edit(0) = 0.f;
	A.Edit(1) = std::nanf("1");
	A.Edit(2) = 1.f;
	FVoxelFloatBuffer B;
	B.Allocate(3);
	// -0.f equals 0.f in a float comparison but differs in the sign bit, so a bitwise comparison
	// must tell them apart.
	B.Edit(0) = -0.f;
	// Both buffers get the same NaN payload. A float comparison would call them unequal, while
	// their bits match.
	B.Edit(1) = std::nanf("1");
	B.Edit(2) = 2.f;

	bool Result[3] = { true, true, true };
	// With false as the last argument the results overwrite the array, so the initial true values
	// must not survive a mismatch.
	A.Equal(B, Result, false);
	EXPECT_FALSE(Result[0]) << "+0 against -0";
	EXPECT_TRUE(Result[1]) << "identical NaN bits";
	EXPECT_FALSE(Result[2]);

	// With true the comparison is ANDed into the array. Element 0 starts as false and stays false
	// although A equals itself.
	bool Anded[3] = { false, true, true };
	A.Equal(A, Anded, true);
	EXPECT_FALSE(Anded[0]);
	EXPECT_TRUE(Anded[1]);

	EXPECT_TRUE(A.Identical(A));
	EXPECT_FALSE(A.Identical(B));
	EXPECT_TRUE(FVoxelFloatBuffer().Identical(FVoxelFloatBuffer()));
	// Same bytes, other structure.
	EXPECT_FALSE(FVoxelFloatBuffer().Identical(FVoxelInt32Buffer()));
}

TEST(VoxelTerminalBuffer, HashesFollowPositions)
{
	TArray<uint64> Hashes = { 5, 5, 5 };
	// Hashing does not broadcast: a one-element buffer changes position 0 and leaves the other two
	// seeds at 5.
	MakeInt32({ 1 }).AppendHash(Hashes);
	EXPECT_NE(Hashes[0], 5u);
	EXPECT_EQ(Hashes[1], 5u);
	EXPECT_EQ(Hashes[2], 5u);

	// Position 0 holds 1 in both buffers and starts from the same seed, so the hashes agree there.
	// Position 1 hashes 2 against 3 and must differ.
	TArray<uint64> First = { 0, 0, 0 };
	TArray<uint64> Second = { 0, 0, 0 };
	MakeInt32({ 1, 2, 3 }).AppendHash(First);
	MakeInt32({ 1, 3, 2 }).AppendHash(Second);
	EXPECT_EQ(First[0], Second[0]);
	EXPECT_NE(First[1], Second[1]);
	EXPECT_NE(First[1], 0u);
}

TEST(VoxelTerminalBuffer, SerializedForm)
{
	// The buffer is taken as non-const because Serialize both saves and loads, depending on the
	// archive it is given.
	const auto Save = [](FVoxelBuffer& Buffer)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		Buffer.Serialize(Writer);
		return Bytes;
	};

	FVoxelFloatBuffer Empty;
	EXPECT_EQ(Save(Empty).Num(), 8);

	FVoxelFloatBuffer Three;
	Three.Allocate(3);
	Three.Edit(0) = 1.f;
	Three.Edit(1) = -2.5f;
	Three.Edit(2) = 1e30f;
	const TArray<uint8> Bytes = Save(Three);
	// Four leading bytes, a four-byte element count at offset 4, then three floats of 4 bytes. An
	// empty buffer is just the first 8 bytes.
	ASSERT_EQ(Bytes.Num(), 4 + 4 + 12);

	FVoxelFloatBuffer Loaded;
	FMemoryReader Reader(Bytes);
	Loaded.Serialize(Reader);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_TRUE(Loaded.Identical(Three));

	// Every truncation, and counts no archive could hold, are refused without allocating.
	for (int32 Size = 0; Size < Bytes.Num(); Size++)
	{
		TArray<uint8> Prefix(Bytes.GetData(), Size);
		// Starting from a filled buffer shows that a failed load also empties the target instead
		// of leaving the old three floats in it.
		FVoxelFloatBuffer Partial = Three;
		FMemoryReader PrefixReader(Prefix);
		Partial.Serialize(PrefixReader);
		EXPECT_TRUE(PrefixReader.IsError()) << Size;
		EXPECT_EQ(Partial.Num(), 0) << Size;
		EXPECT_EQ(Partial.GetAllocatedSize(), 0) << Size;
	}
	// The payload is 12 bytes, so a count of 4 needs 16 and is the smallest excess. 2147483647
	// times 4 overflows int32, so a size check in 32 bits could wrap. The lowest int32 is spelled
	// as a subtraction because 2147483648 does not fit an int.
	for (const int32 Count : { -1, -2147483647 - 1, 4, 2147483647 })
	{
		TArray<uint8> Damaged = Bytes;
		std::memcpy(Damaged.GetData() + 4, &Count, 4);
		FVoxelFloatBuffer Bad;
		FMemoryReader DamagedReader(Damaged);
		Bad.Serialize(DamagedReader);
		EXPECT_TRUE(DamagedReader.IsError()) << Count;
		EXPECT_EQ(Bad.GetAllocatedSize(), 0) << Count;
	}
}

TEST(VoxelTerminalBuffer, ReferenceElementsAreNotWrittenAsMemory)
{
	// An FName refers to an entry in a name table of the running process, so its raw bytes mean
	// nothing elsewhere. The names themselves have to be written.
	FVoxelNameBuffer Names;
	Names.Allocate(2);
	Names.Edit(0) = FName(TEXT("Stone"));
	// FName keeps a trailing _2 as a separate number, so this name also checks that the number
	// survives the round trip.
	Names.Edit(1) = FName(TEXT("Grass_2"));

	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	Names.Serialize(Writer);
	ASSERT_FALSE(Writer.IsError());

	FVoxelNameBuffer Loaded;
	FMemoryReader Reader(Bytes);
	Loaded.Serialize(Reader);
	ASSERT_FALSE(Reader.IsError());
	ASSERT_EQ(Loaded.Num(), 2);
	EXPECT_EQ(Loaded[0], FName(TEXT("Stone")));
	EXPECT_EQ(Loaded[1], FName(TEXT("Grass_2")));

	for (int32 Size = 0; Size < Bytes.Num(); Size++)
	{
		TArray<uint8> Prefix(Bytes.GetData(), Size);
		FVoxelNameBuffer Partial;
		FMemoryReader PrefixReader(Prefix);
		Partial.Serialize(PrefixReader);
		EXPECT_TRUE(PrefixReader.IsError()) << Size;
		EXPECT_EQ(Partial.Num(), 0) << Size;
	}

	// A plain byte archive has no way to write an object reference: it refuses.
	FVoxelClassBuffer Classes;
	Classes.Allocate(1);
	Classes.Edit(0) = UObject::StaticClass();
	TArray<uint8> ClassBytes;
	FMemoryWriter ClassWriter(ClassBytes);
	Classes.Serialize(ClassWriter);
	EXPECT_TRUE(ClassWriter.IsError());

	// After the first int comes a count of 1, then 8 bytes, enough for one 64-bit pointer. A
	// loader that copied elements as raw memory would accept this and produce a bogus class
	// pointer.
	const int32 Header[] = { 0, 1, 0x12345678, 0x12345678 };
	TArray<uint8> Forged(reinterpret_cast<const uint8*>(Header), sizeof(Header));
	FVoxelClassBuffer ForgedClasses;
	FMemoryReader ForgedReader(Forged);
	ForgedClasses.Serialize(ForgedReader);
	EXPECT_TRUE(ForgedReader.IsError());
	EXPECT_EQ(ForgedClasses.Num(), 0);
	EXPECT_EQ(ForgedClasses.GetAllocatedSize(), 0);
}

namespace
{
	FVoxelBoolBuffer MakeBool(const std::vector<bool>& Values)
	{
		return VoxelTestBuffers::MakeBuffer<FVoxelBoolBuffer>(Values);
	}

	// Splits Source by Splitter into fresh buffers and merges them back.
	std::vector<std::vector<int32>> SplitValues(const FVoxelInt32Buffer& Source, const FVoxelBufferSplitter& Splitter, FVoxelInt32Buffer& OutMerged)
	{
		// The vector gets its full size here and does not grow later, so the element addresses
		// collected below stay valid.
		std::vector<FVoxelInt32Buffer> Outputs(Splitter.NumOutputs);
		TArray<FVoxelBuffer*> OutputPointers;
		TArray<const FVoxelBuffer*> InputPointers;
		for (FVoxelInt32Buffer& Output : Outputs)
		{
			OutputPointers.Add(&Output);
			InputPointers.Add(&Output);
		}
		// Split has to run first: Merge reads the very buffers that Split fills.
		Source.Split(Splitter, OutputPointers);
		OutMerged.Merge(Splitter, InputPointers);

		std::vector<std::vector<int32>> Result;
		for (const FVoxelInt32Buffer& Output : Outputs)
		{
			Result.push_back(Values(Output));
		}
		return Result;
	}
}

TEST(VoxelTerminalBuffer, SplitAndMergeBySelector)
{
	// One row of the table. NumOutputs of 0 selects a bool condition with two outputs; otherwise
	// bByte chooses between a byte and an int32 selector. Merged is the result after the round
	// trip and differs from Source where positions were dropped.
	struct FCase
	{
		const char* Rule;
		std::vector<int32> Selector; // bool when NumOutputs is 0
		int32 NumOutputs;
		bool bByte;
		std::vector<int32> Source;
		std::vector<std::vector<int32>> Outputs;
		std::vector<int32> ValidOutputs;
		std::vector<int32> Merged;
	};
	// In the int32 row, selector { -1, 1, 2, 0 } with two outputs sends 8 to output 1 and 6 to
	// output 0. 7 and 9 go nowhere, so merging gives { 0, 8, 0, 6 }.
	const FCase Cases[] = {
		{ "bool: false to 0, true to 1", { 1, 0, 1 }, 0, false, { 1, 2, 3 }, { { 2 }, { 1, 3 } }, { 0, 1 }, { 1, 2, 3 } },
		{ "bool: an empty output", { 1, 1 }, 0, false, { 4, 5 }, { {}, { 4, 5 } }, { 1 }, { 4, 5 } },
		{ "int32: -1 and NumOutputs go nowhere, merge leaves 0", { -1, 1, 2, 0 }, 2, false, { 7, 8, 9, 6 }, { { 6 }, { 8 } }, { 0, 1 }, { 0, 8, 0, 6 } },
		{ "byte: values past the outputs are dropped", { 2, 5, 0 }, 3, true, { 1, 2, 3 }, { { 3 }, {}, { 1 } }, { 0, 2 }, { 1, 0, 3 } },
		{ "constant source: every valid output a constant", { 1, 0, 1 }, 0, false, { 42 }, { { 42 }, { 42 } }, { 0, 1 }, { 42, 42, 42 } },
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Rule);
		// All three selector buffers are declared ahead of the branches, so the one the splitter
		// is built from is still alive when Split and Merge run.
		FVoxelBoolBuffer Condition;
		FVoxelByteBuffer Bytes;
		FVoxelInt32Buffer Ints;
		TOptional<FVoxelBufferSplitter> Splitter;
		if (Case.NumOutputs == 0)
		{
			std::vector<bool> Bools;
			for (const int32 Value : Case.Selector)
			{
				Bools.push_back(Value != 0);
			}
			Condition = MakeBool(Bools);
			Splitter.Emplace(Condition);
		}
		else if (Case.bByte)
		{
			Bytes.Allocate(int32(Case.Selector.size()));
			for (int32 Index = 0; Index < int32(Case.Selector.size()); Index++)
			{
				Bytes.Edit(Index) = uint8(Case.Selector[Index]);
			}
			Splitter.Emplace(Bytes, Case.NumOutputs);
		}
		else
		{
			Ints = MakeInt32(Case.Selector);
			Splitter.Emplace(Ints, Case.NumOutputs);
		}

		// ValidOutputs lists the outputs that receive at least one element, in ascending order:
		// selector { 1, 1 } gives only output 1.
		EXPECT_EQ(std::vector<int32>(Splitter->ValidOutputs.GetData(), Splitter->ValidOutputs.GetData() + Splitter->ValidOutputs.Num()), Case.ValidOutputs);
		FVoxelInt32Buffer Merged;
		const std::vector<std::vector<int32>> Outputs = SplitValues(MakeInt32(Case.Source), *Splitter, Merged);
		EXPECT_EQ(Outputs, Case.Outputs);
		EXPECT_EQ(Values(Merged), Case.Merged);
	}

	// A constant input of a merge supplies every position routed to it.
	const FVoxelBoolBuffer Condition = MakeBool({ true, false, true, true });
	const FVoxelBufferSplitter Splitter(Condition);
	const FVoxelInt32Buffer False = MakeInt32({ 5 });
	const FVoxelInt32Buffer True = MakeInt32({ 9 });
	FVoxelInt32Buffer Merged;
	// Inputs are ordered by output index, so the false input comes first and the true input
	// second.
	Merged.Merge(Splitter, { &False, &True });
	EXPECT_EQ(Values(Merged), (std::vector<int32>{ 9, 5, 9, 9 }));

	// An empty buffer splits into empty buffers, whatever the selector.
	{
		const FVoxelInt32Buffer Empty;
		// Both outputs start with elements to show that Split clears what they held.
		FVoxelInt32Buffer EmptyFalse = MakeInt32({ 1, 2 });
		FVoxelInt32Buffer EmptyTrue = MakeInt32({ 3 });
		Empty.Split(Splitter, { &EmptyFalse, &EmptyTrue });
		EXPECT_EQ(EmptyFalse.Num(), 0);
		EXPECT_EQ(EmptyTrue.Num(), 0);
	}

	// A condition byte other than 0 or 1 (loaded from outside) still counts as one true element.
	FVoxelBoolBuffer Damaged = MakeBool({ true, false });
	// The byte is written through the raw pointer because assigning to a bool would turn 7 into 1.
	// Counting true elements by summing bytes would then give 7 instead of 1.
	reinterpret_cast<uint8*>(Damaged.GetRawData())[0] = 7;
	const FVoxelBufferSplitter DamagedSplitter(Damaged);
	EXPECT_EQ(DamagedSplitter.OutputCounts[0], 1);
	EXPECT_EQ(DamagedSplitter.OutputCounts[1], 1);
}

TEST(VoxelTerminalBuffer, GenericValues)
{
	FVoxelFloatBuffer Floats;
	Floats.Allocate(2);
	Floats.SetGeneric(0, FVoxelRuntimePinValue::Make(1.5f));
	Floats.SetGeneric(1, FVoxelRuntimePinValue::Make(-2.f));
	EXPECT_EQ(Floats.GetGeneric(1).Get<float>(), -2.f);
	EXPECT_EQ(Floats.GetGeneric(0).GetType(), FVoxelPinType::Make<float>());

	FVoxelInt64Buffer Constant;
	Constant.Allocate(1);
	// The value needs more than 32 bits; passing it through an int32 would leave 0.
	Constant.SetGeneric(0, FVoxelRuntimePinValue::Make(int64(1) << 40));
	EXPECT_EQ(Constant.GetGeneric(1000).Get<int64>(), int64(1) << 40) << "a constant answers for any index";
	EXPECT_EQ(Constant.GetGenericConstant().Get<int64>(), int64(1) << 40);

	FVoxelNameBuffer Names;
	Names.Allocate(1);
	Names.SetGeneric(0, FVoxelRuntimePinValue::Make(FName(TEXT("Rock"))));
	EXPECT_EQ(Names.GetGeneric(0).Get<FName>(), FName(TEXT("Rock")));

	FVoxelColorBuffer Colors;
	Colors.Allocate(1);
	// Four different channel values make any swap of channel order visible.
	Colors.SetGeneric(0, FVoxelRuntimePinValue::Make(FColor(1, 2, 3, 4)));
	const FVoxelRuntimePinValue Color = Colors.GetGeneric(0);
	EXPECT_EQ(Color.GetType(), FVoxelPinType::Make<FColor>());
	EXPECT_EQ(Color.Get<FColor>(), FColor(1, 2, 3, 4));

	FVoxelClassBuffer Classes;
	// Element 0 is read below without being set, so the zeroed allocation is what makes it a null
	// class.
	Classes.AllocateZeroed(2);
	Classes.SetGeneric(1, FVoxelRuntimePinValue::MakeClass(UObject::StaticClass(), UObject::StaticClass()));
	EXPECT_EQ(Classes.GetGeneric(0).GetClass(), nullptr);
	EXPECT_EQ(Classes.GetGeneric(1).GetClass(), UObject::StaticClass());
	EXPECT_EQ(Classes.GetGeneric(1).GetType(), FVoxelPinType::MakeClass(UObject::StaticClass()));
}
