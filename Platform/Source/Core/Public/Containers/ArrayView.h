/*
 * Gives code a pointer and a count over elements stored elsewhere, so functions can accept many
 * kinds of contiguous storage without copying. Ranges enter through free GetData and GetNum calls,
 * which the helper concept tests and the constructors and Make functions then use. Slicing returns
 * further views into the same storage, and searches scan it in place, reporting a miss as
 * INDEX_NONE or a null pointer. The source must outlive each view and must not move its elements
 * while a view is in use.
 */
#pragma once

#include "CoreTypes.h"
#include "Templates/ContainerChecks.h"
#include "Templates/UnrealTemplate.h"

#include <initializer_list>
#include <type_traits>

template <typename InElementType, typename InSizeType = int32>
class TArrayView;

namespace UE::Core::Private
{
	// Lets the range constructor decline views, which leaves them to the copy and converting
	// constructors.
	template <typename T>
	struct TIsArrayView : std::false_type
	{
	};
	template <typename T, typename S>
	struct TIsArrayView<TArrayView<T, S>> : std::true_type
	{
	};

	// Anything with GetData/GetNum found by argument-dependent lookup is a contiguous
	// range. Called from here because members named GetData would hide the free ones.
	template <typename RangeType>
	constexpr auto GetRangeData(RangeType& Range) -> decltype(GetData(Range))
	{
		return GetData(Range);
	}

	template <typename RangeType>
	constexpr auto GetRangeNum(RangeType& Range) -> decltype(GetNum(Range))
	{
		return GetNum(Range);
	}

	// The trailing decltypes on the two helpers turn a failed lookup into a substitution failure,
	// so an unsuitable type makes this concept false instead of stopping compilation inside a
	// helper body.
	template <typename RangeType>
	concept CContiguousRange = requires(RangeType& Range) {
		GetRangeData(Range);
		GetRangeNum(Range);
	};

	// Taken from the pointer GetData returns, so its constness carries over: a range returning
	// const int* has element type const int.
	template <typename RangeType>
	using TRangeElementType = std::remove_pointer_t<decltype(GetRangeData(DeclVal<RangeType&>()))>;
}

// A non-owning view of contiguous elements. It does not keep its source alive.
template <typename InElementType, typename InSizeType>
class TArrayView
{
public:
	using ElementType = InElementType;
	using SizeType = InSizeType;

	// A default view is null with count zero, so begin() equals end() and loops do nothing.
	constexpr TArrayView() = default;

	// Comparing pointers to arrays permits adding const but rejects derived to base. Indexing
	// derived objects through a base pointer would step by the wrong element size.
	template <typename OtherElementType>
		requires std::is_convertible_v<OtherElementType (*)[], ElementType (*)[]>
	constexpr TArrayView(OtherElementType* InData, SizeType InCount)
		: DataPtr(InData)
		, ArrayNum(InCount)
	{
		UE_CORE_CHECKF(InCount >= 0, "TArrayView: negative count %lld", static_cast<long long>(InCount));
	}

	// For an lvalue argument RangeType is deduced as a reference, hence the remove_cvref_t before
	// the view test.
	template <typename RangeType>
		requires(!UE::Core::Private::TIsArrayView<std::remove_cvref_t<RangeType>>::value && UE::Core::Private::CContiguousRange<RangeType>
			&& std::is_convertible_v<UE::Core::Private::TRangeElementType<RangeType> (*)[], ElementType (*)[]>)
	constexpr TArrayView(RangeType&& Range)
		: DataPtr(UE::Core::Private::GetRangeData(Range))
		, ArrayNum(static_cast<SizeType>(UE::Core::Private::GetRangeNum(Range)))
	{
	}

	// Covers int to const int as well as a change of size type. The count is cast, so going from
	// int64 to int32 requires a count that fits.
	template <typename OtherElementType, typename OtherSizeType>
		requires std::is_convertible_v<OtherElementType (*)[], ElementType (*)[]>
	constexpr TArrayView(const TArrayView<OtherElementType, OtherSizeType>& Other)
		: DataPtr(Other.GetData())
		, ArrayNum(static_cast<SizeType>(Other.Num()))
	{
	}

	// Only views of const elements may point at an initializer list, and only for
	// the duration of the full expression, as when passed as an argument.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
#endif
	constexpr TArrayView(std::initializer_list<std::remove_const_t<ElementType>> List)
		requires std::is_const_v<ElementType>
		: DataPtr(List.begin())
		, ArrayNum(static_cast<SizeType>(List.size()))
	{
	}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

	// Const here applies to the view, not to what it points at: a const view of int still hands
	// out writable elements.
	[[nodiscard]] constexpr ElementType* GetData() const
	{
		return DataPtr;
	}
	[[nodiscard]] constexpr SizeType Num() const
	{
		return ArrayNum;
	}
	[[nodiscard]] constexpr bool IsEmpty() const
	{
		return ArrayNum == 0;
	}
	[[nodiscard]] constexpr bool IsValidIndex(SizeType Index) const
	{
		return Index >= 0 && Index < ArrayNum;
	}
	static constexpr SIZE_T GetTypeSize()
	{
		return sizeof(ElementType);
	}

	void RangeCheck(SizeType Index) const
	{
		UE_CORE_CHECKF(Index >= 0 && Index < ArrayNum, "Array index out of bounds: %lld into an array of size %lld", static_cast<long long>(Index), static_cast<long long>(ArrayNum));
	}

	ElementType& operator[](SizeType Index) const
	{
		RangeCheck(Index);
		return DataPtr[Index];
	}

	// Counts back from the end: with 5 elements, Last() is index 4 and Last(4) is index 0. On an
	// empty view the computed index is -1, which fails the range check.
	ElementType& Last(SizeType IndexFromTheEnd = 0) const
	{
		RangeCheck(ArrayNum - IndexFromTheEnd - 1);
		return DataPtr[ArrayNum - IndexFromTheEnd - 1];
	}

	[[nodiscard]] TArrayView Slice(SizeType Index, SizeType InNum) const
	{
		// Index may equal ArrayNum, which permits an empty slice at the end. Comparing InNum with
		// the remaining count avoids the overflow that Index + InNum could cause.
		UE_CORE_CHECKF(InNum >= 0 && Index >= 0 && Index <= ArrayNum && InNum <= ArrayNum - Index,
			"TArrayView::Slice(%lld, %lld) outside a view of %lld elements", static_cast<long long>(Index), static_cast<long long>(InNum), static_cast<long long>(ArrayNum));
		return TArrayView(DataPtr + Index, InNum);
	}

	// The clamping forms take any count, as the string views do.
	[[nodiscard]] TArrayView Left(SizeType Count) const
	{
		return TArrayView(DataPtr, Clamp(Count));
	}
	// Drops elements from the end: LeftChop(2) on 5 elements keeps the first 3, and a count of 5
	// or more leaves none.
	[[nodiscard]] TArrayView LeftChop(SizeType Count) const
	{
		return TArrayView(DataPtr, ArrayNum - Clamp(Count));
	}
	[[nodiscard]] TArrayView Right(SizeType Count) const
	{
		const SizeType Clamped = Clamp(Count);
		// With 5 elements, Right(2) starts at offset 3, while Right(9) clamps to 5 and returns the
		// whole view.
		return TArrayView(DataPtr + ArrayNum - Clamped, Clamped);
	}
	// Drops elements from the front, so RightChop(2) on 5 elements begins at offset 2 and keeps 3.
	[[nodiscard]] TArrayView RightChop(SizeType Count) const
	{
		const SizeType Clamped = Clamp(Count);
		return TArrayView(DataPtr + Clamped, ArrayNum - Clamped);
	}
	// The default Count clears only the sign bit, giving the largest value of a signed SizeType,
	// 2147483647 for int32, which means everything up to the end.
	[[nodiscard]] TArrayView Mid(SizeType Index, SizeType Count = SizeType(~(1ull << (sizeof(SizeType) * 8 - 1)))) const
	{
		const SizeType Start = Clamp(Index);
		// Limits the length to what remains after Start: Mid(3, 10) on 5 elements yields 2. A
		// negative Index becomes 0 without shortening Count, so Mid(-2, 3) yields the first 3.
		const SizeType Length = Count < 0 ? 0 : (Count > ArrayNum - Start ? ArrayNum - Start : Count);
		return TArrayView(DataPtr + Start, Length);
	}

	template <typename ComparisonType>
	[[nodiscard]] SizeType Find(const ComparisonType& Item) const
	{
		for (SizeType Index = 0; Index < ArrayNum; ++Index)
		{
			if (DataPtr[Index] == Item)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	template <typename ComparisonType>
	bool Find(const ComparisonType& Item, SizeType& OutIndex) const
	{
		// OutIndex is overwritten even on a miss, when it becomes INDEX_NONE.
		OutIndex = Find(Item);
		return OutIndex != INDEX_NONE;
	}
	template <typename ComparisonType>
	[[nodiscard]] SizeType FindLast(const ComparisonType& Item) const
	{
		// Relies on a signed SizeType: an empty view starts at -1 and skips the loop, and a full
		// scan ends when Index drops below zero.
		for (SizeType Index = ArrayNum - 1; Index >= 0; --Index)
		{
			if (DataPtr[Index] == Item)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	template <typename ComparisonType>
	bool FindLast(const ComparisonType& Item, SizeType& OutIndex) const
	{
		OutIndex = FindLast(Item);
		return OutIndex != INDEX_NONE;
	}
	// Searches [0, StartIndex) backwards.
	template <typename PredicateType>
	[[nodiscard]] SizeType FindLastByPredicate(PredicateType Predicate, SizeType StartIndex) const
	{
		UE_CORE_CHECKF(StartIndex >= 0 && StartIndex <= ArrayNum, "FindLastByPredicate: start index %lld outside [0, %lld]",
			static_cast<long long>(StartIndex), static_cast<long long>(ArrayNum));
		// StartIndex itself is excluded, so a start of 3 tests 2, 1, 0. Passing a found index back
		// in continues the search with the elements before it.
		for (SizeType Index = StartIndex - 1; Index >= 0; --Index)
		{
			if (Predicate(DataPtr[Index]))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	template <typename PredicateType>
	[[nodiscard]] SizeType FindLastByPredicate(PredicateType Predicate) const
	{
		return FindLastByPredicate(MoveTemp(Predicate), ArrayNum);
	}
	template <typename ComparisonType>
	[[nodiscard]] bool Contains(const ComparisonType& Item) const
	{
		return Find(Item) != INDEX_NONE;
	}
	template <typename KeyType>
	[[nodiscard]] SizeType IndexOfByKey(const KeyType& Key) const
	{
		return Find(Key);
	}
	template <typename PredicateType>
	[[nodiscard]] SizeType IndexOfByPredicate(PredicateType Predicate) const
	{
		for (SizeType Index = 0; Index < ArrayNum; ++Index)
		{
			if (Predicate(DataPtr[Index]))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	template <typename KeyType>
	[[nodiscard]] ElementType* FindByKey(const KeyType& Key) const
	{
		const SizeType Index = Find(Key);
		// The pointer refers to the viewed storage itself, so writes through it change the source.
		return Index == INDEX_NONE ? nullptr : DataPtr + Index;
	}
	template <typename PredicateType>
	[[nodiscard]] ElementType* FindByPredicate(PredicateType Predicate) const
	{
		const SizeType Index = IndexOfByPredicate(Predicate);
		return Index == INDEX_NONE ? nullptr : DataPtr + Index;
	}
	template <typename PredicateType>
	[[nodiscard]] bool ContainsByPredicate(PredicateType Predicate) const
	{
		return IndexOfByPredicate(Predicate) != INDEX_NONE;
	}

	[[nodiscard]] constexpr ElementType* begin() const
	{
		return DataPtr;
	}
	[[nodiscard]] constexpr ElementType* end() const
	{
		return DataPtr + ArrayNum;
	}

private:
	// Brings a count into [0, ArrayNum]: with 5 elements, -3 becomes 0 and 9 becomes 5. The
	// chopping methods depend on this to keep their pointer offsets and lengths inside the view.
	SizeType Clamp(SizeType Count) const
	{
		return Count < 0 ? 0 : (Count > ArrayNum ? ArrayNum : Count);
	}

	ElementType* DataPtr = nullptr;
	// Never negative in a valid view, and DataPtr must have at least this many elements behind it.
	SizeType ArrayNum = 0;
};

template <typename ElementType>
using TConstArrayView = TArrayView<const ElementType>;

template <typename ElementType>
using TArrayView64 = TArrayView<ElementType, int64>;

template <typename ElementType>
using TConstArrayView64 = TArrayView<const ElementType, int64>;

// This and GetNum make views satisfy the contiguous range concept themselves, so MakeArrayView and
// MakeConstArrayView accept them too.
template <typename T, typename S>
constexpr T* GetData(const TArrayView<T, S>& View)
{
	return View.GetData();
}

template <typename T, typename S>
constexpr S GetNum(const TArrayView<T, S>& View)
{
	return View.Num();
}

template <typename ElementType>
[[nodiscard]] constexpr TArrayView<ElementType> MakeArrayView(ElementType* Pointer, int32 Size)
{
	return TArrayView<ElementType>(Pointer, Size);
}

// N is the full array extent, so the terminating zero of a character array counts as an element.
template <typename ElementType, SIZE_T N>
[[nodiscard]] constexpr TArrayView<ElementType> MakeArrayView(ElementType (&Array)[N])
{
	return TArrayView<ElementType>(Array, static_cast<int32>(N));
}

// The result uses int32 for its size whatever the range uses, so the range's count must fit.
template <typename RangeType>
	requires UE::Core::Private::CContiguousRange<RangeType>
[[nodiscard]] constexpr auto MakeArrayView(RangeType&& Range)
{
	using ElementType = UE::Core::Private::TRangeElementType<RangeType>;
	return TArrayView<ElementType>(UE::Core::Private::GetRangeData(Range), static_cast<int32>(UE::Core::Private::GetRangeNum(Range)));
}

// A braced list cannot be deduced as RangeType&&, so it needs this overload. The view is usable
// only while the list's backing array lives, typically until the end of the full expression.
template <typename ElementType>
[[nodiscard]] constexpr TArrayView<const ElementType> MakeArrayView(std::initializer_list<ElementType> List)
{
	return TArrayView<const ElementType>(List.begin(), static_cast<int32>(List.size()));
}

template <typename ElementType>
[[nodiscard]] constexpr TConstArrayView<ElementType> MakeConstArrayView(const ElementType* Pointer, int32 Size)
{
	return TConstArrayView<ElementType>(Pointer, Size);
}

// Const is stripped here and added back by TConstArrayView, so const and mutable ranges of one
// element type give the same view type.
template <typename RangeType>
	requires UE::Core::Private::CContiguousRange<RangeType>
[[nodiscard]] constexpr auto MakeConstArrayView(RangeType&& Range)
{
	using ElementType = std::remove_const_t<UE::Core::Private::TRangeElementType<RangeType>>;
	return TConstArrayView<ElementType>(UE::Core::Private::GetRangeData(Range), static_cast<int32>(UE::Core::Private::GetRangeNum(Range)));
}
