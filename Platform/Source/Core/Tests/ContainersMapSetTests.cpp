/*
 * Exercises maps, multimaps and sets through their public calls: adding, finding, removing,
 * iterating, sorting and comparing. Many checks depend on element order, which follows storage
 * slots: a removal leaves a hole, a later add may fill it, and iteration skips it. Helper types
 * make hidden behaviour visible, with one key type that collides on purpose, one that counts its
 * hashes and a value type that counts its copies and moves. The final test expects the process to
 * die on missing keys and invalid ids.
 */
#include "Containers/Map.h"
#include "Containers/Set.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// A key type hashed by length only, so that collisions are common.
	struct FWord
	{
		std::string Text;

		bool operator==(const FWord& Other) const
		{
			return Text == Other.Text;
		}
		friend uint32 GetTypeHash(const FWord& Word)
		{
			// "ab", "cd" and "zz" all hash to 2, so a lookup has to compare the text to tell them
			// apart.
			return uint32(Word.Text.size());
		}
	};

	struct FNamedItem
	{
		int32 Id;
		std::string Name;
	};

	// Keys items by their id only.
	struct FNamedItemKeyFuncs : BaseKeyFuncs<FNamedItem, int32>
	{
		static int32 GetSetKey(const FNamedItem& Item)
		{
			return Item.Id;
		}
		static bool Matches(int32 A, int32 B)
		{
			return A == B;
		}
		// The hash and the match both use the id alone, so two items with the same id are one
		// element whatever their names.
		static uint32 GetKeyHash(int32 Key)
		{
			return GetTypeHash(Key);
		}
	};

	template <typename MapType>
	TArray<int32> KeysInOrder(const MapType& Map)
	{
		TArray<int32> Keys;
		for (const auto& Pair : Map)
		{
			Keys.Add(Pair.Key);
		}
		return Keys;
	}
}

TEST(ContainersMap, InsertionOrderHolesAndReplacingAdd)
{
	TMap<int32, std::string> Map;
	for (int32 Key = 0; Key < 6; ++Key)
	{
		Map.Add(Key * 10, std::to_string(Key));
	}
	EXPECT_EQ(KeysInOrder(Map), TArray<int32>({0, 10, 20, 30, 40, 50}));

	// Replacing keeps the position; removal leaves a hole that the next add fills.
	Map.Add(20, "replaced");
	EXPECT_EQ(Map.Num(), 6);
	EXPECT_EQ(Map.FindChecked(20), "replaced");
	EXPECT_EQ(KeysInOrder(Map), TArray<int32>({0, 10, 20, 30, 40, 50}));

	EXPECT_EQ(Map.Remove(10), 1);
	EXPECT_EQ(Map.Remove(10), 0);
	EXPECT_EQ(Map.Remove(40), 1);
	Map.Add(99, "a");
	Map.Add(98, "b");
	Map.Add(97, "c");
	// The hole freed last is filled first: 99 takes the slot of 40, 98 the slot of 10, and 97 goes
	// to the end once no hole is left.
	EXPECT_EQ(KeysInOrder(Map), TArray<int32>({0, 98, 20, 30, 99, 50, 97}));

	Map.CompactStable();
	EXPECT_EQ(KeysInOrder(Map), TArray<int32>({0, 98, 20, 30, 99, 50, 97}));
	// Looking up a key after the compaction shows that the hash still leads to the right element.
	// The lookup of 97 after the sorts does the same.
	EXPECT_EQ(*Map.Find(99), "a");

	Map.KeySort(TLess<int32>());
	EXPECT_EQ(KeysInOrder(Map), TArray<int32>({0, 20, 30, 50, 97, 98, 99}));
	Map.ValueSort([](const std::string& A, const std::string& B) { return A > B; });
	// The predicate sorts in descending order. Letters compare above digits, so "replaced" comes
	// first, ahead of "c", "b", "a" and the remaining digit strings.
	EXPECT_EQ(Map.begin()->Value, "replaced");
	EXPECT_EQ(*Map.Find(97), "c");
}

TEST(ContainersMap, LookupsAndRemovalHelpers)
{
	TMap<FWord, int32> Map;
	const char* Words[] = {"ab", "cd", "ef", "abc", "x", "gh"};
	for (int32 Index = 0; Index < 6; ++Index)
	{
		Map.Add(FWord{Words[Index]}, Index);
	}
	for (int32 Index = 0; Index < 6; ++Index)
	{
		ASSERT_NE(Map.Find(FWord{Words[Index]}), nullptr);
		EXPECT_EQ(*Map.Find(FWord{Words[Index]}), Index);
	}
	// This key shares its hash with four stored words, so the search meets real candidates and
	// must reject them by text.
	EXPECT_EQ(Map.Find(FWord{"zz"}), nullptr);
	EXPECT_FALSE(Map.Contains(FWord{"zz"}));
	EXPECT_EQ(Map.FindRef(FWord{"zz"}), 0);
	EXPECT_EQ(Map.FindRef(FWord{"cd"}), 1);

	int32& Added = Map.FindOrAdd(FWord{"new"});
	EXPECT_EQ(Added, 0);
	Added = 42;
	// The default of 7 is ignored because the key exists, and the 42 written through the earlier
	// reference is what comes back.
	EXPECT_EQ(Map.FindOrAdd(FWord{"new"}, 7), 42);
	EXPECT_EQ(Map.Num(), 7);

	int32 Removed = -1;
	EXPECT_TRUE(Map.RemoveAndCopyValue(FWord{"ef"}, Removed));
	EXPECT_EQ(Removed, 2);
	EXPECT_FALSE(Map.RemoveAndCopyValue(FWord{"ef"}, Removed));
	EXPECT_EQ(Map.FindAndRemoveChecked(FWord{"gh"}), 5);
	EXPECT_EQ(Map.Num(), 5);

	TArray<FWord> Keys;
	Map.GenerateKeyArray(Keys);
	TArray<int32> Values;
	Map.GenerateValueArray(Values);
	EXPECT_EQ(Keys.Num(), 5);
	// "ef" (2) and "gh" (5) are gone, so both arrays list what remains in slot order and skip the
	// holes.
	EXPECT_EQ(Values, TArray<int32>({0, 1, 3, 4, 42}));
	EXPECT_EQ(Keys[2].Text, "abc");
	EXPECT_EQ(Map.FindKey(4)->Text, "x");
}

namespace
{
	// Counts how often its keys are hashed.
	struct FCountedKey
	{
		std::string Text;
		static inline int32 NumHashes = 0;

		bool operator==(const FCountedKey& Other) const
		{
			return Text == Other.Text;
		}
		friend uint32 GetTypeHash(const FCountedKey& Key)
		{
			++NumHashes;
			return uint32(Key.Text.size());
		}
	};

	// Counts how often values are moved or copied.
	struct FCountedValue
	{
		int32 Value = 0;
		static inline int32 NumMovesAndCopies = 0;

		FCountedValue() = default;
		FCountedValue(const FCountedValue& Other)
			: Value(Other.Value)
		{
			++NumMovesAndCopies;
		}
		FCountedValue(FCountedValue&& Other)
			: Value(Other.Value)
		{
			++NumMovesAndCopies;
		}
		// Assignments are defaulted and not counted; the counter covers copy and move
		// construction.
		FCountedValue& operator=(const FCountedValue&) = default;
		FCountedValue& operator=(FCountedValue&&) = default;
	};
}

TEST(ContainersMap, FindOrAddHashesOnceAndMakesThePairInPlace)
{
	// Added where the storage has room (as loading reserves it) and into a hole.
	TMap<FCountedKey, FCountedValue> Map;
	Map.Reserve(40);
	for (int32 Index = 0; Index < 40; ++Index)
	{
		// Removing "0" opens a hole that the add of "20" can fill, while the other adds use
		// reserved room. This is also why 39 pairs remain after 40 adds.
		if (Index == 20)
		{
			Map.Remove(FCountedKey{"0"});
		}
		const FCountedKey Key{std::to_string(Index)};
		// The counters are cleared after the removal and after the key is built, so they measure
		// FindOrAdd alone.
		FCountedKey::NumHashes = 0;
		FCountedValue::NumMovesAndCopies = 0;
		Map.FindOrAdd(Key).Value = Index;
		EXPECT_EQ(FCountedKey::NumHashes, 1) << Index;
		EXPECT_LE(FCountedValue::NumMovesAndCopies, 1) << Index;
	}
	EXPECT_EQ(Map.Num(), 39);

	FCountedKey::NumHashes = 0;
	FCountedValue::NumMovesAndCopies = 0;
	EXPECT_EQ(Map.FindOrAdd(FCountedKey{"7"}).Value, 7);
	EXPECT_EQ(Map.FindOrAdd(FCountedKey{"8"}, FCountedValue()).Value, 8);
	// Two calls give two hashes, one per lookup. Building the default argument runs the default
	// constructor, which is not counted.
	EXPECT_EQ(FCountedKey::NumHashes, 2);
	EXPECT_EQ(FCountedValue::NumMovesAndCopies, 0) << "a found value is left alone";

	// A value read from another element of the same map, added while the storage grows.
	TMap<int32, std::string> Strings;
	Strings.Add(0, std::string(100, 'a'));
	for (int32 Key = 1; Key < 64; ++Key)
	{
		// The value passed in comes from the map that is being added to. If growth released the
		// old storage before the new pair was built, a reference to that value would dangle.
		// Strings of 100 characters exceed the usual inline buffer, so they also own heap memory.
		Strings.FindOrAdd(Key, Strings.FindChecked(Key - 1));
	}
	ASSERT_EQ(Strings.Num(), 64);
	for (const TPair<int32, std::string>& Pair : Strings)
	{
		EXPECT_EQ(Pair.Value, std::string(100, 'a')) << Pair.Key;
	}
}

TEST(ContainersMap, IteratorRemovesCurrentAndStructuredBindings)
{
	TMap<int32, int32> Map;
	for (int32 Key = 0; Key < 100; ++Key)
	{
		Map.Add(Key, Key * Key);
	}
	// The loop advances after RemoveCurrent as usual, so a removal must neither skip nor repeat an
	// element. The multiples of 3 from 0 to 99 stay, which makes 34.
	for (auto It = Map.CreateIterator(); It; ++It)
	{
		if (It.Key() % 3 != 0)
		{
			It.RemoveCurrent();
		}
	}
	EXPECT_EQ(Map.Num(), 34);
	int32 Count = 0;
	for (const auto& [Key, Value] : Map)
	{
		EXPECT_EQ(Key % 3, 0);
		EXPECT_EQ(Value, Key * Key);
		++Count;
	}
	EXPECT_EQ(Count, 34);
	for (int32 Key = 0; Key < 100; ++Key)
	{
		EXPECT_EQ(Map.Contains(Key), Key % 3 == 0) << Key;
	}
	for (auto It = Map.CreateConstIterator(); It; ++It)
	{
		EXPECT_EQ(It->Value, It.Value());
	}
}

TEST(ContainersMap, ContentEquality)
{
	TMap<int32, std::string> A = {{1, "one"}, {2, "two"}};
	TMap<int32, std::string> B;
	B.Add(2, "two");
	B.Add(1, "one");
	EXPECT_TRUE(A.OrderIndependentCompareEqual(B));
	// Both maps hold the same pairs, but A was filled as 1, 2 and B as 2, 1. This comparison
	// depends on order, unlike the one above.
	EXPECT_FALSE(LegacyCompareEqual(A, B));
	B.Add(1, "uno");
	EXPECT_FALSE(A.OrderIndependentCompareEqual(B));
	B.Remove(1);
	EXPECT_FALSE(A.OrderIndependentCompareEqual(B));

	TMap<int32, std::string> Copy = A;
	EXPECT_TRUE(LegacyCompareEqual(A, Copy));
	TMap<int32, std::string> Moved = MoveTemp(Copy);
	EXPECT_TRUE(Copy.IsEmpty());
	EXPECT_EQ(Moved[2], "two");
	Moved.Append(B);
	// B holds just key 2 by now, which Moved already has, so appending replaces a value and adds
	// no pair.
	EXPECT_EQ(Moved.Num(), 2);
}

TEST(ContainersMap, MultiMapKeepsRepeatedKeys)
{
	TMultiMap<int32, int32> Map;
	Map.Add(1, 10);
	Map.Add(2, 20);
	Map.Add(1, 11);
	Map.Add(1, 10);
	EXPECT_EQ(Map.Num(), 4);
	EXPECT_EQ(Map.Num(1), 3);
	TArray<int32> Values;
	// The last argument asks for the values in insertion order, and the repeated pair (1, 10) is
	// reported twice.
	Map.MultiFind(1, Values, true);
	EXPECT_EQ(Values, TArray<int32>({10, 11, 10}));
	// One of the two (1, 10) pairs goes. Key 1 keeps two pairs, and since (1, 11) is among them,
	// AddUnique adds nothing.
	EXPECT_EQ(Map.RemoveSingle(1, 10), 1);
	EXPECT_EQ(Map.Num(1), 2);
	Map.AddUnique(1, 11);
	EXPECT_EQ(Map.Num(1), 2);
	EXPECT_EQ(Map.Remove(1), 2);
	EXPECT_EQ(Map.Num(), 1);
	EXPECT_NE(Map.FindPair(2, 20), nullptr);
}

TEST(ContainersSet, UniqueElementsAndAlgebra)
{
	TSet<int32> Set;
	// The flag starts with the opposite of the expected answer, so the check fails if Add does not
	// write it.
	bool bAlreadyInSet = true;
	Set.Add(3, &bAlreadyInSet);
	EXPECT_FALSE(bAlreadyInSet);
	Set.Add(3, &bAlreadyInSet);
	EXPECT_TRUE(bAlreadyInSet);
	Set.Append({1, 2, 3, 4});
	EXPECT_EQ(Set.Num(), 4);
	// The 3 added earlier keeps the first slot; appending it again does not move it behind 1 and
	// 2.
	EXPECT_EQ(Set.Array(), TArray<int32>({3, 1, 2, 4}));

	const TSet<int32> Other = {4, 5, 3};
	EXPECT_EQ(Set.Intersect(Other).Num(), 2);
	EXPECT_EQ(Set.Union(Other).Num(), 5);
	EXPECT_EQ(Set.Difference(Other).Array(), TArray<int32>({1, 2}));
	EXPECT_TRUE(Set.Union(Other).Includes(Set));
	EXPECT_FALSE(Set.Includes(Other));

	const FSetElementId Id = Set.FindId(2);
	ASSERT_TRUE(Id.IsValidId());
	EXPECT_EQ(Set[Id], 2);
	Set.Remove(Id);
	// The id is tested before anything else is added, while the slot it names is still empty.
	EXPECT_FALSE(Set.IsValidId(Id));
	EXPECT_FALSE(Set.Contains(2));

	for (auto It = Set.CreateIterator(); It; ++It)
	{
		if (*It > 2)
		{
			It.RemoveCurrent();
		}
	}
	EXPECT_EQ(Set.Array(), TArray<int32>({1}));

	EXPECT_EQ(*Set.FindArbitraryElement(), 1);
	Set.Empty();
	EXPECT_TRUE(Set.IsEmpty());
	EXPECT_EQ(Set.FindArbitraryElement(), nullptr);
	for (int32 Value = 0; Value < 1000; ++Value)
	{
		// A thousand spread-out values force the set to grow. A multiple of 7919 plus one is never
		// itself a multiple, so the second check below always asks for an absent value.
		Set.Add(Value * 7919);
	}
	for (int32 Value = 0; Value < 1000; ++Value)
	{
		ASSERT_TRUE(Set.Contains(Value * 7919));
		ASSERT_FALSE(Set.Contains(Value * 7919 + 1));
	}
	Set.Sort(TGreater<int32>());
	EXPECT_EQ(*Set.begin(), 999 * 7919);
	// Sorting moves the elements, so finding 0, now at the far end, shows that lookups follow
	// them.
	EXPECT_TRUE(Set.Contains(0));
}

TEST(ContainersSet, CustomKeyFuncs)
{
	TSet<FNamedItem, FNamedItemKeyFuncs> Items;
	Items.Add({1, "first"});
	Items.Add({2, "second"});
	Items.Add({1, "again"});
	EXPECT_EQ(Items.Num(), 2);
	ASSERT_NE(Items.Find(1), nullptr);
	// Adding an equal key replaces the whole element, so the name changes while the count stays at
	// 2. FindOrAdd below leaves the stored element as it is.
	EXPECT_EQ(Items.Find(1)->Name, "again");
	EXPECT_EQ(Items.Remove(2), 1);
	EXPECT_FALSE(Items.Contains(2));
	FNamedItem& Found = Items.FindOrAdd({1, "ignored"});
	EXPECT_EQ(Found.Name, "again");
}

TEST(ContainersMap, PointerKeysFoundThroughConstPointers)
{
	int32 Values[4] = {};
	TMap<int32*, int32> Map;
	TSet<int32*> Set;
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Map.Add(&Values[Index], Index);
		Set.Add(&Values[Index]);
	}
	// The stored keys are int32*, and lookup and removal must accept a pointer to const without a
	// cast. Pointers match by address, not by the zeros they point to.
	const int32* ConstKey = &Values[2];
	EXPECT_EQ(Map.FindRef(ConstKey), 2);
	EXPECT_TRUE(Set.Contains(ConstKey));
	EXPECT_EQ(Map.Remove(ConstKey), 1);
	EXPECT_FALSE(Map.Contains(&Values[2]));
	EXPECT_EQ(*Set.Find(&Values[3]), &Values[3]);
}

TEST(ContainersMapDeathTest, MissingKeysFailLoudly)
{
	TMap<int32, int32> Map;
	Map.Add(1, 2);
	EXPECT_DEATH((void)Map.FindChecked(5), "FindChecked");
	EXPECT_DEATH((void)Map[7], "the key is not in the map");
	TSet<int32> Set;
	EXPECT_DEATH((void)Set[FSetElementId::FromInteger(3)], "Invalid set element id 3");
}
