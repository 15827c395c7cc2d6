/*
 * Checks the small value types (optional, tuple, variant) along with the memory functions, type
 * hashes and move helpers. Most tests carry one value through a chain of changes and compare it
 * after each step, so the order of lines matters. std::string often serves as the payload because
 * it has real construction, copying and destruction. Several expectations are static_asserts,
 * which also require the expression to work at compile time.
 */
#include "Containers/Map.h"
#include "HAL/UnrealMemory.h"
#include "Misc/Optional.h"
#include "Misc/TVariant.h"
#include "Templates/Tuple.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <gtest/gtest.h>

#include <string>

TEST(TemplatesOptional, SetResetAndCompare)
{
	TOptional<std::string> Value;
	EXPECT_FALSE(Value.IsSet());
	// Returns the fallback without storing it, so the optional stays unset for the next check.
	EXPECT_EQ(Value.Get("fallback"), "fallback");
	EXPECT_EQ(Value.GetPtrOrNull(), nullptr);
	Value = std::string("text");
	EXPECT_TRUE(Value.IsSet());
	EXPECT_EQ(*Value, "text");
	EXPECT_EQ(Value->size(), 4u);

	TOptional<std::string> Copy = Value;
	EXPECT_TRUE(Copy == Value);
	// The arguments go to the string constructor for a count and a character, so "text" is
	// replaced by "xxx".
	Copy.Emplace(3, 'x');
	EXPECT_EQ(Copy.GetValue(), "xxx");
	EXPECT_FALSE(Copy == Value);
	Copy.Reset();
	EXPECT_TRUE(Copy == NullOpt);
	EXPECT_FALSE(Copy == Value);

	TOptional<std::string> Moved = MoveTemp(Value);
	EXPECT_EQ(Moved.GetValue(), "text");
	Moved = NullOpt;
	EXPECT_FALSE(Moved);

	EXPECT_EQ(MakeOptional(5).GetValue(), 5);
	EXPECT_EQ(GetTypeHash(TOptional<int32>()), 0u);
	// A set optional hashes like its value, and an int32 hashes to itself.
	EXPECT_EQ(GetTypeHash(TOptional<int32>(9)), 9u);
}

TEST(TemplatesOptionalDeathTest, GetValueOfUnsetFails)
{
	TOptional<int32> Unset;
	EXPECT_DEATH((void)Unset.GetValue(), "unset TOptional");
}

TEST(TemplatesTuple, PairsAndTuples)
{
	TPair<int32, std::string> Pair(1, "one");
	EXPECT_EQ(Pair.Key, 1);
	EXPECT_EQ(Pair.Get<1>(), "one");
	// The names bind to the pair's own members, so writing Value changes Pair.Value.
	auto& [Key, Value] = Pair;
	Value = "uno";
	EXPECT_EQ(Pair.Value, "uno");
	EXPECT_EQ(Key, 1);

	TTuple<int32, float, std::string> Triple = MakeTuple(2, 1.5f, std::string("x"));
	EXPECT_EQ(Triple.Get<0>(), 2);
	EXPECT_EQ(Triple.Get<2>(), "x");
	static_assert(TTupleArity<decltype(Triple)>::Value == 3);
	static_assert(std::is_same_v<TTupleElement<1, decltype(Triple)>::Type, float>);

	int32 A = 0;
	std::string B;
	// Tie builds a tuple of references, so the assignment writes into A and B.
	Tie(A, B) = MakeTuple(5, std::string("five"));
	EXPECT_EQ(A, 5);
	EXPECT_EQ(B, "five");

	int32 Sum = 0;
	VisitTupleElements([&Sum](const auto& Element) { Sum += int32(sizeof(Element)); }, MakeTuple(int8(1), int32(2), int64(3)));
	// The element sizes are 1, 4 and 8 bytes.
	EXPECT_EQ(Sum, 13);

	// The extra argument comes before the tuple's elements: X is 9, Y is 1 and Z is 2, which gives
	// 900 + 10 + 2.
	EXPECT_EQ(MakeTuple(1, 2).ApplyAfter([](int32 X, int32 Y, int32 Z) { return X * 100 + Y * 10 + Z; }, 9), 912);
	// The first elements are equal, so the second ones decide.
	EXPECT_TRUE(MakeTuple(1, 2) < MakeTuple(1, 3));
	EXPECT_TRUE(MakeTuple(1, 2, 3) == MakeTuple(1, 2, 3));
	EXPECT_NE(GetTypeHash(MakeTuple(1, 2)), GetTypeHash(MakeTuple(2, 1)));

	// Tuples as map keys.
	TMap<TTuple<int32, int32>, int32> Grid;
	Grid.Add(MakeTuple(1, 2), 3);
	EXPECT_EQ(Grid.FindRef(MakeTuple(1, 2)), 3);
	EXPECT_FALSE(Grid.Contains(MakeTuple(2, 1)));
}

TEST(TemplatesVariant, HoldsOneAlternative)
{
	using FValue = TVariant<FEmptyVariantState, int32, std::string>;
	FValue Value;
	EXPECT_TRUE(Value.IsType<FEmptyVariantState>());
	// Default construction picks the first alternative.
	EXPECT_EQ(Value.GetIndex(), 0u);

	Value.Set<int32>(4);
	EXPECT_TRUE(Value.IsType<int32>());
	EXPECT_EQ(Value.Get<int32>(), 4);
	// Asking for a type that is not held gives null here, whereas Get ends the process.
	EXPECT_EQ(Value.TryGet<std::string>(), nullptr);

	Value.Emplace<std::string>("abc");
	EXPECT_EQ(Value.GetIndex(), 2u);
	EXPECT_EQ(Value.Get<std::string>(), "abc");

	FValue InPlace(TInPlaceType<std::string>(), 2, 'z');
	EXPECT_EQ(InPlace.Get<std::string>(), "zz");
	static_assert(FValue::IndexOfType<std::string>() == 2);

	const int32 Length = Visit(
		[](const auto& Held)
		{
			// Held is a reference to const, so decay has to strip both before the types can match.
			if constexpr (std::is_same_v<std::decay_t<decltype(Held)>, std::string>)
			{
				return int32(Held.size());
			}
			else
			{
				return -1;
			}
		},
		InPlace);
	EXPECT_EQ(Length, 2);
	FValue Copy = InPlace;
	EXPECT_TRUE(Copy == InPlace);
}

TEST(TemplatesVariantDeathTest, GetOfOtherTypeFails)
{
	// Starts out holding its first alternative, int32, so asking for float must fail.
	TVariant<int32, float> Value;
	EXPECT_DEATH((void)Value.Get<float>(), "the variant holds another type");
}

TEST(TemplatesMemory, AlignmentSizeAndRealloc)
{
	struct FCase
	{
		SIZE_T Size;
		uint32 Alignment;
		SIZE_T ExpectedAlignment;
	};
	// Requests below 16 are raised to 16, as {100, 4} shows, while larger ones are kept. A size of
	// zero must still give a block that can be freed.
	const FCase Cases[] = {
		{1, DEFAULT_ALIGNMENT, 16},
		{0, DEFAULT_ALIGNMENT, 16},
		{100, 4, 16},
		{100, 64, 64},
		{5000, 4096, 4096},
	};
	for (const FCase& Case : Cases)
	{
		void* Block = FMemory::Malloc(Case.Size, Case.Alignment);
		ASSERT_NE(Block, nullptr);
		EXPECT_EQ(reinterpret_cast<UPTRINT>(Block) % Case.ExpectedAlignment, 0u) << Case.Size << " " << Case.Alignment;
		// Reports the size that was asked for, not a rounded block size.
		EXPECT_EQ(FMemory::GetAllocSize(Block), Case.Size);
		FMemory::Memset(Block, 0xAB, Case.Size);
		FMemory::Free(Block);
	}

	uint8* Bytes = static_cast<uint8*>(FMemory::Malloc(16));
	for (int32 Index = 0; Index < 16; ++Index)
	{
		Bytes[Index] = uint8(Index);
	}
	// Grows the block from 16 to 65536 bytes with a stricter alignment. It may move, so the result
	// replaces Bytes, and the first 16 bytes must come along.
	Bytes = static_cast<uint8*>(FMemory::Realloc(Bytes, 1 << 16, 256));
	EXPECT_EQ(reinterpret_cast<UPTRINT>(Bytes) % 256, 0u);
	for (int32 Index = 0; Index < 16; ++Index)
	{
		EXPECT_EQ(Bytes[Index], Index);
	}
	// Resizing to zero frees the block and returns null, so no Free follows.
	EXPECT_EQ(FMemory::Realloc(Bytes, 0), nullptr);
	FMemory::Free(nullptr);
	EXPECT_EQ(FMemory::GetAllocSize(nullptr), 0u);

	uint8* Zeroed = static_cast<uint8*>(FMemory::MallocZeroed(64));
	uint8 Expected[64] = {};
	EXPECT_EQ(FMemory::Memcmp(Zeroed, Expected, 64), 0);
	FMemory::Free(Zeroed);

	struct FPod
	{
		int32 A;
		float B;
	};
	FPod Pod{1, 2.f};
	FMemory::Memzero(Pod);
	EXPECT_EQ(Pod.A, 0);
	FPod Other{3, 4.f};
	FMemory::Memcpy(Pod, Other);
	EXPECT_EQ(Pod.A, 3);
}

namespace
{
	enum class ETestEnum : uint8
	{
		A = 3,
	};
}

TEST(TemplatesTypeHash, BasicTypes)
{
	EXPECT_EQ(GetTypeHash(int32(-1)), 0xFFFFFFFFu);
	EXPECT_EQ(GetTypeHash(uint8(200)), 200u);
	// The low half is 2 and the high half is 1, which enters the sum multiplied by 23, giving 25.
	EXPECT_EQ(GetTypeHash(uint64(0x100000002ull)), 2u + 23u);
	EXPECT_EQ(GetTypeHash(ETestEnum::A), 3u);
	// The expected value is the bit pattern of 1.0f.
	EXPECT_EQ(GetTypeHash(1.0f), 0x3F800000u);
	EXPECT_NE(GetTypeHash(1.0), GetTypeHash(2.0));
	int32 Values[2];
	// Only the addresses are hashed, so the elements need no values.
	EXPECT_NE(GetTypeHash(&Values[0]), GetTypeHash(&Values[1]));
	EXPECT_NE(HashCombine(1, 2), HashCombine(2, 1));
	EXPECT_NE(HashCombineFast(1, 2), HashCombineFast(2, 1));
	static_assert(HashCombine(0, 0) == HashCombine(0, 0));
}

TEST(TemplatesUnrealTemplate, MoveSwapExchange)
{
	std::string A = "a";
	std::string B = "b";
	Swap(A, B);
	EXPECT_EQ(A, "b");
	// Exchange stores "c" and hands back the old value, which the swap had made "b".
	EXPECT_EQ(Exchange(A, "c"), "b");
	EXPECT_EQ(A, "c");
	std::string Moved = MoveTemp(A);
	EXPECT_EQ(Moved, "c");
	{
		TGuardValue<std::string> Guard(B, "guarded");
		EXPECT_EQ(B, "guarded");
	}
	// The guard put back the value B had when the guard was created, which is "a" since the swap.
	EXPECT_EQ(B, "a");
	int32 Raw[5];
	static_assert(UE_ARRAY_COUNT(Raw) == 5);
	EXPECT_EQ(GetNum(Raw), 5u);
}
