/*
 * Implements a growable contiguous array whose count type, inline capacity and permission to use
 * the heap come from its allocator parameter. The shared state is a data pointer, a live count and
 * a capacity: slots below the count hold constructed elements, slots from there to the capacity
 * are raw memory. Copying additions run through AppendCopies or Emplace, growth and shrinking
 * through ResizeTo, and element moves through RelocateItems or RelocateWithin, so these few
 * private methods carry the lifetime rules. Searches are handed to an array view, while sorting
 * and heap operations go to the standard algorithms. Growth, shrinking, insertion and removal can
 * move elements, so pointers and references into the array do not outlast them.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/ArrayView.h"
#include "Containers/ContainerAllocationPolicies.h"
#include "HAL/UnrealMemory.h"
#include "Templates/ContainerChecks.h"
#include "Templates/UnrealTemplate.h"
#include "Templates/UnrealTypeTraits.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <new>
#include <type_traits>

// The default allocator is given on this forward declaration because a default template argument
// may appear only once; the definition further down must not repeat it.
template <typename InElementType, typename InAllocatorType = FDefaultAllocator>
class TArray;

namespace UE::Core::Private
{
	// Primary case: a type that is not a TArray gives false. The specialisation below matches a
	// TArray of whatever element and allocator.
	template <typename T>
	struct TIsTArray : std::false_type
	{
	};
	template <typename T, typename A>
	struct TIsTArray<TArray<T, A>> : std::true_type
	{
	};

	// Range-for over an array checks that the array was not resized while iterating,
	// which would leave the loop reading moved or freed elements.
	template <typename ElementType, typename SizeType>
	class TCheckedPointerIterator
	{
	public:
		// InNum must be a reference to the array's own count, not to a temporary: CurrentNum stays
		// bound to it and sees later changes, while InitialNum keeps the value at the time of
		// construction.
		TCheckedPointerIterator(const SizeType& InNum, ElementType* InPtr)
			: Ptr(InPtr)
			, CurrentNum(InNum)
			, InitialNum(InNum)
		{
		}

		FORCEINLINE ElementType& operator*() const
		{
			return *Ptr;
		}
		FORCEINLINE ElementType* operator->() const
		{
			return Ptr;
		}
		FORCEINLINE TCheckedPointerIterator& operator++()
		{
			++Ptr;
			return *this;
		}
		FORCEINLINE TCheckedPointerIterator& operator--()
		{
			--Ptr;
			return *this;
		}
		// A range-for loop calls this before each pass, which makes it the place to compare the
		// live count with the remembered one. If the body adds an element to a five-element array,
		// the next test sees 6 against 5 and fails the check.
		FORCEINLINE bool operator!=(const TCheckedPointerIterator& Rhs) const
		{
			UE_CORE_CHECKF(CurrentNum == InitialNum, "Array has changed during ranged-for iteration!");
			return Ptr != Rhs.Ptr;
		}
		// Goes through operator!= so that the resize check also applies here.
		FORCEINLINE bool operator==(const TCheckedPointerIterator& Rhs) const
		{
			return !(*this != Rhs);
		}

	private:
		ElementType* Ptr;
		// A reference into the array being iterated, so the array must outlive the iterator.
		const SizeType& CurrentNum;
		SizeType InitialNum;
	};
}

// An index-based iterator that survives removal of the current element.
template <typename ContainerType, typename ElementType, typename SizeType>
class TIndexedContainerIterator
{
public:
	// Keeps a reference to the container and a plain index. Since no element pointer is stored, a
	// reallocation during the loop does not invalidate the iterator.
	TIndexedContainerIterator(ContainerType& InContainer, SizeType StartIndex = 0)
		: Container(InContainer)
		, Index(StartIndex)
	{
	}

	TIndexedContainerIterator& operator++()
	{
		++Index;
		return *this;
	}
	TIndexedContainerIterator operator++(int)
	{
		TIndexedContainerIterator Tmp(*this);
		++Index;
		return Tmp;
	}
	TIndexedContainerIterator& operator--()
	{
		--Index;
		return *this;
	}
	TIndexedContainerIterator& operator+=(SizeType Offset)
	{
		Index += Offset;
		return *this;
	}

	// Indexes through the container, so the container's own range check runs on every dereference,
	// including one made after the iterator has passed the end.
	ElementType& operator*() const
	{
		return Container[Index];
	}
	ElementType* operator->() const
	{
		return &Container[Index];
	}
	// Loop condition. It is false at both ends: at Num() after the last ++, and at -1 after
	// stepping back from index 0.
	[[nodiscard]] explicit operator bool() const
	{
		return Container.IsValidIndex(Index);
	}
	[[nodiscard]] SizeType GetIndex() const
	{
		return Index;
	}
	void Reset()
	{
		Index = 0;
	}
	// Leaves the iterator one past the last element, where it tests false. To walk backwards, call
	// this, then -- before the first dereference.
	void SetToEnd()
	{
		Index = Container.Num();
	}

	// Removes the current element; the next ++ lands on the element that followed it.
	void RemoveCurrent()
	{
		Container.RemoveAt(Index);
		// Removing index 0 leaves Index at -1, which is not dereferenceable until the loop's ++
		// brings it back to 0. This relies on SizeType being signed.
		--Index;
	}
	// The last element is moved into the freed slot. Stepping the index back makes the next ++
	// land on that slot, so the moved element is still visited.
	void RemoveCurrentSwap()
	{
		Container.RemoveAtSwap(Index);
		--Index;
	}

	// Iterators are equal only when they refer to the same container object, by address, and the
	// same index; two arrays with equal contents do not give equal iterators.
	friend bool operator==(const TIndexedContainerIterator& A, const TIndexedContainerIterator& B)
	{
		return &A.Container == &B.Container && A.Index == B.Index;
	}

private:
	ContainerType& Container;
	SizeType Index;
};

// A growable array of contiguous elements with a signed count.
//
// Elements that are trivially copyable are moved in memory with memcpy; all others
// are moved by move construction followed by destruction, so types holding pointers
// into themselves are safe. With TInlineAllocator<N> the first N elements are kept
// inside the array object. Reserve allocates exactly what is asked; Add grows with
// slack. Bad indices are checked failures.
template <typename InElementType, typename InAllocatorType>
class TArray
{
	// Each instantiation is a separate class. MoveFrom and Append need this friendship to take the
	// block of an array with another allocator and to reset its private count.
	template <typename OtherElementType, typename OtherAllocatorType>
	friend class TArray;

public:
	using ElementType = InElementType;
	using AllocatorType = InAllocatorType;
	using SizeType = typename AllocatorType::SizeType;
	using ElementAllocatorType = typename AllocatorType::template ForElementType<ElementType>;

	using TIterator = TIndexedContainerIterator<TArray, ElementType, SizeType>;
	using TConstIterator = TIndexedContainerIterator<const TArray, const ElementType, SizeType>;
	using RangedForIteratorType = UE::Core::Private::TCheckedPointerIterator<ElementType, SizeType>;
	using RangedForConstIteratorType = UE::Core::Private::TCheckedPointerIterator<const ElementType, SizeType>;

	static_assert(!std::is_reference_v<ElementType>, "TArray of references is not allowed");

	// Allocates nothing from the heap; the capacity starts at the inline element count, which is 0
	// for an allocator without inline storage.
	TArray()
	{
		InitEmpty();
	}

	// Like the other copying constructors, this starts from the empty state and lets AppendCopies
	// reserve exactly the source's count, so a heap allocation made here has no slack.
	TArray(std::initializer_list<ElementType> List)
	{
		InitEmpty();
		AppendCopies(List.begin(), static_cast<SizeType>(List.size()));
	}

	// A negative Count fails the check. With a Count of 0 the pointer is not read.
	TArray(const ElementType* Ptr, SizeType Count)
	{
		InitEmpty();
		CheckCount(Count);
		AppendCopies(Ptr, Count);
	}

	template <typename OtherElementType, typename OtherSizeType>
	explicit TArray(const TArrayView<OtherElementType, OtherSizeType>& Other)
	{
		InitEmpty();
		AppendCopies(Other.GetData(), static_cast<SizeType>(Other.Num()));
	}

	// Copies the elements but not the capacity, so slack in Other is not carried over.
	TArray(const TArray& Other)
	{
		InitEmpty();
		AppendCopies(Other.GetData(), Other.Num());
	}

	// Explicit because it may convert each element: ElementType is constructed from every source
	// element in turn, and the count is cast to this array's SizeType.
	template <typename OtherElementType, typename OtherAllocatorType>
	explicit TArray(const TArray<OtherElementType, OtherAllocatorType>& Other)
	{
		InitEmpty();
		AppendCopies(Other.GetData(), static_cast<SizeType>(Other.Num()));
	}

	// InitEmpty has to come first, because MoveFrom reads this array's Data and ArrayMax. Other
	// ends up empty and can be used again.
	TArray(TArray&& Other)
	{
		InitEmpty();
		MoveFrom(Other);
	}

	template <typename OtherAllocatorType>
	TArray(TArray<ElementType, OtherAllocatorType>&& Other)
	{
		InitEmpty();
		MoveFrom(Other);
	}

	// Elements are destroyed before their block is freed. Inline storage needs no freeing, and
	// FreeHeapBlock leaves it alone.
	~TArray()
	{
		DestroyItems(0, ArrayNum);
		FreeHeapBlock();
	}

	// Assignment destroys the old elements but keeps the allocation, which is reused when it is
	// big enough. ArrayNum must be 0 before AppendCopies so that the new elements start at slot 0
	// and any growth is exact.
	TArray& operator=(std::initializer_list<ElementType> List)
	{
		DestroyItems(0, ArrayNum);
		ArrayNum = 0;
		AppendCopies(List.begin(), static_cast<SizeType>(List.size()));
		return *this;
	}

	TArray& operator=(const TArray& Other)
	{
		// Without this test, self-assignment would destroy the elements it is about to copy.
		if (this != &Other)
		{
			DestroyItems(0, ArrayNum);
			ArrayNum = 0;
			AppendCopies(Other.GetData(), Other.Num());
		}
		return *this;
	}

	// Other has a different allocator and therefore a different type, so it cannot be this same
	// array and no self-assignment test is needed. Templates are never copy assignment operators,
	// hence the separate overload above.
	template <typename OtherAllocatorType>
	TArray& operator=(const TArray<ElementType, OtherAllocatorType>& Other)
	{
		DestroyItems(0, ArrayNum);
		ArrayNum = 0;
		AppendCopies(Other.GetData(), static_cast<SizeType>(Other.Num()));
		return *this;
	}

	TArray& operator=(TArray&& Other)
	{
		// Moving an array into itself leaves it as it was; without the test its elements would be
		// destroyed first.
		if (this != &Other)
		{
			DestroyItems(0, ArrayNum);
			ArrayNum = 0;
			MoveFrom(Other);
		}
		return *this;
	}

	template <typename OtherAllocatorType>
	TArray& operator=(TArray<ElementType, OtherAllocatorType>&& Other)
	{
		DestroyItems(0, ArrayNum);
		ArrayNum = 0;
		MoveFrom(Other);
		return *this;
	}

	template <typename OtherElementType, typename OtherSizeType>
	TArray& operator=(const TArrayView<OtherElementType, OtherSizeType>& Other)
	{
		// The view may look into this very array, so the elements are copied out before the
		// assignment destroys the old ones.
		TArray Copy(Other);
		*this = MoveTemp(Copy);
		return *this;
	}

	// Element access

	[[nodiscard]] FORCEINLINE ElementType* GetData()
	{
		return Data;
	}
	[[nodiscard]] FORCEINLINE const ElementType* GetData() const
	{
		return Data;
	}
	[[nodiscard]] FORCEINLINE uint32 GetTypeSize() const
	{
		return sizeof(ElementType);
	}
	// Counts heap memory for the whole capacity, used or not. Inline elements are part of the
	// array object and report 0.
	[[nodiscard]] SIZE_T GetAllocatedSize() const
	{
		return IsOnHeap() ? SIZE_T(ArrayMax) * sizeof(ElementType) : 0;
	}
	[[nodiscard]] FORCEINLINE SizeType GetSlack() const
	{
		return ArrayMax - ArrayNum;
	}
	[[nodiscard]] FORCEINLINE SizeType Num() const
	{
		return ArrayNum;
	}
	[[nodiscard]] FORCEINLINE SizeType Max() const
	{
		return ArrayMax;
	}
	[[nodiscard]] FORCEINLINE bool IsEmpty() const
	{
		return ArrayNum == 0;
	}
	[[nodiscard]] FORCEINLINE bool IsValidIndex(SizeType Index) const
	{
		return Index >= 0 && Index < ArrayNum;
	}

	// The two comparisons are joined with & rather than &&, so both are evaluated without a branch
	// between them. An empty array rejects every index, which is why other methods call
	// RangeCheck(0) to demand at least one element.
	FORCEINLINE void RangeCheck(SizeType Index) const
	{
		UE_CORE_CHECKF((Index >= 0) & (Index < ArrayNum), "Array index out of bounds: %lld into an array of size %lld",
			static_cast<long long>(Index), static_cast<long long>(ArrayNum));
	}

	FORCEINLINE void CheckInvariants() const
	{
		UE_CORE_CHECK((ArrayNum >= 0) & (ArrayMax >= ArrayNum));
	}

	FORCEINLINE ElementType& operator[](SizeType Index)
	{
		RangeCheck(Index);
		return Data[Index];
	}
	FORCEINLINE const ElementType& operator[](SizeType Index) const
	{
		RangeCheck(Index);
		return Data[Index];
	}

	// Counts from the back: with five elements, an IndexFromTheEnd of 1 gives index 5 - 1 - 1 = 3.
	// On an empty array the default gives -1 and fails the range check.
	ElementType& Last(SizeType IndexFromTheEnd = 0)
	{
		RangeCheck(ArrayNum - IndexFromTheEnd - 1);
		return Data[ArrayNum - IndexFromTheEnd - 1];
	}
	const ElementType& Last(SizeType IndexFromTheEnd = 0) const
	{
		RangeCheck(ArrayNum - IndexFromTheEnd - 1);
		return Data[ArrayNum - IndexFromTheEnd - 1];
	}
	ElementType& Top()
	{
		return Last();
	}
	const ElementType& Top() const
	{
		return Last();
	}

	// Searching

	// Every search is the view's: the array only turns the view's answer back into its own
	// pointer constness.
	template <typename ComparisonType>
	[[nodiscard]] SizeType Find(const ComparisonType& Item) const
	{
		return SearchView().Find(Item);
	}
	template <typename ComparisonType>
	bool Find(const ComparisonType& Item, SizeType& OutIndex) const
	{
		return SearchView().Find(Item, OutIndex);
	}
	template <typename ComparisonType>
	[[nodiscard]] SizeType FindLast(const ComparisonType& Item) const
	{
		return SearchView().FindLast(Item);
	}
	template <typename ComparisonType>
	bool FindLast(const ComparisonType& Item, SizeType& OutIndex) const
	{
		return SearchView().FindLast(Item, OutIndex);
	}
	template <typename PredicateType>
	[[nodiscard]] SizeType FindLastByPredicate(PredicateType Predicate, SizeType StartIndex) const
	{
		return SearchView().FindLastByPredicate(MoveTemp(Predicate), StartIndex);
	}
	template <typename PredicateType>
	[[nodiscard]] SizeType FindLastByPredicate(PredicateType Predicate) const
	{
		return SearchView().FindLastByPredicate(MoveTemp(Predicate));
	}
	template <typename KeyType>
	[[nodiscard]] SizeType IndexOfByKey(const KeyType& Key) const
	{
		return SearchView().IndexOfByKey(Key);
	}
	template <typename PredicateType>
	[[nodiscard]] SizeType IndexOfByPredicate(PredicateType Predicate) const
	{
		return SearchView().IndexOfByPredicate(MoveTemp(Predicate));
	}
	template <typename KeyType>
	[[nodiscard]] ElementType* FindByKey(const KeyType& Key)
	{
		// The view is over const elements, so its result is const. Casting that away is valid here
		// because this overload is called on a non-const array that owns the elements.
		return const_cast<ElementType*>(SearchView().FindByKey(Key));
	}
	template <typename KeyType>
	[[nodiscard]] const ElementType* FindByKey(const KeyType& Key) const
	{
		return SearchView().FindByKey(Key);
	}
	template <typename PredicateType>
	[[nodiscard]] ElementType* FindByPredicate(PredicateType Predicate)
	{
		return const_cast<ElementType*>(SearchView().FindByPredicate(MoveTemp(Predicate)));
	}
	template <typename PredicateType>
	[[nodiscard]] const ElementType* FindByPredicate(PredicateType Predicate) const
	{
		return SearchView().FindByPredicate(MoveTemp(Predicate));
	}
	// Copies the matches, in their original order, into a new array and leaves this one unchanged.
	template <typename PredicateType>
	[[nodiscard]] TArray FilterByPredicate(PredicateType Predicate) const
	{
		TArray Result;
		for (SizeType Index = 0; Index < ArrayNum; ++Index)
		{
			if (Predicate(Data[Index]))
			{
				Result.Add(Data[Index]);
			}
		}
		return Result;
	}
	template <typename ComparisonType>
	[[nodiscard]] bool Contains(const ComparisonType& Item) const
	{
		return SearchView().Contains(Item);
	}
	template <typename PredicateType>
	[[nodiscard]] bool ContainsByPredicate(PredicateType Predicate) const
	{
		return SearchView().ContainsByPredicate(MoveTemp(Predicate));
	}

	// Equal means the same count and equal elements at the same positions. Capacity and allocator
	// play no part, and only the element's == is needed.
	template <typename OtherAllocatorType>
	[[nodiscard]] bool operator==(const TArray<ElementType, OtherAllocatorType>& Other) const
	{
		if (ArrayNum != static_cast<SizeType>(Other.Num()))
		{
			return false;
		}
		for (SizeType Index = 0; Index < ArrayNum; ++Index)
		{
			if (!(Data[Index] == Other.GetData()[Index]))
			{
				return false;
			}
		}
		return true;
	}

	// Adding

	// Adds Count elements whose memory is left as it is; returns the first new index.
	SizeType AddUninitialized(SizeType Count = 1)
	{
		CheckCount(Count);
		const SizeType OldNum = ArrayNum;
		const SizeType NewNum = CheckedNewNum(Count);
		if (NewNum > ArrayMax)
		{
			// Grows with slack, so that adding one element at a time does not reallocate every
			// time.
			ResizeTo(CalculateSlackGrow(NewNum));
		}
		// From here the new slots count as live. The caller must construct them before anything
		// reads, moves or destroys them.
		ArrayNum = NewNum;
		return OldNum;
	}

	// Fills the new slots with zero bytes and runs no constructor, so it suits only types for
	// which all-zero memory is a valid value.
	SizeType AddZeroed(SizeType Count = 1)
	{
		const SizeType Index = AddUninitialized(Count);
		FMemory::Memzero(static_cast<void*>(Data + Index), SIZE_T(Count) * sizeof(ElementType));
		return Index;
	}

	// Constructs the new elements through DefaultConstructItems; they are value-initialised, so an
	// int32 added this way is 0.
	SizeType AddDefaulted(SizeType Count = 1)
	{
		const SizeType Index = AddUninitialized(Count);
		DefaultConstructItems(Index, Count);
		return Index;
	}

	ElementType& AddZeroed_GetRef()
	{
		const SizeType NewIndex = AddZeroed(1);
		return Data[NewIndex];
	}
	ElementType& AddDefaulted_GetRef()
	{
		const SizeType NewIndex = AddDefaulted(1);
		return Data[NewIndex];
	}

	// Constructs the element in place when there is room and returns its index. ArrayNum is raised
	// only after construction, so the new slot is not counted as live while its constructor runs.
	template <typename... ArgTypes>
	SizeType Emplace(ArgTypes&&... Args)
	{
		if constexpr (std::is_move_constructible_v<ElementType>)
		{
			if (ArrayNum == ArrayMax)
			{
				// The arguments may refer to elements of this array, which growing would move.
				ElementType Temp(Forward<ArgTypes>(Args)...);
				// Growing only now is what keeps Add(Array[0]) correct on a full array: the
				// temporary already holds the value when the old block goes away.
				const SizeType Index = AddUninitialized(1);
				::new (static_cast<void*>(Data + Index)) ElementType(MoveTemp(Temp));
				return Index;
			}
		}
		else if (ArrayNum == ArrayMax)
		{
			// A type that cannot be move constructed cannot go through a temporary, so the block
			// grows first and the element is then built directly in its slot.
			ResizeTo(CalculateSlackGrow(CheckedNewNum(1)));
		}
		::new (static_cast<void*>(Data + ArrayNum)) ElementType(Forward<ArgTypes>(Args)...);
		return ArrayNum++;
	}

	template <typename... ArgTypes>
	ElementType& Emplace_GetRef(ArgTypes&&... Args)
	{
		// The index is taken first and the reference formed afterwards, from the block as it is
		// once growth is over. The reference holds until the elements next move.
		const SizeType NewIndex = Emplace(Forward<ArgTypes>(Args)...);
		return Data[NewIndex];
	}

	SizeType Add(const ElementType& Item)
	{
		return Emplace(Item);
	}
	SizeType Add(ElementType&& Item)
	{
		return Emplace(MoveTempIfPossible(Item));
	}
	ElementType& Add_GetRef(const ElementType& Item)
	{
		const SizeType NewIndex = Emplace(Item);
		return Data[NewIndex];
	}
	ElementType& Add_GetRef(ElementType&& Item)
	{
		const SizeType NewIndex = Emplace(MoveTempIfPossible(Item));
		return Data[NewIndex];
	}

	// Scans the array from its elements with Find, so each call costs linear time. An equal
	// element already present is left untouched and its index is returned.
	SizeType AddUnique(const ElementType& Item)
	{
		const SizeType Index = Find(Item);
		return Index != INDEX_NONE ? Index : Add(Item);
	}
	SizeType AddUnique(ElementType&& Item)
	{
		// Item is moved from only when no equal element was found; otherwise the caller's object
		// keeps its value.
		const SizeType Index = Find(Item);
		return Index != INDEX_NONE ? Index : Add(MoveTempIfPossible(Item));
	}

	void Push(const ElementType& Item)
	{
		Add(Item);
	}
	void Push(ElementType&& Item)
	{
		Add(MoveTempIfPossible(Item));
	}

	ElementType Pop(EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		// Popping an empty array fails here, before ArrayNum - 1 could become -1.
		RangeCheck(0);
		// The value is moved out before RemoveAt destroys the emptied slot and possibly moves the
		// rest to a smaller block.
		ElementType Result = MoveTempIfPossible(Data[ArrayNum - 1]);
		RemoveAt(ArrayNum - 1, 1, AllowShrinking);
		return Result;
	}
	ElementType Pop(bool bAllowShrinking)
	{
		return Pop(UE::Core::Private::ToAllowShrinking(bAllowShrinking));
	}

	// Ptr may point into this array; AppendCopies recomputes it if the block moves.
	void Append(const ElementType* Ptr, SizeType Count)
	{
		CheckCount(Count);
		AppendCopies(Ptr, Count);
	}

	template <typename OtherElementType, typename OtherAllocatorType>
	void Append(const TArray<OtherElementType, OtherAllocatorType>& Source)
	{
		AppendCopies(Source.GetData(), static_cast<SizeType>(Source.Num()));
	}

	// Moves the elements instead of copying them. Source ends up empty, though on the relocating
	// path it keeps its allocation.
	template <typename OtherAllocatorType>
	void Append(TArray<ElementType, OtherAllocatorType>&& Source)
	{
		const SizeType Count = static_cast<SizeType>(Source.Num());
		if (Count == 0)
		{
			return;
		}
		// With the same allocator type and nothing stored here, the whole array can be move
		// assigned, which can hand over the heap block instead of moving elements one at a time.
		if constexpr (std::is_same_v<OtherAllocatorType, AllocatorType>)
		{
			if (ArrayNum == 0)
			{
				*this = MoveTemp(Source);
				return;
			}
		}
		// Grows like Add: an exact Reserve here would reallocate on every append of a loop.
		const SizeType NewNum = CheckedNewNum(Count);
		if (NewNum > ArrayMax)
		{
			ResizeTo(CalculateSlackGrow(NewNum));
		}
		RelocateItems(Data + ArrayNum, Source.GetData(), Count);
		ArrayNum += Count;
		// The elements now live here and their old slots are raw memory. Resetting the count stops
		// Source's destructor from destroying them a second time.
		Source.ArrayNum = 0;
	}

	template <typename OtherElementType, typename OtherSizeType>
	void Append(const TArrayView<OtherElementType, OtherSizeType>& Source)
	{
		AppendCopies(Source.GetData(), static_cast<SizeType>(Source.Num()));
	}

	void Append(std::initializer_list<ElementType> List)
	{
		AppendCopies(List.begin(), static_cast<SizeType>(List.size()));
	}

	template <typename OtherAllocatorType>
	TArray& operator+=(const TArray<ElementType, OtherAllocatorType>& Other)
	{
		Append(Other);
		return *this;
	}
	TArray& operator+=(TArray&& Other)
	{
		Append(MoveTemp(Other));
		return *this;
	}
	TArray& operator+=(std::initializer_list<ElementType> List)
	{
		Append(List);
		return *this;
	}

	// Inserting

	// Opens Count elements of uninitialised memory at Index.
	void InsertUninitialized(SizeType Index, SizeType Count = 1)
	{
		CheckCount(Count);
		// An Index equal to ArrayNum is allowed and inserts at the end.
		UE_CORE_CHECKF((Index >= 0) & (Index <= ArrayNum), "Insert index out of bounds: %lld into an array of size %lld",
			static_cast<long long>(Index), static_cast<long long>(ArrayNum));
		const SizeType OldNum = ArrayNum;
		AddUninitialized(Count);
		// Shifts the tail up. With four elements, Index 1 and Count 2, the elements at 1 to 3 move
		// to 3 to 5, and slots 1 and 2 become raw memory for the caller to construct.
		// AddUninitialized has to run before this, since it makes the room and may change Data.
		RelocateWithin(Data + Index + Count, Data + Index, OldNum - Index);
	}

	void InsertZeroed(SizeType Index, SizeType Count = 1)
	{
		InsertUninitialized(Index, Count);
		FMemory::Memzero(static_cast<void*>(Data + Index), SIZE_T(Count) * sizeof(ElementType));
	}
	ElementType& InsertZeroed_GetRef(SizeType Index)
	{
		InsertZeroed(Index, 1);
		return Data[Index];
	}

	// The gap is opened first and then filled by construction, so each slot in it is a live
	// element on return.
	void InsertDefaulted(SizeType Index, SizeType Count = 1)
	{
		InsertUninitialized(Index, Count);
		DefaultConstructItems(Index, Count);
	}
	ElementType& InsertDefaulted_GetRef(SizeType Index)
	{
		InsertDefaulted(Index, 1);
		return Data[Index];
	}

	// Elements from Index onward move up by one and the new element takes their place; an Index
	// equal to the count appends.
	template <typename... ArgTypes>
	void EmplaceAt(SizeType Index, ArgTypes&&... Args)
	{
		if constexpr (std::is_move_constructible_v<ElementType>)
		{
			// Built first: the arguments may refer to elements that the insertion moves.
			ElementType Temp(Forward<ArgTypes>(Args)...);
			InsertUninitialized(Index, 1);
			::new (static_cast<void*>(Data + Index)) ElementType(MoveTemp(Temp));
		}
		else
		{
			InsertUninitialized(Index, 1);
			::new (static_cast<void*>(Data + Index)) ElementType(Forward<ArgTypes>(Args)...);
		}
	}
	template <typename... ArgTypes>
	ElementType& EmplaceAt_GetRef(SizeType Index, ArgTypes&&... Args)
	{
		EmplaceAt(Index, Forward<ArgTypes>(Args)...);
		return Data[Index];
	}

	SizeType Insert(const ElementType& Item, SizeType Index)
	{
		EmplaceAt(Index, Item);
		return Index;
	}
	SizeType Insert(ElementType&& Item, SizeType Index)
	{
		EmplaceAt(Index, MoveTempIfPossible(Item));
		return Index;
	}
	ElementType& Insert_GetRef(const ElementType& Item, SizeType Index)
	{
		EmplaceAt(Index, Item);
		return Data[Index];
	}
	ElementType& Insert_GetRef(ElementType&& Item, SizeType Index)
	{
		EmplaceAt(Index, MoveTempIfPossible(Item));
		return Data[Index];
	}

	SizeType Insert(const ElementType* Ptr, SizeType Count, SizeType Index)
	{
		CheckCount(Count);
		if (Count == 0)
		{
			// An empty insertion still checks the index, so a bad position is caught whatever the
			// count happens to be.
			UE_CORE_CHECKF((Index >= 0) & (Index <= ArrayNum), "Insert index out of bounds: %lld into an array of size %lld",
				static_cast<long long>(Index), static_cast<long long>(ArrayNum));
			return Index;
		}
		// Opening the gap would move the source elements, or split them around the gap, so a
		// source inside this array is copied out first. The nested call then gets a pointer
		// outside the array and takes the direct path.
		if (PointsIntoThis(Ptr))
		{
			const TArray Copy(Ptr, Count);
			return Insert(Copy.GetData(), Count, Index);
		}
		InsertUninitialized(Index, Count);
		for (SizeType Offset = 0; Offset < Count; ++Offset)
		{
			::new (static_cast<void*>(Data + Index + Offset)) ElementType(Ptr[Offset]);
		}
		return Index;
	}

	template <typename OtherAllocatorType>
	SizeType Insert(const TArray<ElementType, OtherAllocatorType>& Items, SizeType Index)
	{
		return Insert(Items.GetData(), static_cast<SizeType>(Items.Num()), Index);
	}

	// Takes the elements out of Items by relocation, without copying. Items is left with a count
	// of 0 and keeps its allocation.
	SizeType Insert(TArray&& Items, SizeType Index)
	{
		const SizeType Count = Items.Num();
		InsertUninitialized(Index, Count);
		RelocateItems(Data + Index, Items.GetData(), Count);
		Items.ArrayNum = 0;
		return Index;
	}

	SizeType Insert(std::initializer_list<ElementType> List, SizeType Index)
	{
		return Insert(List.begin(), static_cast<SizeType>(List.size()), Index);
	}

	// Removing

	void RemoveAt(SizeType Index, SizeType Count = 1, EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		// Index may equal the count as long as Count is 0, so removing nothing at the end is
		// valid.
		CheckRemoveRange(Index, Count);
		if (Count == 0)
		{
			return;
		}
		DestroyItems(Index, Count);
		// Closes the hole and keeps the order. With five elements, Index 1 and Count 2, the 5 - 1
		// - 2 = 2 elements from index 3 onward move down to index 1.
		RelocateWithin(Data + Index, Data + Index + Count, ArrayNum - Index - Count);
		ArrayNum -= Count;
		if (AllowShrinking == EAllowShrinking::Yes)
		{
			ShrinkAfterRemoval();
		}
	}
	void RemoveAt(SizeType Index, SizeType Count, bool bAllowShrinking)
	{
		RemoveAt(Index, Count, UE::Core::Private::ToAllowShrinking(bAllowShrinking));
	}
	// Lets the shrinking choice follow the index directly when a single element is removed.
	void RemoveAt(SizeType Index, EAllowShrinking AllowShrinking)
	{
		RemoveAt(Index, 1, AllowShrinking);
	}

	// Fills the hole with the last elements; cheaper than RemoveAt but changes the order.
	void RemoveAtSwap(SizeType Index, SizeType Count = 1, EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		CheckRemoveRange(Index, Count);
		if (Count == 0)
		{
			return;
		}
		DestroyItems(Index, Count);
		const SizeType NumAfterHole = ArrayNum - (Index + Count);
		// Moves no more than the hole needs or the tail has. With ten elements, Index 2 and Count
		// 3, five follow the hole, so the last three (7 to 9) fill 2 to 4. With Index 6 only one
		// follows, so 9 moves to 6. Source and hole never overlap, which RelocateItems requires.
		const SizeType NumToMove = Count < NumAfterHole ? Count : NumAfterHole;
		RelocateItems(Data + Index, Data + ArrayNum - NumToMove, NumToMove);
		ArrayNum -= Count;
		if (AllowShrinking == EAllowShrinking::Yes)
		{
			ShrinkAfterRemoval();
		}
	}
	void RemoveAtSwap(SizeType Index, SizeType Count, bool bAllowShrinking)
	{
		RemoveAtSwap(Index, Count, UE::Core::Private::ToAllowShrinking(bAllowShrinking));
	}
	void RemoveAtSwap(SizeType Index, EAllowShrinking AllowShrinking)
	{
		RemoveAtSwap(Index, 1, AllowShrinking);
	}

	// Removes every element matching the predicate, keeping the order of the rest.
	template <typename PredicateType>
	SizeType RemoveAll(const PredicateType& Predicate)
	{
		// One pass compacts the survivors towards the front. Removing the even values from 1, 2,
		// 3, 4 destroys 2, moves 3 to slot 1, destroys 4, and returns 2 with WriteIndex at 2.
		SizeType WriteIndex = 0;
		for (SizeType ReadIndex = 0; ReadIndex < ArrayNum; ++ReadIndex)
		{
			ElementType* Element = Data + ReadIndex;
			if (Predicate(*Element))
			{
				// From here until the pass ends the array contains destroyed slots below ArrayNum,
				// so the predicate must look only at the element it is given and must not touch
				// the array.
				Element->~ElementType();
			}
			else
			{
				if (WriteIndex != ReadIndex)
				{
					RelocateItems(Data + WriteIndex, Element, 1);
				}
				++WriteIndex;
			}
		}
		const SizeType NumRemoved = ArrayNum - WriteIndex;
		// The capacity is left as it is; call Shrink to give back the memory.
		ArrayNum = WriteIndex;
		return NumRemoved;
	}

	template <typename PredicateType>
	SizeType RemoveAllSwap(const PredicateType& Predicate, EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		SizeType NumRemoved = 0;
		for (SizeType Index = 0; Index < ArrayNum;)
		{
			if (Predicate(Data[Index]))
			{
				// The last element now sits at Index and has not been tested yet, so the index
				// does not advance. Shrinking is put off until the loop is done, which allows one
				// reallocation at most.
				RemoveAtSwap(Index, 1, EAllowShrinking::No);
				++NumRemoved;
			}
			else
			{
				++Index;
			}
		}
		if (NumRemoved > 0 && AllowShrinking == EAllowShrinking::Yes)
		{
			ShrinkAfterRemoval();
		}
		return NumRemoved;
	}
	template <typename PredicateType>
	SizeType RemoveAllSwap(const PredicateType& Predicate, bool bAllowShrinking)
	{
		return RemoveAllSwap(Predicate, UE::Core::Private::ToAllowShrinking(bAllowShrinking));
	}

	SizeType Remove(const ElementType& Item)
	{
		// Item may be a reference to one of this array's own elements. The pass would destroy or
		// move it while later comparisons still need it, so a copy is compared instead.
		if (PointsIntoThis(&Item))
		{
			const ElementType Copy(Item);
			return RemoveAll([&Copy](const ElementType& Element) { return Element == Copy; });
		}
		return RemoveAll([&Item](const ElementType& Element) { return Element == Item; });
	}

	SizeType RemoveSwap(const ElementType& Item, EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		// As in Remove, a reference into the array must not be used for comparing once elements
		// start to move.
		if (PointsIntoThis(&Item))
		{
			const ElementType Copy(Item);
			return RemoveAllSwap([&Copy](const ElementType& Element) { return Element == Copy; }, AllowShrinking);
		}
		return RemoveAllSwap([&Item](const ElementType& Element) { return Element == Item; }, AllowShrinking);
	}
	SizeType RemoveSwap(const ElementType& Item, bool bAllowShrinking)
	{
		return RemoveSwap(Item, UE::Core::Private::ToAllowShrinking(bAllowShrinking));
	}

	// Removes only the first match and keeps the order; returns 1, or 0 when there is none. Item
	// is not read after Find, so it may refer to an element of this array.
	SizeType RemoveSingle(const ElementType& Item)
	{
		const SizeType Index = Find(Item);
		if (Index == INDEX_NONE)
		{
			return 0;
		}
		RemoveAt(Index);
		return 1;
	}

	// Removes the first match by filling its slot with the last element, so the order changes.
	// Returns 1 or 0.
	SizeType RemoveSingleSwap(const ElementType& Item, EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		const SizeType Index = Find(Item);
		if (Index == INDEX_NONE)
		{
			return 0;
		}
		RemoveAtSwap(Index, 1, AllowShrinking);
		return 1;
	}
	SizeType RemoveSingleSwap(const ElementType& Item, bool bAllowShrinking)
	{
		return RemoveSingleSwap(Item, UE::Core::Private::ToAllowShrinking(bAllowShrinking));
	}

	// Sizing

	// Destroys the elements and makes the allocation hold exactly Slack elements.
	void Empty(SizeType Slack = 0)
	{
		CheckCount(Slack);
		DestroyItems(0, ArrayNum);
		ArrayNum = 0;
		// Also true for an empty array with inline storage, whose capacity is never 0; ResizeTo
		// then falls back to the inline slots. The old elements are already destroyed, so nothing
		// is carried over to the new block.
		if (ArrayMax != Slack)
		{
			ResizeTo(Slack);
		}
	}

	// Destroys the elements and keeps the allocation if it holds at least NewSize.
	void Reset(SizeType NewSize = 0)
	{
		CheckCount(NewSize);
		DestroyItems(0, ArrayNum);
		ArrayNum = 0;
		// Only ever grows. Reset() keeps the block for refilling, whereas Empty() releases it.
		if (NewSize > ArrayMax)
		{
			ResizeTo(NewSize);
		}
	}

	// Makes room for exactly Number elements if there is less.
	void Reserve(SizeType Number)
	{
		CheckCount(Number);
		if (Number > ArrayMax)
		{
			ResizeTo(Number);
		}
	}

	// Makes the capacity equal to the count. An empty array gives up its heap block, and one small
	// enough for the inline storage moves back into it.
	void Shrink()
	{
		if (ArrayMax != ArrayNum)
		{
			ResizeTo(ArrayNum);
		}
	}

	// Growth adds value-initialised elements and goes through the slack formula: SetNum(10) on an
	// empty heap array gives a capacity of 10 + 3 + 16 = 29. Call Reserve first to get an exact
	// size.
	void SetNum(SizeType NewNum, EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		CheckCount(NewNum);
		if (NewNum > ArrayNum)
		{
			AddDefaulted(NewNum - ArrayNum);
		}
		else if (NewNum < ArrayNum)
		{
			RemoveAt(NewNum, ArrayNum - NewNum, AllowShrinking);
		}
	}
	void SetNum(SizeType NewNum, bool bAllowShrinking)
	{
		SetNum(NewNum, UE::Core::Private::ToAllowShrinking(bAllowShrinking));
	}

	// As SetNum, but new slots are filled with zero bytes and no constructor runs.
	void SetNumZeroed(SizeType NewNum, EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		CheckCount(NewNum);
		if (NewNum > ArrayNum)
		{
			AddZeroed(NewNum - ArrayNum);
		}
		else if (NewNum < ArrayNum)
		{
			RemoveAt(NewNum, ArrayNum - NewNum, AllowShrinking);
		}
	}
	void SetNumZeroed(SizeType NewNum, bool bAllowShrinking)
	{
		SetNumZeroed(NewNum, UE::Core::Private::ToAllowShrinking(bAllowShrinking));
	}

	// As SetNum, but new slots are raw memory that the caller must fill. Reducing the count still
	// destroys the elements that are dropped.
	void SetNumUninitialized(SizeType NewNum, EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		CheckCount(NewNum);
		if (NewNum > ArrayNum)
		{
			AddUninitialized(NewNum - ArrayNum);
		}
		else if (NewNum < ArrayNum)
		{
			RemoveAt(NewNum, ArrayNum - NewNum, AllowShrinking);
		}
	}
	void SetNumUninitialized(SizeType NewNum, bool bAllowShrinking)
	{
		SetNumUninitialized(NewNum, UE::Core::Private::ToAllowShrinking(bAllowShrinking));
	}

	// Drops elements from the end without destroying or reallocating; for elements
	// that need no destruction.
	void SetNumUnsafeInternal(SizeType NewNum)
	{
		UE_CORE_CHECKF(NewNum >= 0 && NewNum <= ArrayNum, "SetNumUnsafeInternal: %lld outside [0, %lld]",
			static_cast<long long>(NewNum), static_cast<long long>(ArrayNum));
		ArrayNum = NewNum;
	}

	void Init(const ElementType& Element, SizeType Number)
	{
		CheckCount(Number);
		// Gives a capacity of at least Number in one step, so the loop can construct straight into
		// the slots without checking for room.
		Empty(Number);
		for (SizeType Index = 0; Index < Number; ++Index)
		{
			::new (static_cast<void*>(Data + Index)) ElementType(Element);
		}
		ArrayNum = Number;
	}

	void Swap(SizeType FirstIndex, SizeType SecondIndex)
	{
		// Both indices are checked even when they are equal, so a bad index fails in that case
		// too.
		RangeCheck(FirstIndex);
		RangeCheck(SecondIndex);
		if (FirstIndex != SecondIndex)
		{
			::Swap(Data[FirstIndex], Data[SecondIndex]);
		}
	}
	// Exchanges the raw bytes and calls no constructor or assignment, so it suits only types that
	// may be relocated bytewise.
	void SwapMemory(SizeType FirstIndex, SizeType SecondIndex)
	{
		RangeCheck(FirstIndex);
		RangeCheck(SecondIndex);
		FMemory::Memswap(Data + FirstIndex, Data + SecondIndex, sizeof(ElementType));
	}

	// Sorting. Arrays of pointers are ordered by the pointed-to values.

	void Sort()
	{
		Sort(TLess<>());
	}
	template <typename PredicateType>
	void Sort(const PredicateType& Predicate)
	{
		// The predicate must be a strict weak ordering, as std::sort demands. Equal elements may
		// change places; StableSort keeps their order.
		std::sort(Data, Data + ArrayNum, TDereferenceWrapper<PredicateType>{Predicate});
	}
	void StableSort()
	{
		StableSort(TLess<>());
	}
	template <typename PredicateType>
	void StableSort(const PredicateType& Predicate)
	{
		std::stable_sort(Data, Data + ArrayNum, TDereferenceWrapper<PredicateType>{Predicate});
	}

	// Binary heap with the least element (by the predicate) at index 0.

	template <typename PredicateType>
	void Heapify(const PredicateType& Predicate)
	{
		// The other heap methods expect the array to be a heap already, built with this same
		// predicate. Calls such as Add, RemoveAt or Sort with another predicate can break that
		// order, after which Heapify must run again.
		std::make_heap(Data, Data + ArrayNum, FReverseHeapPredicate<PredicateType>{Predicate});
	}
	void Heapify()
	{
		Heapify(TLess<>());
	}

	template <typename PredicateType>
	SizeType HeapPush(const ElementType& Item, const PredicateType& Predicate)
	{
		Add(Item);
		// push_heap expects the new element in the last slot with a valid heap before it, which is
		// why Add comes first.
		std::push_heap(Data, Data + ArrayNum, FReverseHeapPredicate<PredicateType>{Predicate});
		return ArrayNum - 1;
	}
	template <typename PredicateType>
	SizeType HeapPush(ElementType&& Item, const PredicateType& Predicate)
	{
		Add(MoveTempIfPossible(Item));
		std::push_heap(Data, Data + ArrayNum, FReverseHeapPredicate<PredicateType>{Predicate});
		return ArrayNum - 1;
	}
	SizeType HeapPush(const ElementType& Item)
	{
		return HeapPush(Item, TLess<>());
	}
	SizeType HeapPush(ElementType&& Item)
	{
		return HeapPush(MoveTempIfPossible(Item), TLess<>());
	}

	template <typename PredicateType>
	void HeapPop(ElementType& OutItem, const PredicateType& Predicate, EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		RangeCheck(0);
		// pop_heap exchanges the least element with the last slot and restores the heap over the
		// rest, so the element can then be taken off the end without shifting others.
		std::pop_heap(Data, Data + ArrayNum, FReverseHeapPredicate<PredicateType>{Predicate});
		OutItem = MoveTemp(Data[ArrayNum - 1]);
		RemoveAt(ArrayNum - 1, 1, AllowShrinking);
	}
	void HeapPop(ElementType& OutItem, EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		HeapPop(OutItem, TLess<>(), AllowShrinking);
	}
	template <typename PredicateType>
	void HeapPopDiscard(const PredicateType& Predicate, EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		RangeCheck(0);
		std::pop_heap(Data, Data + ArrayNum, FReverseHeapPredicate<PredicateType>{Predicate});
		RemoveAt(ArrayNum - 1, 1, AllowShrinking);
	}
	void HeapPopDiscard(EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		HeapPopDiscard(TLess<>(), AllowShrinking);
	}
	const ElementType& HeapTop() const
	{
		RangeCheck(0);
		return Data[0];
	}
	ElementType& HeapTop()
	{
		RangeCheck(0);
		return Data[0];
	}
	template <typename PredicateType>
	void HeapRemoveAt(SizeType Index, const PredicateType& Predicate, EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		// Filling the hole with the last element can break the heap order at that slot, so the
		// whole heap is rebuilt. That takes linear time, more than a pop from the top.
		RemoveAtSwap(Index, 1, AllowShrinking);
		Heapify(Predicate);
	}
	void HeapRemoveAt(SizeType Index, EAllowShrinking AllowShrinking = EAllowShrinking::Yes)
	{
		HeapRemoveAt(Index, TLess<>(), AllowShrinking);
	}
	// A full sort, which needs no prior Heapify. An array sorted in ascending order is also a
	// valid heap for the same predicate.
	template <typename PredicateType>
	void HeapSort(const PredicateType& Predicate)
	{
		Sort(Predicate);
	}
	void HeapSort()
	{
		Sort();
	}

	// Iteration

	TIterator CreateIterator()
	{
		return TIterator(*this);
	}
	TConstIterator CreateConstIterator() const
	{
		return TConstIterator(*this);
	}

	// ArrayNum itself is passed, and the iterator binds a reference to it; a copy of the count
	// would make the resize check useless.
	FORCEINLINE RangedForIteratorType begin()
	{
		return RangedForIteratorType(ArrayNum, Data);
	}
	FORCEINLINE RangedForConstIteratorType begin() const
	{
		return RangedForConstIteratorType(ArrayNum, Data);
	}
	FORCEINLINE RangedForIteratorType end()
	{
		return RangedForIteratorType(ArrayNum, Data + ArrayNum);
	}
	FORCEINLINE RangedForConstIteratorType end() const
	{
		return RangedForConstIteratorType(ArrayNum, Data + ArrayNum);
	}

private:
	// The view borrows the block just for the length of one search and is not kept, so later
	// growth cannot leave it dangling.
	TArrayView<const ElementType, SizeType> SearchView() const
	{
		return TArrayView<const ElementType, SizeType>(Data, ArrayNum);
	}

	// The standard heap functions keep the greatest element at the front. Swapping the two
	// arguments turns the order round, so the least element by the caller's predicate ends up at
	// index 0.
	template <typename PredicateType>
	struct FReverseHeapPredicate
	{
		// Held by reference, which is sufficient because the wrapper lives only during the
		// algorithm call that the predicate was passed to.
		const PredicateType& Predicate;

		bool operator()(const ElementType& A, const ElementType& B) const
		{
			return TDereferenceWrapper<PredicateType>{Predicate}(B, A);
		}
	};

	// Types that cannot be moved at all are relocated bitwise, as engine code expects.
	static constexpr bool bRelocateBitwise = TIsBitwiseRelocatable<ElementType>::Value || !std::is_move_constructible_v<ElementType>;

	// Overwrites the fields without destroying or freeing anything. Call it only on a new array or
	// after the block has been handed to another owner.
	void InitEmpty()
	{
		Data = AllocatorInstance.GetInlineElements();
		ArrayNum = 0;
		ArrayMax = ElementAllocatorType::NumInlineElements;
	}

	// Data has three states: null with no storage, the inline slots, or a heap block. Only the
	// last may be freed or passed to Realloc.
	bool IsOnHeap() const
	{
		return Data != nullptr && Data != AllocatorInstance.GetInlineElements();
	}

	bool PointsIntoThis(const ElementType* Ptr) const
	{
		// Compared as addresses: the pointer may belong to another allocation, where < on the pointers
		// themselves would be unspecified.
		const UPTRINT Address = reinterpret_cast<UPTRINT>(Ptr);
		// The range ends at the live count, not at the capacity, so an empty array contains no
		// address.
		return reinterpret_cast<UPTRINT>(Data) <= Address && Address < reinterpret_cast<UPTRINT>(Data + ArrayNum);
	}

	// Counts are signed, so a negative one is caught here before it could become a huge byte size
	// or shrink the array.
	static void CheckCount(SizeType Count)
	{
		UE_CORE_CHECKF(Count >= 0, "Invalid element count %lld", static_cast<long long>(Count));
	}

	SizeType CheckedNewNum(SizeType Count) const
	{
		// The sum is made in 64 bits, where two non-negative counts cannot wrap. With a 32-bit
		// count, 2147483647 + 1 gives 2147483648 and fails the check instead of turning negative.
		// Count must already be known to be non-negative.
		const uint64 NewNum = uint64(ArrayNum) + uint64(Count);
		UE_CORE_CHECKF(NewNum <= uint64(std::numeric_limits<SizeType>::max()), "Trying to resize TArray to an invalid size of %llu",
			static_cast<unsigned long long>(NewNum));
		return static_cast<SizeType>(NewNum);
	}

	void CheckRemoveRange(SizeType Index, SizeType Count) const
	{
		// Compares Count with ArrayNum - Index rather than adding Index and Count, since that sum
		// could overflow for large arguments.
		UE_CORE_CHECKF((Count >= 0) & (Index >= 0) & (Index <= ArrayNum) & (Count <= ArrayNum - Index),
			"Removing %lld elements at index %lld from an array of size %lld", static_cast<long long>(Count), static_cast<long long>(Index),
			static_cast<long long>(ArrayNum));
	}

	SizeType CalculateSlackGrow(SizeType NewNum) const
	{
		constexpr SizeType FirstGrow = 4;
		// The first few elements get a small block of 4, so that short arrays do not take the
		// larger step below.
		if (ArrayMax == 0 && NewNum <= FirstGrow)
		{
			return FirstGrow;
		}
		// Adds three eighths and a constant 16. Adding a fifth element to a full block of 4 gives
		// 5 + 15 / 8 + 16 = 5 + 1 + 16 = 22. The result is capped at the largest count SizeType
		// can hold.
		const uint64 Grown = uint64(NewNum) + 3 * uint64(NewNum) / 8 + 16;
		const uint64 Limit = uint64(std::numeric_limits<SizeType>::max());
		return static_cast<SizeType>(Grown > Limit ? Limit : Grown);
	}

	// Gives memory back once much of it is unused, as the engine's arrays do.
	void ShrinkAfterRemoval()
	{
		if (!IsOnHeap())
		{
			return;
		}
		const SizeType Slack = ArrayMax - ArrayNum;
		// Memory goes back when under two thirds is used or 16384 bytes lie idle, and then only if
		// more than 64 slots are free or the array is empty. With capacity 100 and 30 left, 90 <
		// 200 and 70 slots are free, so it shrinks to 30; with 40 left only 60 are free and the
		// block stays. This avoids reallocating on small removals.
		const bool bTooMuchSlack = (3 * int64(ArrayNum) < 2 * int64(ArrayMax)) || (int64(Slack) * int64(sizeof(ElementType)) >= 16384);
		if (bTooMuchSlack && (Slack > 64 || ArrayNum == 0))
		{
			ResizeTo(ArrayNum);
		}
	}

	void FreeHeapBlock()
	{
		if (IsOnHeap())
		{
			FMemory::Free(Data);
		}
	}

	// Moves the allocation to one of NewMax elements (at least the inline capacity).
	void ResizeTo(SizeType NewMax)
	{
		// Shrinking below the live count would lose elements without destroying them, so callers
		// must remove those first.
		UE_CORE_CHECK(NewMax >= ArrayNum);
		ElementType* InlineElements = AllocatorInstance.GetInlineElements();
		constexpr SizeType NumInline = ElementAllocatorType::NumInlineElements;
		if (NewMax <= NumInline)
		{
			if constexpr (NumInline > 0)
			{
				// Coming back from the heap: the elements move into the inline slots before their
				// block is freed. If they are already inline, only the capacity is set again.
				if (Data != InlineElements)
				{
					RelocateItems(InlineElements, Data, ArrayNum);
					FreeHeapBlock();
					Data = InlineElements;
				}
			}
			else
			{
				// Only reached with no elements left.
				FreeHeapBlock();
				Data = nullptr;
			}
			ArrayMax = NumInline;
			return;
		}

		// An allocator that may not use the heap has only its inline slots, so asking for more is
		// a failure rather than an allocation.
		UE_CORE_CHECKF(AllocatorType::bCanUseHeap, "TFixedAllocator overflow: %lld elements requested, %lld available", static_cast<long long>(NewMax),
			static_cast<long long>(NumInline));
		// Guards the multiplication below; if it wrapped, the block would be far smaller than the
		// capacity recorded for it.
		UE_CORE_CHECKF(uint64(NewMax) <= uint64(std::numeric_limits<SIZE_T>::max() / sizeof(ElementType)),
			"Trying to resize TArray to an invalid size of %lld", static_cast<long long>(NewMax));
		const SIZE_T Bytes = SIZE_T(NewMax) * sizeof(ElementType);
		constexpr uint32 Alignment = alignof(ElementType);
		// Realloc may move the bytes itself, which is allowed only for types relocated bitwise,
		// and it accepts only a heap block. Inline elements and types with real move constructors
		// need a new block and RelocateItems.
		if (bRelocateBitwise && IsOnHeap())
		{
			Data = static_cast<ElementType*>(FMemory::Realloc(Data, Bytes, Alignment));
		}
		else
		{
			ElementType* NewData = static_cast<ElementType*>(FMemory::Malloc(Bytes, Alignment));
			RelocateItems(NewData, Data, ArrayNum);
			FreeHeapBlock();
			Data = NewData;
		}
		ArrayMax = NewMax;
	}

	// Expects this array to hold no live elements; callers destroy them and set the count to 0
	// first. Other is left empty and valid either way.
	template <typename OtherAllocatorType>
	void MoveFrom(TArray<ElementType, OtherAllocatorType>& Other)
	{
		// Heap blocks change hands; inline elements have to be moved one by one.
		if (Other.IsOnHeap() && Other.ArrayMax > ElementAllocatorType::NumInlineElements
			&& (AllocatorType::bCanUseHeap || ElementAllocatorType::NumInlineElements >= Other.ArrayNum))
		{
			if constexpr (AllocatorType::bCanUseHeap)
			{
				// This array's own block, kept by the assignment operators until now, has to be
				// freed before the pointer to it is replaced.
				FreeHeapBlock();
				Data = Other.Data;
				ArrayNum = static_cast<SizeType>(Other.ArrayNum);
				ArrayMax = static_cast<SizeType>(Other.ArrayMax);
				// Ownership of the block has passed to this array, so Other forgets it without
				// freeing it.
				Other.InitEmpty();
				return;
			}
		}
		const SizeType Count = static_cast<SizeType>(Other.ArrayNum);
		if (Count > ArrayMax)
		{
			ResizeTo(Count);
		}
		RelocateItems(Data, Other.Data, Count);
		ArrayNum = Count;
		Other.ArrayNum = 0;
		// Releases Other's heap block, if it had one, after its elements have been moved out.
		Other.ResizeTo(0);
	}

	template <typename OtherElementType>
	void AppendCopies(const OtherElementType* Ptr, SizeType Count)
	{
		if (Count == 0)
		{
			return;
		}
		if (ArrayNum == 0)
		{
			// Copies into an empty array (copy construction, assignment) are sized exactly.
			Reserve(Count);
		}
		if constexpr (std::is_same_v<std::remove_const_t<OtherElementType>, ElementType>)
		{
			if (PointsIntoThis(Ptr))
			{
				// The source lies inside this array, and reserving may move the block. The
				// position is kept as an offset and turned into a pointer again: appending an
				// array to itself gives offset 0 and reads the first Count elements from the new
				// block.
				const SizeType Offset = static_cast<SizeType>(Ptr - Data);
				Reserve(CheckedNewNum(Count));
				Ptr = Data + Offset;
			}
		}
		const SizeType Index = AddUninitialized(Count);
		// Trivially copyable elements of the same type are copied as bytes. A different source
		// type needs a constructor call for each element, as the conversion happens there.
		if constexpr (std::is_same_v<std::remove_const_t<OtherElementType>, ElementType> && std::is_trivially_copy_constructible_v<ElementType>)
		{
			FMemory::Memcpy(static_cast<void*>(Data + Index), Ptr, SIZE_T(Count) * sizeof(ElementType));
		}
		else
		{
			for (SizeType Offset = 0; Offset < Count; ++Offset)
			{
				::new (static_cast<void*>(Data + Index + Offset)) ElementType(Ptr[Offset]);
			}
		}
	}

	// Expects raw memory. Types marked as zero-constructible are cleared in one call instead of
	// running a constructor for each element.
	void DefaultConstructItems(SizeType Index, SizeType Count)
	{
		if constexpr (TIsZeroConstructType<ElementType>::Value)
		{
			FMemory::Memzero(static_cast<void*>(Data + Index), SIZE_T(Count) * sizeof(ElementType));
		}
		else
		{
			for (SizeType Offset = 0; Offset < Count; ++Offset)
			{
				::new (static_cast<void*>(Data + Index + Offset)) ElementType();
			}
		}
	}

	// Ends the lifetimes but leaves ArrayNum alone; the caller must lower the count or refill the
	// slots before the array is used again.
	void DestroyItems(SizeType Index, SizeType Count)
	{
		if constexpr (!std::is_trivially_destructible_v<ElementType>)
		{
			for (SizeType Offset = 0; Offset < Count; ++Offset)
			{
				Data[Index + Offset].~ElementType();
			}
		}
	}

	// Moves Count live elements into uninitialised, non-overlapping memory.
	static void RelocateItems(ElementType* Dest, ElementType* Source, SizeType Count)
	{
		if constexpr (bRelocateBitwise)
		{
			FMemory::Memmove(static_cast<void*>(Dest), Source, SIZE_T(Count) * sizeof(ElementType));
		}
		else
		{
			for (SizeType Index = 0; Index < Count; ++Index)
			{
				::new (static_cast<void*>(Dest + Index)) ElementType(MoveTemp(Source[Index]));
				// Source slots are raw memory afterwards. The caller must stop counting them as
				// live, or they would be destroyed twice.
				Source[Index].~ElementType();
			}
		}
	}

	// As RelocateItems, for ranges of the same block that may overlap.
	static void RelocateWithin(ElementType* Dest, ElementType* Source, SizeType Count)
	{
		if (Dest == Source || Count == 0)
		{
			return;
		}
		if constexpr (bRelocateBitwise)
		{
			FMemory::Memmove(static_cast<void*>(Dest), Source, SIZE_T(Count) * sizeof(ElementType));
		}
		else if (Dest < Source)
		{
			// When moving down, a front-to-back pass is fine even if the ranges overlap, because
			// each destination slot is either free already or was vacated by an earlier step.
			RelocateItems(Dest, Source, Count);
		}
		else
		{
			// When moving up, the last element must go first; front to back would construct over
			// elements not yet moved. Index has to be signed for the loop to end after 0.
			for (SizeType Index = Count - 1; Index >= 0; --Index)
			{
				::new (static_cast<void*>(Dest + Index)) ElementType(MoveTemp(Source[Index]));
				Source[Index].~ElementType();
			}
		}
	}

	// Holds the inline elements when the allocator has some, and need not take up space when the
	// allocator is an empty class. With inline storage Data can point into this member, so such an
	// array must not be moved by copying its bytes.
	[[no_unique_address]] ElementAllocatorType AllocatorInstance;
	ElementType* Data;
	// Invariant: 0 <= ArrayNum <= ArrayMax. Slots from ArrayNum up to ArrayMax are never read or
	// destroyed as elements.
	SizeType ArrayNum;
	// Never below the inline capacity, even when the elements are on the heap.
	SizeType ArrayMax;
};

// An array whose counts and indices use the 64-bit allocator's size type, for data that can
// outgrow the default count.
template <typename ElementType>
using TArray64 = TArray<ElementType, FDefaultAllocator64>;

// These free functions let generic code read an array's pointer and count without calling its
// members; the const overload keeps the elements const.
template <typename ElementType, typename AllocatorType>
FORCEINLINE ElementType* GetData(TArray<ElementType, AllocatorType>& Array)
{
	return Array.GetData();
}

template <typename ElementType, typename AllocatorType>
FORCEINLINE const ElementType* GetData(const TArray<ElementType, AllocatorType>& Array)
{
	return Array.GetData();
}

template <typename ElementType, typename AllocatorType>
FORCEINLINE typename AllocatorType::SizeType GetNum(const TArray<ElementType, AllocatorType>& Array)
{
	return Array.Num();
}

// Removes const and volatile first, so a const TArray also counts as an array; a reference to one
// does not.
template <typename T>
struct TIsTArray
{
	static constexpr bool Value = UE::Core::Private::TIsTArray<std::remove_cv_t<T>>::value;
};
