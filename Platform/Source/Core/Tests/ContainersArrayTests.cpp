/*
 * Exercises TArray with several allocators, its iterators and the array views, checking contents,
 * capacity and reallocation as well as element lifetimes. A tracked element type counts its living
 * instances and remembers its own address, which exposes leaks and elements moved as raw bytes.
 * That count is shared by the whole process, so a test that leaks an element would upset the
 * lifetime test. Misuse that aborts is checked in a separate death test.
 */
#include "Containers/Array.h"
#include "Containers/ArrayView.h"
#include "Templates/UniquePtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace
{
	// Counts live instances and holds a pointer into itself, so that a bitwise move
	// or a missed destructor shows up.
	struct FTracked
	{
		static inline int32 NumAlive = 0;

		int32 Value = 0;
		// Set by this initialiser in each constructor. The copy and move constructors leave it out
		// of their lists, so that a new object points at itself and not at its source. Assignment
		// leaves it alone, because the target stays where it is.
		const FTracked* Self = this;

		FTracked(int32 InValue = 0)
			: Value(InValue)
		{
			++NumAlive;
		}
		FTracked(const FTracked& Other)
			: Value(Other.Value)
		{
			++NumAlive;
		}
		FTracked(FTracked&& Other)
			: Value(Other.Value)
		{
			Other.Value = -1;
			++NumAlive;
		}
		FTracked& operator=(const FTracked& Other)
		{
			Value = Other.Value;
			return *this;
		}
		FTracked& operator=(FTracked&& Other)
		{
			Value = Other.Value;
			Other.Value = -1;
			return *this;
		}
		~FTracked()
		{
			// Differs when the array moved the bytes without calling a constructor, as the element
			// then still holds its old address.
			EXPECT_EQ(Self, this) << "element was moved bitwise";
			--NumAlive;
		}
		bool operator==(const FTracked& Other) const
		{
			return Value == Other.Value;
		}
		bool operator<(const FTracked& Other) const
		{
			return Value < Other.Value;
		}
	};

	template <typename ArrayType>
	TArray<int32> Values(const ArrayType& Array)
	{
		TArray<int32> Result;
		for (const auto& Element : Array)
		{
			Result.Add(Element.Value);
		}
		return Result;
	}
}

TEST(ContainersArray, AddInsertRemoveKeepOrderAndLifetimes)
{
	{
		TArray<FTracked> Array;
		for (int32 Index = 0; Index < 100; ++Index)
		{
			Array.Emplace(Index);
		}
		EXPECT_EQ(Array.Num(), 100);
		EXPECT_EQ(FTracked::NumAlive, 100);

		// -5 goes in front of 0 to 99, then indices 1 to 10, holding 0 to 9, are removed: 101 less
		// 10 leaves 91, with 10 at index 1.
		Array.Insert(FTracked(-5), 0);
		Array.RemoveAt(1, 10);
		EXPECT_EQ(Array[0].Value, -5);
		EXPECT_EQ(Array[1].Value, 10);
		EXPECT_EQ(Array.Num(), 91);

		Array.RemoveAtSwap(0);
		EXPECT_EQ(Array[0].Value, 99);
		EXPECT_EQ(Array.Num(), 90);

		// The values are now 10 to 99, 45 odd and 45 even. Comparing with 1 relies on -5 being
		// gone, since -5 % 2 is -1 in C++.
		EXPECT_EQ(Array.RemoveAll([](const FTracked& Element) { return Element.Value % 2 == 1; }), 45);
		EXPECT_EQ(Array.Num(), 45);
		EXPECT_EQ(FTracked::NumAlive, 45);
		for (const FTracked& Element : Array)
		{
			EXPECT_EQ(Element.Value % 2, 0);
		}

		// Adding an element of the array itself while it grows.
		Array.Shrink();
		// After Shrink there is no spare room, so Add must reallocate while its argument still
		// refers into the old block; the value has to be taken before that block goes.
		Array.Add(Array[0]);
		EXPECT_EQ(Array.Last().Value, Array[0].Value);
		Array.Insert(Array.Last(), 0);
		EXPECT_EQ(Array[0].Value, Array.Last().Value);
		// Three equal values: the original, the one added and the one inserted. The argument again
		// lies inside the array, so its value must hold while elements are being removed.
		EXPECT_EQ(Array.Remove(Array[0]), 3);
	}
	EXPECT_EQ(FTracked::NumAlive, 0);
}

TEST(ContainersArray, RemoveAtSwapTable)
{
	// The gap is filled from the end of the array, by no more elements than lie behind it.
	// Removing two at index 1 moves 4 and 5 there and gives 0, 4, 5, 3; removing three at index 3
	// moves nothing.
	struct FCase
	{
		int32 Index;
		int32 Count;
		TArray<int32> Expected;
	};
	const FCase Cases[] = {
		{0, 1, {5, 1, 2, 3, 4}},
		{5, 1, {0, 1, 2, 3, 4}},
		{1, 2, {0, 4, 5, 3}},
		{3, 3, {0, 1, 2}},
		{0, 6, {}},
		{2, 0, {0, 1, 2, 3, 4, 5}},
	};
	for (const FCase& Case : Cases)
	{
		TArray<int32> Array = {0, 1, 2, 3, 4, 5};
		Array.RemoveAtSwap(Case.Index, Case.Count);
		EXPECT_EQ(Array, Case.Expected) << "index " << Case.Index << " count " << Case.Count;
	}
}

TEST(ContainersArray, InlineAllocatorStaysInlineThenSpills)
{
	TArray<FTracked, TInlineAllocator<4>> Array;
	const void* Inline = &Array;
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Array.Emplace(Index);
	}
	const uint8* DataBytes = reinterpret_cast<const uint8*>(Array.GetData());
	EXPECT_TRUE(DataBytes >= static_cast<const uint8*>(Inline) && DataBytes < static_cast<const uint8*>(Inline) + sizeof(Array));
	EXPECT_EQ(Array.GetAllocatedSize(), 0u);
	EXPECT_EQ(Array.Max(), 4);

	Array.Emplace(4);
	EXPECT_GT(Array.GetAllocatedSize(), 0u);
	EXPECT_EQ(Values(Array), TArray<int32>({0, 1, 2, 3, 4}));

	// Moving an inline array moves the elements; moving a spilled one moves the block.
	TArray<FTracked, TInlineAllocator<4>> Moved(MoveTemp(Array));
	EXPECT_EQ(Values(Moved), TArray<int32>({0, 1, 2, 3, 4}));
	EXPECT_TRUE(Array.IsEmpty());

	// Two elements fit inline again, so Shrink brings them back from the heap and the allocated
	// size returns to 0.
	Moved.RemoveAt(1, 3);
	Moved.Shrink();
	EXPECT_EQ(Moved.GetAllocatedSize(), 0u);
	EXPECT_EQ(Values(Moved), TArray<int32>({0, 4}));

	TArray<FTracked, TInlineAllocator<4>> Copy = Moved;
	TArray<FTracked, TInlineAllocator<4>> Target;
	Target = MoveTemp(Copy);
	EXPECT_EQ(Values(Target), TArray<int32>({0, 4}));

	// The allocators differ and the elements are inline, so there is no block to take over and the
	// elements themselves have to move.
	TArray<FTracked> OnHeap(MoveTemp(Target));
	EXPECT_EQ(Values(OnHeap), TArray<int32>({0, 4}));
}

TEST(ContainersArray, SizingIsExactWhereAskedFor)
{
	TArray<int32> Array;
	Array.Reserve(37);
	EXPECT_EQ(Array.Max(), 37);
	EXPECT_EQ(FMemory::GetAllocSize(Array.GetData()), 37 * sizeof(int32));

	Array.SetNumZeroed(10);
	for (int32 Value : Array)
	{
		EXPECT_EQ(Value, 0);
	}
	Array.SetNumUninitialized(20);
	EXPECT_EQ(Array.Num(), 20);
	EXPECT_EQ(Array.Max(), 37);

	// Reset keeps the memory, Empty(5) leaves room for exactly 5, and Empty() frees it and leaves
	// a null data pointer.
	Array.Reset();
	EXPECT_EQ(Array.Max(), 37);
	Array.Empty(5);
	EXPECT_EQ(Array.Max(), 5);
	Array.Empty();
	EXPECT_EQ(Array.Max(), 0);
	EXPECT_EQ(Array.GetData(), nullptr);

	Array.SetNum(3);
	EXPECT_EQ(Array, TArray<int32>({0, 0, 0}));
	Array.AddDefaulted(2);
	Array.AddZeroed_GetRef() = 7;
	EXPECT_EQ(Array, TArray<int32>({0, 0, 0, 0, 0, 7}));

	TArray<int32> Grown;
	for (int32 Index = 0; Index < 100; ++Index)
	{
		Grown.Add(Index);
	}
	EXPECT_GT(Grown.Max(), 100);
	const TArray<int32> Copy = Grown;
	EXPECT_EQ(Copy.Max(), 100);

	TArray64<uint8> Bytes;
	Bytes.SetNumZeroed(int64(1) << 20);
	EXPECT_EQ(Bytes.Num(), int64(1) << 20);
}

TEST(ContainersArray, SearchingAndSorting)
{
	TArray<int32> Array = {5, 3, 9, 3, 1};
	EXPECT_EQ(Array.Find(3), 1);
	EXPECT_EQ(Array.FindLast(3), 3);
	EXPECT_EQ(Array.Find(42), INDEX_NONE);
	int32 Index = 0;
	EXPECT_TRUE(Array.Find(9, Index));
	EXPECT_EQ(Index, 2);
	EXPECT_EQ(Array.IndexOfByPredicate([](int32 Value) { return Value > 5; }), 2);
	EXPECT_EQ(Array.FindLastByPredicate([](int32 Value) { return Value < 4; }), 4);
	EXPECT_EQ(*Array.FindByPredicate([](int32 Value) { return Value < 4; }), 3);
	EXPECT_EQ(Array.FindByKey(7), nullptr);
	EXPECT_TRUE(Array.Contains(1));

	// The array's searches are the view's, over exactly the array's elements.
	const auto Below4 = [](int32 Value) { return Value < 4; };
	// The second argument limits the search to the first 4 elements, which leaves out the 1 at
	// index 4; with 0 there is nothing to search.
	EXPECT_EQ(Array.FindLastByPredicate(Below4, 4), 3);
	EXPECT_EQ(Array.FindLastByPredicate(Below4, 0), INDEX_NONE);
	EXPECT_TRUE(Array.FindLast(5, Index));
	EXPECT_EQ(Index, 0);
	// A failed search overwrites Index with INDEX_NONE instead of leaving the 0 from the call
	// above.
	EXPECT_FALSE(Array.FindLast(42, Index));
	EXPECT_EQ(Index, INDEX_NONE);
	*Array.FindByKey(9) = 8;
	EXPECT_EQ(Array[2], 8);
	*Array.FindByPredicate([](int32 Value) { return Value == 8; }) = 9;
	EXPECT_EQ(TConstArrayView<int32>(Array).FindLastByPredicate(Below4), 4);
	const TArray<int32> Empty;
	EXPECT_EQ(Empty.Find(0), INDEX_NONE);
	EXPECT_EQ(Empty.FindLast(0), INDEX_NONE);
	EXPECT_EQ(Empty.FindByPredicate(Below4), nullptr);
	EXPECT_FALSE(Empty.ContainsByPredicate(Below4));

	EXPECT_EQ(Array.AddUnique(9), 2);
	EXPECT_EQ(Array.AddUnique(11), 5);

	Array.Sort();
	EXPECT_EQ(Array, TArray<int32>({1, 3, 3, 5, 9, 11}));
	Array.Sort([](int32 A, int32 B) { return A > B; });
	EXPECT_EQ(Array, TArray<int32>({11, 9, 5, 3, 3, 1}));

	// Arrays of pointers sort by the pointed-to values.
	int32 Storage[] = {30, 10, 20};
	// The addresses rise in the order 30, 10, 20, so a sort by address would leave 30 first.
	TArray<int32*> Pointers = {&Storage[0], &Storage[1], &Storage[2]};
	Pointers.Sort();
	EXPECT_EQ(*Pointers[0], 10);
	EXPECT_EQ(*Pointers[2], 30);

}

TEST(ContainersArray, StableSortAndHeap)
{
	// Order records the starting position, which tells equal keys apart: keys 2, 1, 2, 1, 0 must
	// end as 4, then 1, 3, then 0, 2.
	struct FItem
	{
		int32 Key;
		int32 Order;
	};
	TArray<FItem> Items = {{2, 0}, {1, 1}, {2, 2}, {1, 3}, {0, 4}};
	Items.StableSort([](const FItem& A, const FItem& B) { return A.Key < B.Key; });
	const int32 ExpectedOrder[] = {4, 1, 3, 0, 2};
	for (int32 Index = 0; Index < Items.Num(); ++Index)
	{
		EXPECT_EQ(Items[Index].Order, ExpectedOrder[Index]);
	}

	TArray<int32> Heap = {7, 2, 9, 4, 1, 8};
	// The smallest element is on top, so popping until empty gives ascending order, with the 0
	// pushed later coming first.
	Heap.Heapify();
	EXPECT_EQ(Heap.HeapTop(), 1);
	Heap.HeapPush(0);
	TArray<int32> Popped;
	while (!Heap.IsEmpty())
	{
		int32 Value = 0;
		Heap.HeapPop(Value);
		Popped.Add(Value);
	}
	EXPECT_EQ(Popped, TArray<int32>({0, 1, 2, 4, 7, 8, 9}));
}

TEST(ContainersArray, IteratorRemovesCurrent)
{
	TArray<int32> Array = {1, 2, 3, 4, 5, 6};
	for (auto It = Array.CreateIterator(); It; ++It)
	{
		if (*It % 2 == 0)
		{
			It.RemoveCurrent();
		}
	}
	EXPECT_EQ(Array, TArray<int32>({1, 3, 5}));

	int32 Sum = 0;
	for (auto It = Array.CreateConstIterator(); It; ++It)
	{
		Sum += *It * It.GetIndex();
	}
	EXPECT_EQ(Sum, 3 * 1 + 5 * 2);
}

// Appending moved arrays in a loop must grow geometrically, as Add does: sized exactly each
// time, every append reallocates and the loop turns quadratic.
TEST(ContainersArray, MoveAppendGrowsGeometrically)
{
	// Counts reallocations by watching the capacity. Target starts with one element, because an
	// append to an empty array can take the source's block and would not show growth. The generic
	// parameter lets one loop run with pieces of different allocators.
	const auto CountReallocations = [](auto MakePiece)
	{
		TArray<int32> Target = {0};
		int32 Reallocations = 0;
		int32 Previous = Target.Max();
		for (int32 Index = 1; Index <= 1000; ++Index)
		{
			Target.Append(MakePiece(Index));
			if (Target.Max() != Previous)
			{
				++Reallocations;
				Previous = Target.Max();
			}
		}
		EXPECT_EQ(Target.Num(), 1001);
		EXPECT_EQ(Target.Last(), 1000);
		for (int32 Index = 0; Index < Target.Num(); ++Index)
		{
			if (Target[Index] != Index)
			{
				ADD_FAILURE() << "element " << Index << " is " << Target[Index];
				break;
			}
		}
		return Reallocations;
	};
	EXPECT_LE(CountReallocations([](const int32 Value) { return TArray<int32>{Value}; }), 30);
	EXPECT_LE(CountReallocations([](const int32 Value)
	{
		TArray<int32, TInlineAllocator<2>> Piece;
		Piece.Add(Value);
		return Piece;
	}), 30);

	// A move into an empty array of the same allocator still takes the source's block.
	TArray<int32> Source = {1, 2, 3};
	const int32* SourceData = Source.GetData();
	TArray<int32> Empty;
	Empty.Append(MoveTemp(Source));
	EXPECT_EQ(Empty.GetData(), SourceData);
	EXPECT_TRUE(Source.IsEmpty());
}

TEST(ContainersArray, AppendMoveAndCompare)
{
	TArray<std::string> A = {"a", "b"};
	TArray<std::string> B = {"c"};
	A.Append(B);
	A.Append(MoveTemp(B));
	EXPECT_EQ(A, TArray<std::string>({"a", "b", "c", "c"}));
	EXPECT_TRUE(B.IsEmpty());
	// The source is the array that grows, so its 4 elements must be counted once and stay readable
	// across the reallocation, giving 8.
	A.Append(A);
	EXPECT_EQ(A.Num(), 8);
	EXPECT_EQ(A[7], "c");
	A += {"z"};
	EXPECT_EQ(A.Last(), "z");
	EXPECT_EQ(A.Pop(), "z");
	EXPECT_EQ(A.Top(), "c");

	TArray<TUniquePtr<int32>> Owners;
	Owners.Add(MakeUnique<int32>(1));
	Owners.Emplace(new int32(2));
	TArray<TUniquePtr<int32>> Moved = MoveTemp(Owners);
	EXPECT_EQ(*Moved[1], 2);

	TArray<int32, TInlineAllocator<2>> Inline = {1, 2};
	TArray<int32> Heap = {1, 2};
	EXPECT_TRUE(Heap == Inline);
	Heap.Insert({7, 8}, 1);
	EXPECT_EQ(Heap, TArray<int32>({1, 7, 8, 2}));
	Heap.Swap(0, 3);
	EXPECT_EQ(Heap, TArray<int32>({2, 7, 8, 1}));
}

TEST(ContainersArray, ViewsSliceAndSearch)
{
	TArray<int32> Array = {1, 2, 3, 4, 5};
	// The view refers to the array's own elements, so the write through it below shows up in
	// Array.
	TArrayView<int32> View = Array;
	TConstArrayView<int32> Const = View;
	EXPECT_EQ(Const.Num(), 5);
	EXPECT_EQ(View.Slice(1, 3).Num(), 3);
	EXPECT_EQ(View.Slice(1, 3)[0], 2);
	EXPECT_EQ(View.Left(2).Last(), 2);
	EXPECT_EQ(View.RightChop(3)[0], 4);
	// Mid cuts the count to what is left, here 2, whereas Slice aborts when asked for more than
	// there is.
	EXPECT_EQ(View.Mid(3, 100).Num(), 2);
	EXPECT_EQ(Const.Find(4), 3);
	View[0] = 10;
	EXPECT_EQ(Array[0], 10);

	int32 Raw[] = {7, 8};
	EXPECT_EQ(MakeArrayView(Raw).Num(), 2);
	EXPECT_EQ(MakeArrayView(Raw, 1).Num(), 1);
	EXPECT_EQ(MakeArrayView(Array).Num(), 5);

	// Taking a view lets one function accept a braced list or an array. A view of a braced list
	// must not be kept, as the list is a temporary that ends with the calling statement.
	const auto Sum = [](TConstArrayView<int32> Values)
	{
		int32 Total = 0;
		for (int32 Value : Values)
		{
			Total += Value;
		}
		return Total;
	};
	EXPECT_EQ(Sum({1, 2, 3}), 6);
	EXPECT_EQ(Sum(Array), 24);
	EXPECT_EQ(TArray<int32>(Const.Slice(3, 2)), TArray<int32>({4, 5}));
}

TEST(ContainersArray, ElementsThatCannotMoveAreRelocatedBitwise)
{
	// std::atomic can be neither copied nor moved, so growing must relocate the bytes. Putting -1
	// in front shifts 0 to 19 up by one, which places 19 at index 20, and SetNum fills indices 21
	// to 29 with zeros.
	TArray<std::atomic<int32>> Counters;
	for (int32 Index = 0; Index < 20; ++Index)
	{
		Counters.Emplace(Index);
	}
	Counters.EmplaceAt(0, -1);
	Counters.SetNum(30);
	EXPECT_EQ(Counters[0].load(), -1);
	EXPECT_EQ(Counters[20].load(), 19);
	EXPECT_EQ(Counters[29].load(), 0);
}

// GoogleTest runs suites whose names end in DeathTest before the others. Each statement dies in a
// child process, so Array still holds 1, 2, 3 for the next one. The text is a pattern that the
// child's error output must match.
TEST(ContainersArrayDeathTest, BadIndicesAbortWithLocation)
{
	TArray<int32> Array = {1, 2, 3};
	EXPECT_DEATH((void)Array[3], "Array index out of bounds: 3 into an array of size 3");
	EXPECT_DEATH((void)Array[-1], "Array.h");
	EXPECT_DEATH(Array.RemoveAt(2, 2), "Removing 2 elements at index 2");
	EXPECT_DEATH(Array.Insert(4, 5), "Insert index out of bounds");
	EXPECT_DEATH(Array.AddUninitialized(-1), "Invalid element count");
	EXPECT_DEATH(
		{
			for (int32 Value : Array)
			{
				Array.Add(Value);
			}
		},
		"Array has changed during ranged-for iteration!");
	TArray<int32, TFixedAllocator<2>> Fixed = {1, 2};
	EXPECT_DEATH(Fixed.Add(3), "TFixedAllocator overflow");
	TArrayView<int32> View = Array;
	EXPECT_DEATH((void)View.Slice(2, 2), "Slice");
}

TEST(ContainersArray, GetRefAddsReturnTheElementAfterGrowing)
{
	// Each of these adds reallocates an empty array; the reference must point into the new storage.
	TArray<int32> Array;
	Array.AddDefaulted_GetRef() = 1;
	Array.AddZeroed_GetRef() = 2;
	Array.Emplace_GetRef(0) = 3;
	Array.Add_GetRef(0) = 4;
	// A named constant is an lvalue, so it can select a different overload from the literal above.
	const int32 Five = 0;
	Array.Add_GetRef(Five) = 5;
	for (int32 Index = 0; Index < 64; ++Index)
	{
		// Five elements exist already, so Index 0 writes 6 and Index 63 writes 69, which makes
		// each element its index plus 1.
		Array.Emplace_GetRef(0) = 6 + Index;
	}
	ASSERT_EQ(Array.Num(), 69);
	for (int32 Index = 0; Index < Array.Num(); ++Index)
	{
		EXPECT_EQ(Array[Index], Index + 1);
	}
}
