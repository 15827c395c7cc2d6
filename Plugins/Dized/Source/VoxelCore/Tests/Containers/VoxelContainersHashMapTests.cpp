/*
 * Checks the hash map and hash set against their storage layout as well as their results: elements
 * lie densely by index, and each bucket heads a chain of element indices ending in -1. GetChains
 * reads those chains and ExpectConsistent verifies them, mostly after growth or removals, when
 * relinking could have gone wrong. Other tests pin bucket counts, chain order and exact hash
 * values, so a change to any of these fails here even if lookups still work. Many tests use int32
 * keys that hash as themselves, which lets them choose the bucket a key falls into.
 */
#include "Containers/VoxelHashMap.h"
#include "Containers/VoxelHashSet.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace
{
	// Every bucket's chain, walked from its head; the test of the relink order.
	template <typename TableType>
	TArray<TArray<int32>> GetChains(const TableType& Table)
	{
		TArray<TArray<int32>> Chains;
		for (int32 Bucket = 0; Bucket < Table.NumBuckets(); Bucket++)
		{
			TArray<int32>& Chain = Chains[Chains.AddDefaulted()];
			// The walk ends only at -1, so a chain linked into a cycle would hang the test instead
			// of failing it.
			for (int32 Index = Table.GetBucketHead(Bucket); Index != -1; Index = Table.GetElement(Index).NextElementIndex)
			{
				Chain.Add(Index);
			}
		}
		return Chains;
	}

	// Every element is reachable from exactly the bucket its hash names.
	template <typename TableType>
	void ExpectConsistent(const TableType& Table)
	{
		using KeyType = typename TableType::KeyType;
		TArray<int32> SeenCount;
		SeenCount.SetNumZeroed(Table.Num());
		const TArray<TArray<int32>> Chains = GetChains(Table);
		for (int32 Bucket = 0; Bucket < Chains.Num(); Bucket++)
		{
			for (const int32 Index : Chains[Bucket])
			{
				ASSERT_GE(Index, 0);
				ASSERT_LT(Index, Table.Num());
				SeenCount[Index]++;
				const uint32 Hash = TVoxelKeyHash<KeyType>::Get(Table.GetElement(Index).GetKey());
				// The mask picks the bucket only because the bucket count is a power of two.
				EXPECT_EQ(int32(Hash & uint32(Table.NumBuckets() - 1)), Bucket);
			}
		}
		for (int32 Index = 0; Index < Table.Num(); Index++)
		{
			// Zero means an element that no lookup can reach, two or more means it is linked
			// twice.
			EXPECT_EQ(SeenCount[Index], 1) << "element " << Index;
		}
	}
}

TEST(VoxelHashMap, BucketCountFollowsElementCount)
{
	TVoxelHashMap<int32, int32> Map;
	EXPECT_EQ(Map.NumBuckets(), 0);
	EXPECT_EQ(Map.Find(0), nullptr);

	// Num after the add, and the bucket count it must leave.
	const struct
	{
		int32 Num;
		int32 NumBuckets;
	} Cases[] = {
		{ 1, 1 }, { 3, 1 }, { 4, 16 }, { 17, 16 }, { 18, 32 }, { 49, 32 }, { 50, 64 }, { 113, 64 }, { 114, 128 }, { 241, 128 }, { 242, 256 },
	};
	// From 4 elements on the count is Num / 2 + 8 rounded up to a power of two: 17 gives 16, while
	// 18 gives 17 and so 32. The cases sit on both sides of each step, and the map keeps growing
	// from one case to the next.
	int32 NextKey = 0;
	for (const auto& Case : Cases)
	{
		while (Map.Num() < Case.Num)
		{
			Map.Add_CheckNew(NextKey, NextKey * 10);
			NextKey++;
		}
		EXPECT_EQ(Map.NumBuckets(), Case.NumBuckets) << "at " << Case.Num << " elements";
	}
	ExpectConsistent(Map);
	for (int32 Key = 0; Key < NextKey; Key++)
	{
		ASSERT_NE(Map.Find(Key), nullptr);
		EXPECT_EQ(*Map.Find(Key), Key * 10);
	}
}

TEST(VoxelHashMap, WantedBucketsMatchBothFormulas)
{
	for (int32 Num = 4; Num < 5000; Num++)
	{
		// Starts at 4 because smaller maps use a single bucket, which this formula does not give.
		const int32 Wanted = TVoxelHashMap<int32, int32>::GetNumBucketsForNum(Num);
		EXPECT_EQ(Wanted, int32(FMath::RoundUpToPowerOfTwo(uint32(Num / 2 + 8)))) << Num;
	}
}

TEST(VoxelHashMap, RehashRelinksFromHighestIndexToLowest)
{
	// Keys 0, 16, 32 and 48 share bucket 0 of 16; with int32 keys hashing as themselves
	// the chain order is visible.
	TVoxelHashMap<int32, int32> Map;
	Map.Add_CheckNew(0, 0);
	Map.Add_CheckNew(16, 0);
	Map.Add_CheckNew(32, 0);
	// Up to three elements share one bucket, so every key is in this chain; the numbers are
	// element indices, not keys.
	EXPECT_EQ(GetChains(Map)[0], (TArray<int32>{ 2, 1, 0 }));

	Map.Add_CheckNew(48, 0);
	// The fourth element takes the map from 1 bucket to 16, so this add rebuilds the chain.
	ASSERT_EQ(Map.NumBuckets(), 16);
	EXPECT_EQ(GetChains(Map)[0], (TArray<int32>{ 3, 2, 1, 0 }));

	// Without a rehash a new element goes to the head as well.
	Map.Add_CheckNew(64, 0);
	EXPECT_EQ(GetChains(Map)[0], (TArray<int32>{ 4, 3, 2, 1, 0 }));
}

TEST(VoxelHashMap, RemovingTheOnlyElementKeepsTheBuckets)
{
	TVoxelHashMap<int32, int32> Map;
	Map.Reserve(100);
	const int32 NumBuckets = Map.NumBuckets();
	// 100 / 2 + 8 is 58, rounded up to 64.
	EXPECT_EQ(NumBuckets, 64);

	Map.Add_CheckNew(7, 1);
	EXPECT_TRUE(Map.Remove(7));
	EXPECT_FALSE(Map.Remove(7));
	EXPECT_EQ(Map.Num(), 0);
	EXPECT_EQ(Map.NumBuckets(), NumBuckets);
	for (int32 Bucket = 0; Bucket < NumBuckets; Bucket++)
	{
		// A head left over from the removed element would point at an index past the end.
		EXPECT_EQ(Map.GetBucketHead(Bucket), -1);
	}
}

TEST(VoxelHashMap, RemoveSwapsTheLastElementIn)
{
	TVoxelHashMap<int32, int32> Map;
	// Forty elements leave 32 buckets, so multiples of 16 fall into bucket 0 or 16 alone; key 16
	// and the last key, 624, both land in bucket 16.
	for (int32 Key = 0; Key < 40; Key++)
	{
		Map.Add_CheckNew(Key * 16, Key);
	}
	// The last element shares the removed one's chain, which is the awkward case for the
	// relink.
	EXPECT_TRUE(Map.Remove(16));
	EXPECT_EQ(Map.Num(), 39);
	// Key 16 was stored at index 1, and the last element now fills that gap so that storage stays
	// dense.
	EXPECT_EQ(Map.GetElement(1).Key, 39 * 16);
	ExpectConsistent(Map);
	EXPECT_EQ(Map.Find(16), nullptr);
	EXPECT_EQ(*Map.Find(39 * 16), 39);
}

TEST(VoxelHashMap, MatchesAReferenceUnderRandomOperations)
{
	std::mt19937 Random(1234);
	TVoxelHashMap<int32, int32> Map;
	std::map<int32, int32> Reference;
	for (int32 Step = 0; Step < 20000; Step++)
	{
		// Keys from -300 to 299 are few enough for 20000 steps to hit present and absent ones
		// often, and include negative hashes input.
		const int32 Key = int32(Random() % 600) - 300;
		switch (Random() % 3)
		{
		case 0:
			Map.Add(Key, Step);
			Reference[Key] = Step;
			break;
		case 1:
			EXPECT_EQ(Map.Remove(Key), Reference.erase(Key) == 1);
			break;
		default:
			// A missing key must start from zero here, as it does in std::map's operator[].
			Map.FindOrAdd(Key)++;
			Reference[Key]++;
			break;
		}
	}
	ExpectConsistent(Map);
	// Equal counts, together with every map element being found in the reference below, prove that
	// both hold the same pairs.
	ASSERT_EQ(Map.Num(), int32(Reference.size()));
	for (const auto& It : Map)
	{
		ASSERT_TRUE(Reference.contains(It.Key));
		EXPECT_EQ(Reference[It.Key], It.Value);
	}
}

TEST(VoxelHashMap, MoveAssignment)
{
	TVoxelHashMap<int32, int32> Source;
	for (int32 Key = 0; Key < 10; Key++)
	{
		Source.Add_CheckNew(Key, Key);
	}

	TVoxelHashMap<int32, int32> Target;
	Target.Add_CheckNew(100, 100);
	Target = MoveTemp(Source);
	EXPECT_EQ(Target.Num(), 10);
	EXPECT_EQ(Target.Find(100), nullptr);
	EXPECT_EQ(*Target.Find(9), 9);
	EXPECT_EQ(Source.Num(), 0);
	EXPECT_EQ(Source.NumBuckets(), 0);
	EXPECT_EQ(Source.Find(9), nullptr);

	// Moving into itself empties the map.
	TVoxelHashMap<int32, int32>& Alias = Target;
	Target = MoveTemp(Alias);
	EXPECT_EQ(Target.Num(), 0);
	EXPECT_EQ(Target.Find(9), nullptr);
}

TEST(VoxelHashMap, IterationFollowsStorageOrder)
{
	TVoxelHashMap<FName, int32> Map;
	const TCHAR* Names[] = { TEXT("Gamma"), TEXT("Alpha"), TEXT("Beta"), TEXT("Alpha_3") };
	for (int32 Index = 0; Index < 4; Index++)
	{
		Map.Add_CheckNew(FName(Names[Index]), Index);
	}
	int32 Expected = 0;
	for (const auto& It : Map)
	{
		EXPECT_EQ(It.Key, FName(Names[Expected]));
		EXPECT_EQ(It.Value, Expected);
		Expected++;
	}
	EXPECT_EQ(Expected, 4);
	// Names compare without regard to case, so this finds the entry added as "Alpha".
	EXPECT_EQ(Map.FindRef(FName(TEXT("alpha"))), 1);
	EXPECT_EQ(Map.FindRef(FName(TEXT("Alpha_3"))), 3);
	// "Alpha_2" shares its text with two stored names and differs in the number alone, so key
	// equality has to include the number.
	EXPECT_EQ(Map.Find(FName(TEXT("Alpha_2"))), nullptr);
}

TEST(VoxelHashMap, PointerKeysAndOwningValues)
{
	// Left uninitialised because only the addresses serve as keys; the integers are never read.
	int32 Targets[64];
	TVoxelHashMap<const int32*, TArray<int32>> Map;
	for (int32 Index = 0; Index < 64; Index++)
	{
		Map.Add_CheckNew(&Targets[Index], TArray<int32>{ Index, Index });
	}
	for (int32 Index = 0; Index < 64; Index += 2)
	{
		EXPECT_TRUE(Map.Remove(&Targets[Index]));
	}
	ExpectConsistent(Map);
	for (int32 Index = 0; Index < 64; Index++)
	{
		const TArray<int32>* Value = Map.Find(&Targets[Index]);
		if (Index % 2 == 0)
		{
			EXPECT_EQ(Value, nullptr);
		}
		else
		{
			ASSERT_NE(Value, nullptr);
			// Removals move later elements into the gaps, so the survivors' arrays must have moved
			// along with their keys.
			EXPECT_EQ(*Value, (TArray<int32>{ Index, Index }));
		}
	}
}

TEST(VoxelHashSet, IntVectorKeysWithTheSameHashStayDistinct)
{
	const FIntVector A(-1, 5, 0);
	const FIntVector B(-1, 7, 0);
	// With equal hashes both keys share a chain, and only comparing the keys themselves can tell
	// them apart.
	EXPECT_EQ(TVoxelKeyHash<FIntVector>::Get(A), TVoxelKeyHash<FIntVector>::Get(B));

	TVoxelHashSet<FIntVector> Set;
	// Starts as true so that the first check proves Add writes the flag for a new key too.
	bool bAlreadyInSet = true;
	Set.Add(A, &bAlreadyInSet);
	EXPECT_FALSE(bAlreadyInSet);
	Set.Add(B, &bAlreadyInSet);
	EXPECT_FALSE(bAlreadyInSet);
	Set.Add(A, &bAlreadyInSet);
	EXPECT_TRUE(bAlreadyInSet);
	EXPECT_EQ(Set.Num(), 2);
	EXPECT_TRUE(Set.Contains(A));
	EXPECT_TRUE(Set.Contains(B));
	EXPECT_FALSE(Set.Contains(FIntVector(-1, 6, 0)));

	EXPECT_TRUE(Set.Remove(A));
	EXPECT_FALSE(Set.Contains(A));
	EXPECT_TRUE(Set.Contains(B));
}

TEST(VoxelHashSet, GrowsRemovesAndIterates)
{
	TVoxelHashSet<FIntVector> Set;
	for (int32 Z = -4; Z < 4; Z++)
	{
		for (int32 Y = -4; Y < 4; Y++)
		{
			for (int32 X = -4; X < 4; X++)
			{
				Set.Add_CheckNew(FIntVector(X, Y, Z));
			}
		}
	}
	EXPECT_EQ(Set.Num(), 512);
	// 512 / 2 + 8 is 264, rounded up to 512.
	EXPECT_EQ(Set.NumBuckets(), 512);
	// Takes out the eight keys of the row Y = 0, Z = 0, which leaves 504.
	for (int32 X = -4; X < 4; X++)
	{
		EXPECT_TRUE(Set.Remove(FIntVector(X, 0, 0)));
	}
	ExpectConsistent(Set);

	int32 Count = 0;
	for (const FIntVector& Key : Set)
	{
		EXPECT_FALSE(Key.Y == 0 && Key.Z == 0);
		EXPECT_TRUE(Set.Contains(Key));
		Count++;
	}
	EXPECT_EQ(Count, 504);
}

TEST(VoxelKeyHash, KeyHashes)
{
	EXPECT_EQ(TVoxelKeyHash<int32>::Get(-5), uint32(-5));
	// The low half is 2 and the high half 3, giving 2 + 23 * 3 = 71.
	EXPECT_EQ(TVoxelKeyHash<int64>::Get(int64(0x0000000300000002)), 2u + 23u * 3u);

	const void* Pointer = reinterpret_cast<const void*>(UPTRINT(0x12345678abcdull));
	EXPECT_EQ(TVoxelKeyHash<const void*>::Get(Pointer), FVoxelUtilities::HashPointer(uint64(0x12345678abcdull)));

	const FName Name(TEXT("Voxel_4"));
	const uint32 First = Name.GetComparisonIndex().ToUnstableInt();
	const uint32 Second = 5;
	// An FName stores its numeric suffix plus one, keeping 0 for names without a suffix, so "_4"
	// reads as 5.
	ASSERT_EQ(Name.GetNumber(), 5);
	const uint32 Sum = First + Second;
	// The comparison index depends on the names registered in this run, so the expected hash is
	// computed from it instead of being a fixed number.
	EXPECT_EQ(TVoxelKeyHash<FName>::Get(Name), Sum ^ ((Sum << 6) + First + (Sum >> 2) + 0x9E3779B9u));
	EXPECT_EQ(TVoxelKeyHash<FName>::Get(Name), FVoxelUtilities::HashName(Name));

	// Pair (3, 4): S = 7; 7 ^ (448 + 3 + 1 + 0x9E3779B9).
	EXPECT_EQ((TVoxelKeyHash<TPair<int32, int32>>::Get(TPair<int32, int32>(3, 4))), 7u ^ (448u + 3u + 1u + 0x9E3779B9u));

	// (1, 2, 3): K = (1 | 2 << 32) ^ (3 << 16).
	const uint64 K = (uint64(1) | (uint64(2) << 32)) ^ (uint64(3) << 16);
	// The key hash keeps the low 32 bits of the 64-bit result.
	EXPECT_EQ(TVoxelKeyHash<FIntVector>::Get(FIntVector(1, 2, 3)), uint32(FVoxelUtilities::MurmurHash64(K)));
}
